#include "CourseworkReaders.h"

#include "CanvasFeed.h"

namespace {

class NetworkReaders final : public CourseworkReaders
{
public:
    void fetchCanvas(const CanvasRest::CanvasClient &client, QObject *context, Done<QList<CanvasAssignment>> done) override
    {
        CanvasRest::fetchPendingAssignments(client, context, std::move(done));
    }
    void fetchFeed(const QUrl &url, QObject *context, Done<QList<CanvasAssignment>> done) override
    {
        CanvasFeed::fetchCalendarFeed(url, context, std::move(done));
    }
    void classroomSignIn(QObject *context, Done<GoogleClassroom::Tokens> done) override
    {
        GoogleClassroom::signIn(context, std::move(done));
    }
    void cancelClassroomSignIn() override { GoogleClassroom::cancelSignIn(); }
    void classroomAccessToken(const QString &refreshToken, QObject *context, Done<QString> done) override
    {
        GoogleClassroom::accessToken(refreshToken, context, std::move(done));
    }
    void fetchClassroom(const QString &accessToken, QObject *context, Done<QList<CanvasAssignment>> done) override
    {
        GoogleClassroom::fetchAssignments(accessToken, context, std::move(done));
    }
    void revokeClassroom(const QString &refreshToken) override { GoogleClassroom::revoke(refreshToken); }
};

} // namespace

CourseworkReaders *CourseworkReaders::network()
{
    static NetworkReaders readers;
    return &readers;
}
