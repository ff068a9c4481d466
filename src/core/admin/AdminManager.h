#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Whether the signed-in account is an administrator, and the last admin overview. The backend
// decides: its admin-overview function answers 200 for an administrator and 403 otherwise.
class AdminManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    Q_PROPERTY(QJsonObject overview READ overview NOTIFY overviewChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
public:
    // Asks the admin-overview function; `done` gets the status (0 without a reply) and the
    // body as an object.
    using Ask = std::function<void(bool checkOnly, std::function<void(int, QJsonObject)> done)>;

    static QString notAdminText();
    static QString loadFailedText();

    // `ask` reaches the backend's admin-overview function (the account service's).
    explicit AdminManager(Ask ask, QObject *parent = nullptr);
    ~AdminManager() override;

    static AdminManager *shared();
    static void setShared(AdminManager *instance);

    bool isAdmin() const { return m_isAdmin; }
    QJsonObject overview() const { return m_overview; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool isFetching() const { return m_isFetching; }

    // Forgets what the last account was shown and checks the new one in the background.
    virtual void activateAccount();
    // The same, with the answer this process had before it started afresh: no request.
    void activateAccountKnown(bool isAdmin);
    // Loads the full overview; a refresh asked for while one runs is dropped. A silent refresh
    // shows no loading state and keeps quiet about failures other than a refusal.
    Q_INVOKABLE void refresh(bool silent);

signals:
    void isAdminChanged();
    void overviewChanged();
    void isLoadingChanged();
    void errorChanged();
    // A refresh ended (whatever its answer) and another may start.
    void refreshFinished();

protected:
    void setIsAdmin(bool isAdmin);

private:
    void ask(bool checkOnly, std::function<void(int, QJsonObject)> done);
    void setOverview(const QJsonObject &overview);
    void setIsLoading(bool value);
    void setError(const std::optional<QString> &error);

    Ask m_ask;
    bool m_isAdmin = false;
    QJsonObject m_overview;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    bool m_isFetching = false;
    // Bumped by each activation: a reply asked for an earlier account is dropped.
    quint64 m_generation = 0;
};
