/*
 * Turns the state of the focus manager into what one set-up row shows: a phase, a line of text, a
 * button title, an error and a summary. Apart from the compact flag nothing is stored here; each
 * getter asks the manager afresh, and a single changed signal tells views to read them all again.
 * A click goes the other way, through setUp to the manager, whose callback may then switch Do Not
 * Disturb on.
 */
#include "FocusSetupRowModel.h"

#include "session/MeboAppStateManager.h"
#include "shield/FocusModeManager.h"

QString FocusSetupRowModel::explanation(const QStringList &missing, bool compact)
{
    // Exactly one missing shortcut means a half-finished set-up. This test comes before the
    // compact one, so both forms of the row name the missing shortcut.
    if (missing.size() == 1)
        return QStringLiteral("Almost set up: \u201C") + missing.first() +
            QStringLiteral("\u201D is missing, so Do Not Disturb can't turn on yet. Click Finish Setup to add it again.");
    if (compact)
        return QStringLiteral("Do Not Disturb isn't set up, so notifications can still come through.");
    return QStringLiteral(
        "One click: Sarvel adds two shortcuts that turn your desktop's Do Not Disturb on and off with your sessions.");
}

QString FocusSetupRowModel::buttonTitleFor(const QStringList &missing)
{
    // Uses the same test as `explanation`, which tells the user to click Finish Setup; the two
    // must change together.
    return missing.size() == 1 ? QStringLiteral("Finish Setup") : QStringLiteral("Set Up Do Not Disturb");
}

FocusSetupRowModel::FocusSetupRowModel(FocusModeManager *focus, MeboAppStateManager *state, QObject *parent)
    : QObject(parent), m_focus(focus), m_state(state)
{
    // Every property notifies through `changed`, so each manager signal that can alter one of them
    // has to be forwarded here.
    connect(focus, &FocusModeManager::setupStateChanged, this, &FocusSetupRowModel::changed);
    connect(focus, &FocusModeManager::missingShortcutsChanged, this, &FocusSetupRowModel::changed);
    connect(focus, &FocusModeManager::lastErrorChanged, this, &FocusSetupRowModel::changed);
    connect(focus, &FocusModeManager::switchAvailabilityChanged, this, &FocusSetupRowModel::changed);
}

void FocusSetupRowModel::setCompact(bool on)
{
    if (on == m_compact)
        return;
    m_compact = on;
    emit changed();
}

FocusSetupRowModel::Phase FocusSetupRowModel::phase() const
{
    // A set-up under way keeps its own phase; otherwise a desktop without a switch has nothing
    // to set up and nothing that is ready.
    if (m_focus->lacksSwitch() && m_focus->setupState() != FocusModeManager::WaitingForAdd)
        return Phase::NoSwitch;
    switch (m_focus->setupState()) {
    case FocusModeManager::Checking:
        return Phase::Checking;
    case FocusModeManager::Ready:
        return Phase::Ready;
    case FocusModeManager::WaitingForAdd:
        return Phase::Waiting;
    case FocusModeManager::NotSetUp:
        break;
    }
    return Phase::NotSetUp;
}

QString FocusSetupRowModel::text() const
{
    // Asks `phase` rather than `lacksSwitch`, so a set-up under way still gets its waiting line on
    // a desktop without a switch.
    if (phase() == Phase::NoSwitch)
        return FocusModeManager::noSwitchText();
    switch (m_focus->setupState()) {
    case FocusModeManager::Checking:
        return {};
    case FocusModeManager::Ready:
        return QStringLiteral("Ready. Do Not Disturb follows your sessions.");
    case FocusModeManager::WaitingForAdd:
        return QStringLiteral("Adding the shortcut \u201C") + m_focus->waitingShortcutName() + QStringLiteral("\u201D\u2026");
    case FocusModeManager::NotSetUp:
        break;
    }
    return explanation(m_focus->missingShortcuts(), m_compact);
}

QString FocusSetupRowModel::buttonTitle() const
{
    return buttonTitleFor(m_focus->missingShortcuts());
}

QString FocusSetupRowModel::errorText() const
{
    return m_focus->lastErrorText();
}

QString FocusSetupRowModel::summary() const
{
    return m_focus->lacksSwitch() ? QStringLiteral("Notifications still come through during focus sessions here.")
                                  : QStringLiteral("Turns on Do Not Disturb when a focus session starts and off when it ends.");
}

void FocusSetupRowModel::setUp()
{
    // The callback may run after either object is gone, so it holds guarded pointers. It leaves
    // `this` out and so doesn't depend on the row still existing.
    QPointer<FocusModeManager> focus = m_focus;
    QPointer<MeboAppStateManager> state = m_state;
    m_focus->setUp([focus, state] {
        // Checked when the callback runs, not at the click: a session that ended meanwhile leaves
        // Do Not Disturb alone.
        if (focus && state && focus->canSwitchOn() && state->isTimerActive())
            focus->activate();
    });
}
