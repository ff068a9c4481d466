#include "TurnstileCheckWindow.h"

#include "QmlEngineHost.h"
#include "account/TurnstileGate.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QScreen>
#include <QTimer>
#include <QtMath>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

TurnstileCheckWindow::TurnstileCheckWindow(QmlEngineHost *engines, TurnstileGate *gate, QObject *parent)
    : QObject(parent), m_engines(engines), m_gate(gate)
{
    connect(gate, &TurnstileGate::pageWanted, this, &TurnstileCheckWindow::make);
    connect(gate, &TurnstileGate::needsInteractionChanged, this, &TurnstileCheckWindow::followInteraction);
    // From the event loop: the gate is still inside the request that ended.
    connect(gate, &TurnstileGate::settled, this, [this] {
        if (m_window)
            QTimer::singleShot(0, this, &TurnstileCheckWindow::destroyIfSettled);
    });
}

TurnstileCheckWindow::~TurnstileCheckWindow()
{
    const bool held = m_window || m_card;
    delete m_card;
    delete m_window;
    if (held)
        m_engines->release(this);
}

void TurnstileCheckWindow::make()
{
    if (m_window)
        return;
    QQmlComponent component(m_engines->acquire(this), QUrl(QStringLiteral("qrc:/Sarvel/SignIn/TurnstileOverlay.qml")));
    m_card = qobject_cast<QQuickItem *>(component.create());
    if (!m_card) {
        qCWarning(lcApp, "TurnstileCheckWindow: the check card could not be built: %s", qPrintable(component.errorString()));
        m_engines->release(this);
        return;
    }
    m_window = new QQuickWindow();
    // Out of the task bar and the window cycling; the check needs clicks, never the keyboard.
    m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    m_window->setColor(Qt::transparent);
    m_window->setTitle(QStringLiteral("Sarvel"));
    m_card->setObjectName(QStringLiteral("turnstileCheckCard"));
    m_card->setParentItem(m_window->contentItem());
    const QSize size(qMax(1, qCeil(m_card->implicitWidth())), qMax(1, qCeil(m_card->implicitHeight())));
    m_card->setSize(size);
    m_window->resize(size);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center().x() - size.width() / 2, area.bottom() + 1 - size.height());
    }
    followInteraction();
    // The card's page loads once its window is on screen.
    m_window->show();
}

void TurnstileCheckWindow::followInteraction()
{
    if (!m_window || !m_gate)
        return;
    const bool asks = m_gate->needsInteraction();
    m_window->setFlag(Qt::WindowTransparentForInput, !asks);
    if (asks)
        m_window->raise();
}

void TurnstileCheckWindow::destroyIfSettled()
{
    if (!m_window || !m_gate || m_gate->needsInteraction() || m_gate->hasPendingRequest() || m_gate->waitingForReady() > 0)
        return;
    // The card came from the engine: it goes first (its page lets go of the gate), then the
    // window, then the engine.
    delete m_card;
    delete m_window;
    m_engines->release(this);
}
