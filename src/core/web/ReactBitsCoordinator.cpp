/*
 * Turns property and pointer changes into scripts for the sink, and page events into a single
 * reveal. startScript sets the baseline JSON, update sends what differs from the current JSON, and
 * show compares the two to catch up a page that started with older properties. A "ready" message,
 * a finished navigation after a delay, and a failed one all lead to show, which acts only the
 * first time.
 */
#include "ReactBitsCoordinator.h"

#include "WebJson.h"

ReactBitsCoordinator::ReactBitsCoordinator(ScriptSink sink, WebScheduler *scheduler, QObject *parent)
    : QObject(parent), m_sink(std::move(sink)), m_scheduler(scheduler ? scheduler : WebScheduler::system())
{}

QString ReactBitsCoordinator::startScript(const QVariantMap &props)
{
    const QString json = WebJson::props(props);
    m_currentJSON = json;
    m_loadedJSON = json;
    return QStringLiteral("window.__initialProps = ") + json + QLatin1Char(';');
}

void ReactBitsCoordinator::attachGate(AssetLoadGate *gate)
{
    // Only the first gate counts, because show releases a single id.
    if (!gate || m_gateID)
        return;
    m_gate = gate;
    m_gateID = gate->registerComponent();
}

void ReactBitsCoordinator::update(const PointerForwarding &pointer, const QVariantMap &props)
{
    if (pointer != m_lastPointer) {
        m_lastPointer = pointer;
        switch (pointer.kind) {
        case PointerForwarding::At:
            forward(pointer.point);
            break;
        case PointerForwarding::Outside:
            // A waiting point must go, or the scheduled flush would put the pointer back inside
            // after this leave call.
            m_pendingPointer.reset();
            run(QStringLiteral("window.__sarvelPointer && window.__sarvelPointer(0, 0, false)"));
            break;
        case PointerForwarding::Off:
            break;
        }
    }
    const QString json = WebJson::props(props);
    if (json == m_currentJSON)
        return;
    m_currentJSON = json;
    // The script does nothing while the page has not defined updateProps, which is why show may
    // send the properties again.
    run(QStringLiteral("window.updateProps && window.updateProps(") + json + QLatin1Char(')'));
}

void ReactBitsCoordinator::forward(QPointF point)
{
    const double now = m_scheduler->now();
    // Limits sends to one per interval, about 0.0167. With points at 0, 0.005 and 0.010, the first
    // goes out at once, the second schedules a flush for about 0.0217, and the third replaces the
    // second and is what the flush sends. The very low starting send time lets the first point
    // through.
    if (now - m_lastPointerSend >= pointerInterval) {
        send(point, now);
        return;
    }
    m_pendingPointer = point;
    if (m_pointerFlushScheduled)
        return;
    m_pointerFlushScheduled = true;
    m_scheduler->after(pointerInterval, this, [this] {
        m_pointerFlushScheduled = false;
        // The point may be gone by now, cleared by a direct send or by the pointer leaving.
        if (m_pendingPointer)
            send(*m_pendingPointer, m_scheduler->now());
    });
}

void ReactBitsCoordinator::send(QPointF point, double at)
{
    m_lastPointerSend = at;
    m_pendingPointer.reset();
    run(QStringLiteral("window.__sarvelPointer && window.__sarvelPointer(") + WebJson::number(point.x()) + QStringLiteral(", ") +
        WebJson::number(point.y()) + QStringLiteral(", true)"));
}

void ReactBitsCoordinator::receiveMessage(const QVariant &body)
{
    if (body.typeId() != QMetaType::QString)
        return;
    const QString text = body.toString();
    if (text == QLatin1String("ready")) {
        // A repeated "ready" is signalled again, although show then does nothing.
        emit readyReceived();
        show();
        return;
    }
    emit messageReceived(text);
}

void ReactBitsCoordinator::navigationFinished()
{
    // The delay gives the page time to say "ready" first.
    m_scheduler->after(finishRevealDelay, this, [this] { show(); });
}

void ReactBitsCoordinator::navigationFailed()
{
    // Any failure, even before the page started, shows what there is and frees the gate, so a
    // control whose page never loads cannot stay invisible.
    show();
}

void ReactBitsCoordinator::show()
{
    if (m_isShown)
        return;
    m_isShown = true;
    if (m_currentJSON != m_loadedJSON)
        run(QStringLiteral("window.updateProps && window.updateProps(") + m_currentJSON + QLatin1Char(')'));
    emit revealRequested();
    // The gate may have been destroyed since registration, so both the id and the pointer are
    // checked.
    if (m_gateID && m_gate)
        m_gate->markLoaded(*m_gateID);
}

void ReactBitsCoordinator::run(const QString &script)
{
    if (m_sink)
        m_sink(script);
}
