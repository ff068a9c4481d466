#pragma once

#include "CanvasAssignment.h"
#include "CanvasRest.h"
#include "CourseworkErrors.h"
#include "GoogleClassroom.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class WebAuthSession;
class Worker;

// The three assignment sources as the assignments service calls them, so tests can stand in
// for the network. Every answer arrives on the main thread, and none when `context` is gone.
class CourseworkReaders
{
public:
    template <class T> using Done = std::function<void(Outcome<T>)>;

    virtual ~CourseworkReaders() = default;

    virtual void fetchCanvas(const CanvasRest::CanvasClient &client, QObject *context, Done<QList<CanvasAssignment>> done) = 0;
    virtual void fetchFeed(const QUrl &url, QObject *context, Done<QList<CanvasAssignment>> done) = 0;
    virtual void classroomSignIn(QObject *context, Done<GoogleClassroom::Tokens> done) = 0;
    virtual void cancelClassroomSignIn() = 0;
    virtual void classroomAccessToken(const QString &refreshToken, QObject *context, Done<QString> done) = 0;
    virtual void fetchClassroom(const QString &accessToken, QObject *context, Done<QList<CanvasAssignment>> done) = 0;
    virtual void revokeClassroom(const QString &refreshToken) = 0;

    // The real readers, on the shared network session; Classroom signs in through `session`, and
    // replies are parsed on `parsing`.
    static std::unique_ptr<CourseworkReaders> network(WebAuthSession *session, Worker &parsing);
};
