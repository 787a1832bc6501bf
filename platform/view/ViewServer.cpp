/*
 * Answers the page's requests on civetweb's worker threads: a request first passes gate, then the
 * handler registered for its path, which gets the server back through the user pointer. Frame and
 * state requests are long polls that hold their thread until something newer than the caller's
 * number exists or the wait runs out. Input lines and pictures are read and checked completely
 * before they go to the queue. The state text, its version and the stopping flag share
 * stateMutex_; the watch time and the picture counter are atomics.
 */
#include "view/ViewServer.h"

#include <civetweb.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "view/FrameEncoder.h"
#include "view/InputQueue.h"
#include "view/ViewPage.h"

namespace view {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds of the steady clock, so a change of the wall clock cannot make the view look
// watched or abandoned. As a plain integer the time fits the atomic watchedAt_, where 0 stands for
// no frame request yet.
std::int64_t ticksOf(SteadyClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Returns the status it sent, since civetweb takes a non-zero result of gate or a handler as
// "already answered"; callers can end with it directly.
int refuse(mg_connection* conn, int status, const char* reason) {
    mg_send_http_error(conn, status, "%s", reason);
    return status;
}

bool isMethod(mg_connection* conn, const char* method) {
    return std::strcmp(mg_get_request_info(conn)->request_method, method) == 0;
}

// The query's number `name`; `fallback` when it is missing or no number.
std::uint64_t queryNumber(mg_connection* conn, const char* name, std::uint64_t fallback) {
    const char* query = mg_get_request_info(conn)->query_string;
    if (!query) return fallback;
    char value[32];
    // mg_get_var is negative for a missing or too long value and 0 for an empty one. The empty one
    // must stop here, as strtoull would turn it into a valid looking 0.
    if (mg_get_var(query, std::strlen(query), name, value, sizeof value) <= 0) return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value, &end, 10);
    // The digits must reach the end of the value: "12" gives 12, "12x" leaves end on the x and
    // gives the fallback.
    return end && *end == '\0' ? n : fallback;
}

// Missing, empty and longer than 31 characters all come back as an empty string, so a caller has
// one case to refuse.
std::string queryText(mg_connection* conn, const char* name) {
    const char* query = mg_get_request_info(conn)->query_string;
    char value[32];
    if (!query || mg_get_var(query, std::strlen(query), name, value, sizeof value) <= 0) return {};
    return value;
}

// Extra headers must be whole lines, each ending in \r\n, because they are spliced in before the
// Connection line. no-store matters for the polls: a repeated URL must reach the server and not a
// cache.
int sendBody(mg_connection* conn, const char* type, const std::string& body, const std::string& headers = {}) {
    mg_printf(conn,
              "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
              "X-Content-Type-Options: nosniff\r\n%sConnection: keep-alive\r\n\r\n",
              type, body.size(), headers.c_str());
    // Written by length, not as text: a JPEG body contains zero bytes.
    mg_write(conn, body.data(), body.size());
    return 200;
}

int sendEmpty(mg_connection* conn, int status, const char* reason) {
    mg_printf(conn, "HTTP/1.1 %d %s\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: keep-alive\r\n\r\n",
              status, reason);
    return status;
}

// ".png" or ".jpg" by the picture's first bytes; "" for anything else.
std::string pictureExtension(const std::string& bytes) {
    static const char PNG[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() > 8 && bytes.compare(0, 8, PNG, 8) == 0) return ".png";
    // The casts are needed where char is signed: 0xFF would read as -1 and never match.
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return ".jpg";
    return {};
}

} // namespace

// The encoder and the queue are held by reference and must outlive the server. An empty upload
// folder is accepted here, but onPicture then answers 500.
ViewServer::ViewServer(FrameEncoder& frames, InputQueue& input, std::string uploadFolder)
    : frames_(frames), input_(input), uploadFolder_(std::move(uploadFolder)) {}

ViewServer::~ViewServer() { stop(); }

