#pragma once

#include <QObject>

// Whether the signed-in account is an administrator.
class AdminManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
public:
    explicit AdminManager(QObject *parent = nullptr);

    static AdminManager *shared();
    static void setShared(AdminManager *instance);

    bool isAdmin() const { return m_isAdmin; }

    // Clears what the last account was shown; the backend check comes with the admin console.
    virtual void activateAccount();

signals:
    void isAdminChanged();

protected:
    void setIsAdmin(bool isAdmin);

private:
    bool m_isAdmin = false;
};
