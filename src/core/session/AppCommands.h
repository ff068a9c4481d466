#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>

class MeboAppStateManager;
class QuitController;

// The application's menu commands: titles, keys and actions, all acting on the session state.
class AppCommands : public QObject
{
    Q_OBJECT
    // Each entry: id, menu ("File", "Navigate", "Focus"), title, shortcut (a key sequence text).
    Q_PROPERTY(QVariantList commands READ commands NOTIFY commandsChanged)
    Q_PROPERTY(QStringList menus READ menus CONSTANT)
    // Each entry: id, shortcut. Never changes: shortcuts built from it stay as they are.
    Q_PROPERTY(QVariantList keys READ keys CONSTANT)

public:
    // Quit goes through `quit`, with every other way to quit; none leaves it inert.
    AppCommands(MeboAppStateManager *state, QuitController *quit, QObject *parent = nullptr);

    // The application's instance, for the views.
    static AppCommands *shared();
    static void setShared(AppCommands *instance);

    QVariantList commands() const;
    QStringList menus() const;
    QVariantList keys() const;

    Q_INVOKABLE void trigger(const QString &id);

signals:
    void commandsChanged();

private:
    MeboAppStateManager *m_state;
    QPointer<QuitController> m_quit;
};
