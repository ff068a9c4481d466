#include "LogRedaction.h"

#include <QRegularExpression>

#include <cstdio>

namespace LogRedaction {

namespace {

QtMessageHandler g_downstream = nullptr;
bool g_installed = false;

const QString kRedacted = QStringLiteral("[redacted]");

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString clean = redact(message);
    if (g_downstream)
        g_downstream(type, context, clean);
}

} // namespace

QString redact(const QString &line)
{
    static const QRegularExpression jwt(QStringLiteral(
        "[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}|eyJ[A-Za-z0-9_-]*\\.[A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]*)?"));
    static const QRegularExpression bearer(QStringLiteral("(Bearer\\s+)[^\\s\"',;]+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression callback(QStringLiteral("(sarvel://[^\\s?\"']*\\?)[^\\s\"']*"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A secret field's name (a header's too: "x-api-key", "xi-api-key", "x-goog-api-key"), then
    // ":" or "=" (quoted or not) or, in a printed pair, a comma before a quote; then its value,
    // whole when quoted, spaces and all.
    static const QRegularExpression field(
        QStringLiteral("(\\b(?:access_token|refresh_token|captcha_token|id_token|provider_token|token|"
                       "auth_code|code_verifier|code|nonce|password|new_?password|secret|api[-_]?key|apikey|"
                       "authorization)\\b[\"']?\\s*(?:[:=]|,(?=\\s*[\"']))\\s*)"
                       "(\"(?:[^\"\\\\]|\\\\.)*\"?|'(?:[^'\\\\]|\\\\.)*'?|[^\\s\"'&,;}\\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Keys that name no field: OpenAI- and ElevenLabs-style "sk-…"/"sk_…", Google's "AIza…" and
    // Canvas access tokens ("<digits>~<letters and digits>").
    static const QRegularExpression bareKey(
        QStringLiteral("\\bsk[-_][A-Za-z0-9_-]{12,}|\\bAIza[0-9A-Za-z_-]{20,}|\\b\\d+~[A-Za-z0-9]{16,}"));
    // The code field's message to its host over the web channel, which the channel's own debug
    // output prints: "complete:<the code>"; a page's console line may put a space after the
    // colon, and then the code is its digits ("complete: 25 minutes" is not one).
    static const QRegularExpression completedCode(
        QStringLiteral("(\\bcomplete:)(?:[^\\s\"'\\\\,;}\\]]+|(\\s+)\\d(?:[ -]?\\d){5,7}(?!\\d))"));
    // A calendar feed's address is a standing read credential: the path and query after the
    // host of a Canvas feed ("/feeds/calendars/…", percent-encoded too) or of any ".ics" address.
    static const QRegularExpression canvasFeed(QStringLiteral("((?:/|%2F)feeds(?:/|%2F)calendars(?:/|%2F))[^\\s\"'<>]+"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression icsAddress(QStringLiteral(
                                                   "(\\b(?:https?|webcals?)://[^/\\s\"'<>]+)/[^\\s\"'<>]*\\.ics\\b[^\\s\"'<>]*"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A cookie header's value, every cookie in it: quoted whole, or to the end of the line.
    static const QRegularExpression cookie(QStringLiteral("(\\b(?:set-)?cookie\\b[\"']?\\s*(?::|,(?=\\s*[\"']))\\s*)"
                                                          "(\"(?:[^\"\\\\]|\\\\.)*\"?|'(?:[^'\\\\]|\\\\.)*'?|[^\\r\\n]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // An authenticator's secret on its own: 16 or more base32 characters, letters and digits both.
    static const QRegularExpression authenticatorSecret(
        QStringLiteral("(?<![A-Za-z0-9])(?=[A-Z2-7]*[2-7])(?=[A-Z2-7]*[A-Z])[A-Z2-7]{16,}=*(?![A-Za-z0-9])"));

    QString out = line;
    out.replace(callback, QStringLiteral("\\1") + kRedacted);
    out.replace(bearer, QStringLiteral("\\1") + kRedacted);
    out.replace(field, QStringLiteral("\\1") + kRedacted);
    out.replace(completedCode, QStringLiteral("\\1\\2") + kRedacted);
    out.replace(cookie, QStringLiteral("\\1") + kRedacted);
    out.replace(canvasFeed, QStringLiteral("\\1") + kRedacted);
    out.replace(icsAddress, QStringLiteral("\\1/") + kRedacted);
    out.replace(bareKey, kRedacted);
    out.replace(jwt, kRedacted);
    out.replace(authenticatorSecret, kRedacted);
    return out;
}

void setDownstream(QtMessageHandler handler)
{
    g_downstream = handler;
}

void install()
{
    if (g_installed)
        return;
    g_installed = true;
    g_downstream = qInstallMessageHandler(filter);
    if (!g_downstream) {
        // Qt's default writer: reinstalling nullptr restores it, so keep a small stand-in.
        g_downstream = [](QtMsgType, const QMessageLogContext &, const QString &m) {
            fprintf(stderr, "%s\n", qPrintable(m));
            fflush(stderr);
        };
    }
}

} // namespace LogRedaction
