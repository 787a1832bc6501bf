/*
 * Runs a real ViewServer on a local port and talks HTTP to it, checking both the answers and what
 * reaches the objects behind it. The fixture owns a frame encoder, an input queue and an upload
 * folder and gives them to the server, so a test can publish a frame or set a state on one side
 * and read the answer on the other, or post input and then take it from the queue. Polls name the
 * frame and state numbers the page already has, and many tests choose these numbers to decide
 * whether a poll is answered at once or held. The last test puts the server under load and
 * measures how soon a new page is served.
 */
#include "view/ViewServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/HttpClient.h"
#include "support/TempFolder.h"
#include "view/FrameEncoder.h"
#include "view/InputQueue.h"

namespace {

using namespace std::chrono_literals;
using view::ViewInput;
using view::ViewServer;
using viewtest::Answer;
using viewtest::Connection;
using viewtest::fetch;
using viewtest::request;

// The eight signature bytes of a PNG, then plain text. No decoder could read it, yet the upload
// test expects it to be stored, so acceptance rests on the opening bytes and not on a whole
// picture.
const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";

// Gives each test its own running server, folder, encoder and queue, so queued inputs, picture
// numbers and frame numbers start afresh. A fatal failure in SetUp keeps the test body from
// running.
class ViewServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(uploads.ok());
        std::string error;
        // Port 0 lets the system pick a free port, so the real number has to be read back after
        // the start.
        ASSERT_TRUE(server.start(0, &error)) << error;
        port = server.port();
        server.setState("{}\n");
    }

    // A frame of one grey level, encoded and published.
    void publishFrame(std::uint8_t grey) {
        std::vector<std::uint8_t> pixels = frames.buffer(32, 24);
        std::fill(pixels.begin(), pixels.end(), grey);
        // The time grows by an hour per grey level, so calls with rising levels give frames with
        // rising times: 40 and then 90 lie about 50 hours apart. A failed assertion here leaves
        // only this helper, not the test that called it.
        ASSERT_TRUE(frames.submit(std::move(pixels), 32, 24, std::chrono::steady_clock::now() + 1h * grey));
        // Drained before returning, since callers read the latest frame or poll for it straight
        // away.
        frames.drain();
    }
    Answer get(const std::string& path, const std::string& headers = {}) {
        return fetch(port, request(port, "GET", path, headers));
    }
    // Takes the body before the headers, the other way round from request(). Headers are raw
    // lines, each with its own line end.
    Answer post(const std::string& path, const std::string& body, const std::string& headers = {}) {
        return fetch(port, request(port, "POST", path, headers, body));
    }
    std::vector<std::string> uploadNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(uploads.path()))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order. The names sort as text, which would put
        // picture-10 before picture-2, so comparing with a list in number order needs numbers of
        // equal length.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempFolder uploads{"view-uploads"};
    view::FrameEncoder frames{1000};
    view::InputQueue input;
    // Declared after the members it is built from: they exist before it, and it is destroyed
    // before them.
    ViewServer server{frames, input, uploads.path()};
    int port = 0;
};

TEST_F(ViewServerTest, ServesEachRouteAsItStandsByItsOneMethod) {
    struct Case {
        const char* method;
        const char* path;
        const char* headers;
        int status;
    };
    // An unknown path gives 404, which includes another letter case or a trailing slash; a known
    // path with the wrong method gives 405. The two OPTIONS rows differ only in their origin, and
    // the foreign one gets 403, so the origin counts before the method does.
    const Case cases[] = {
        {"GET", "/", "", 200},
        {"GET", "/update?page=a", "", 200},
        {"POST", "/input?page=a", "", 204},
        {"GET", "/UPDATE", "", 404},
        {"GET", "/updateX", "", 404},
        {"GET", "/update/", "", 404},
        {"GET", "/frame", "", 404},
        {"GET", "/state", "", 404},
        {"GET", "/index.html", "", 404},
        {"GET", "/input", "", 405},
        {"POST", "/", "", 405},
        {"PUT", "/input", "", 405},
        {"HEAD", "/update", "", 405},
        // A cross-site preflight is refused, not answered with leave to send.
        {"OPTIONS", "/input", "Origin: http://127.0.0.1:PORT\r\nAccess-Control-Request-Method: POST\r\n", 405},
        {"OPTIONS", "/input", "Origin: http://evil.example\r\nAccess-Control-Request-Method: POST\r\n", 403},
        {"GET", "/update?page=no%20name", "", 400},
        {"GET", "/update?page=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "", 400}, // 41 letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        std::string headers = c.headers;
        // The port is known only at run time, so the table holds a placeholder that is replaced
        // here.
        const std::size_t at = headers.find("PORT");
        if (at != std::string::npos) headers.replace(at, 4, std::to_string(port));
        const Answer answer = fetch(port, request(port, c.method, c.path, headers, ""));
        EXPECT_EQ(answer.status, c.status);
        // Checked on the successful answers too: without this header a browser keeps the answer
        // from scripts of other origins.
        EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), "");
    }
}

