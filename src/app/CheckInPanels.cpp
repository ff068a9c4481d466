#include "CheckInPanels.h"

#include "DesktopCompositing.h"
#include "PanelWindow.h"

#include "design/MotionPreference.h"
#include "guards/CheckInGeometry.h"
#include "guards/SessionGuards.h"
#include "QmlEngineHost.h"
#include "shield/CheckInWindowManager.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

CheckInPanels::CheckInPanels(QmlEngineHost *engines, CheckInWindowManager *manager, MotionPreference *motion,
                             std::function<bool()> blends, QObject *parent)
    : QObject(parent),
      m_engines(engines),
      m_manager(manager),
      m_motion(motion),
      m_blends(blends ? std::move(blends) : std::function<bool()>(&DesktopCompositing::blendsTransparentWindows))
{
    manager->setScreenAvailable([] { return QGuiApplication::primaryScreen() != nullptr; });
    connect(manager, &CheckInWindowManager::promptShown, this, &CheckInPanels::show);
    connect(manager, &CheckInWindowManager::panelsShownChanged, this, [this] {
        if (m_manager && !m_manager->panelsShown())
            hide();
    });
    auto screens = [this] { screensChanged(); };
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, screens);
    connect(qApp, &QGuiApplication::screenAdded, this, screens);
    connect(qApp, &QGuiApplication::screenRemoved, this, screens);
    watch(QGuiApplication::primaryScreen());
}

CheckInPanels::~CheckInPanels()
{
    delete m_prompt;
    delete m_aurora;
    m_engines->release(this);
}

void CheckInPanels::watch(QScreen *screen)
{
    for (const auto &c : std::as_const(m_screenWatch))
        disconnect(c);
    m_screenWatch.clear();
    if (!screen)
        return;
    auto changed = [this] { screensChanged(); };
    m_screenWatch << connect(screen, &QScreen::geometryChanged, this, changed)
                  << connect(screen, &QScreen::availableGeometryChanged, this, changed);
}

bool CheckInPanels::ensureWindows()
{
    auto make = [this](const char *url) -> QQuickWindow * {
        QQmlComponent component(m_engines->acquire(this), QUrl(QString::fromLatin1(url)));
        auto *window = qobject_cast<QQuickWindow *>(component.create());
        if (!window)
            qCWarning(lcApp, "CheckInPanels: a check-in panel could not be built: %s", qPrintable(component.errorString()));
        else
            markAsPanel(window);
        return window;
    };
    if (m_withGlow && !m_aurora)
        m_aurora = make("qrc:/Sarvel/Shield/CheckInAuroraWindow.qml");
    if (!m_prompt)
        m_prompt = make("qrc:/Sarvel/Shield/CheckInPanelWindow.qml");
    return m_prompt && (m_aurora || !m_withGlow);
}

bool CheckInPanels::place()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !m_prompt)
        return false;
    const QRectF frame(screen->geometry());
    const CheckInGeometry::Notch notch = CheckInGeometry::notchFor(frame, QRectF(screen->availableGeometry()));
    const QRectF prompt = CheckInGeometry::promptWindowFrame(notch, frame);
    const QMarginsF room = CheckInGeometry::shadowRoom();
    m_prompt->setProperty("notchWidth", notch.width);
    m_prompt->setProperty("notchHeight", notch.height);
    m_prompt->setProperty("shadowSide", room.left());
    m_prompt->setProperty("shadowBelow", room.bottom());
    m_prompt->setScreen(screen);
    m_prompt->setGeometry(prompt.toRect());
    // Clicks in the shadow's room reach what lies beneath.
    DesktopCompositing::setInputRegion(m_prompt,
                                       QRegion(QRectF(QPointF(room.left(), 0), CheckInGeometry::promptSize(notch)).toRect()));
    if (m_aurora) {
        m_aurora->setScreen(screen);
        m_aurora->setGeometry(CheckInGeometry::auroraFrame(frame).toRect());
    }
    // A fresh prompt: an answer not yet given starts again from the last one.
    QMetaObject::invokeMethod(m_prompt, "install", Q_ARG(QVariant, m_manager ? m_manager->lastProgress() : 0));
    return true;
}

void CheckInPanels::show()
{
    // A compositor may have started or stopped since the last check-in.
    m_withGlow = m_blends();
    if (!m_withGlow && m_aurora) {
        m_aurora->hide();
        delete m_aurora;
    }
    if (!ensureWindows())
        return;
    watch(QGuiApplication::primaryScreen());
    if (m_aurora)
        m_aurora->setProperty("reduceMotion", m_motion && m_motion->reduceMotion());
    m_prompt->setProperty("blended", m_withGlow);
    if (!place())
        return;
    // The glow goes up first, so the prompt lies above it.
    if (m_aurora)
        m_aurora->show();
    // It takes the keyboard, unless the pause prompt or the commitment gate holds it. Beneath them
    // the window manager is told as it maps the prompt not to focus it, which it may do late.
    const SessionGuards *guards = SessionGuards::ifInstalled();
    const bool beneath = guards && guards->standsOver(SessionGuards::Layer::CheckIn);
    m_prompt->setProperty("_q_showWithoutActivating", beneath);
    m_prompt->show();
    m_prompt->raise();
    if (!beneath)
        m_prompt->requestActivate();
}

void CheckInPanels::hide()
{
    if (m_prompt)
        m_prompt->hide();
    if (m_aurora)
        m_aurora->hide();
    // Nothing of the panels stays between check-ins (they are half an hour apart).
    QTimer::singleShot(0, this, &CheckInPanels::destroyIfHidden);
}

void CheckInPanels::destroyIfHidden()
{
    if ((m_prompt && m_prompt->isVisible()) || (m_aurora && m_aurora->isVisible()))
        return;
    delete m_prompt;
    delete m_aurora;
    m_engines->release(this);
}

void CheckInPanels::screensChanged()
{
    watch(QGuiApplication::primaryScreen());
    if (!m_manager || !m_manager->isPresented() || !m_prompt)
        return;
    place();
}