bool ViewServer::start(int port, std::string* error) {
    // Already running: the current port stays and the requested one is ignored.
    if (context_) return true;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Reset for a start after a stop. Left true, it would end each state poll's wait at once
        // and the page would poll without a pause.
        stopping_ = false;
    }
    const std::string ports = std::string(LOOPBACK) + ":" + std::to_string(port);
    // Name and value pairs, closed by nullptr. A waiting poll occupies one of the 12 threads, so a
    // page with one poll on /frame and one on /state leaves ten for input and other requests.
    const char* options[] = {"listening_ports", ports.c_str(),       "num_threads", "12",   "request_timeout_ms",
                             "10000",           "enable_keep_alive", "yes",         nullptr};
    mg_callbacks callbacks{};
    callbacks.begin_request = &ViewServer::gate;
    mg_context* started = mg_start(&callbacks, this, options);
    if (!started) {
        if (error) *error = "the phone view cannot listen on " + ports;
        return false;
    }
    mg_server_port bound[4];
    const int n = mg_get_server_ports(started, 4, bound);
    // For port 0 the system picks the port, and gate compares the Host header with port_, so it
    // must hold the port really bound.
    port_ = n > 0 ? bound[0].port : port;
    context_ = started;
    mg_set_request_handler(context_, "/frame", &ViewServer::onFrame, this);
    mg_set_request_handler(context_, "/state", &ViewServer::onState, this);
    mg_set_request_handler(context_, "/input", &ViewServer::onInput, this);
    mg_set_request_handler(context_, "/picture", &ViewServer::onPicture, this);
    mg_set_request_handler(context_, "/", &ViewServer::onPage, this);
    return true;
}

void ViewServer::stop() {
    // Lets the destructor run after an explicit stop.
    if (!context_) return;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Set under the mutex so that a poll between testing its condition and going to sleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    stateChanged_.notify_all();
    // Waits for the worker threads to end, so it runs after the state polls are woken and without
    // stateMutex_, which they need to return.
    mg_stop(context_);
    context_ = nullptr;
    port_ = 0;
}

void ViewServer::setState(const std::string& json) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // An unchanged text keeps its version, so setting the same state repeatedly wakes no poll.
        if (json == state_) return;
        state_ = json;
        ++stateVersion_;
    }
    stateChanged_.notify_all();
}

bool ViewServer::watched(SteadyClock::time_point now) const {
    const std::int64_t at = watchedAt_.load();
    // With WATCH_SECONDS at 3, a request at 10000 ms still counts at 13000 and no longer at 13001.
    return at != 0 && double(ticksOf(now) - at) <= WATCH_SECONDS * 1000;
}

// Runs before the path handlers; 0 lets the request go on to them, another value ends it with the
// reply already sent.
int ViewServer::gate(mg_connection* conn) {
    auto* server = static_cast<ViewServer*>(mg_get_user_data(mg_get_context(conn)));
    const std::string self = std::string(LOOPBACK) + ":" + std::to_string(server ? server->port_ : 0);
    const char* host = mg_get_header(conn, "Host");
    if (!host || self != host) return refuse(conn, 403, "Forbidden");
    if (!isMethod(conn, "POST")) return 0;
    const char* origin = mg_get_header(conn, "Origin");
    // Browsers add Origin to a POST from another site; a client that sends none passes.
    if (origin && "http://" + self != origin) return refuse(conn, 403, "Forbidden");
    const long long length = mg_get_request_info(conn)->content_length;
    if (length < 0) return refuse(conn, 411, "Length Required");
    return 0;
}