TEST_F(ViewServerTest, RefusesAForeignOrDoubledHostOrOrigin) {
    const std::string self = "127.0.0.1:" + std::to_string(port);
    struct Case {
        std::string headers; // besides the one right Host
        int status;
    };
    // A repeated Host or Origin is refused even when both copies are right, so no choice between
    // two values ever has to be made.
    const Case cases[] = {
        {"", 200},
        {"Origin: http://" + self + "\r\n", 200},
        {"Host: " + self + "\r\n", 403},
        {"Host: evil.example\r\n", 403},
        {"Origin: http://evil.example\r\n", 403},
        {"Origin: http://" + self + "\r\nOrigin: http://" + self + "\r\n", 403},
        {"Origin: http://" + self + "\r\nOrigin: http://evil.example\r\n", 403},
        {"Origin: null\r\n", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        EXPECT_EQ(get("/", c.headers).status, c.status);
        // A good post is answered with 204 where a good get has 200; refusals are the same for
        // both.
        EXPECT_EQ(post("/input", "rotate", c.headers).status, c.status == 200 ? 204 : c.status);
    }
    // Written by hand because request() adds the right Host itself. The name localhost is refused
    // too, but the answer links to the numeric address.
    const Answer byName = fetch(port, "GET / HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n");
    EXPECT_EQ(byName.status, 403);
    EXPECT_NE(byName.body.find("<a href=\"http://" + self + "/\">"), std::string::npos) << byName.body;
    EXPECT_EQ(fetch(port, "GET / HTTP/1.1\r\n\r\n").status, 403);
    // Only the two good requests of each case reached the queue.
    EXPECT_EQ(input.take().size(), 2u);
}

TEST_F(ViewServerTest, OneUpdateCarriesTheNewFrameAndTheNewState) {
    server.setState("{\"a\":1}");
    publishFrame(40);
    const Answer both = get("/update?page=p&frame=0&state=0");
    ASSERT_EQ(both.status, 200);
    const std::size_t frameBytes = std::stoul(both.header("X-Frame-Length"));
    const auto frame = frames.latest();
    ASSERT_TRUE(frame);
    EXPECT_EQ(both.header("X-Frame"), "1");
    EXPECT_EQ(both.header("X-Width"), "32");
    EXPECT_EQ(both.header("X-Height"), "24");
    EXPECT_EQ(frameBytes, frame->jpeg.size());
    // Nothing separates the picture from the state, so X-Frame-Length is what tells a page where
    // to cut the body.
    EXPECT_EQ(both.body, frame->jpeg + "{\"a\":1}");
    // Taken from the answer and not assumed, since SetUp has already set a state before this one.
    const std::string state = both.header("X-State");

    // Only what is newer than the page has: the state alone, the frame alone.
    server.setState("{\"a\":2}");
    const Answer stateOnly = get("/update?page=p&frame=1&state=" + state);
    EXPECT_EQ(stateOnly.status, 200);
    // A length of 0 means no picture in this body, while X-Frame still names the frame the page
    // has.
    EXPECT_EQ(stateOnly.header("X-Frame-Length"), "0");
    EXPECT_EQ(stateOnly.header("X-Frame"), "1");
    EXPECT_EQ(stateOnly.body, "{\"a\":2}");
    const std::string newer = stateOnly.header("X-State");
    publishFrame(90);
    const Answer frameOnly = get("/update?page=p&frame=1&state=" + newer);
    EXPECT_EQ(frameOnly.header("X-Frame"), "2");
    EXPECT_EQ(frameOnly.body, frames.latest()->jpeg);

    // A poll that waits is woken by a new state, and one with nothing new
    // ends without a body.
    std::thread later([&] {
        std::this_thread::sleep_for(100ms);
        server.setState("{\"a\":3}");
    });
    // Both numbers are current, so there is nothing to send until the other thread sets a state.
    // Should that happen first, the answer is the same, only sooner.
    const Answer woken = get("/update?page=p&frame=2&state=" + newer);
    later.join();
    EXPECT_EQ(woken.body, "{\"a\":3}");
    EXPECT_EQ(get("/update?page=p&frame=2&state=" + woken.header("X-State")).status, 204);
    EXPECT_TRUE(server.watched(std::chrono::steady_clock::now()));
}

TEST_F(ViewServerTest, TheLastPageThatActsControlsAndTheOthersAreTold) {
    // Frame 999 is ahead of any published here and state 0 is behind, so the poll is answered at
    // once with the state and its headers.
    const auto control = [&](const std::string& page) {
        return get("/update?page=" + page + "&frame=999&state=0").header("X-Control");
    };
    EXPECT_EQ(control("a"), "none");
    ASSERT_EQ(post("/input?page=a", "touch began 0 10 20").status, 204);
    EXPECT_EQ(control("a"), "this");
    EXPECT_EQ(control("b"), "other");
    // b's touch takes control; a's finger is lifted before it.
    ASSERT_EQ(post("/input?page=b", "touch began 0 300 400\ntouch ended 0 300 400").status, 204);
    // Accepted with 204 although b has control by now; the release is dropped and does not show up
    // in the queue below.
    ASSERT_EQ(post("/input?page=a", "touch ended 0 10 20").status, 204);
    EXPECT_EQ(control("a"), "other");
    ASSERT_EQ(post("/input?page=a", "control").status, 204);
    EXPECT_EQ(control("b"), "other");
    std::vector<std::string> got;
    for (const ViewInput& in : input.take()) {
        ASSERT_EQ(in.kind, ViewInput::Kind::Touch);
        got.push_back(std::to_string(int(in.phase)) + "@" + std::to_string(int(in.x)));
    }
    // Phase and x of each touch: a begins at 10 and is cancelled there (3), then b begins (0) and
    // ends (2) at 300. The control line queued nothing.
    EXPECT_EQ(got, (std::vector<std::string>{"0@10", "3@10", "0@300", "2@300"}));
}

TEST_F(ViewServerTest, APageThatStopsPollingHasItsTouchesEnded) {
    ASSERT_EQ(post("/input?page=gone", "touch began 2 50 60").status, 204);
    get("/update?page=watcher&frame=999&state=999");
    // Takes out the begin, so that whatever is found later comes from expire.
    input.take();
    // The time is passed in, so the page's silence can be tested without sleeping through it.
    server.expire(std::chrono::steady_clock::now() + 1s);
    EXPECT_TRUE(input.take().empty());
    server.expire(std::chrono::steady_clock::now() + 5s);
    const auto ended = input.take();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].phase, ViewInput::Phase::Cancelled);
    EXPECT_EQ(ended[0].id, 2);
    EXPECT_EQ(get("/update?page=watcher&frame=999&state=0").header("X-Control"), "none");
}

