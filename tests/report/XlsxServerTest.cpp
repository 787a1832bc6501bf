// The app's HTTP server through real HTTP on loopback: the routes and their
// replies, the form handling, the refusals of the safe form, uploads at the
// same time, and a stop while a creation waits for its preview.

#include <netinet/in.h>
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

// Adds nothing to the fixture and only gives these tests their suite name. The tests share the
// fixture's running server, the client http and the store. A template upload needs the main thread
// to render its preview, so such requests go through postAndPump or run on a second thread while
// the test pumps. Plain GETs and exports are called directly.
class XlsxServerTest : public ServerFixture {};

// The parameter may stand anywhere in the query, but its name must match as a whole and its value
// must be a non-negative number that fits an int. A well-formed number without a row is still a
// success with an empty object, while a malformed one is a 400.
TEST_F(XlsxServerTest, ReportContentsByQueryParameter) {
    const int seq = reportWith("{\"cells\":[1,2]}");
    const std::string n = std::to_string(seq);
    // The body is compared only for status 200, so the rows for 400 leave it empty.
    struct Case {
        std::string query;
        int status;
        std::string body;
    } cases[] = {
        {"?report_seq=" + n, 200, "{\"cells\":[1,2]}"},
        {"?x=1&report_seq=" + n, 200, "{\"cells\":[1,2]}"},
        {"?report_seq=" + n + "&x=1", 200, "{\"cells\":[1,2]}"},
        {"?report_seq=9999", 200, "{}"}, // no such row
        {"?report_seq=abc", 400, ""},
        {"?report_seq=", 400, ""},
        {"?report_seq=-1", 400, ""},
        {"?report_seq=99999999999", 400, ""}, // beyond an int
        {"?report_seqx=" + n, 400, ""},
        {"?xreport_seq=" + n, 400, ""},
        {"", 400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto reply = http->get("/api/v1/getReportContents" + c.query);
        EXPECT_EQ(reply.status, c.status);
        // A refusal is pinned by its status alone; its headers and text are left open.
        if (c.status != 200) continue;
        EXPECT_EQ(reply.header("content-type"), "application/json");
        // The length must be the exact byte count, for example 15 for the stored cells and 2 for
        // the empty object.
        EXPECT_EQ(reply.header("content-length"), std::to_string(c.body.size()));
        EXPECT_EQ(reply.body, c.body);
    }
}

// The column is passed on as the text it is stored as, without being decoded into a workbook on
// the way out.
TEST_F(XlsxServerTest, TemplateXlsxIsTheBase64ColumnAsTextPlane) {
    const int form = store()->getLastTemplateSEQ(); // a built-in form, stored as Base64 text
    auto reply = http->get("/api/v1/getTemplateXlsx?template_seq=" + std::to_string(form));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("content-type"), "text/plane");
    EXPECT_FALSE(reply.body.empty());
    EXPECT_EQ(reply.body, store()->getTemplateXlsx(form));

    // An unknown template is an empty 200 reply, unlike an unknown report, which yields an empty
    // object. A query that lacks template_seq is refused, even if it carries another number.
    reply = http->get("/api/v1/getTemplateXlsx?template_seq=4242");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(http->get("/api/v1/getTemplateXlsx?report_seq=1").status, 400);
}

