/*
 * Answers the browser page over HTTP on the loopback address. Worker threads of the civetweb
 * library enter through gate(), which checks a request's headers, path, method and length before
 * it calls the route's handler. Frames and state flow out through onUpdate(), which sleeps on
 * changed_ until the encoder's callback, setState() or a change of control wakes it. Input flows
 * in through onInput() and onPicture(), which share admit() to pass the page control and reach the
 * queue. The frame number, state, version, control and stop flag are shared under mutex_. The
 * encoder and the input queue are held by reference and must outlive the server.
 */
#include "view/ViewServer.h"

#include <civetweb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <strings.h>

#include "view/FrameEncoder.h"
#include "view/InputQueue.h"
#include "view/ViewPage.h"

namespace view {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The page names itself with 12 random bytes in hex, 24 characters, which fits.
constexpr std::size_t MOST_PAGE_NAME = 40;
// The largest part of a body held by one read, so an upload can go to its file bit by bit instead
// of lying in memory whole.
constexpr std::size_t BODY_PIECE = 64u << 10;

// Milliseconds on the steady clock, as a plain integer that fits an atomic. A change of the wall
// clock does not move it, so differences between two such values stay true.
std::int64_t ticksOf(SteadyClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The reason goes through "%s" so that a percent sign in it is never read as a format. Returning
// the status lets a handler refuse and leave in one statement.
int refuse(mg_connection* conn, int status, const char* reason) {
    mg_send_http_error(conn, status, "%s", reason);
    return status;
}

// Written by hand because HTTP asks for an Allow header with a 405, and mg_send_http_error has no
// way to add one.
int methodNotAllowed(mg_connection* conn, const char* allowed) {
    mg_printf(conn,
              "HTTP/1.1 405 Method Not Allowed\r\nAllow: %s\r\nContent-Type: text/plain\r\n"
              "Content-Length: 0\r\nConnection: close\r\n\r\n",
              allowed);
    return 405;
}

// A browser that asked by the name "localhost" is refused with a page that
// names the view's own address.
int wrongAddress(mg_connection* conn, const std::string& self) {
    const std::string page = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Phone view</title>"
                             "</head><body><p>The phone view answers at <a href=\"http://" +
                             self + "/\">http://" + self + "/</a> only.</p></body></html>\n";
    // The length is that of the finished page, address included, so the page must be complete
    // before this header is written.
    mg_printf(conn,
              "HTTP/1.1 403 Forbidden\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %zu\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n",
              page.size());
    mg_write(conn, page.data(), page.size());
    return 403;
}

bool isMethod(mg_connection* conn, const char* method) {
    const char* asked = mg_get_request_info(conn)->request_method;
    return asked && std::strcmp(asked, method) == 0;
}

// The query's value `name`, at most `most` bytes: nullopt when it is
// missing, "\x01" (no value a caller takes) when it is longer.
std::optional<std::string> queryValue(mg_connection* conn, const char* name, std::size_t most = 32) {
    const char* query = mg_get_request_info(conn)->query_string;
    if (!query) return std::nullopt;
    // One byte more than the longest value, for the NUL that mg_get_var writes after it.
    std::string value(most + 1, '\0');
    // The library answers -1 for a missing name and another negative number when the value does
    // not fit. The two are kept apart so that a value that is too long is not mistaken for one
    // left out, which callers accept with a default.
    const int n = mg_get_var(query, std::strlen(query), name, value.data(), value.size());
    if (n == -1) return std::nullopt;
    if (n < 0) return std::string("\x01");
    value.resize(std::size_t(n));
    return value;
}

// The query's number `name`; `fallback` when it is missing or no number.
std::uint64_t queryNumber(mg_connection* conn, const char* name, std::uint64_t fallback) {
    const auto value = queryValue(conn, name);
    if (!value || value->empty()) return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value->c_str(), &end, 10);
    // The whole value must be a number: "12" gives 12, while "12a" stops at the "a" and gives the
    // fallback. The "\x01" of an overlong value has no digits at all, so it ends in the fallback
    // too.
    return end && *end == '\0' ? n : fallback;
}

// The page's name from the query ("" when none is given); nullopt for one
// that is no name.
std::optional<std::string> pageOf(mg_connection* conn) {
    const auto name = queryValue(conn, "page", MOST_PAGE_NAME);
    if (!name) return std::string();
    for (const char c : *name) {
        const bool ok =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        // This also catches the "\x01" that stands for an overlong name, so a name of 41
        // characters is refused rather than cut to one that another page might have.
        if (!ok) return std::nullopt;
    }
    return name;
}

int sendEmpty(mg_connection* conn, int status, const char* reason) {
    mg_printf(conn, "HTTP/1.1 %d %s\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: keep-alive\r\n\r\n",
              status, reason);
    return status;
}

// The reply's header; the body of `length` bytes follows.
void sendHead(mg_connection* conn, const char* type, std::size_t length, const std::string& headers = {}) {
    // The connection is kept open, so the caller must write exactly `length` bytes after this;
    // with more or fewer the browser would misread where the next reply starts. `headers` is put
    // straight before the Connection line, so each header in it must bring its own "\r\n".
    mg_printf(conn,
              "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
              "X-Content-Type-Options: nosniff\r\n%sConnection: keep-alive\r\n\r\n",
              type, length, headers.c_str());
}

// ".png" or ".jpg" by the picture's first bytes; "" for anything else.
std::string pictureExtension(const std::string& bytes) {
    // The array also holds a closing NUL, which is not part of the signature; hence the explicit
    // count of 8 in the comparison.
    static const char PNG[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() >= 8 && bytes.compare(0, 8, PNG, 8) == 0) return ".png";
    // The casts matter where char is signed: there the byte 0xFF reads as -1 and would never equal
    // 0xFF.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return ".jpg";
    return {};
}

// How many of the request's headers are called `name`, and the last one's value.
int headerCount(const mg_request_info* info, const char* name, const char** value) {
    // Names are compared without regard to case, as HTTP has them. With a count of 0 `value` is
    // left as it was, so callers set it to null first and look at the count before they use it.
    int count = 0;
    for (int i = 0; i < info->num_headers; ++i) {
        if (info->http_headers[i].name && ::strcasecmp(info->http_headers[i].name, name) == 0) {
            ++count;
            *value = info->http_headers[i].value;
        }
    }
    return count;
}

} // namespace

