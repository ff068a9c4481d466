#include "TurnstileGate.h"
#include "platform/Installed.h"

#include "network/Endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
TurnstileGate *g_shared = nullptr;
}

TurnstileGate::TurnstileGate(const Preferences *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(kRequestTimeoutMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &TurnstileGate::expirePendingRequest);
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(kReadyTimeoutMs);
    connect(&m_readyTimer, &QTimer::timeout, this, &TurnstileGate::expireReadyWait);
}

TurnstileGate::~TurnstileGate()
{
    if (g_shared == this)
        g_shared = nullptr;
}

TurnstileGate *TurnstileGate::shared()
{
    return installedInstance(g_shared, "TurnstileGate");
}

void TurnstileGate::setShared(TurnstileGate *instance)
{
    g_shared = instance;
}

QString TurnstileGate::errorDescription()
{
    return QStringLiteral("Couldn't confirm you're a person. Check your internet connection and try again.");
}

std::optional<QString> TurnstileGate::siteKey() const
{
    return Endpoints::turnstileSiteKey(m_prefs);
}

QUrl TurnstileGate::pageOrigin()
{
    return Endpoints::productOrigin();
}

QString TurnstileGate::pageHtml(const QString &key)
{
    // A closing script tag inside the key must not end the script.
    QString keyJson = QString::fromUtf8(QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact));
    keyJson.replace(QLatin1Char('<'), QLatin1String("\\u003c"));

    const QString script = Endpoints::turnstileChallengeOrigin().toString(QUrl::StripTrailingSlash) +
        QStringLiteral("/turnstile/v0/api.js?render=explicit&onload=sarvelReady");

    const QString head = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<style>html,body{margin:0;background:transparent;overflow:hidden}</style>"
                                        "<script src=\"%1\" async defer></script>"
                                        "</head><body><div id=\"w\"></div><script>\n"
                                        "var id = null;\n"
                                        "function post(m) { window.webkit.messageHandlers.turnstile.postMessage(m); }\n"
                                        "function sarvelReady() {\n"
                                        "  id = turnstile.render('#w', {\n"
                                        "    sitekey: ")
                             .arg(script.toHtmlEscaped());
    const QString tail = QStringLiteral("[0], execution: 'execute', appearance: 'interaction-only', theme: 'dark',\n"
                                        "    callback: function (t) { post({ token: t }); },\n"
                                        "    'error-callback': function () { post({ error: true }); return true; },\n"
                                        "    'before-interactive-callback': function () { post({ show: true }); },\n"
                                        "    'after-interactive-callback': function () { post({ show: false }); }\n"
                                        "  });\n"
                                        "  post({ ready: true });\n"
                                        "}\n"
                                        "function sarvelGetToken() { turnstile.reset(id); turnstile.execute(id); }\n"
                                        "</script></body></html>\n");
    return head + keyJson + tail;
}

bool TurnstileGate::allowsNavigation(const QUrl &url, bool isMainFrame, bool hasTargetFrame)
{
    if (url.scheme() == QLatin1String("about"))
        return true;
    if (!hasTargetFrame)
        return false;
    if (isMainFrame)
        return !pageOrigin().isEmpty() && url == pageOrigin();
    const QString challengeHost = Endpoints::turnstileChallengeOrigin().host();
    return !challengeHost.isEmpty() && url.host() == challengeHost;
}

void TurnstileGate::setNeedsInteraction(bool value)
{
    if (m_needsInteraction == value)
        return;
    m_needsInteraction = value;
    emit needsInteractionChanged();
}

void TurnstileGate::token(std::function<void(Result)> done)
{
    if (!siteKey()) {
        QTimer::singleShot(0, this, [done] { done(Result{}); });
        return;
    }
    if (!m_page)
        emit pageWanted();
    if (m_page && (m_state == State::NotLoaded || m_state == State::Failed))
        load();
    if (m_state == State::Ready) {
        startChallenge(std::move(done));
        return;
    }
    m_readyWaiters.append([this, done](bool ready) {
        if (ready)
            startChallenge(done);
        else
            done(Result{std::nullopt, true});
    });
    if (!m_readyTimer.isActive())
        m_readyTimer.start();
}