// Tells two refusals apart: 404 for a path that has no HTTP reply with any method tried here, and
// 405 for a path that exists but is asked with the wrong method. createTemplate and exportXlsx
// refuse GET and PUT respectively, and the two content routes refuse POST and DELETE.
TEST_F(XlsxServerTest, RoutesWithoutReplyAndWrongMethods) {
    struct Case {
        const char* method;
        const char* path;
        int status;
    } cases[] = {
        {"GET", "/api/v1/getTemplates", 404},       {"POST", "/api/v1/getTemplates", 404},
        {"GET", "/api/v1/getTemplateLayout", 404},  {"GET", "/api/v1/deleteTemplate", 404},
        {"POST", "/api/v1/deleteTemplate", 404},    {"GET", "/api/v1/createReport", 404},
        {"GET", "/api/v1/getReports", 404},         {"DELETE", "/api/v1/deleteReport", 404},
        {"GET", "/api/v1/createTemplate", 405},     {"PUT", "/api/v1/exportXlsx", 405},
        {"POST", "/api/v1/getReportContents", 405}, {"DELETE", "/api/v1/getTemplateXlsx", 405},
        {"GET", "/no/such/file.html", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // The request carries neither query nor body, so only method and path can decide the
        // status.
        HttpRequest request;
        request.method = c.method;
        request.target = c.path;
        EXPECT_EQ(http->send(request).status, c.status);
    }
}

// Follows one file upload to everything it leaves behind: the reply, the import state, the sheet
// names, the preview image, the workbook file and the emptied upload folder.
TEST_F(XlsxServerTest, TemplateUploadedAsFileIsStoredWithPreviewAndWorkbookFile) {
    const std::string bytes = workbook({"First", "Second"});
    // The first argument is the form's template_name and the second the file name of the uploaded
    // part. Here "dir/survey.xlsx" is stored as "survey.xlsx".
    const auto reply = postAndPump("/api/v1/createTemplate", templateForm("dir/survey.xlsx", "survey.xlsx", bytes));
    EXPECT_EQ(reply.status, 200);
    // The body, after the fixed header, is the store's result.
    EXPECT_EQ(reply.body, btframework::ReportManager::resultText(btframework::ReportManager::STATUS_OK));

    // The name is the last part of "template_name".
    const int seq = templateSeqOf("survey.xlsx");
    // The number is used in every query below, so the test ends here if the template was not
    // found.
    ASSERT_GT(seq, 0);
    const auto state = store()->getImportState();
    // A finished import shows result 0 and progress -1. Failed ones also return to progress -1, so
    // only the result tells the two apart.
    EXPECT_EQ(state.result, 0);
    EXPECT_EQ(state.progress, -1);
    std::vector<std::string> names;
    store()->getSheetNames(seq, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
    btframework::TemplateInfo info;
    store()->getTemplate(seq, &info);
    EXPECT_FALSE(info.img.empty());
    // The file must equal the upload byte for byte: it is kept as sent, not written anew from the
    // parsed workbook.
    EXPECT_EQ(readFile(store()->getTemplateFilePath(seq, "survey.xlsx")), bytes);
    // Uploaded as a file: the XLSX column stays empty.
    EXPECT_EQ(http->get("/api/v1/getTemplateXlsx?template_seq=" + std::to_string(seq)).body, "");
    EXPECT_TRUE(uploadsLeft().empty());
}

// The counterpart of the file upload: the workbook comes as a plain text field, its text goes into
// the XLSX column and no workbook file is written.
TEST_F(XlsxServerTest, TemplateUploadedAsBase64TextKeepsTheText) {
    // Enough distinct texts that the Base64 value arrives in several chunks.
    xlsx::Builder b;
    const int sheet = b.addSheet("Only");
    // A workbook is a ZIP archive, so repeated text would shrink to little. Each row gets its own
    // number, from 7919 in row 1 to 3167600 in row 400, which keeps the Base64 text long.
    for (int row = 1; row <= 400; ++row) b.setText(sheet, row, 1, "text of row " + std::to_string(row * 7919));
    const std::string bytes = b.bytes();
    const std::string base64 = btframework::ReportManager::encodeBase64(bytes.data(), bytes.size());
    Multipart form;
    form.text("template_name", "text.xlsx").text("layout_json", "[]").text("colWidth", "9").text("xlsx", base64);
    EXPECT_EQ(postAndPump("/api/v1/createTemplate", form).status, 200);
    const int seq = templateSeqOf("text.xlsx");
    ASSERT_GT(seq, 0);
    // Longer than one form chunk, so it arrived in pieces and was joined.
    ASSERT_GT(base64.size(), 8192u);
    // Comparing the whole text shows a chunk that was lost, doubled or joined in the wrong order.
    EXPECT_EQ(http->get("/api/v1/getTemplateXlsx?template_seq=" + std::to_string(seq)).body, base64);
    EXPECT_FALSE(exists(store()->getTemplateFilePath(seq, "text.xlsx")));
}

// A failed creation still answers 200, because the header goes out before the form is read. The
// failure shows only in the reply's body and in the import state.
TEST_F(XlsxServerTest, UploadsThatStoreNothingEndWithAFailedImport) {
    // Each form fails at another point. "abc" is three characters where Base64 works in groups of
    // four, and "folder/" leaves an empty name after its last slash although its workbook is good.
    struct Case {
        const char* label;
        Multipart form;
    } cases[] = {
        {"not a workbook", templateForm("bad.xlsx", "bad.xlsx", "plain text")},
        {"an empty upload", templateForm("empty.xlsx", "empty.xlsx", "")},
        {"bad Base64", Multipart().text("template_name", "b64.xlsx").text("xlsx", "abc")},
        {"no workbook at all", Multipart().text("template_name", "none.xlsx")},
        {"a name with no last part", templateForm("folder/", "x.xlsx", workbook({"S"}))},
    };
    // Taken once for all cases, so a template stored by one of them would also fail each case
    // after it.
    const int before = store()->getLastTemplateSEQ();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto reply = postAndPump("/api/v1/createTemplate", c.form);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, btframework::ReportManager::resultText(btframework::ReportManager::STATUS_LOAD_ERROR));
        EXPECT_EQ(store()->getImportState().result, -1);
        EXPECT_EQ(store()->getLastTemplateSEQ(), before);
    }
    // Failed uploads must clear their temporary files just as successful ones do.
    EXPECT_TRUE(uploadsLeft().empty());
}