bool ViewServer::readBody(mg_connection* conn, std::size_t most, std::string& body) {
    const long long length = mg_get_request_info(conn)->content_length;
    // Checked before the resize, so a body announced as too long takes no memory.
    if (length < 0 || static_cast<unsigned long long>(length) > most) return false;
    body.resize(std::size_t(length));
    std::size_t got = 0;
    while (got < body.size()) {
        // One read may deliver less than asked, hence the loop; 0 or less means the connection
        // ended before the announced length.
        const int n = mg_read(conn, body.data() + got, body.size() - got);
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

int ViewServer::onPage(mg_connection* conn, void*) {
    const char* uri = mg_get_request_info(conn)->local_uri;
    // The "/" handler also receives paths that no other handler took, so anything but the exact
    // root is turned away here.
    if (!uri || std::strcmp(uri, "/") != 0) return refuse(conn, 404, "Not Found");
    if (!isMethod(conn, "GET")) return refuse(conn, 405, "Method Not Allowed");
    return sendBody(conn, "text/html; charset=utf-8", ViewPage::html());
}

int ViewServer::onFrame(mg_connection* conn, void* self) {
    auto& server = *static_cast<ViewServer*>(self);
    if (!isMethod(conn, "GET")) return refuse(conn, 405, "Method Not Allowed");
    // Marked before the wait, so the app learns of a viewer while this request still waits for a
    // frame, and again after it, so the time spent waiting does not count against WATCH_SECONDS.
    server.watchedAt_.store(ticksOf(SteadyClock::now()));
    const auto frame = server.frames_.newer(queryNumber(conn, "after", 0), std::chrono::milliseconds(POLL_MS));
    server.watchedAt_.store(ticksOf(SteadyClock::now()));
    if (!frame) return sendEmpty(conn, 204, "No Content");
    const std::string headers = "X-Frame: " + std::to_string(frame->number) +
                                "\r\nX-Width: " + std::to_string(frame->width) +
                                "\r\nX-Height: " + std::to_string(frame->height) + "\r\n";
    return sendBody(conn, "image/jpeg", frame->jpeg, headers);
}

int ViewServer::onState(mg_connection* conn, void* self) {
    auto& server = *static_cast<ViewServer*>(self);
    if (!isMethod(conn, "GET")) return refuse(conn, 405, "Method Not Allowed");
    const std::uint64_t after = queryNumber(conn, "after", 0);
    std::string state;
    std::uint64_t version = 0;
    {
        std::unique_lock<std::mutex> lock(server.stateMutex_);
        // The condition is tested before sleeping, so a caller that is behind gets its answer at
        // once.
        server.stateChanged_.wait_for(lock, std::chrono::milliseconds(POLL_MS),
                                      [&] { return server.stopping_ || server.stateVersion_ > after; });
        // Covers both the timeout and stop. As versions start at 0, after=0 gets nothing until the
        // first setState that changes the text.
        if (server.stateVersion_ <= after) return sendEmpty(conn, 204, "No Content");
        // Copied out so that the reply with the state is sent without the lock and a slow client
        // does not hold up setState.
        state = server.state_;
        version = server.stateVersion_;
    }
    return sendBody(conn, "application/json", state, "X-State: " + std::to_string(version) + "\r\n");
}

int ViewServer::onInput(mg_connection* conn, void* self) {
    auto& server = *static_cast<ViewServer*>(self);
    if (!isMethod(conn, "POST")) return refuse(conn, 405, "Method Not Allowed");
    std::string body;
    if (!server.readBody(conn, MOST_INPUT, body)) return refuse(conn, 413, "Payload Too Large");
    // Collected first and pushed in one call, so a bad line leaves nothing of its request in the
    // queue.
    std::vector<ViewInput> inputs;
    std::size_t start = 0;
    int line = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        const std::string_view text(body.data() + start, end - start);
        start = end + 1;
        ++line;
        if (text.empty() || text == "\r") continue;
        auto input = ViewInput::parse(text);
        if (!input) {
            mg_send_http_error(conn, 400, "bad input on line %d", line);
            return 400;
        }
        inputs.push_back(std::move(*input));
    }
    if (!server.input_.push(std::move(inputs))) return refuse(conn, 503, "Service Unavailable");
    return sendEmpty(conn, 204, "No Content");
}

int ViewServer::onPicture(mg_connection* conn, void* self) {
    auto& server = *static_cast<ViewServer*>(self);
    if (!isMethod(conn, "POST")) return refuse(conn, 405, "Method Not Allowed");
    const std::string to = queryText(conn, "to");
    // Tested before the body is read, so a wrong target does not cost a transfer of up to
    // MOST_PICTURE.
    if (to != "picker" && to != "camera") return refuse(conn, 400, "Bad Request");
    std::string body;
    if (!server.readBody(conn, MOST_PICTURE, body)) return refuse(conn, 413, "Payload Too Large");
    const std::string extension = pictureExtension(body);
    if (extension.empty()) return refuse(conn, 415, "Unsupported Media Type");
    if (server.uploadFolder_.empty()) return refuse(conn, 500, "Internal Server Error");
    // The atomic increment gives simultaneous uploads different names, such as picture-1.png and
    // picture-2.jpg. Nothing the client sends enters the path except the choice between two
    // extensions.
    const std::string path =
        (std::filesystem::path(server.uploadFolder_) / ("picture-" + std::to_string(++server.pictures_) + extension))
            .string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(body.data(), std::streamsize(body.size()));
        // Flushing brings a write error to light before the path is queued, and the end of the
        // block closes the file before a reader can learn of it.
        if (!out.flush()) return refuse(conn, 500, "Internal Server Error");
    }
    ViewInput input;
    input.kind = ViewInput::Kind::Picture;
    input.camera = to == "camera";
    input.text = path;
    if (!server.input_.push(std::move(input))) return refuse(conn, 503, "Service Unavailable");
    return sendEmpty(conn, 204, "No Content");
}

} // namespace view
