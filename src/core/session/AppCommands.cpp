#include "AppCommands.h"
#include "platform/Installed.h"

#include "MeboAppStateManager.h"
#include "QuitController.h"

#include "foundation/Pages.h"

#include <algorithm>

namespace {
AppCommands *g_shared = nullptr;

QVariantMap entry(const QString &id, const QString &menu, const QString &title, const QString &keys)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("menu"), menu},
            {QStringLiteral("title"), title},
            {QStringLiteral("shortcut"), keys}};
}

// The pages with a menu command, in the order of their keys.
QList<const Pages::Page *> navigationPages()
{
    QList<const Pages::Page *> list;
    for (const Pages::Page &p : Pages::all()) {
        if (p.commandDigit > 0)
            list.append(&p);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Pages::Page *a, const Pages::Page *b) { return a->commandDigit < b->commandDigit; });
    return list;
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
    QVariantList list = {
        entry(QStringLiteral("file.toggleTimer"), QStringLiteral("File"), startPause, QStringLiteral("Ctrl+N")),
        entry(QStringLiteral("file.newNote"), QStringLiteral("File"), QStringLiteral("New Note..."), QStringLiteral("Ctrl+Shift+N")),
        // The desktop gives no application menu here, so the window's File menu carries Quit.
        entry(QStringLiteral("file.quit"), QStringLiteral("File"), QStringLiteral("Quit Sarvel"), QStringLiteral("Ctrl+Q")),
    };
    for (const Pages::Page *p : navigationPages())
        list << entry(p->commandId(), QStringLiteral("Navigate"), p->commandTitle, p->shortcut());
    list << entry(QStringLiteral("focus.toggleTimer"), QStringLiteral("Focus"), startPause, QStringLiteral("Ctrl+Shift+P"))
         << entry(QStringLiteral("focus.toggleShield"), QStringLiteral("Focus"), QStringLiteral("Toggle Focus Shield"),
                  QStringLiteral("Ctrl+Shift+S"));
    return list;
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
    for (const Pages::Page *p : navigationPages()) {
        if (p->commandId() == id) {
            m_state->setSelectedTab(p->commandTab);
            return;
        }
    }
    if (id == QLatin1String("file.toggleTimer")) {
        m_state->setSelectedTab(Pages::focus);
        m_state->toggleTimer();
    } else if (id == QLatin1String("file.newNote")) {
        m_state->setSelectedTab(Pages::notesTab);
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