// One line of the gate's table. The path must match exactly, and a mostBody of 0 means that the
// gate asks for no length.
struct ViewServer::Route {
    const char* path;
    const char* method;
    int (ViewServer::*handler)(mg_connection*);
    std::size_t mostBody; // POST only
};

// A path that is not listed here gets a 404 from the gate. A new handler that reads a body needs a
// mostBody above 0, since that is what makes the gate demand a length and limit it before the
// handler runs.
const ViewServer::Route ViewServer::ROUTES[] = {
    {"/", "GET", &ViewServer::onPage, 0},
    {"/update", "GET", &ViewServer::onUpdate, 0},
    {"/input", "POST", &ViewServer::onInput, MOST_INPUT},
    {"/picture", "POST", &ViewServer::onPicture, MOST_PICTURE},
};

ViewServer::ViewServer(FrameEncoder& frames, InputQueue& input, std::string uploadFolder)
    : frames_(frames), input_(input), uploadFolder_(std::move(uploadFolder)) {
    // The callback keeps a plain pointer to this server, so the destructor has to take it back. It
    // stores the number alone; the picture stays with the encoder until a poll fetches it.
    frames_.setPublished([this](std::uint64_t number) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            frameNumber_ = number;
        }
        // Woken after the lock is released, so that the waiting polls do not wake just to block on
        // mutex_.
        changed_.notify_all();
    });
}

// The order matters: stop() ends the workers, which still use the encoder and the queue, and then
// the callback is cleared so that a later frame cannot reach a server that is gone.
ViewServer::~ViewServer() {
    stop();
    frames_.setPublished(nullptr);
}