// The file name sent by the client must not choose the folder: only its last part is used, inside
// a folder made below .tmp.
TEST_F(XlsxServerTest, UploadNameWithFoldersIsStoredUnderItsLastPart) {
    // Filled by the render hook, since the upload is already gone once the reply has come.
    std::vector<std::string> seen;
    onRender = [&] { seen = uploadsLeft(); }; // the upload exists while the preview renders
    const auto reply = postAndPump("/api/v1/createTemplate", templateForm("x.xlsx", "../../x.xlsx", workbook({"S"})));
    EXPECT_EQ(reply.status, 200);
    // The test stops unless exactly one upload was seen, because the first entry is read next.
    ASSERT_EQ(seen.size(), 1u);
    const std::filesystem::path stored(seen[0]);
    EXPECT_EQ(stored.filename(), "x.xlsx");
    // Two steps up from the file must be .tmp, so the upload lies in one folder of its own there,
    // as in .tmp/<folder>/x.xlsx.
    EXPECT_EQ(stored.parent_path().parent_path(), std::filesystem::path(writable + ".tmp"));
    EXPECT_FALSE(exists(tmp + "/x.xlsx"));
    // Followed literally from .tmp/<folder>, "../../x.xlsx" would end up right here in the
    // writable folder.
    EXPECT_FALSE(exists(writable + "x.xlsx"));
    EXPECT_GT(templateSeqOf("x.xlsx"), 0);
    EXPECT_TRUE(uploadsLeft().empty());
}

