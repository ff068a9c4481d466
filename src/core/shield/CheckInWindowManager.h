#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>
#include <QVariantList>

// The floating check-in panels of a running session.
class CheckInWindowManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSessionActive READ isSessionActive WRITE setIsSessionActive NOTIFY isSessionActiveChanged)
    Q_PROPERTY(QVariantList history READ historyForViews NOTIFY historyChanged)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)

public:
    struct CheckIn
    {
        QUuid id = QUuid::createUuid();
        QDateTime date;
        int progress = 0;
    };

    explicit CheckInWindowManager(QObject *parent = nullptr);

    static CheckInWindowManager *shared();
    static void setShared(CheckInWindowManager *instance);

    bool isSessionActive() const { return m_isSessionActive; }
    void setIsSessionActive(bool on);

    QList<CheckIn> history() const { return m_history; }
    void setHistory(const QList<CheckIn> &history);
    QVariantList historyForViews() const;

    bool isPresented() const { return m_isPresented; }

    Q_INVOKABLE void present();
    Q_INVOKABLE void dismiss(bool animated = true);
    Q_INVOKABLE void submit(int progress);

signals:
    void isSessionActiveChanged();
    void historyChanged();
    void isPresentedChanged();
    // Every request to show the prompt, also while one is already shown.
    void presented();

private:
    bool m_isSessionActive = false;
    bool m_isPresented = false;
    QList<CheckIn> m_history;
};
