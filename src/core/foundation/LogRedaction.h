#pragma once

#include <QString>
#include <QtGlobal>

// Keeps secrets out of the log: every message of the process passes through `redact` before it
// is written, so a token, code or password that reaches a message by mistake still never lands
// in a log line.
namespace LogRedaction {

// The line with JWT-shaped text, bearer tokens, callback queries, the values of token, code,
// password, key and cookie fields, calendar feed addresses and authenticator secrets replaced
// by "[redacted]".
QString redact(const QString &line);

// Installs the filtering message handler in front of the current one. Idempotent.
void install();

// The handler `install` puts in front of (for tests that capture what would be written).
void setDownstream(QtMessageHandler handler);

} // namespace LogRedaction
