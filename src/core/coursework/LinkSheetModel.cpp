#include "LinkSheetModel.h"

#include "CanvasAPIManager.h"
#include "foundation/TrimBlanks.h"

#include <QPointer>

LinkSheetModel::LinkSheetModel(CanvasAPIManager *canvas, std::function<bool()> classroomConfigured, QObject *parent)
    : QObject(parent), m_canvas(canvas), m_classroomConfigured(std::move(classroomConfigured))
{
    connect(m_canvas, &CanvasAPIManager::isLoadingChanged, this, &LinkSheetModel::inputChanged);
    connect(m_canvas, &CanvasAPIManager::errorMessageChanged, this, &LinkSheetModel::errorChanged);
}

LinkSheetModel::~LinkSheetModel()
{
    closed();
}

void LinkSheetModel::setMethod(CanvasAPIManager::LinkMethod method)
{
    if (method == m_method)
        return;
    m_method = method;
    m_canvas->clearError();
    emit methodChanged();
    emit inputChanged();
}

void LinkSheetModel::setSchoolAddress(const QString &v)
{
    if (v == m_address)
        return;
    m_address = v;
    emit inputChanged();
}

void LinkSheetModel::setAccessToken(const QString &v)
{
    if (v == m_token)
        return;
    m_token = v;
    emit inputChanged();
}

void LinkSheetModel::setFeedURL(const QString &v)
{
    if (v == m_feed)
        return;
    m_feed = v;
    emit inputChanged();
}

bool LinkSheetModel::canSubmit() const
{
    if (m_method == CanvasAPIManager::LinkMethod::AccessToken)
        return !trimSpacesAndTabs(m_address).isEmpty() && !trimSpacesAndTabs(m_token).isEmpty();
    if (m_method == CanvasAPIManager::LinkMethod::CalendarFeed)
        return !trimSpacesAndTabs(m_feed).isEmpty();
    return m_classroomConfigured && m_classroomConfigured();
}

bool LinkSheetModel::submitEnabled() const
{
    return canSubmit() && !m_canvas->isLoading();
}

QString LinkSheetModel::submitTitle() const
{
    return m_method == CanvasAPIManager::LinkMethod::Classroom ? QStringLiteral("Sign in with Google") : QStringLiteral("Link");
}

QString LinkSheetModel::classroomHint() const
{
    return m_classroomConfigured && m_classroomConfigured() ? classroomReadyHint : classroomNotSetUpHint;
}

bool LinkSheetModel::isLoading() const
{
    return m_canvas->isLoading();
}

QString LinkSheetModel::errorText() const
{
    return m_canvas->errorMessageText();
}

void LinkSheetModel::shown()
{
    m_canvas->clearError();
}

void LinkSheetModel::submit()
{
    if (!submitEnabled())
        return;
    QPointer<LinkSheetModel> self(this);
    auto done = [self](bool linked) {
        if (!self)
            return;
        self->m_signingIn = false;
        // The link ends in the service even when the sheet has gone meanwhile.
        if (linked)
            emit self->closeRequested();
    };
    if (m_method == CanvasAPIManager::LinkMethod::AccessToken) {
        m_canvas->link(m_address, m_token, done);
    } else if (m_method == CanvasAPIManager::LinkMethod::CalendarFeed) {
        m_canvas->linkCalendarFeed(m_feed, done);
    } else {
        m_signingIn = true;
        m_canvas->linkGoogleClassroom(done);
    }
}

void LinkSheetModel::cancel()
{
    closed();
    emit closeRequested();
}

void LinkSheetModel::closed()
{
    // Only the Google sign-in waits on the student; a Canvas link goes on to its end.
    if (std::exchange(m_signingIn, false))
        m_canvas->cancelClassroomSignIn();
}
