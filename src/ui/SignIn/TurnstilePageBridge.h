#pragma once

#include "account/TurnstileGate.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

// The object the check page reaches through the web channel as "turnstile".
class TurnstileChannelObject : public QObject
{
    Q_OBJECT
public:
    explicit TurnstileChannelObject(TurnstileGate *gate, QObject *parent = nullptr) : QObject(parent), m_gate(gate) {}
    Q_INVOKABLE void postMessage(const QVariant &body);

private:
    QPointer<TurnstileGate> m_gate;
};

// Joins the check page's web view to the human check: the gate loads and calls into the page
// through it, and the page's messages and navigations come back through it. It attaches itself
// while the view exists.
class TurnstilePageBridge : public QObject, public TurnstilePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *channelObject READ channelObject CONSTANT)
    Q_PROPERTY(QString bridgeScript READ bridgeScript CONSTANT)

public:
    explicit TurnstilePageBridge(QObject *parent = nullptr);
    ~TurnstilePageBridge() override;

    QObject *channelObject() const { return m_channelObject; }
    // The web channel client and the shim that gives the page its "turnstile" message handler,
    // queueing posts until the channel is up.
    static QString bridgeScript();

    Q_INVOKABLE void attach();
    Q_INVOKABLE void detach();
    Q_INVOKABLE void loadFinished(bool ok);
    // The page's own load arrives as the engine's data address of the loaded text; only the
    // one load the gate asked for passes that way.
    Q_INVOKABLE bool allowsNavigation(const QUrl &url, bool isMainFrame);

    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    void runScript(const QString &script) override;

signals:
    void loadHtmlRequested(const QString &html, const QUrl &baseUrl);
    void runScriptRequested(const QString &script);

private:
    TurnstileGate *gate() const;
    TurnstileChannelObject *m_channelObject;
    bool m_attached = false;
    bool m_expectingOwnLoad = false;
};
