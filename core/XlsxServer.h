#pragma once
// The embedded HTTP server object that the application shell owns.
//
// Interim: this build has no HTTP server yet. Start() prepares nothing and
// starts nothing (false), Stop() has nothing to stop (false), Ready() has no
// web UI to copy (false); calling any of them at any time is harmless.

class XlsxServer {
public:
    XlsxServer() = default;
    ~XlsxServer();

    // True when the server started now; false when it was running already or
    // could not start.
    bool Start();
    // True when it was running.
    bool Stop();
    // Prepares the web document folder; false when there is nothing to serve.
    bool Ready();

private:
    bool running = false;
};
