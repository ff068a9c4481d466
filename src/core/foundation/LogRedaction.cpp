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
    // A secret field's name, then ":" or "=" (quoted or not), then its value.
    static const QRegularExpression field(QStringLiteral(
                                              "(\\b(?:access_token|refresh_token|captcha_token|id_token|provider_token|token|"
                                              "auth_code|code_verifier|code|nonce|password|new_?password|secret|api_?key|apikey|"
                                              "authorization)\\b\"?\\s*[:=]\\s*\"?)([^\\s\"&,;}\\]]+)"),
                                          QRegularExpression::CaseInsensitiveOption);

    QString out = line;
    out.replace(callback, QStringLiteral("\\1") + kRedacted);
    out.replace(bearer, QStringLiteral("\\1") + kRedacted);
    out.replace(field, QStringLiteral("\\1") + kRedacted);
    out.replace(jwt, kRedacted);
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
