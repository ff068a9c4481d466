#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One upcoming assignment, whatever its source.
struct CanvasAssignment
{
    QString id;
    QString title;
    QString courseName;
    std::optional<QDateTime> dueDate;
    std::optional<QString> htmlURL;
    QStringList videoIDs;
    QString details;
    std::optional<double> points;
};

// The upcoming assignments of the linked coursework source.
class CanvasAPIManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLinked READ isLinked NOTIFY linkMethodChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
public:
    // How the assignments source is linked.
    enum class LinkMethod { AccessToken, CalendarFeed, Classroom };

    explicit CanvasAPIManager(QObject *parent = nullptr);

    static CanvasAPIManager *shared();
    static void setShared(CanvasAPIManager *instance);

    // As last fetched and not checked off; reading starts no fetch.
    QList<CanvasAssignment> assignments() const { return m_assignments; }

    // Forgets the activated account's assignments source: its keyring items, host and link
    // method, and the fetched assignments. Called while the account is still in scope.
    void unlink();

    // Adopts the signed-in account's link method and check-offs; makes no request.
    virtual void activateAccount() {}

    // None while no assignments source is linked.
    std::optional<LinkMethod> linkMethod() const { return m_linkMethod; }
    bool isLinked() const { return m_linkMethod.has_value(); }
    bool isLoading() const { return m_isLoading; }
    // The one sentence of the last failed load; none after a success.
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    // The time of the last successful load; none until the linked source has loaded.
    std::optional<QDateTime> lastSynced() const { return m_lastSynced; }

    // Reloads the assignments of the linked source; `done` runs on the main thread once the load
    // has ended. Failures land in errorMessage. Nothing can be linked on this build yet, so it
    // ends at once.
    virtual void refresh(std::function<void()> done);
    Q_INVOKABLE void refresh() { refresh(std::function<void()>()); }

signals:
    void assignmentsChanged();
    void linkMethodChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void lastSyncedChanged();

protected:
    QList<CanvasAssignment> m_assignments;
    std::optional<LinkMethod> m_linkMethod;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QDateTime> m_lastSynced;
};
