#pragma once

// The human-check provider's stand-in: its script and its box, served under /turnstile/v0/, so
// the check runs in the web engine with the challenge host setting pointed here.

#include <QtGlobal>

class QHttpServer;

// Serves the stand-in on `server`; its tokens live `tokenLifetimeMs`.
void addChallengeStandIn(QHttpServer &server, qint64 tokenLifetimeMs);