void TurnstileGate::load()
{
    const auto key = siteKey();
    if (!key || !m_page)
        return;
    m_state = State::Loading;
    m_page->loadHtml(pageHtml(*key), pageOrigin());
}

void TurnstileGate::startChallenge(std::function<void(Result)> done)
{
    if (m_pending) {
        Pending old = std::move(*m_pending);
        m_pending.reset();
        old.done(Result{std::nullopt, true});
    }
    m_pending = Pending{m_nextId++, std::move(done)};
    if (m_page)
        m_page->runScript(QStringLiteral("sarvelGetToken()"));
    m_requestTimer.start();
}

void TurnstileGate::failWaiters()
{
    m_readyTimer.stop();
    const auto waiters = std::exchange(m_readyWaiters, {});
    for (const auto &w : waiters)
        w(false);
    emitIfSettled();
}

void TurnstileGate::failPending()
{
    m_requestTimer.stop();
    if (!m_pending)
        return;
    Pending old = std::move(*m_pending);
    m_pending.reset();
    old.done(Result{std::nullopt, true});
    emitIfSettled();
}

void TurnstileGate::emitIfSettled()
{
    // Read after the callbacks: one of them may have asked again.
    if (!m_pending && m_readyWaiters.isEmpty())
        emit settled();
}

void TurnstileGate::attachPage(TurnstilePage *page)
{
    if (m_page == page)
        return;
    if (m_page)
        detachPage(m_page);
    m_page = page;
    m_state = State::NotLoaded;
    load();
}

void TurnstileGate::detachPage(TurnstilePage *page)
{
    if (!page || m_page != page)
        return;
    m_page = nullptr;
    m_state = State::NotLoaded;
    setNeedsInteraction(false);
    failPending();
    // Waiters keep waiting for a new page within their limit.
}

void TurnstileGate::pageLoadFinished(bool ok)
{
    if (ok || !m_page)
        return;
    // The page did not load (offline start): fail who waits; the next request loads it again.
    m_state = State::Failed;
    failWaiters();
}

void TurnstileGate::expireReadyWait()
{
    if (m_state == State::Loading)
        m_state = State::Failed;
    failWaiters();
}

void TurnstileGate::expirePendingRequest()
{
    m_requestTimer.stop();
    if (!m_pending)
        return;
    setNeedsInteraction(false);
    failPending();
}

void TurnstileGate::handleMessage(const QVariant &message)
{
    if (message.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap body = message.toMap();

    const QVariant ready = body.value(QStringLiteral("ready"));
    if (ready.typeId() == QMetaType::Bool && ready.toBool()) {
        if (!m_page)
            return;
        m_state = State::Ready;
        m_readyTimer.stop();
        const auto waiters = std::exchange(m_readyWaiters, {});
        for (const auto &w : waiters)
            w(true);
        return;
    }
    const QVariant show = body.value(QStringLiteral("show"));
    if (show.typeId() == QMetaType::Bool) {
        setNeedsInteraction(show.toBool());
        return;
    }
    const QVariant token = body.value(QStringLiteral("token"));
    if (token.typeId() == QMetaType::QString) {
        const QString text = token.toString();
        if (!text.isEmpty() && text.size() <= kMaxTokenLength) {
            setNeedsInteraction(false);
            m_requestTimer.stop();
            if (m_pending) {
                Pending p = std::move(*m_pending);
                m_pending.reset();
                p.done(Result{text, false});
                emitIfSettled();
            }
            return;
        }
    }
    if (body.contains(QStringLiteral("error"))) {
        setNeedsInteraction(false);
        failPending();
    }
}
