// The app's HTTP server against hostile requests on real sockets: bodies the
// form library mishandles, other content types, forms of many parts, paths
// that only resemble the routes, methods nobody asked for, names with control
// characters, uploads at the same time and clients that hold connections.

#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "report/ServerFixture.h"
#include "xlsx/Reader.h"

namespace reporttest {
namespace {

using btframework::XlsxServer;
using simhost::HttpRequest;
using simhost::Multipart;

// Sends unusual requests to the running server over loopback and checks the status, the store and
// the files left behind. A refused template upload can still be answered with 200, so the tests
// also compare getLastTemplateSEQ() or the import state. Requests that may need the main thread
// are sent from a second thread while the test thread pumps; the others are sent directly. The
// fixture's onRender hook looks at uploads while a conversion runs, and hold with release() stops
// a conversion at its preview.
class XlsxServerHostileTest : public ServerFixture {
protected:
    // An empty type leaves the header out altogether, which is how the case without a content type
    // is made.
    HttpRequest post(const std::string& target, const std::string& type, const std::string& body) const {
        HttpRequest request;
        request.method = "POST";
        request.target = target;
        if (!type.empty()) request.headers.push_back({"Content-Type", type});
        request.body = body;
        return request;
    }
    // The blocking send runs on another thread so that this one is free to pump the main-thread
    // work the answer may wait for. The request is copied into the task.
    simhost::HttpResponse sendAndPump(const HttpRequest& request) {
        std::future<simhost::HttpResponse> reply =
            std::async(std::launch::async, [this, request] { return http->send(request); });
        return pumpUntil(reply);
    }
    // A connected socket to the server, or -1.
    int open() const {
        // The caller owns the returned descriptor and has to close it.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port and address go into the structure in network byte order, hence htons() and htonl().
        address.sin_port = htons(static_cast<uint16_t>(server.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // For requests written by hand: HTTP/1.1 requires a Host header.
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
};

// After each body the server must still answer, and at the end it must still be able to stop. A
// parser stuck on one request would show in one of the two.
TEST_F(XlsxServerHostileTest, BodiesTheFormLibraryMishandlesNeverStopTheServer) {
    // The boundary follows the blank line after the part's headers directly. The line break that
    // normally ends a value is missing, so taking its two characters off a length of 0 gives the
    // -2 named below.
    const std::string cut = "--bbbb\r\nContent-Disposition: form-data; name=\"template_name\"\r\n\r\n--bbbb\r\n";
    const std::string cutType = "multipart/form-data; boundary=bbbb";
    // The NUL is appended as a character, which makes four bytes. Inside the literal it would be
    // lost, because a string built from a C string stops at the first NUL.
    const std::string nul = std::string("a=b") + '\0';
    // A multipart type gets 200 even when the form is unusable, and the unchanged SEQ shows that
    // nothing was made of it. Other types, or none, get 415.
    struct Case {
        const char* label;
        const char* route;
        std::string type;
        std::string body;
        int status;
    } cases[] = {
        // The library hands the value on with a length of (size_t)-2.
        {"a part cut at the boundary", "/api/v1/createTemplate", cutType, cut, 200},
        {"a part cut at the boundary", "/api/v1/exportXlsx", cutType, cut, 200},
        {"a cut part at the end", "/api/v1/createTemplate", cutType, cut.substr(0, cut.size() - 2), 200},
        // The library's url-encoded parser never ends on a NUL.
        {"url-encoded with a NUL", "/api/v1/createTemplate", "application/x-www-form-urlencoded", nul, 415},
        {"url-encoded with a NUL", "/api/v1/exportXlsx", "application/x-www-form-urlencoded", nul, 415},
        {"plain text", "/api/v1/createTemplate", "text/plain", "template_name=x", 415},
        {"no content type", "/api/v1/exportXlsx", "", "a=b", 415},
        {"multipart without a boundary", "/api/v1/createTemplate", "multipart/form-data", cut, 200},
    };
    const int before = store()->getLastTemplateSEQ();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " to " + c.route);
        EXPECT_EQ(sendAndPump(post(c.route, c.type, c.body)).status, c.status);
        EXPECT_EQ(store()->getLastTemplateSEQ(), before);
        // An ordinary page fetched after each case proves that the server still serves.
        EXPECT_EQ(http->get("/contents/import.html").status, 200);
    }
    EXPECT_TRUE(uploadsLeft().empty());
    // No worker is left behind: the stop comes back at once.
    const auto start = std::chrono::steady_clock::now();
    // Comes last because no request can be answered afterwards. Stopping has to wait for the
    // workers, so one caught in a parser would use up the five seconds.
    EXPECT_TRUE(server.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Two limits on what a form may put on disk: parts other than the workbook are not stored, and a
// form with too many parts makes no template.
TEST_F(XlsxServerHostileTest, OnlyTheWorkbookPartIsStoredAndLongFormsAreRefused) {
    const std::string bytes = workbook({"S"});
    // Beside the page's fields, one more file: stored nowhere, the template is made.
    Multipart extra = templateForm("extra.xlsx", "extra.xlsx", bytes);
    extra.file("other", "other.bin", "other bytes");
    std::vector<std::string> seen;
    // The stored upload is looked at while the preview is rendered, since it may be gone once the
    // reply is back.
    onRender = [&] { seen = uploadsLeft(); };
    // The counter is static and may already include earlier uploads, so the checks use the
    // difference.
    const std::size_t storedBefore = XlsxServer::uploadsStored();
    EXPECT_EQ(postAndPump("/api/v1/createTemplate", extra).status, 200);
    EXPECT_GT(templateSeqOf("extra.xlsx"), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::filesystem::path(seen[0]).filename(), "extra.xlsx");
    EXPECT_EQ(XlsxServer::uploadsStored(), storedBefore + 1);

    // Thousands of small file parts before the workbook: refused, nothing stored.
    Multipart many;
    many.text("template_name", "many.xlsx");
    // The fillers use the workbook's own field name and extension, so a filter on either would not
    // hold them back; their number has to.
    for (int i = 0; i < 5000; ++i) many.file("xlsx", "f" + std::to_string(i) + ".xlsx", std::string(64, 'x'));
    many.file("xlsx", "many.xlsx", bytes);
    const int before = store()->getLastTemplateSEQ();
    // The refusal is not in the status. It shows in the unchanged SEQ and the import result of -1.
    EXPECT_EQ(postAndPump("/api/v1/createTemplate", many).status, 200);
    EXPECT_EQ(store()->getLastTemplateSEQ(), before);
    EXPECT_EQ(store()->getImportState().result, -1);
    // One of the two is the upload of extra.xlsx above, so the 5001 file parts of this form may
    // add one at most.
    EXPECT_LE(XlsxServer::uploadsStored(), storedBefore + 2);
    EXPECT_TRUE(uploadsLeft().empty());
}

// A different case, a suffix or a further path segment must not reach a route, and methods that
// are not offered get 405 on pages and routes alike.
TEST_F(XlsxServerHostileTest, RoutesAreMatchedExactlyAndNothingElseIsOffered) {
    struct Case {
        std::string method;
        std::string target;
        int status;
    } cases[] = {
        {"GET", "/api/v1/getReportContents?report_seq=1", 200},
        {"GET", "/API/V1/GETREPORTCONTENTS?report_seq=1", 404},
        {"GET", "/API/V1/GETTEMPLATEXLSX?template_seq=1", 404},
        {"GET", "/api/v1/getReportContentsXYZ?report_seq=1", 404},
        {"GET", "/api/v1/getReportContents/x?report_seq=1", 404},
        {"GET", "/api/v1/getTemplateXlsx.bak?template_seq=1", 404},
        {"POST", "/api/v1/EXPORTXLSX", 405},
        {"GET", "/contents/", 403}, // no folder listing
        {"GET", "/", 200},          // index.html
        {"PROPFIND", "/", 405},
        {"PROPFIND", "/contents/import.html", 405},
        {"OPTIONS", "/api/v1/createTemplate", 405},
        {"PUT", "/contents/new.html", 405},
        {"DELETE", "/contents/import.html", 405},
        {"HEAD", "/contents/import.html", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        HttpRequest request;
        request.method = c.method;
        request.target = c.target;
        // With a proper form type, the 405 for the POST cannot be put down to its content type.
        if (c.method == "POST") request.headers.push_back({"Content-Type", Multipart::contentType()});
        // These two headers make the request a browser's preflight, asking whether a page from
        // another origin may post here.
        if (c.method == "OPTIONS") {
            request.headers.push_back({"Origin", "http://evil.example"});
            request.headers.push_back({"Access-Control-Request-Method", "POST"});
        }
        const auto reply = http->send(request);
        EXPECT_EQ(reply.status, c.status);
        // Checked for each case: without this header a browser does not let another origin's page
        // read the reply.
        EXPECT_EQ(reply.header("access-control-allow-origin"), "");
        // A folder listing would consist of such links.
        EXPECT_EQ(reply.body.find("<a href"), std::string::npos);
    }
    // The page is still on disk after the DELETE request.
    EXPECT_TRUE(exists(XlsxServer::documentRoot() + "/contents/import.html"));
}

// A control character in the template name refuses the upload. In the name of the uploaded file it
// does not, but that name is then not used on disk.
TEST_F(XlsxServerHostileTest, NamesWithControlCharactersNameNoFile) {
    const std::string bytes = workbook({"S"});
    const int before = store()->getLastTemplateSEQ();
    // The escapes end at the dot, which is not a hex digit, so "\x7f" stays a single character.
    // The file name sent along is an ordinary one, which leaves the template name as the reason
    // for the refusal.
    for (const char* name : {"a\r\nb.xlsx", "tab\t.xlsx", "bell\a.xlsx", "del\x7f.xlsx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(postAndPump("/api/v1/createTemplate", templateForm(name, "ok.xlsx", bytes)).status, 200);
        EXPECT_EQ(store()->getImportState().result, -1);
        EXPECT_EQ(store()->getLastTemplateSEQ(), before);
    }
    // The upload's own file name: stored under a name of the server's.
    std::vector<std::string> seen;
    // Now the other way round: a plain template name, with a tab and a bell in the file name.
    onRender = [&] { seen = uploadsLeft(); };
    EXPECT_EQ(postAndPump("/api/v1/createTemplate", templateForm("ctl.xlsx", "x\ty\a.xlsx", bytes)).status, 200);
    EXPECT_GT(templateSeqOf("ctl.xlsx"), 0);
    ASSERT_EQ(seen.size(), 1u);
    const std::string stored = std::filesystem::path(seen[0]).filename().string();
    EXPECT_EQ(stored.find_first_of("\t\a"), std::string::npos);
}

// While one conversion is running, a second upload must be turned away before it writes anything,
// or it could disturb the files the first is using.
TEST_F(XlsxServerHostileTest, Base64UploadDuringAConversionWritesNoFile) {
    // The first upload holds at its preview: its conversion runs.
    hold = true;
    const Multipart first = templateForm("first.xlsx", "first.xlsx", workbook({"First"}));
    std::future<simhost::HttpResponse> firstReply =
        std::async(std::launch::async, [this, first] { return http->postForm("/api/v1/createTemplate", first); });
    // Once a render has been counted, the first conversion is known to be under way.
    pumpWhile([&] { return renders.load() == 0; });

    // Non-blocking, so that read() returns at once when there are no events. The watch starts
    // after the first upload has reached its preview, so earlier writes are not counted.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, writable.c_str(), IN_CREATE | IN_MODIFY | IN_DELETE), 0);
    const std::string bytes = workbook({"Second"});
    Multipart second;
    // The workbook travels as a text field in Base64, not as a file part.
    second.text("template_name", "second.xlsx")
        .text("xlsx", btframework::ReportManager::encodeBase64(bytes.data(), bytes.size()));
    // Sent from this thread with nobody pumping, so the answer must not depend on the main thread;
    // if it did, the call would block.
    EXPECT_EQ(http->postForm("/api/v1/createTemplate", second).status, 200);
    char events[4096];
    // With no event queued, read() gives -1; a positive count would mean that something in the
    // folder was created, changed or deleted.
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "the second upload wrote in the writable folder";
    ::close(watch);

    // The first conversion goes on only after the events are read, because its own writes would
    // show up among them.
    release();
    EXPECT_EQ(pumpUntil(firstReply).status, 200);
    // The 200 above did not mean success: no template of the second name exists, and the first
    // keeps its own sheet.
    EXPECT_LT(templateSeqOf("second.xlsx"), 0);
    const int seq = templateSeqOf("first.xlsx");
    ASSERT_GT(seq, 0);
    std::vector<std::string> names;
    store()->getSheetNames(seq, &names);
    EXPECT_EQ(names, std::vector<std::string>{"First"});
}

// Two uploads race in each round. Either may be turned away, but one that is stored must hold its
// own workbook and not the other's.
TEST_F(XlsxServerHostileTest, SimultaneousBase64UploadsEachKeepTheirOwnWorkbook) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::future<simhost::HttpResponse>> replies;
        for (int i = 0; i < 2; ++i) {
            // Template and sheet share a name that is unique to the round and the upload, such as
            // R3U1, so a mix-up shows in a plain comparison.
            const std::string sheet = "R" + std::to_string(round) + "U" + std::to_string(i);
            const std::string bytes = workbook({sheet});
            Multipart form;
            form.text("template_name", sheet + ".xlsx")
                .text("xlsx", btframework::ReportManager::encodeBase64(bytes.data(), bytes.size()));
            replies.push_back(std::async(std::launch::async,
                                         [this, form] { return http->postForm("/api/v1/createTemplate", form); }));
        }
        // Pumping for the first reply also runs the main-thread work of the second, since both
        // requests are already on their way.
        for (auto& reply : replies) EXPECT_EQ(pumpUntil(reply).status, 200);
        for (int i = 0; i < 2; ++i) {
            const std::string sheet = "R" + std::to_string(round) + "U" + std::to_string(i);
            const int seq = templateSeqOf(sheet + ".xlsx");
            if (seq < 0) continue; // met the other's conversion and stored nothing
            std::vector<std::string> names;
            store()->getSheetNames(seq, &names);
            EXPECT_EQ(names, std::vector<std::string>{sheet});
            std::vector<std::uint8_t> stored;
            // The sheet names in the database and the workbook are stored separately, so the
            // workbook is decoded and opened as well; either could have come from the other
            // upload.
            btframework::ReportManager::decodeBase64(store()->getTemplateXlsx(seq), stored);
            const std::string path = tmp + "/check.xlsx";
            writeFile(path, std::string(stored.begin(), stored.end()));
            xlsx::Reader reader;
            ASSERT_TRUE(reader.open(path));
            EXPECT_EQ(reader.sheetTitle(0), sheet);
        }
    }
    EXPECT_FALSE(exists(writable + ".cnv.tmp"));
}

// Clients that begin a request and never finish it must not use up the workers a normal request
// needs.
TEST_F(XlsxServerHostileTest, SlowClientsLeaveRoomForANormalRequest) {
    struct Case {
        const char* label;
        int connections;
        bool stalledBody; // a whole POST head and part of its body, else part of a head
    } cases[] = {{"slow heads", 200, false}, {"stalled bodies", 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int> slow;
        for (int i = 0; i < c.connections; ++i) {
            const int fd = open();
            ASSERT_GE(fd, 0);
            // One byte of a request line: the head stays incomplete for as long as the socket is
            // open.
            std::string bytes = "G";
            // Here the head is complete and promises 100000 bytes, but two follow, so the server
            // is left waiting for 99998 more.
            if (c.stalledBody)
                bytes = "POST /api/v1/exportXlsx HTTP/1.1\r\nHost: " + host() +
                        "\r\nContent-Type: " + Multipart::contentType() + "\r\nContent-Length: 100000\r\n\r\n--";
            // MSG_NOSIGNAL turns a connection already closed by the server into an error; without
            // it the signal would end the test process.
            ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
            slow.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the workers take them up
        // The clock starts after the pause, so the limit covers the page request alone.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(http->get("/contents/import.html").status, 200);
        const auto took = std::chrono::steady_clock::now() - start;
        // Before the fix: up to a minute. A loaded sanitizer run still needs far less than this.
        EXPECT_LT(took, std::chrono::seconds(3));
        // The connections are closed after the measurement, so they were held throughout it and do
        // not carry over into the next case.
        for (int fd : slow) ::close(fd);
    }
}

} // namespace
} // namespace reporttest
