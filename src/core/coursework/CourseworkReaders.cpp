#include "CourseworkReaders.h"

#include "CanvasFeed.h"

namespace {

class NetworkReaders final : public CourseworkReaders
{
public:
    NetworkReaders(WebAuthSession *session, Worker &parsing) : m_session(session), m_parsing(parsing) {}

    void fetchCanvas(const CanvasRest::CanvasClient &client, QObject *context, Done<QList<CanvasAssignment>> done) override
    {
        CanvasRest::fetchPendingAssignments(client, context, std::move(done), m_parsing);
    }
    void fetchFeed(const QUrl &url, QObject *context, Done<QList<CanvasAssignment>> done) override
    {
        CanvasFeed::fetchCalendarFeed(url, context, std::move(done), m_parsing);
    }
    void classroomSignIn(QObject *context, Done<GoogleClassroom::Tokens> done) override
    {
        GoogleClassroom::signIn(m_session, context, std::move(done));
    }
    void cancelClassroomSignIn() override { GoogleClassroom::cancelSignIn(m_session); }
    void classroomAccessToken(const QString &refreshToken, QObject *context, Done<QString> done) override
    {
        GoogleClassroom::accessToken(refreshToken, context, std::move(done));
    }
    void fetchClassroom(const QString &accessToken, QObject *context, Done<QList<CanvasAssignment>> done) override
    {
        GoogleClassroom::fetchAssignments(accessToken, context, std::move(done));
    }
    void revokeClassroom(const QString &refreshToken) override { GoogleClassroom::revoke(refreshToken); }

private:
    WebAuthSession *m_session;
    Worker &m_parsing;
};

} // namespace

std::unique_ptr<CourseworkReaders> CourseworkReaders::network(WebAuthSession *session, Worker &parsing)
{
    return std::make_unique<NetworkReaders>(session, parsing);
}
