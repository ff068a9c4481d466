#include "AdminManager.h"
#include "platform/Installed.h"

#include <QPointer>

namespace {
AdminManager *g_shared = nullptr;
}

QString AdminManager::notAdminText()
{
    return QStringLiteral("This account isn't an admin.");
}

QString AdminManager::loadFailedText()
{
    return QStringLiteral("Couldn't load the overview. Try again.");
}

AdminManager::AdminManager(Ask ask, QObject *parent) : QObject(parent), m_ask(std::move(ask))
{}

AdminManager::~AdminManager()
{
    if (g_shared == this)
        g_shared = nullptr;
}

AdminManager *AdminManager::shared()
{
    return installedInstance(g_shared, "AdminManager");
}

void AdminManager::setShared(AdminManager *instance)
{
    g_shared = instance;
}

void AdminManager::ask(bool checkOnly, std::function<void(int, QJsonObject)> done)
{
    if (m_ask)
        m_ask(checkOnly, std::move(done));
    else
        done(0, {});
}

void AdminManager::activateAccount()
{
    setIsAdmin(false);
    setOverview({});
    const quint64 generation = ++m_generation;
    QPointer<AdminManager> self(this);
    ask(true, [self, generation](int status, const QJsonObject &) {
        // A check asked for the previous account never makes the new one an administrator.
        if (self && self->m_generation == generation)
            self->setIsAdmin(status == 200);
    });
}

void AdminManager::activateAccountKnown(bool isAdmin)
{
    setOverview({});
    ++m_generation;
    setIsAdmin(isAdmin);
}

void AdminManager::refresh(bool silent)
{
    if (m_isFetching)
        return;
    m_isFetching = true;
    if (!silent) {
        setIsLoading(true);
        setError(std::nullopt);
    }
    QPointer<AdminManager> self(this);
    ask(false, [self, silent, generation = m_generation](int status, const QJsonObject &body) {
        if (!self)
            return;
        self->setIsLoading(false);
        if (self->m_generation != generation) {
            // The previous account's overview is never shown to the next one.
            self->m_isFetching = false;
            emit self->refreshFinished();
            return;
        }
        if (status == 200) {
            self->setOverview(body);
            self->setError(std::nullopt);
        } else if (status == 403) {
            self->setError(notAdminText());
            self->setIsAdmin(false);
        } else if (!silent) {
            self->setError(loadFailedText());
        }
        self->m_isFetching = false;
        emit self->refreshFinished();
    });
}

void AdminManager::setIsAdmin(bool isAdmin)
{
    if (m_isAdmin == isAdmin)
        return;
    m_isAdmin = isAdmin;
    emit isAdminChanged();
}

void AdminManager::setOverview(const QJsonObject &overview)
{
    if (m_overview == overview)
        return;
    m_overview = overview;
    emit overviewChanged();
}

void AdminManager::setIsLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void AdminManager::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}
