#pragma once

#include <QObject>

// The Notes-app switch of the signed-in account: whether reading the Notes app is on. The
// choice is kept per account under "appleNotes.connected"; disconnecting removes the key.
class AppleNotesService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
public:
    static inline const QString connectedKey = QStringLiteral("appleNotes.connected");

    explicit AppleNotesService(QObject *parent = nullptr);
    static AppleNotesService *shared();
    static void setShared(AppleNotesService *instance);

    bool isConnected() const { return m_isConnected; }
    Q_INVOKABLE void connect();
    Q_INVOKABLE void disconnect();
    // Reads the account's choice.
    void activateAccount();

signals:
    void isConnectedChanged();

private:
    void setConnected(bool on);
    bool m_isConnected = false;
};