TEST_F(ViewServerTest, PicturesAreStoredAsTheyArriveAndOnlyTheLastFewKept) {
    for (unsigned i = 1; i <= ViewServer::KEPT_PICTURES + 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(post("/picture?page=a&to=camera", PNG + std::to_string(i)).status, 204);
    }
    std::vector<std::string> kept;
    // The first two files are gone: with four kept, six uploads leave numbers 3 to 6.
    for (unsigned i = 3; i <= ViewServer::KEPT_PICTURES + 2; ++i)
        kept.push_back("picture-" + std::to_string(i) + ".png");
    EXPECT_EQ(uploadNames(), kept);
    const auto taken = input.take();
    // Only the files are limited; the queue still holds one input for each upload.
    ASSERT_EQ(taken.size(), ViewServer::KEPT_PICTURES + 2);
    EXPECT_TRUE(taken.back().camera);
    EXPECT_EQ(taken.back().text, uploads.file(kept.back()));
    std::ifstream in(taken.back().text, std::ios::binary);
    // Each upload ends in its own number, so the 6 here is KEPT_PICTURES + 2 and has to change
    // along with that constant.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), PNG + "6");

    // Not a picture, too short, or announced too long: nothing kept. The
    // last is refused at once, before any of its bytes.
    EXPECT_EQ(post("/picture?to=picker", "GIF89a and more").status, 415);
    EXPECT_EQ(post("/picture?to=picker", "\xFF\xD8").status, 415);
    // The picture itself is good; the unknown target alone makes this a 400.
    EXPECT_EQ(post("/picture?to=album", PNG).status, 400);
    const Answer big = fetch(port,
                             request(port, "POST", "/picture?to=picker",
                                     "Content-Length: " + std::to_string(ViewServer::MOST_PICTURE + 1) + "\r\n"),
                             2s);
    EXPECT_EQ(big.status, 413);
    // A chunked body announces no length in advance, and the server asks for one with 411.
    EXPECT_EQ(fetch(port, "POST /input HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nrotat\r\n0\r\n\r\n")
                  .status,
              411);
    EXPECT_EQ(uploadNames(), kept);
    EXPECT_TRUE(input.take().empty());
}