// Calling it while the server runs changes nothing and returns true, even when another port is
// asked for. On failure the server stays stopped, `error` is filled if given, and start() may be
// called again.
bool ViewServer::start(int port, std::string* error) {
    if (context_) return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reset for a start after a stop(); left true, it would make each long poll return at
        // once.
        stopping_ = false;
    }
    const std::string ports = std::string(LOOPBACK) + ":" + std::to_string(port);
    // A waiting /update holds its worker for up to POLL_MS, so the number of threads limits how
    // many pages can wait while input is still being served. These strings are named locals
    // because the options array points into them until mg_start returns.
    const std::string threads = std::to_string(WORKER_THREADS);
    const std::string requestTimeout = std::to_string(REQUEST_TIMEOUT_MS);
    const std::string keepAlive = std::to_string(KEEP_ALIVE_TIMEOUT_MS);
    // No cross-site answers; every request is answered by the gate.
    const char* options[] = {"listening_ports",
                             ports.c_str(),
                             "num_threads",
                             threads.c_str(),
                             "request_timeout_ms",
                             requestTimeout.c_str(),
                             "keep_alive_timeout_ms",
                             keepAlive.c_str(),
                             "enable_keep_alive",
                             "yes",
                             "access_control_allow_origin",
                             "",
                             nullptr};
    mg_callbacks callbacks{};
    callbacks.begin_request = &ViewServer::gate;
    // `this` travels as the library's user data, which is how the static gate() finds its server
    // again.
    mg_context* started = mg_start(&callbacks, this, options);
    if (!started) {
        if (error) *error = "the phone view cannot listen on " + ports;
        return false;
    }
    mg_server_port bound[4];
    const int n = mg_get_server_ports(started, 4, bound);
    // The port is read back from the library because asking for port 0 lets the system choose one.
    // The gate compares Host and Origin with this number, so it has to be the real one.
    port_ = n > 0 ? bound[0].port : port;
    context_ = started;
    return true;
}

// Does nothing when the server is not running, so calling it by hand and again from the destructor
// is fine.
void ViewServer::stop() {
    if (!context_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Must come before mg_stop, which waits for the workers: a poll still asleep on changed_ would
    // hold it up for as long as POLL_MS. The flag is set under mutex_, so a poll that is just
    // about to sleep cannot miss it.
    changed_.notify_all();
    mg_stop(context_);
    context_ = nullptr;
    port_ = 0;
}

void ViewServer::setState(const std::string& json) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An unchanged state gets no new version. Otherwise each call would answer the waiting
        // polls with the same text, and the pages would ask again without rest.
        if (json == state_) return;
        state_ = json;
        ++version_;
    }
    changed_.notify_all();
}

// True while a page has polled within the last WATCH_SECONDS; 0 means that none has polled yet.
// The stamp is set when a poll arrives and when its wait ends, so during a wait it can grow
// POLL_MS old though the page is still there. Keep that in mind when changing either constant. It
// takes no lock, as the stamp is atomic.
bool ViewServer::watched(TimePoint now) const {
    const std::int64_t at = watchedAt_.load();
    return at != 0 && double(ticksOf(now) - at) <= WATCH_SECONDS * 1000;
}

void ViewServer::queue(std::vector<ViewInput> inputs, std::uint64_t changesBefore) {
    // Called under mutex_. Cancels the queue cannot take are lost with the
    // touches they end, which the page control has let go of already.
    if (!inputs.empty()) input_.push(std::move(inputs));
    // A change of control counts as a new version although the JSON is the same. That wakes the
    // waiting polls, and each page learns from X-Control whether it now controls or watches.
    if (control_.changes() != changesBefore) {
        ++version_;
        changed_.notify_all();
    }
}

void ViewServer::expire(TimePoint now) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read in a statement of its own: C++ does not fix the order in which arguments are evaluated,
    // so inside the call below it might be read after expire() had already changed the count.
    const std::uint64_t before = control_.changes();
    queue(control_.expire(now), before);
}

// Takes a request's inputs as a whole or not at all. The decision is made on a copy of the page
// control, and the copy replaces the real one after the queue has accepted the inputs. When the
// queue refuses, the result is false, control stays where it was and the handler answers 503.
bool ViewServer::admit(const std::string& page, const std::vector<ViewInput>& inputs) {
    std::lock_guard<std::mutex> lock(mutex_);
    PageControl next = control_;
    std::vector<ViewInput> queued = next.admit(page, inputs, SteadyClock::now());
    // Inputs may leave nothing to queue, and then the push is skipped but the new control is still
    // kept.
    if (!queued.empty() && !input_.push(std::move(queued))) return false;
    const std::uint64_t before = control_.changes();
    control_ = std::move(next);
    // Nothing is left to push; the call is there for the version step when control has changed.
    queue({}, before);
    return true;
}

