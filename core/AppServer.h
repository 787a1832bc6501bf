#pragma once
// The embedded HTTP server as the application shell sees it: started when
// launching has finished and on every return to the foreground, stopped on
// going to the background and at exit. The server itself sits above core (it
// serves the report store), so the layer that builds it installs a factory;
// without one the shell runs with no server.

#include <functional>
#include <memory>

namespace btframework {

class AppServer {
public:
    virtual ~AppServer();
    // True when the server was stopped and a start has begun (it may go on
    // off the calling thread); false when it was running already. A start
    // that fails leaves it stopped, and a later Start() tries again.
    virtual bool Start() = 0;
    // True when it was running.
    virtual bool Stop() = 0;
    // The loopback port it listens on; 0 while stopped.
    virtual int port() const = 0;

    using Factory = std::function<std::unique_ptr<AppServer>()>;
    static void setFactory(Factory factory);
    // A new server from the installed factory, or null without one.
    static std::unique_ptr<AppServer> make();
};

} // namespace btframework
