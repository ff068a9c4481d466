#pragma once

#include "web/PointerForwarding.h"
#include "web/ReactBitsCoordinator.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

class ReactBitsHost;

// The object a page reaches through the web channel as "sarvel"; the injected
// window.webkit.messageHandlers.sarvel.postMessage shim calls it.
class SarvelWebBridge : public QObject
{
    Q_OBJECT
public:
    explicit SarvelWebBridge(ReactBitsHost *host);
    Q_INVOKABLE void postMessage(const QVariant &body);
    // Called by the page once its end of the channel is up and its own scripts have run.
    Q_INVOKABLE void connected();

private:
    ReactBitsHost *m_host;
};

// The C++ side of ReactBitsWebView: one per web view, made with it and gone with it.
class ReactBitsHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QVariantMap props READ props WRITE setProps NOTIFY propsChanged)
    Q_PROPERTY(QString pointerMode READ pointerMode WRITE setPointerMode NOTIFY pointerChanged)
    Q_PROPERTY(QPointF pointer READ pointer WRITE setPointer NOTIFY pointerChanged)
    Q_PROPERTY(QObject *bridge READ bridge CONSTANT)
    Q_PROPERTY(bool isShown READ isShown NOTIFY revealRequested)
    Q_PROPERTY(QString bridgeScript READ bridgeSource CONSTANT)
    Q_PROPERTY(bool channelConnected READ isChannelConnected NOTIFY channelConnectedChanged)
    // With Reduce Motion on, the page holds a still picture of its ambient animation.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // The view's window is on screen (shown, exposed and not minimised); the view is hidden from
    // the engine otherwise, so the page's frames and animations stop.
    Q_PROPERTY(bool windowShowing READ windowShowing NOTIFY windowShowingChanged)

public:
    // How long a page has, from the view's creation, to bring its message channel up.
    static constexpr double channelStartTimeout = 10.0;

    explicit ReactBitsHost(QObject *parent = nullptr);
    ReactBitsHost(WebScheduler *scheduler, QObject *parent = nullptr);

    // Where the pages live; navigation is limited to this folder.
    static QUrl webRoot() { return QUrl(QStringLiteral("qrc:/web/")); }
    static QUrl pageUrl(const QString &rawPage);
    // The qwebchannel client and the message-handler shim that queues posts until the channel is up.
    static QString bridgeScript();

    QString page() const { return m_page; }
    void setPage(const QString &page);
    QVariantMap props() const { return m_props; }
    void setProps(const QVariantMap &props);
    QString pointerMode() const;
    void setPointerMode(const QString &mode);
    QPointF pointer() const { return m_pointer.point; }
    void setPointer(QPointF p);
    QObject *bridge() const { return m_bridge; }
    bool isShown() const { return m_coordinator.isShown(); }
    QString bridgeSource() const { return bridgeScript(); }

    // Called once when the web view is made: registers with the innermost gate above `view`
    // and returns the start script. The page is fixed from here on.
    Q_INVOKABLE QString attach(QQuickItem *view);
    // The page's address, or an empty URL when the catalogue or the resources lack it.
    Q_INVOKABLE QUrl url() const;
    Q_INVOKABLE bool allowsNavigation(const QUrl &url) const;
    Q_INVOKABLE void loadSucceeded() { m_coordinator.navigationFinished(); }
    Q_INVOKABLE void loadFailed() { m_coordinator.navigationFailed(); }

    void receiveMessage(const QVariant &body);
    void channelConnected();
    bool isChannelConnected() const { return m_channelConnected; }
    ReactBitsCoordinator *coordinator() { return &m_coordinator; }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    bool windowShowing() const { return m_windowShowing; }
    // Follows `window` (the view's) from here on; none counts as showing.
    void watchWindow(QWindow *window);

signals:
    void pageChanged();
    void propsChanged();
    void pointerChanged();
    void runScript(const QString &script);
    void message(const QString &text);
    void ready();
    void revealRequested();
    void channelConnectedChanged();
    void reduceMotionChanged();
    void windowShowingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void push();
    void updateWindowShowing();
    void channelTimedOut();

    ReactBitsCoordinator m_coordinator;
    SarvelWebBridge *m_bridge;
    QString m_page;
    QVariantMap m_props;
    PointerForwarding m_pointer;
    bool m_attached = false;
    WebScheduler *m_scheduler;
    WebScheduler::Handle m_channelTimeout = 0;
    bool m_channelConnected = false;
    bool m_reduceMotion = false;
    bool m_windowShowing = true;
    QPointer<QWindow> m_window;
};