// Runs on a worker thread for each request before the library handles it. A status other than 0
// tells the library that the request has been answered, so it serves nothing of its own; that is
// why each path here, handlers included, returns a status.
int ViewServer::gate(mg_connection* conn) {
    auto& server = *static_cast<ViewServer*>(mg_get_user_data(mg_get_context(conn)));
    const mg_request_info* info = mg_get_request_info(conn);
    const std::string self = std::string(LOOPBACK) + ":" + std::to_string(server.port_);
    const char* host = nullptr;
    const char* origin = nullptr;
    const int hosts = headerCount(info, "Host", &host);
    // Has to come before the strict comparison, which would refuse "localhost" with a bare 403 and
    // no hint of the right address.
    if (hosts == 1 && host && "localhost:" + std::to_string(server.port_) == host) return wrongAddress(conn, self);
    // Host must appear once and be exactly the address and port, so a request that reached this
    // port under another name is refused.
    if (hosts != 1 || self != host) return refuse(conn, 403, "Forbidden");
    const int origins = headerCount(info, "Origin", &origin);
    // Browsers leave Origin out when a person opens the page, so none is accepted; if there is
    // one, it must be this view's own. A script on another site sends that site's origin and gets
    // a 403.
    if (origins > 1 || (origins == 1 && "http://" + self != origin)) return refuse(conn, 403, "Forbidden");
    const Route* route = nullptr;
    for (const Route& candidate : ROUTES)
        if (info->local_uri && std::strcmp(candidate.path, info->local_uri) == 0) route = &candidate;
    if (!route) return refuse(conn, 404, "Not Found");
    // Checked after the path, so a wrong method on a known path gives 405 and an unknown path
    // gives 404 whatever its method.
    if (!isMethod(conn, route->method)) return methodNotAllowed(conn, route->method);
    if (route->mostBody > 0) {
        // The library gives a negative length when the request does not state one. readBody()
        // counts up to the length, so a body without one cannot be read here.
        if (info->content_length < 0) return refuse(conn, 411, "Length Required");
        if (static_cast<unsigned long long>(info->content_length) > route->mostBody)
            return refuse(conn, 413, "Payload Too Large");
    }
    return (server.*route->handler)(conn);
}

// Passes the body to `take` in pieces of at most BODY_PIECE bytes, which need not match lines or
// any other unit in it. The result is false when the connection ends early, the time runs out or
// `take` says stop; the caller has to remember which it was. A body of length 0 gives true without
// a single call of `take`.
template <class Take>
bool ViewServer::readBody(mg_connection* conn, Take take) {
    const long long length = mg_get_request_info(conn)->content_length;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(BODY_TIMEOUT_MS);
    std::string piece;
    for (long long got = 0; got < length;) {
        piece.resize(std::size_t(std::min<long long>(length - got, BODY_PIECE)));
        const int n = mg_read(conn, piece.data(), piece.size());
        // The deadline covers the whole body, not one read, so a sender that delivers a few bytes
        // at a time is cut off as well.
        if (n <= 0 || SteadyClock::now() > deadline) return false;
        piece.resize(std::size_t(n));
        // mg_read may return less than was asked for. With 150000 bytes to come, full reads would
        // bring 65536, 65536 and 18928; shorter ones just take more turns.
        got += n;
        if (!take(piece)) return false;
    }
    return true;
}

int ViewServer::onPage(mg_connection* conn) {
    const std::string& page = ViewPage::html();
    sendHead(conn, "text/html; charset=utf-8", page.size());
    mg_write(conn, page.data(), page.size());
    return 200;
}

