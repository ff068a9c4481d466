#pragma once

#include <QLocalServer>
#include <QObject>

// Keeps one running copy per user: a second copy hands its message to the first and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject *parent = nullptr);

    static QString defaultName();

    // True when this process is the first copy (it now listens); false when another copy
    // answered and took `message`.
    bool claim(const QByteArray &message = "activate");

signals:
    void messageReceived(const QByteArray &message);

private:
    bool sendToRunning(const QByteArray &message);

    QString m_name;
    QLocalServer m_server;
};
