#pragma once

#include <QObject>
#include <QVariantList>

class MeboAppStateManager;

// The application's menu commands: titles, keys and actions, all acting on the session state.
class AppCommands : public QObject
{
    Q_OBJECT
    // Each entry: id, menu ("File", "Navigate", "Focus"), title, shortcut (a key sequence text).
    Q_PROPERTY(QVariantList commands READ commands NOTIFY commandsChanged)
    Q_PROPERTY(QStringList menus READ menus CONSTANT)

public:
    explicit AppCommands(MeboAppStateManager *state, QObject *parent = nullptr);

    static AppCommands *shared();
    static void setShared(AppCommands *instance);

    QVariantList commands() const;
    QStringList menus() const;

    Q_INVOKABLE void trigger(const QString &id);

signals:
    void commandsChanged();

private:
    MeboAppStateManager *m_state;
};