// Long poll: the page sends the numbers of the last frame and state it has, and the reply waits
// until one of them is outdated or POLL_MS has passed. A page that asks with 0 and 0 is given what
// there is as soon as there is something.
int ViewServer::onUpdate(mg_connection* conn) {
    const auto page = pageOf(conn);
    if (!page) return refuse(conn, 400, "Bad Request");
    const std::uint64_t seenFrame = queryNumber(conn, "frame", 0), seenState = queryNumber(conn, "state", 0);
    watchedAt_.store(ticksOf(SteadyClock::now()));
    std::string state, control;
    std::uint64_t version = 0;
    bool newFrame = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::uint64_t before = control_.changes();
        // Reports the page as present before it sleeps. If that changes who controls the phone,
        // version_ rises here and a page that was up to date is answered at once.
        queue(control_.seen(*page, SteadyClock::now()), before);
        // The condition is tested before the first sleep, so news that came between two polls is
        // not lost. mutex_ is free during the sleep, which lets frames, state and input go on.
        changed_.wait_for(lock, std::chrono::milliseconds(POLL_MS),
                          [&] { return stopping_ || frameNumber_ > seenFrame || version_ > seenState; });
        newFrame = frameNumber_ > seenFrame;
        // Version and state are copied under the same lock, so the number sent always belongs to
        // the text sent. With no newer version `state` stays empty and the reply carries just the
        // frame.
        version = version_;
        if (version_ > seenState) state = state_;
        control = !control_.controlled() ? "none" : control_.controller() == *page ? "this" : "other";
        // The page is alive for as long as it waits here.
        const std::uint64_t after = control_.changes();
        // A change made by this second report comes after `version` was copied, so it is not in
        // this reply; the higher version_ makes the page's next poll return at once.
        queue(control_.seen(*page, SteadyClock::now()), after);
    }
    watchedAt_.store(ticksOf(SteadyClock::now()));
    // Fetched after mutex_ is released, which the encoder's callback needs too. The latest frame
    // may be newer than the one that ended the wait: a page that has frame 5 when frame 7 is out
    // gets 7 and never sees 6.
    const auto frame = newFrame ? frames_.latest() : nullptr;
    // Reached when the wait ran out with nothing new; the page then asks again with the same
    // numbers.
    if (!frame && version <= seenState) return sendEmpty(conn, 204, "No Content");
    const std::size_t frameBytes = frame ? frame->jpeg.size() : 0;
    // The page cuts the body at X-Frame-Length: with 50000 there and 50800 bytes in all, the last
    // 800 are the state. Without a frame the length is 0 and X-Frame repeats the page's own
    // number, so its count does not go back. X-Frame takes the number of the picture really sent.
    const std::string headers = "X-Frame: " + std::to_string(frame ? frame->number : seenFrame) +
                                "\r\nX-Frame-Length: " + std::to_string(frameBytes) +
                                "\r\nX-Width: " + std::to_string(frame ? frame->width : 0) +
                                "\r\nX-Height: " + std::to_string(frame ? frame->height : 0) +
                                "\r\nX-State: " + std::to_string(version) + "\r\nX-Control: " + control + "\r\n";
    sendHead(conn, "application/octet-stream", frameBytes + state.size(), headers);
    if (frame) mg_write(conn, frame->jpeg.data(), frameBytes);
    if (!state.empty()) mg_write(conn, state.data(), state.size());
    return 200;
}

// Parses the whole body before anything is admitted, so one bad line refuses the request and none
// of its lines reaches the app.
int ViewServer::onInput(mg_connection* conn) {
    const auto page = pageOf(conn);
    if (!page) return refuse(conn, 400, "Bad Request");
    std::string body;
    // A piece may end in the middle of a line, so the text is gathered whole first; the gate has
    // already held its length to MOST_INPUT.
    if (!readBody(conn, [&](const std::string& piece) {
            body += piece;
            return true;
        }))
        return refuse(conn, 408, "Request Timeout");
    std::vector<ViewInput> inputs;
    std::size_t start = 0;
    int line = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        // The last line needs no line break. For it `start` moves one past the end of the body,
        // which ends the loop.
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
    if (!admit(*page, inputs)) return refuse(conn, 503, "Service Unavailable");
    return sendEmpty(conn, 204, "No Content");
}

