#pragma once
// The browser view's HTTP server on 127.0.0.1: the page, the screen's frames,
// the phone's state, and the page's input. Plain HTTP with long polling:
//
//   GET  /                  the page (ViewPage)
//   GET  /frame?after=N     the newest JPEG frame numbered above N (headers
//                           X-Frame, X-Width, X-Height), waiting up to
//                           POLL_MS; 204 when none came
//   GET  /state?after=N     the state text the app set last (JSON), once its
//                           version is above N (header X-State), waiting up to
//                           POLL_MS; 204 when it did not change
//   POST /input             lines of ViewInput words, all or none; 204, 400
//                           naming the first bad line, 503 when the queue is full
//   POST /picture?to=picker|camera
//                           the bytes of a PNG or JPEG picture (at most
//                           MOST_PICTURE); stored in the upload folder (made
//                           by the owner, of its own) by a name of the
//                           server's own, then queued as a Picture
//
// Every request must carry Host "127.0.0.1:PORT"; a POST with an Origin
// other than "http://127.0.0.1:PORT" is refused (403), one without a length
// too (411), a longer body (413). Nothing else is served: no file of this
// machine is reachable from the page, and the page reaches the app only
// through the input queue.
//
// Requests run on civetweb's threads; the server only reads the encoder and
// pushes to the queue, both thread-safe. Each frame request marks the view as
// watched for WATCH_SECONDS, which the app reads to decide whether to draw.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

struct mg_connection;
struct mg_context;

namespace view {

class FrameEncoder;
class InputQueue;

class ViewServer {
public:
    static constexpr const char* LOOPBACK = "127.0.0.1";
    static constexpr int POLL_MS = 1000;
    static constexpr double WATCH_SECONDS = 3;
    static constexpr std::size_t MOST_PICTURE = 32u << 20;
    static constexpr std::size_t MOST_INPUT = 256u << 10;

    ViewServer(FrameEncoder& frames, InputQueue& input, std::string uploadFolder);
    ~ViewServer();
    ViewServer(const ViewServer&) = delete;
    ViewServer& operator=(const ViewServer&) = delete;

    // Listens on 127.0.0.1:port (0 takes a free port); false with a message
    // when it cannot.
    bool start(int port, std::string* error);
    void stop();
    // The bound port, 0 when not running.
    int port() const { return port_; }

    // The state the page shows beside the screen; a new text wakes its polls.
    void setState(const std::string& json);
    // Whether a page asked for a frame within WATCH_SECONDS of now.
    bool watched(std::chrono::steady_clock::time_point now) const;

private:
    static int gate(mg_connection* conn);
    static int onPage(mg_connection* conn, void* self);
    static int onFrame(mg_connection* conn, void* self);
    static int onState(mg_connection* conn, void* self);
    static int onInput(mg_connection* conn, void* self);
    static int onPicture(mg_connection* conn, void* self);
    bool readBody(mg_connection* conn, std::size_t most, std::string& body);

    FrameEncoder& frames_;
    InputQueue& input_;
    const std::string uploadFolder_;
    mg_context* context_ = nullptr;
    int port_ = 0;

    std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    std::string state_ = "{}";
    std::uint64_t stateVersion_ = 0;
    bool stopping_ = false;

    std::atomic<std::int64_t> watchedAt_{0};
    std::atomic<unsigned> pictures_{0};
};

} // namespace view
