// The HTTP server's requests as raw bytes: the app's server runs on a free
// loopback port over the report store, and each input is sent on a fresh
// connection as it stands (request line, headers, body, forms and uploads),
// then the connection's write side is closed and the answer read. Whatever
// arrives, the server must keep answering: after each input a plain request
// must still get its answer.
//
// The text "{HOST}" in an input becomes the server's own "127.0.0.1:PORT",
// so that seeds pass the Host check whatever port was free.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzEnvironment.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "report/ReportManager.h"
#include "report/XlsxServer.h"

namespace {

// How long the input's exchange may take (a template upload waits for its
// previews on the main thread, which this thread pumps meanwhile); a request
// the server holds longer is left, so that slow inputs do not stall the run.
constexpr auto INPUT_LIMIT = std::chrono::seconds(2);
// The plain request after it. After a held form the server answers the next
// connection only seconds later (about 3 s); after many, its workers are all
// held and it answers nothing for a while. The check is that it answers again
// within a minute.
constexpr auto CHECK_LIMIT = std::chrono::seconds(60);

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "server: %s\n", what);
    std::abort();
}

btframework::XlsxServer& server() {
    static btframework::XlsxServer* running = [] {
        btframework::ReportManager::getInstance(); // the store and its built-in forms
        btframework::ReportManager::setPreviewRenderer(
            [](const std::string&, const std::string&, const btframework::ReportManager::PreviewDone& done) {
                done("");
            });
        btframework::XlsxServer::setListeningPort(0);
        auto* s = new btframework::XlsxServer();
        if (!s->Start()) fail("the server did not start");
        return s;
    }();
    return *running;
}

// Sends request on a new connection and reads until the server closes it or
// the time is up; the answer's bytes.
std::string roundTrip(const std::string& request, std::chrono::seconds limit) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server().port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Closing with a reset leaves no connection waiting out its time on
    // either end, so hundreds of inputs a second do not use up the client
    // ports of the loopback.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "server: connect: %s\n", std::strerror(errno));
        fail("the server took no connection");
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break; // the server may close early on a bad request
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        scheduler->runMainThreadQueue();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& environment = fuzzing::FuzzEnvironment::get();
    const std::string host = "127.0.0.1:" + std::to_string(server().port());
    std::string request(reinterpret_cast<const char*>(data), size);
    for (std::size_t at; (at = request.find("{HOST}")) != std::string::npos;) request.replace(at, 6, host);
    roundTrip(request, INPUT_LIMIT);
    const std::string check =
        roundTrip("GET /api/v1/getTemplates HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n", CHECK_LIMIT);
    if (check.compare(0, 9, "HTTP/1.1 ") != 0) fail("the server stopped answering");
    environment.reset();
    return 0;
}
