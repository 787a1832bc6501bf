#pragma once
// The browser view's HTTP server on 127.0.0.1: the page, the screen's frames
// with the phone's state, and the page's input. Plain HTTP with long polling,
// one poll per page:
//
//   GET  /                  the page (ViewPage)
//   GET  /update?page=P&frame=N&state=M
//                           what is newer than the page has seen: the newest
//                           JPEG frame numbered above N and the state text
//                           the app set last once its version is above M,
//                           waiting up to POLL_MS for either; 204 when
//                           neither came. The body is the frame's bytes
//                           (X-Frame-Length of them, 0 without a frame), then
//                           the state's (none when not newer). Headers:
//                           X-Frame (the newest number), X-Width, X-Height,
//                           X-State (the version), X-Control ("this" when
//                           page P controls the phone, "other" when another
//                           page does, "none")
//   POST /input?page=P      lines of ViewInput words, all or none, from page
//                           P (see PageControl); 204, 400 naming the first
//                           bad line, 503 when the queue is full
//   POST /picture?page=P&to=picker|camera
//                           the bytes of a PNG or JPEG picture (at most
//                           MOST_PICTURE), written to the upload folder (made
//                           by the owner, of its own) as they arrive, by a
//                           name of the server's own; then queued as a
//                           Picture. The folder keeps the last KEPT_PICTURES.
//
// P is the page's own name for itself (letters, digits, '-', '_'; a request
// without one counts as the page ""). Every request must carry one Host
// "127.0.0.1:PORT" and at most one Origin, which must be
// "http://127.0.0.1:PORT"; others are refused (403; a Host "localhost:PORT"
// with a page naming the right address). Only these paths, as
// they stand, are served (404), each by its one method (405: no cross-site
// preflights); a POST needs a length (411) within its route's bound (413).
// Nothing else is served: no file of this machine is reachable from the page,
// and the page reaches the app only through the input queue.
//
// Slow clients: WORKER_THREADS serve the connections, so a few hundred slow
// or stalled ones leave room for the pages; a request's header must arrive
// within REQUEST_TIMEOUT_MS and a kept connection's next request within
// KEEP_ALIVE_TIMEOUT_MS, or the connection is cut; a body not all in within
// BODY_TIMEOUT_MS is refused (408) at its next read, which waits at most
// REQUEST_TIMEOUT_MS, and a picture's file written so far is removed.
//
// Requests run on civetweb's threads; the server reads the encoder and
// pushes to the queue, both thread-safe. Each update request marks the view
// as watched for WATCH_SECONDS, which the app reads to decide whether to
// draw, and the page as alive; expire(), called by the owner each frame,
// ends the touches of pages gone quiet.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "view/PageControl.h"

struct mg_connection;
struct mg_context;

namespace view {

class FrameEncoder;
class InputQueue;

class ViewServer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr const char* LOOPBACK = "127.0.0.1";
    static constexpr int POLL_MS = 1000;
    static constexpr double WATCH_SECONDS = 3;
    static constexpr std::size_t MOST_PICTURE = 32u << 20;
    static constexpr std::size_t MOST_INPUT = 256u << 10;
    static constexpr unsigned KEPT_PICTURES = 4;
    static constexpr int WORKER_THREADS = 256;
    static constexpr int REQUEST_TIMEOUT_MS = 10000;
    static constexpr int BODY_TIMEOUT_MS = 10000;
    static constexpr int KEEP_ALIVE_TIMEOUT_MS = 500;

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

    // The state the page shows beside the screen; a new text wakes the polls.
    void setState(const std::string& json);
    // Whether a page asked for an update within WATCH_SECONDS of now.
    bool watched(TimePoint now) const;
    // Ends the touches of the pages that have not been heard of for
    // PageControl::GONE_SECONDS, and their control.
    void expire(TimePoint now);

private:
    struct Route;
    static const Route ROUTES[];

    static int gate(mg_connection* conn);
    int onPage(mg_connection* conn);
    int onUpdate(mg_connection* conn);
    int onInput(mg_connection* conn);
    int onPicture(mg_connection* conn);
    // Queues the page's inputs through the page control; false when the
    // queue is full (nothing changed).
    bool admit(const std::string& page, const std::vector<ViewInput>& inputs);
    // Queues what the page control gave and tells the pages when control moved.
    void queue(std::vector<ViewInput> inputs, std::uint64_t changesBefore);
    // Reads the request's body as it arrives, handing each piece to `take`
    // (false stops); false when it did not all come within BODY_TIMEOUT_MS.
    template <class Take>
    bool readBody(mg_connection* conn, Take take);
    // Removes the pictures stored before the last KEPT_PICTURES.
    void pruneUploads(unsigned newest) const;

    FrameEncoder& frames_;
    InputQueue& input_;
    const std::string uploadFolder_;
    mg_context* context_ = nullptr;
    int port_ = 0;

    // Guards what follows; changed_ wakes the polls.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string state_ = "{}";
    std::uint64_t version_ = 0; // of the state and of who controls
    std::uint64_t frameNumber_ = 0;
    PageControl control_;
    bool stopping_ = false;

    std::atomic<std::int64_t> watchedAt_{0};
    std::atomic<unsigned> pictures_{0};
};

} // namespace view
