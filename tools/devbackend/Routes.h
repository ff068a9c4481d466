#pragma once

// The routes: every path the local backend answers, each request handed to the part of the
// backend that serves it once it carries the publishable key.

class Backend;
class QHttpServer;

void addRoutes(QHttpServer &server, Backend &backend);
