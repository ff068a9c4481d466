#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AuthTransport;
class SessionVault;
struct AccountConsent;

// The account's rows on the backend that other subsystems read and write with the signed-in
// session: the profile's age and terms fields, feedback, the admin overview and the data export.
// No busy flag and no texts of the account service.
class AccountRecords : public QObject
{
    Q_OBJECT
public:
    AccountRecords(SessionVault *vault, AuthTransport *transport, QObject *parent = nullptr);

    void fetchConsent(const QString &userID, std::function<void(std::optional<AccountConsent>)> done);
    void saveConsent(const QString &userID, std::optional<int> month, std::optional<int> year, bool agreed,
                     std::function<void(bool)> done);
    void submitFeedback(std::optional<int> rating, const QString &message, std::function<void(bool)> done);
    // `timeZone` names the zone the overview's days are counted in; empty: the backend's own.
    void adminOverview(bool checkOnly, const QString &timeZone, std::function<void(int, QJsonObject)> done);
    void adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done);
    void exportData(std::function<void(std::optional<QJsonObject>)> done);

private:
    void readConsentRow(const QString &userID, std::function<void(std::optional<AccountConsent>)> done);
    void readExportRows(std::function<void(std::optional<QJsonObject>)> done);

    SessionVault *m_vault;
    AuthTransport *m_transport;
};