// 200 slow clients of every kind and 20 pages watching leave room for a
// person's page: it is served at once. (With too few workers each slow
// client holds one until its time-out, 10 s.)
TEST_F(ViewServerTest, SlowClientsAndManyWatchersLeaveThePageServed) {
    const std::string self = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    std::vector<Connection> slow;
    for (int i = 0; i < 200; ++i) {
        // Fifty clients of each kind.
        switch (i % 4) {
        case 0: // a header that never ends
            slow.emplace_back(port);
            slow.back().send("GET / HTTP/1.1\r\n" + self + "X-Slow: ");
            break;
        case 1: // a picture body that stalls
            slow.emplace_back(port);
            slow.back().send("POST /picture?to=picker HTTP/1.1\r\n" + self +
                             "Content-Length: " + std::to_string(ViewServer::MOST_PICTURE) + "\r\n\r\n" + PNG);
            break;
        case 2: // asks and never reads
            slow.emplace_back(port, 1024);
            // Forty requests with no answer read, so that the unread answers pile up on the
            // connection.
            for (int n = 0; n < 40; ++n) slow.back().send(request(port, "GET", "/"));
            break;
        default: // connects and says nothing
            slow.emplace_back(port);
            break;
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<int> updates{0};
    std::vector<std::thread> watchers;
    for (int w = 0; w < 20; ++w) {
        // The number is copied because the loop variable changes; the rest is shared by reference
        // and outlives the threads, which are joined below.
        watchers.emplace_back([&, w] {
            std::string frame = "0";
            while (!stop) {
                // State 999 is ahead of the real one, so only a new frame gives these polls
                // something to carry.
                const Answer a = get("/update?page=w" + std::to_string(w) + "&frame=" + frame + "&state=999");
                if (a.status == 200) frame = a.header("X-Frame");
                if (a.status != 0) ++updates;
            }
        });
    }
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 5; ++i) publishFrame(std::uint8_t(10 + i));

    const auto start = std::chrono::steady_clock::now();
    // The limit of 3 s lies well below the 10 s for which a slow client could hold a worker, so
    // waiting for one to be released would fail the test.
    const Answer page = fetch(port, request(port, "GET", "/"), 3s);
    const Answer sent = fetch(port, request(port, "POST", "/input?page=person", "", "rotate"), 3s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    // Joined before any check: a fatal assertion ahead of this would return with running threads,
    // and destroying those ends the program. The slow clients are kept until here so that they
    // last through the measurement.
    for (std::thread& t : watchers) t.join();
    slow.clear();
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(sent.status, 204);
    EXPECT_LT(seconds, 3.0);
    // A total over all watchers, one each on average; it does not show that each of them got an
    // answer.
    EXPECT_GE(updates.load(), 20);
    std::printf("page and input answered in %.3f s beside 200 slow clients and 20 watchers\n", seconds);
}

} // namespace
