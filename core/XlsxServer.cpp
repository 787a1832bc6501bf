/*
 * Leaves the running flag false on every path, so Stop(), which the destructor also calls, finds
 * nothing to end.
 */
#include "core/XlsxServer.h"

#include "engine/Log.h"

XlsxServer::~XlsxServer() { Stop(); }

bool XlsxServer::Start() {
    if (running) return false;
    Ready();
    engine::log("XlsxServer: no HTTP server in this build");
    return false;
}

bool XlsxServer::Stop() {
    bool was = running;
    running = false;
    return was;
}

bool XlsxServer::Ready() { return false; }
