#include "HoldKeyWatch.h"

#include "foundation/WebScheduler.h"
#include "platform/InputState.h"

#include <QHash>
#include <QPointer>
#include <limits>

namespace {
constexpr double kPollInterval = 0.03;
constexpr double kHoldThreshold = 0.3;
constexpr double kOtherInputSlack = 0.03;
// Times are sums of doubles: a hold of 0.3 s must not read as 0.29999.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

QList<HoldKeyWatch::HoldKey> HoldKeyWatch::allHoldKeys()
{
    return {HoldKey::leftOption, HoldKey::rightOption, HoldKey::leftControl, HoldKey::rightCommand, HoldKey::fn, HoldKey::off};
}

QString HoldKeyWatch::rawValue(HoldKey key)
{
    // The keys of a PC keyboard in the places of the original ones: Option is Alt, Command's
    // part is played by Ctrl, and Super sits where fn does.
    switch (key) {
    case HoldKey::leftOption:
        return QStringLiteral("Left Alt");
    case HoldKey::rightOption:
        return QStringLiteral("Right Alt");
    case HoldKey::leftControl:
        return QStringLiteral("Left Ctrl");
    case HoldKey::rightCommand:
        return QStringLiteral("Right Ctrl");
    case HoldKey::fn:
        return QStringLiteral("Super");
    case HoldKey::off:
        return QStringLiteral("Off");
    }
    return {};
}

HoldKeyWatch::HoldKey HoldKeyWatch::holdKeyFromRaw(const QString &raw)
{
    for (HoldKey k : allHoldKeys()) {
        if (rawValue(k) == raw)
            return k;
    }
    // Names stored by earlier builds keep their key.
    static const QHash<QString, HoldKey> earlier{{QStringLiteral("Left Option"), HoldKey::leftOption},
                                                 {QStringLiteral("Right Option"), HoldKey::rightOption},
                                                 {QStringLiteral("Left Control"), HoldKey::leftControl},
                                                 {QStringLiteral("Right Command"), HoldKey::rightCommand},
                                                 {QStringLiteral("fn"), HoldKey::fn}};
    return earlier.value(raw, HoldKey::leftOption);
}

QStringList HoldKeyWatch::holdKeyNames()
{
    QStringList names;
    for (HoldKey k : allHoldKeys())
        names.append(rawValue(k));
    return names;
}

HoldKeyWatch::KeyState HoldKeyWatch::holdKeyState(HoldKey key, quint32 flags)
{
    quint32 generic = 0;
    quint32 side = 0;
    switch (key) {
    case HoldKey::leftOption:
        generic = InputState::option;
        side = InputState::leftOption;
        break;
    case HoldKey::rightOption:
        generic = InputState::option;
        side = InputState::rightOption;
        break;
    case HoldKey::leftControl:
        generic = InputState::control;
        side = InputState::leftControl;
        break;
    case HoldKey::rightCommand:
        generic = InputState::command;
        side = InputState::rightCommand;
        break;
    case HoldKey::fn:
        generic = InputState::function;
        break;
    case HoldKey::off:
        return {};
    }
    if (key == HoldKey::fn || (flags & InputState::sideBits) == 0)
        return {(flags & generic) != 0, (flags & 0xFFDE0000u) == generic};
    return {(flags & side) != 0, (flags & 0x80207Fu) == side};
}

HoldKeyWatch::HoldKeyWatch(InputState *input, WebScheduler *scheduler, Host host)
    : m_input(input), m_scheduler(scheduler), m_host(std::move(host))
{}

HoldKeyWatch::~HoldKeyWatch()
{
    if (m_input && m_started)
        m_input->stopWatchingKeyEvents();
}

void HoldKeyWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<HoldKeyWatch> self(this);
    // Raw key and button events wake the poller, so no timer runs while nothing is held. A
    // desktop that cannot report them (Wayland) has no hold key: nothing polls there.
    if (m_input) {
        m_input->watchKeyEvents([self] {
            if (self && self->m_started)
                self->tick();
        });
    }
    tick();
}

void HoldKeyWatch::stop()
{
    if (m_started && m_input)
        m_input->stopWatchingKeyEvents();
    m_started = false;
    forgetTimer();
    m_pressedAt.reset();
    m_settled = false;
}

void HoldKeyWatch::forgetTimer()
{
    if (m_timer && m_scheduler)
        m_scheduler->cancel(m_timer);
    m_timer = 0;
}

void HoldKeyWatch::scheduleTick()
{
    if (m_timer || !m_scheduler)
        return;
    m_timer = m_scheduler->after(kPollInterval, this, [this] {
        m_timer = 0;
        if (m_started)
            tick();
    });
}

void HoldKeyWatch::tick()
{
    const HoldKey holdKey = m_host.key();
    const bool open = holdKey != HoldKey::off && m_host.isOpen();
    if (!open || !m_input || !m_scheduler) {
        // A press in progress is forgotten without its release.
        m_pressedAt.reset();
        m_settled = false;
        forgetTimer();
        return;
    }
    const std::optional<quint32> flags = m_input->modifierFlags();
    const KeyState key = flags ? holdKeyState(holdKey, *flags) : KeyState{};
    double otherInputAge = std::numeric_limits<double>::infinity();
    if (key.down)
        otherInputAge = m_input->secondsSinceOtherInput().value_or(otherInputAge);
    const bool busy = m_host.isBusy();
    const double now = m_scheduler->now();

    if (!key.down) {
        if (m_pressedAt) {
            m_pressedAt.reset();
            m_host.released();
        }
    } else if (!m_pressedAt) {
        m_pressedAt = now;
        m_settled = busy;
        // A press that interrupts never starts listening, however long it is held.
        if (busy)
            m_host.pressedWhileBusy();
    } else if (!m_settled) {
        const double held = now - *m_pressedAt;
        if (!key.alone || held - kOtherInputSlack > otherInputAge) {
            m_settled = true;
        } else if (held + kTimeEpsilon >= kHoldThreshold) {
            m_settled = true;
            m_host.held();
        }
    }

    if (m_started && (key.down || m_pressedAt))
        scheduleTick();
    else
        forgetTimer();
}