// Stores an uploaded picture under a name made here; the browser's file name is not used. The
// input is admitted after the file is complete, so the app is never pointed at a half-written one.
int ViewServer::onPicture(mg_connection* conn) {
    namespace fs = std::filesystem;
    const auto page = pageOf(conn);
    const auto to = queryValue(conn, "to");
    if (!page || !to || (*to != "picker" && *to != "camera")) return refuse(conn, 400, "Bad Request");
    if (uploadFolder_.empty()) return refuse(conn, 500, "Internal Server Error");
    // The first bytes name the kind; the rest goes to the file as it comes.
    const unsigned number = ++pictures_;
    std::string head, path;
    std::ofstream out;
    int refusal = 0;
    const bool read = readBody(conn, [&](const std::string& piece) {
        // An empty path means that the kind is not known yet. Until then the pieces gather in
        // `head`, which is written as the start of the file once the kind is clear; later pieces
        // go straight out.
        if (path.empty()) {
            head += piece;
            // Waits for the 8 bytes of the longer signature unless the body is shorter than that.
            // Two pieces of 5 bytes are judged together at 10; a body of 3 bytes is judged at 3
            // and can still pass as ".jpg".
            if (head.size() < 8 && head.size() < std::size_t(mg_get_request_info(conn)->content_length)) return true;
            const std::string extension = pictureExtension(head);
            if (extension.empty()) {
                refusal = 415;
                return false;
            }
            path = (fs::path(uploadFolder_) / ("picture-" + std::to_string(number) + extension)).string();
            out.open(path, std::ios::binary | std::ios::trunc);
            out.write(head.data(), std::streamsize(head.size()));
        } else {
            out.write(piece.data(), std::streamsize(piece.size()));
        }
        // Covers a failed open as well as a failed write, since both leave the stream in error.
        // Returning false stops the upload instead of reading on for nothing.
        if (!out) refusal = 500;
        return bool(out);
    });
    // This is the empty body, for which the lambda never ran; a body with bytes has been judged by
    // its last piece at the latest.
    if (read && path.empty()) refusal = 415; // too short to be a picture
    // Written bytes may still sit in the stream's buffer, so a full disk can show up here for the
    // first time.
    if (read && !refusal && !out.flush()) refusal = 500;
    out.close();
    if (!read || refusal) {
        std::error_code ec;
        // The part already written is removed, after the stream has been closed. A refusal set by
        // the lambda decides the answer; without one the body itself did not arrive, hence the 408
        // at the end.
        if (!path.empty()) fs::remove(path, ec);
        if (refusal == 415) return refuse(conn, 415, "Unsupported Media Type");
        if (refusal == 500) return refuse(conn, 500, "Internal Server Error");
        return refuse(conn, 408, "Request Timeout");
    }
    // Done after the new file is complete, so an upload that fails does not push out an older
    // picture.
    pruneUploads(number);
    ViewInput input;
    input.kind = ViewInput::Kind::Picture;
    input.camera = *to == "camera";
    input.text = path;
    if (!admit(*page, {input})) return refuse(conn, 503, "Service Unavailable");
    return sendEmpty(conn, 204, "No Content");
}

// Errors are passed over: a file that cannot be removed now is met again at the next upload, as
// the whole folder is looked through each time.
void ViewServer::pruneUploads(unsigned newest) const {
    // "picture-N.png" and "picture-N.jpg" with N at most newest - KEPT_PICTURES.
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(uploadFolder_, ec)) {
        const std::string name = entry.path().filename().string();
        unsigned n = 0;
        // Four characters for the extension and one for the NUL, matching the "%4s" below.
        char extension[5] = {};
        // Both parts must be read, so a name without the prefix or without anything after the
        // number is left alone. The sum is used because newest - KEPT_PICTURES would wrap around
        // to a huge unsigned number during the first uploads. With newest at KEPT_PICTURES + 1,
        // picture 1 goes and picture 2 stays.
        if (std::sscanf(name.c_str(), "picture-%u%4s", &n, extension) == 2 && n + KEPT_PICTURES <= newest)
            old.push_back(entry.path());
    }
    // Removed after the walk, because it is not specified how a directory iterator treats entries
    // that are deleted while it runs.
    for (const fs::path& path : old) fs::remove(path, ec);
}

} // namespace view