// Uses a raw socket so that the request can be sent in two parts with a read in between. A server
// that read the whole form before answering would leave that read waiting.
TEST_F(XlsxServerTest, PostReplyHeaderIsFixedAndComesBeforeTheFormIsRead) {
    // The header and half the body: the reply must come before the rest.
    const std::string body = templateForm("late.xlsx", "late.xlsx", workbook({"S"})).body();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Without this limit a missing reply would hang the test. With it recv returns -1 after 30
    // seconds and the assertion in the read loop fails.
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // The length announces the whole body although only half follows at first, so the server has
    // to expect more.
    const std::string head =
        "POST /api/v1/createTemplate HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
        "\r\nContent-Type: " + Multipart::contentType() + "\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n";
    const std::string first = head + body.substr(0, body.size() / 2);
    // MSG_NOSIGNAL turns a connection closed by the other side into a failed send instead of a
    // signal that would end the test process. A short send fails the assertion too, as the halves
    // must arrive complete.
    ASSERT_EQ(::send(fd, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
    const std::string expected = XlsxServer::POST_REPLY_HEADER;
    std::string got;
    char buffer[256];
    // TCP may deliver the header in pieces, so reading goes on until enough bytes are there.
    while (got.size() < expected.size()) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    // Equality also rules out extra bytes: nothing of the result may follow the header while half
    // of the form is still missing.
    EXPECT_EQ(got, expected);
    const std::string rest = body.substr(body.size() / 2);
    ASSERT_EQ(::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
    // Then the body: the store's result, once the template is made.
    std::future<std::string> tail = std::async(std::launch::async, [fd] {
        // Reads on a second thread, because the main thread has to render the preview this reply
        // waits for. The loop ends when the server closes the connection and recv returns 0, or at
        // the receive timeout.
        std::string more;
        char b[256];
        for (ssize_t n; (n = ::recv(fd, b, sizeof b, 0)) > 0;) more.append(b, static_cast<std::size_t>(n));
        return more;
    });
    EXPECT_EQ(pumpUntil(tail), btframework::ReportManager::resultText(btframework::ReportManager::STATUS_OK));
    ::close(fd);
    EXPECT_GT(templateSeqOf("late.xlsx"), 0);
}

// The Host must be exactly the loopback address with the server's port, and an Origin, if sent,
// must be that same address. A POST must also announce its length and stay within the upload
// limit. Each case breaks one of these rules.
TEST_F(XlsxServerTest, SafeFormRefusals) {
    // Both checks compare against this text, including the port.
    const std::string self = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* label;
        std::string method;
        std::vector<std::pair<std::string, std::string>> headers;
        bool sendHost;
        // Off in two cases for different reasons: the 411 case sends no length at all, while the
        // 413 case brings its own Content-Length among the headers.
        bool sendLength;
        int status;
    } cases[] = {
        {"another host name", "GET", {{"Host", "evil.example:" + std::to_string(server.port())}}, true, true, 403},
        {"localhost is not the address",
         "GET",
         {{"Host", "localhost:" + std::to_string(server.port())}},
         true,
         true,
         403},
        {"another port", "GET", {{"Host", "127.0.0.1:1"}}, true, true, 403},
        {"no Host", "GET", {}, false, true, 403},
        {"a foreign Origin", "POST", {{"Origin", "http://evil.example"}}, true, true, 403},
        {"an Origin of another port", "POST", {{"Origin", "http://127.0.0.1:1"}}, true, true, 403},
        {"a null Origin", "POST", {{"Origin", "null"}}, true, true, 403},
        {"no length", "POST", {{"Origin", "http://" + self}}, true, false, 411},
        {"over the upload limit",
         "POST",
         {{"Content-Length", std::to_string(XlsxServer::MAX_UPLOAD + 1)}, {"Content-Type", Multipart::contentType()}},
         true,
         false,
         413},
    };
    const int before = store()->getLastTemplateSEQ();
    const std::string body = templateForm("refused.xlsx", "refused.xlsx", workbook({"S"})).body();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HttpRequest request;
        request.method = c.method;
        // The GET cases ask for a static page, which shows that the Host check covers files and
        // not just the API routes.
        request.target = c.method == "GET" ? "/contents/import.html" : "/api/v1/createTemplate";
        request.headers = c.headers;
        // The 413 case sends no body: announcing one byte more than the limit must be enough for a
        // refusal. The other POST cases carry a valid form, so that nothing but the tested header
        // can be the cause.
        if (c.method == "POST" && c.status != 413) {
            request.headers.push_back({"Content-Type", Multipart::contentType()});
            request.body = body;
        }
        request.sendHost = c.sendHost;
        request.sendLength = c.sendLength;
        EXPECT_EQ(http->send(request).status, c.status);
    }
    // Runs whatever a refused request might have queued, so that a preview started in spite of the
    // refusal would show in the counts below.
    pump();
    EXPECT_EQ(store()->getLastTemplateSEQ(), before);
    EXPECT_EQ(renders.load(), 0);

    // The page's own origin is welcome.
    HttpRequest own;
    own.method = "POST";
    own.target = "/api/v1/createTemplate";
    own.headers = {{"Origin", "http://" + self}, {"Content-Type", Multipart::contentType()}};
    own.body = body;
    // The same form that was refused above now goes through, so the refusals were due to the
    // headers and not to the workbook. The captured objects outlive the thread because pumpUntil
    // waits for its result.
    std::future<simhost::HttpResponse> reply = std::async(std::launch::async, [&] { return http->send(own); });
    EXPECT_EQ(pumpUntil(reply).status, 200);
    EXPECT_GT(templateSeqOf("refused.xlsx"), 0);
}

// Each export answers 200 with an empty body, whether it stored something or not, so the workbook
// file itself is what tells the cases apart.
TEST_F(XlsxServerTest, ExportReplacesTheReportWorkbookOnlyWithAWorkbook) {
    const int seq = reportWith("{}");
    ASSERT_GT(seq, 0);
    const std::string path = store()->getReportPath(seq);
    writeFile(path, "old workbook");
    const std::string good = workbook({"Filled"}, "42");
    // The order matters: the only case that replaces the file comes last, since the ones before it
    // expect the old content to be still there. "no file" sends a good workbook, but as a text
    // field instead of a file part.
    struct Case {
        const char* label;
        Multipart form;
        std::string expected;
    } cases[] = {
        {"not a workbook", Multipart().text("report_seq", std::to_string(seq)).file("xlsx", "r.xlsx", "junk"),
         "old workbook"},
        {"no number", Multipart().text("report_seq", "x").file("xlsx", "r.xlsx", good), "old workbook"},
        {"no file", Multipart().text("report_seq", std::to_string(seq)).text("xlsx", good), "old workbook"},
        {"an empty file", Multipart().text("report_seq", std::to_string(seq)).file("xlsx", "r.xlsx", ""),
         "old workbook"},
        {"a workbook", Multipart().text("report_seq", std::to_string(seq)).file("xlsx", "../r.xlsx", good), good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Called without pumping, so an export must finish without any work on the main thread.
        const auto reply = http->postForm("/api/v1/exportXlsx", c.form);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "");
        EXPECT_EQ(readFile(path), c.expected);
    }
    EXPECT_TRUE(uploadsLeft().empty());
}

TEST_F(XlsxServerTest, ConcurrentUploadsKeepTheirOwnFiles) {
    // Uploads of one file name at once. One conversion runs at a time: the
    // winner is held at its preview while the others meet it running and
    // store nothing; their uploads must not replace the winner's file.
    constexpr int N = 4;
    // Set before the first upload starts, so that no preview can finish before the others have
    // arrived.
    hold = true;
    std::vector<std::future<simhost::HttpResponse>> replies;
    for (int i = 0; i < N; ++i) {
        // Each upload has its own sheet name, S0 to S3, which later tells whose workbook was kept
        // under the shared file name.
        const Multipart form = templateForm("same.xlsx", "same.xlsx", workbook({"S" + std::to_string(i)}));
        // The form is captured by value because the loop variable is gone before the thread is
        // done with it.
        replies.push_back(
            std::async(std::launch::async, [this, form] { return http->postForm("/api/v1/createTemplate", form); }));
    }
    auto answered = [&] {
        int n = 0;
        // A wait of zero only asks for the state and does not block, so the pumping goes on
        // between the counts.
        for (auto& r : replies)
            if (r.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) ++n;
        return n;
    };
    // Pumps until one preview has begun and the three others are answered. Released any earlier, a
    // late upload could find no conversion running and start one of its own.
    pumpWhile([&] { return renders.load() == 0 || answered() < N - 1; });
    release();
    // The uploads that stored nothing are answered with 200 as well, so the status does not name
    // the winner.
    for (auto& r : replies) EXPECT_EQ(pumpUntil(r).status, 200);
    EXPECT_EQ(renders.load(), 1);
    const int seq = templateSeqOf("same.xlsx");
    ASSERT_GT(seq, 0);
    // The stored workbook is the one whose sheet the template lists.
    std::vector<std::string> names;
    store()->getSheetNames(seq, &names);
    xlsx::Reader reader;
    ASSERT_TRUE(reader.open(store()->getTemplateFilePath(seq, "same.xlsx")));
    ASSERT_EQ(names.size(), 1u);
    // If another upload had overwritten the file, its title would be a different S number than the
    // one recorded with the template.
    EXPECT_EQ(reader.sheetTitle(0), names[0]);
    EXPECT_TRUE(uploadsLeft().empty());
}

// The worker waits for the main thread, which here is itself busy in Stop. Stop must therefore
// break that wait instead of sitting it out, and the creation has to end as a failure that stores
// nothing.
TEST_F(XlsxServerTest, StopEndsAPendingPreviewWaitWithAFailure) {
    struct Case {
        const char* label;
        bool mainThreadRan; // the preview task reached the renderer, whose answer never comes
    } cases[] = {{"the task never ran", false}, {"the save never completed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hold = true;
        // Counted anew for each pass, since the pump below waits for this pass's first render.
        renders = 0;
        // The first pass leaves the server stopped. A restart may take another port, so the client
        // is made again as well.
        if (!server.isRunning()) {
            ASSERT_TRUE(server.Start());
            http = std::make_unique<simhost::LoopbackHttp>(server.port());
        }
        const int before = store()->getLastTemplateSEQ();
        const Multipart form = templateForm("pending.xlsx", "pending.xlsx", workbook({"S"}));
        std::future<simhost::HttpResponse> reply =
            std::async(std::launch::async, [this, form] { return http->postForm("/api/v1/createTemplate", form); });
        if (c.mainThreadRan) {
            // Pumping runs the queued preview task up to the renderer, where the hold keeps back
            // its answer.
            pumpWhile([&] { return renders.load() == 0; });
        } else {
            // The conversion has ended (99) and the worker waits; the queue is not run.
            while (store()->getImportState().progress != 99) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // On the main thread: must return although the worker waits for it.
        EXPECT_TRUE(server.Stop());
        // No pumping is needed any more, as Stop has already ended the wait. The status is 200
        // because the header went out before the creation failed.
        EXPECT_EQ(reply.get().status, 200);
        EXPECT_EQ(store()->getImportState().result, -1);
        EXPECT_EQ(store()->getImportState().progress, -1);
        EXPECT_EQ(store()->getLastTemplateSEQ(), before);
        // An answer or a task that comes late changes nothing.
        release();
        // Runs the task still queued in the first case and handles the late answer in the second.
        // Neither may revive the import that was given up.
        pump();
        EXPECT_EQ(store()->getLastTemplateSEQ(), before);
    }
    // A new start serves creations again.
    hold = false;
    ASSERT_TRUE(server.Start());
    http = std::make_unique<simhost::LoopbackHttp>(server.port());
    postAndPump("/api/v1/createTemplate", templateForm("after.xlsx", "after.xlsx", workbook({"S"})));
    EXPECT_GT(templateSeqOf("after.xlsx"), 0);
}

// Start tells whether a start was begun, not whether the server listens; isRunning and port tell
// that. Repeated calls that find nothing to do return false.
TEST_F(XlsxServerTest, StartAndStopReportWhetherTheyChangedAnything) {
    EXPECT_FALSE(server.Start()); // already running
    EXPECT_TRUE(server.isRunning());
    // A second server on the same port is refused and stays stopped.
    XlsxServer::setListeningPort(server.port());
    // The port is set through a static call before this server starts, and the one already running
    // keeps serving.
    XlsxServer other;
    EXPECT_TRUE(other.Start()); // begun; the library then refuses the port
    EXPECT_FALSE(other.isRunning());
    EXPECT_EQ(other.port(), 0);
    EXPECT_FALSE(other.Stop());
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(server.Stop());
    EXPECT_EQ(server.port(), 0);
}

// Compares each file in three places: the asset, its copy below the document root and the HTTP
// reply.
TEST_F(XlsxServerTest, WebUiIsCopiedFromTheTreeAndServed) {
    const std::string root = XlsxServer::documentRoot();
    for (const char* file : {"/index.html", "/contents/import.html", "/contents/import.js", "/contents/import.css"}) {
        SCOPED_TRACE(file);
        const std::string asset = readFile(std::string(METER_ASSET_DIR) + "/web" + file);
        // An empty asset would let the comparisons below pass without showing anything.
        ASSERT_FALSE(asset.empty());
        EXPECT_EQ(readFile(root + file), asset);
        const auto reply = http->get(file);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, asset);
    }
}

// Ready reads the tree file, copies the web UI into the writable folder and clears old uploads.
// The test then checks when it may skip the copying.
TEST_F(XlsxServerTest, WebTreeLinesNameFoldersAndFiles) {
    server.Stop();
    // Assets of our own: the four lines of the tree with quotes, blanks and CR.
    const std::string assets = tmp + "/assets/";
    // A line with slashes sets the folder for the names after it: index.html goes to the root and
    // import.html into contents. Quotes, the semicolon, blanks, the CR and the empty line are
    // dropped, and missing.js, which has no asset, is passed over.
    writeFile(assets + "webtree.dat", "\"/\";\r\n index.html \n\n'/contents/'\nimport.html\nmissing.js");
    writeFile(assets + "web/index.html", "<p>index</p>");
    writeFile(assets + "web/contents/import.html", "<p>import</p>");
    engine::FileUtils::getInstance()->setSearchPaths({assets});
    // A fresh writable folder: the tree is copied for it, stale files go.
    writable = tmp + "/second/";
    // The old folder and the leftover upload are planted before Ready runs, to show that it clears
    // both places.
    std::filesystem::create_directories(writable + ".web/old");
    writeFile(writable + ".web/old/stale.html", "stale");
    writeFile(writable + ".tmp/r1/left.xlsx", "left");
    engine::FileUtils::getInstance()->setWritablePath(writable);
    XlsxServer::Ready();
    EXPECT_EQ(readFile(writable + ".web/index.html"), "<p>index</p>");
    EXPECT_EQ(readFile(writable + ".web/contents/import.html"), "<p>import</p>");
    EXPECT_FALSE(exists(writable + ".web/contents/missing.js"));
    EXPECT_FALSE(exists(writable + ".web/old/stale.html"));
    EXPECT_TRUE(std::filesystem::is_directory(writable + ".tmp"));
    EXPECT_TRUE(uploadsLeft().empty());
    // Once per folder: a second call copies nothing again.
    writeFile(assets + "web/index.html", "<p>changed</p>");
    // The asset differs now, but the folder is the one just prepared, so the copy keeps its
    // earlier text.
    XlsxServer::Ready();
    EXPECT_EQ(readFile(writable + ".web/index.html"), "<p>index</p>");

    // As at the next process start: an unchanged web UI is not copied again
    // (a file of the root stays), a changed one is.
    const std::string second = writable;
    writeFile(assets + "web/index.html", "<p>index</p>");
    // Going to another folder and back makes Ready look at the folder afresh, which stands in for
    // a restart within one process.
    const auto readyIn = [&](const std::string& folder) {
        engine::FileUtils::getInstance()->setWritablePath(folder);
        XlsxServer::Ready();
    };
    readyIn(tmp + "/third/");
    // A copy empties the root first, so this extra file serves as a marker: it survives only if
    // nothing was copied.
    writeFile(second + ".web/kept.html", "kept");
    readyIn(second);
    EXPECT_EQ(readFile(second + ".web/kept.html"), "kept");
    // Now the asset differs from what the second folder holds, so coming back replaces the tree
    // and the marker goes with the old one.
    writeFile(assets + "web/index.html", "<p>changed</p>");
    readyIn(tmp + "/third/");
    readyIn(second);
    EXPECT_EQ(readFile(second + ".web/index.html"), "<p>changed</p>");
    EXPECT_FALSE(exists(second + ".web/kept.html"));
}

// Needs no server, since the parser is static. The name must begin the query or follow an
// ampersand, the first match counts, and the number must fill the whole value. 2147483647 is the
// largest 32-bit int, and one more is refused.
TEST(XlsxServerQueryTest, QueryNumberParsesTheNamedDecimalParameter) {
    struct Case {
        const char* query;
        bool ok;
        int value;
    } cases[] = {
        {"report_seq=5", true, 5},
        {"x=1&report_seq=5", true, 5},
        {"report_seq=5&report_seq=6", true, 5},
        {"report_seq=2147483647", true, 2147483647},
        {"report_seq=2147483648", false, 0},
        {"report_seq=5x", false, 0},
        {"report_seq", false, 0},
        {"=5", false, 0},
        {"a=report_seq=5", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // No case expects -1, so a success that leaves the value unset is noticed. After a failure
        // the value is not looked at.
        int value = -1;
        EXPECT_EQ(XlsxServer::queryNumber(c.query, "report_seq", value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    int value = 0;
    // A null query counts as one without the parameter.
    EXPECT_FALSE(XlsxServer::queryNumber(nullptr, "report_seq", value));
}

} // namespace
} // namespace reporttest
