#pragma once
// The app's own HTTP server (civetweb, HTTP only): the web UI copied from the
// assets, and the template and report API under "/api/v1/".
//
// Start(): Ready() copies the web UI once; the library starts with
// "document_root" = writable folder + ".web" and "listening_ports" =
// "127.0.0.1:8081" (loopback only: the web view on the same device is the
// only client) and the ten routes are registered. Every other path is served
// as a file of the document root.
//
// Every request passes the gate first (begin_request): a Host other than
// "127.0.0.1:<port>" gets 403; a path that is not a route takes GET and HEAD
// only (405 otherwise: no OPTIONS, no WebDAV); a POST whose Origin names
// another site gets 403, a POST without a length gets 411 and one over
// MAX_UPLOAD bytes 413. The POST routes take only multipart/form-data (415)
// of at most MAX_FORM_PARTS parts, and store only the first "xlsx" file.
// Routes match their paths exactly (the library's own matching ignores case
// and takes prefixes); no exception leaves a handler or form callback.
//
// Routes:
//   POST /api/v1/createTemplate  multipart: "template_name", "layout_json",
//        "colWidth", and "xlsx" as a file or as Base64 text. The reply header
//        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"
//        goes out first; the template is then created by the report store,
//        whose import members carry the outcome, and its result text
//        ({"result" : "OK" } when stored) follows as the body.
//   POST /api/v1/exportXlsx      multipart: "report_seq", file "xlsx"; the same
//        header; the upload replaces the report's workbook (atomically) only
//        when it reads as a workbook.
//   GET  /api/v1/getReportContents?report_seq=N  200 application/json, the
//        store's shared text (kept in memory until the next write).
//   GET  /api/v1/getTemplateXlsx?template_seq=N  200 "text/plane" (sic), the
//        template's Base64 column.
//   /api/v1/getTemplates, getTemplateLayout, deleteTemplate, createReport,
//        getReports, deleteReport: 404. A wrong method on the four above: 405.
//   A GET without its decimal parameter: 400, the store is not asked.
//
// Uploads: each request stores its files in a folder of its own under the
// upload folder (writable folder + ".tmp"), under the plain last part of the
// client's file name ("../../x.xlsx" is stored as x.xlsx; "", "." and ".."
// become "upload"); the folder is removed when the request ends. No client
// text ever names a folder.
//
// Threads: the library accepts on its own thread and runs handlers on its
// workers, several at a time. Start() and Stop() run on the main thread. A
// template creation waits for the main thread to render its preview; Stop()
// first makes every such wait give up (the creation fails), then waits for
// the workers, so a stop on going to the background never deadlocks.

#include <atomic>
#include <cstddef>
#include <future>
#include <string>

#include "core/AppServer.h"

struct mg_context;
struct mg_connection;

namespace btframework {

class XlsxServer : public AppServer {
public:
    static constexpr int PORT = 8081;
    static constexpr const char* LOOPBACK = "127.0.0.1";
    static constexpr std::size_t MAX_UPLOAD = 32u * 1024u * 1024u;
    // A form of ours has four parts; one of more than this many is refused.
    static constexpr std::size_t MAX_FORM_PARTS = 8;
    // The one file field that is stored.
    static constexpr const char* UPLOAD_FIELD = "xlsx";
    // The library's workers: enough that a few hundred stalled connections
    // leave room for the page; each of them is cut after REQUEST_TIMEOUT_MS.
    static constexpr int WORKER_THREADS = 256;
    static constexpr int REQUEST_TIMEOUT_MS = 10000;
    static constexpr int KEEP_ALIVE_TIMEOUT_MS = 500;
    // How long Stop() waits for the workers before it leaves them behind.
    static constexpr int STOP_WAIT_MS = 5000;
    static constexpr const char* POST_REPLY_HEADER =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";

    XlsxServer();
    ~XlsxServer() override;

    // Begins the start on a thread of its own (copying the web UI and
    // starting the library's threads would hold up the first frames): true
    // when the server was stopped. What asks after the server then (running,
    // port, Stop) waits for that start to end.
    bool Start() override;
    bool Stop() override;
    bool isRunning() const {
        finishStart();
        return context != nullptr;
    }
    // The port actually listened on (PORT unless a test chose another); 0
    // while stopped or when the library refused to start.
    int port() const override {
        finishStart();
        return boundPort_;
    }

    // Copies the web UI listed in "webtree.dat" into the document root once
    // per process and writable folder; clears the upload folder.
    static void Ready();
    static std::string documentRoot();
    static std::string uploadFolder();

    // Tests listen elsewhere (0: any free port) so that runs in parallel do
    // not collide; the app always uses PORT.
    static void setListeningPort(int port);

    // Route handlers (the library's handler form).
    static int createTemplateHandler(mg_connection* conn, void* data);
    static int getTemplatesHandler(mg_connection* conn, void* data);
    static int getTemplateLayoutHandler(mg_connection* conn, void* data);
    static int deleteTemplateHandler(mg_connection* conn, void* data);
    static int createReportHandler(mg_connection* conn, void* data);
    static int getReportsHandler(mg_connection* conn, void* data);
    static int getReportContentsHandler(mg_connection* conn, void* data);
    static int deleteReportHandler(mg_connection* conn, void* data);
    static int getTemplateXlsxHandler(mg_connection* conn, void* data);
    static int exportXlsxHandler(mg_connection* conn, void* data);

    // Uploads stored since the process started (every request counted).
    static std::size_t uploadsStored();

    // The value of the parameter called name in a query string ("a=1&b=2"),
    // when it is a decimal number that fits an int.
    static bool queryNumber(const char* query, const std::string& name, int& value);
    // The part after the last "/" or "\".
    static std::string lastPart(const std::string& name);

private:
    static int gate(mg_connection* conn);
    // The start itself, on the starting thread.
    void startNow();
    void finishStart() const;

    mg_context* context = nullptr;
    std::atomic<int> boundPort_{0};      // read by the gate on the library's threads
    mutable std::future<void> starting_; // valid while a start has not been waited for
};

} // namespace btframework
