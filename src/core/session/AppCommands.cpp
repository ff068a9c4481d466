#include "AppCommands.h"
#include "platform/Installed.h"

#include "MeboAppStateManager.h"
#include "QuitController.h"

namespace {
AppCommands *g_shared = nullptr;

QVariantMap entry(const QString &id, const QString &menu, const QString &title, const QString &keys)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("menu"), menu},
            {QStringLiteral("title"), title},
            {QStringLiteral("shortcut"), keys}};
}
} // namespace

AppCommands::AppCommands(MeboAppStateManager *state, QuitController *quit, QObject *parent)
    : QObject(parent), m_state(state), m_quit(quit)
{
    connect(m_state, &MeboAppStateManager::isTimerActiveChanged, this, &AppCommands::commandsChanged);
}

AppCommands *AppCommands::shared()
{
    return installedInstance(g_shared, "AppCommands");
}

void AppCommands::setShared(AppCommands *instance)
{
    g_shared = instance;
}

QStringList AppCommands::menus() const
{
    return {QStringLiteral("File"), QStringLiteral("Navigate"), QStringLiteral("Focus")};
}

QVariantList AppCommands::commands() const
{
    const QString startPause = m_state->isTimerActive() ? QStringLiteral("Pause Focus") : QStringLiteral("Start Focus");
    return {
        entry(QStringLiteral("file.toggleTimer"), QStringLiteral("File"), startPause, QStringLiteral("Ctrl+N")),
        entry(QStringLiteral("file.newNote"), QStringLiteral("File"), QStringLiteral("New Note..."), QStringLiteral("Ctrl+Shift+N")),
        // The desktop gives no application menu here, so the window's File menu carries Quit.
        entry(QStringLiteral("file.quit"), QStringLiteral("File"), QStringLiteral("Quit Sarvel"), QStringLiteral("Ctrl+Q")),
        entry(QStringLiteral("navigate.dashboard"), QStringLiteral("Navigate"), QStringLiteral("New (Dashboard)"),
              QStringLiteral("Ctrl+1")),
        entry(QStringLiteral("navigate.artifacts"), QStringLiteral("Navigate"), QStringLiteral("Artifacts"),
              QStringLiteral("Ctrl+2")),
        entry(QStringLiteral("navigate.customize"), QStringLiteral("Navigate"), QStringLiteral("Customize"),
              QStringLiteral("Ctrl+4")),
        entry(QStringLiteral("navigate.focus"), QStringLiteral("Navigate"), QStringLiteral("Focus Session"),
              QStringLiteral("Ctrl+5")),
        entry(QStringLiteral("navigate.calendar"), QStringLiteral("Navigate"), QStringLiteral("Calendar"), QStringLiteral("Ctrl+6")),
        entry(QStringLiteral("navigate.analytics"), QStringLiteral("Navigate"), QStringLiteral("Analytics"),
              QStringLiteral("Ctrl+7")),
        entry(QStringLiteral("focus.toggleTimer"), QStringLiteral("Focus"), startPause, QStringLiteral("Ctrl+Shift+P")),
        entry(QStringLiteral("focus.toggleShield"), QStringLiteral("Focus"), QStringLiteral("Toggle Focus Shield"),
              QStringLiteral("Ctrl+Shift+S")),
    };
}

QVariantList AppCommands::keys() const
{
    // Titles change with the session; ids and keys do not.
    QVariantList keys;
    for (const QVariant &command : commands()) {
        const QVariantMap c = command.toMap();
        keys.append(QVariantMap{{QStringLiteral("id"), c.value(QStringLiteral("id"))},
                                {QStringLiteral("shortcut"), c.value(QStringLiteral("shortcut"))}});
    }
    return keys;
}

void AppCommands::trigger(const QString &id)
{
    static const QHash<QString, QString> tabs = {
        {QStringLiteral("navigate.dashboard"), QStringLiteral("dashboard")},
        {QStringLiteral("navigate.artifacts"), QStringLiteral("artifacts")},
        {QStringLiteral("navigate.customize"), QStringLiteral("customize")},
        {QStringLiteral("navigate.focus"), QStringLiteral("focus")},
        {QStringLiteral("navigate.calendar"), QStringLiteral("calendar")},
        {QStringLiteral("navigate.analytics"), QStringLiteral("analytics")},
    };
    if (tabs.contains(id)) {
        m_state->setSelectedTab(tabs.value(id));
    } else if (id == QLatin1String("file.toggleTimer")) {
        m_state->setSelectedTab(QStringLiteral("focus"));
        m_state->toggleTimer();
    } else if (id == QLatin1String("file.newNote")) {
        m_state->setSelectedTab(QStringLiteral("notes"));
        m_state->addNote();
    } else if (id == QLatin1String("file.quit")) {
        // The same rules as every other way to quit: the commitment gate, Do Not Disturb.
        if (m_quit)
            m_quit->requestQuit();
    } else if (id == QLatin1String("focus.toggleTimer")) {
        m_state->toggleTimer();
    } else if (id == QLatin1String("focus.toggleShield")) {
        if (m_state->isShieldActive() && m_state->isTimerActive())
            m_state->requestStop(MeboAppStateManager::CommitmentAction::ShieldOff);
        else
            m_state->setIsShieldActive(!m_state->isShieldActive());
    }
}
