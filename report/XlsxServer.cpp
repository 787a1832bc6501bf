#include "report/XlsxServer.h"

#include <arpa/inet.h>
#include <civetweb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

#include "core/StringUtils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "report/FormData.h"
#include "report/ReportManager.h"
#include "xlsx/Reader.h"

namespace btframework {

namespace {

// The ten routes in the order they are registered.
struct Route {
    const char* path;
    mg_request_handler handler;
};
const Route ROUTES[] = {
    {"/api/v1/createTemplate", &XlsxServer::createTemplateHandler},
    {"/api/v1/getTemplates", &XlsxServer::getTemplatesHandler},
    {"/api/v1/getTemplateLayout", &XlsxServer::getTemplateLayoutHandler},
    {"/api/v1/deleteTemplate", &XlsxServer::deleteTemplateHandler},
    {"/api/v1/createReport", &XlsxServer::createReportHandler},
    {"/api/v1/getReports", &XlsxServer::getReportsHandler},
    {"/api/v1/getReportContents", &XlsxServer::getReportContentsHandler},
    {"/api/v1/deleteReport", &XlsxServer::deleteReportHandler},
    {"/api/v1/getTemplateXlsx", &XlsxServer::getTemplateXlsxHandler},
    {"/api/v1/exportXlsx", &XlsxServer::exportXlsxHandler},
};

// The name an upload gets when its file name has no usable last part.
const char* const FALLBACK_UPLOAD_NAME = "upload";

// In the document root: the digest of the web UI copied there, so that a
// later start copies it again only when it changed.
const char* const WEB_STAMP = ".webtree.stamp";

std::atomic<int> listeningPort{XlsxServer::PORT};
std::atomic<unsigned> requestCounter{0};
std::atomic<std::size_t> storedUploads{0};

std::mutex readyLock;
std::string readyFor; // writable folder whose document root is filled

bool isDecimal(const std::string& text, int& value) {
    if (text.empty() || text.size() > 10) return false;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > INT_MAX) return false;
    value = static_cast<int>(n);
    return true;
}

bool isMethod(mg_connection* conn, const char* method) {
    const mg_request_info* info = mg_get_request_info(conn);
    return info && info->request_method && std::strcmp(info->request_method, method) == 0;
}

int methodNotAllowed(mg_connection* conn, const char* allowed) {
    mg_printf(conn,
              "HTTP/1.1 405 Method Not Allowed\r\nAllow: %s\r\nContent-Type: text/plain\r\n"
              "Content-Length: 0\r\nConnection: close\r\n\r\n",
              allowed);
    return 405;
}

int refuse(mg_connection* conn, int status, const char* reason) {
    mg_send_http_error(conn, status, "%s", reason);
    return status;
}

int notFound(mg_connection* conn) {
    mg_send_http_error(conn, 404, "%s", "Not Found");
    return 404;
}

int sendBody(mg_connection* conn, const char* mime, const std::string& body) {
    mg_send_http_ok(conn, mime, static_cast<long long>(body.size()));
    if (!body.empty()) mg_write(conn, body.data(), body.size());
    return 200;
}

// Set once a route has written its reply header (the POST routes do so
// before they read the form).
thread_local bool replyStarted = false;

// The exact route of a path, or null. The library matches its handlers by
// prefix and ignoring case; the routes are these paths exactly.
const Route* routeOf(const char* path) {
    if (!path) return nullptr;
    for (const Route& route : ROUTES)
        if (std::strcmp(route.path, path) == 0) return &route;
    return nullptr;
}

// Every route is entered here: a path that only resembles the route goes to
// the library's file serving (404), and no exception leaves for the library.
int dispatch(mg_connection* conn, void* data) {
    const auto* route = static_cast<const Route*>(data);
    const mg_request_info* info = mg_get_request_info(conn);
    if (!info || routeOf(info->local_uri) != route) return 0;
    replyStarted = false;
    try {
        return route->handler(conn, nullptr);
    } catch (const std::exception& e) {
        engine::log("XlsxServer: %s failed: %s", route->path, e.what());
    } catch (...) {
        engine::log("XlsxServer: %s failed", route->path);
    }
    // The POST routes may have sent their header already; then the
    // connection just closes.
    if (!replyStarted) return refuse(conn, 500, "Internal Server Error");
    return 500;
}

constexpr int KNOCK_INTERVAL_MS = 20;

// Connects to the port and hangs up at once.
void knock(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
}

// ---- Form callbacks -------------------------------------------------------
//
// The library calls these on its worker threads: none of them lets an
// exception out (it would end the process), and none trusts a length the
// library passes beyond the request's own body length.

bool hasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

int field_found(const char* key, const char* filename, char* path, size_t pathlen, void* user) try {
    auto* form = static_cast<FormData*>(user);
    if (++form->parts > XlsxServer::MAX_FORM_PARTS) {
        form->refused = true;
        return MG_FORM_FIELD_STORAGE_ABORT;
    }
    const std::string name = StringUtils::urlDecode(key ? key : "");
    if (!filename || !*filename) {
        form->currentField = name;
        form->texts[name].clear();
        return MG_FORM_FIELD_STORAGE_GET;
    }
    form->currentField.clear();
    // Only the workbook is kept, and only the first one.
    if (name != XlsxServer::UPLOAD_FIELD || form->files.count(name)) return MG_FORM_FIELD_STORAGE_SKIP;
    std::string plain = XlsxServer::lastPart(filename);
    if (plain.empty() || plain == "." || plain == ".." || hasControl(plain)) plain = FALLBACK_UPLOAD_NAME;
    auto* files = engine::FileUtils::getInstance();
    if (!files->isDirectoryExist(form->uploadFolder)) files->createDirectory(form->uploadFolder);
    const std::string stored = form->uploadFolder + "/" + plain;
    if (stored.size() + 1 > pathlen) return MG_FORM_FIELD_STORAGE_SKIP;
    std::memcpy(path, stored.c_str(), stored.size() + 1);
    form->files[name] = stored;
    form->storedFiles++;
    storedUploads++;
    return MG_FORM_FIELD_STORAGE_STORE;
} catch (...) {
    return MG_FORM_FIELD_STORAGE_ABORT;
}

int field_get(const char* key, const char* value, size_t length, void* user) try {
    auto* form = static_cast<FormData*>(user);
    if (!value && length != 0) return MG_FORM_FIELD_HANDLE_ABORT;
    // A chunk longer than the whole body is the library's miscount.
    if (length > form->bodyLength) return MG_FORM_FIELD_HANDLE_ABORT;
    // The value arrives in chunks; field_found has begun the field.
    if ((!key || !*key) && form->currentField.empty()) return MG_FORM_FIELD_HANDLE_ABORT;
    if (length) form->texts[form->currentField].append(value, length);
    return MG_FORM_FIELD_HANDLE_GET;
} catch (...) {
    return MG_FORM_FIELD_HANDLE_ABORT;
}

int field_store(const char* /*path*/, long long size, void* /*user*/) {
    return size == 0 ? MG_FORM_FIELD_HANDLE_ABORT : MG_FORM_FIELD_HANDLE_NEXT;
}

bool isMultipart(mg_connection* conn) {
    const char* type = mg_get_header(conn, "Content-Type");
    static const char MULTIPART[] = "multipart/form-data";
    return type && strncasecmp(type, MULTIPART, sizeof MULTIPART - 1) == 0 &&
           (type[sizeof MULTIPART - 1] == '\0' || type[sizeof MULTIPART - 1] == ';' ||
            type[sizeof MULTIPART - 1] == ' ');
}

// Reads the request's form: the header goes out first, as the page expects
// an answer at once. Only multipart bodies reach the library's form parser
// (its url-encoded one can loop for ever); others get 415 and false. The
// caller removes the request's upload folder.
bool readForm(mg_connection* conn, FormData& form) {
    if (!isMultipart(conn)) {
        refuse(conn, 415, "Unsupported Media Type");
        return false;
    }
    mg_printf(conn, "%s", XlsxServer::POST_REPLY_HEADER);
    replyStarted = true;
    const long long length = mg_get_request_info(conn)->content_length;
    form.bodyLength = length > 0 ? static_cast<std::size_t>(length) : 0;
    form.uploadFolder = XlsxServer::uploadFolder() + "/r" + std::to_string(++requestCounter);
    mg_form_data_handler handler{};
    handler.field_found = field_found;
    handler.field_get = field_get;
    handler.field_store = field_store;
    handler.user_data = &form;
    mg_handle_form_request(conn, &handler);
    if (form.refused) engine::log("XlsxServer: a form of more than %zu parts", XlsxServer::MAX_FORM_PARTS);
    return true;
}

void removeUploads(const FormData& form) {
    auto* files = engine::FileUtils::getInstance();
    if (files->isDirectoryExist(form.uploadFolder)) files->removeDirectory(form.uploadFolder);
}

int parameterRoute(mg_connection* conn, const char* name, int& value) {
    if (!isMethod(conn, "GET")) return methodNotAllowed(conn, "GET");
    const mg_request_info* info = mg_get_request_info(conn);
    if (!XlsxServer::queryNumber(info->query_string, name, value)) {
        mg_send_http_error(conn, 400, "%s", "Bad Request");
        return 400;
    }
    return 0;
}

// The four POST gates: Origin, length, size. Zero lets the request on.
int gatePost(mg_connection* conn, const std::string& self) {
    const char* origin = mg_get_header(conn, "Origin");
    if (origin && self != origin) return refuse(conn, 403, "Forbidden");
    const long long length = mg_get_request_info(conn)->content_length;
    if (length < 0) return refuse(conn, 411, "Length Required");
    if (static_cast<unsigned long long>(length) > XlsxServer::MAX_UPLOAD) return refuse(conn, 413, "Payload Too Large");
    return 0;
}

} // namespace

// ---- Server ------------------------------------------------------------------

XlsxServer::XlsxServer() = default;

XlsxServer::~XlsxServer() { Stop(); }

void XlsxServer::setListeningPort(int port) { listeningPort = port; }

std::string XlsxServer::documentRoot() { return engine::FileUtils::getInstance()->getWritablePath() + ".web"; }

std::string XlsxServer::uploadFolder() { return engine::FileUtils::getInstance()->getWritablePath() + ".tmp"; }

void XlsxServer::Ready() {
    auto* files = engine::FileUtils::getInstance();
    std::lock_guard<std::mutex> g(readyLock);
    const std::string writable = files->getWritablePath();
    if (readyFor == writable) return;
    const std::string root = documentRoot();
    const std::string uploads = uploadFolder();
    if (files->isDirectoryExist(uploads)) files->removeDirectory(uploads);
    files->createDirectory(uploads);

    // The tree as folders and files, and a digest of it all.
    const std::string tree = files->getStringFromFile("webtree.dat");
    if (tree.empty()) engine::log("XlsxServer: no webtree.dat, no web UI copied");
    struct Copy {
        std::string source;
        std::string target;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::string> folders;
    std::vector<Copy> copies;
    std::uint64_t digest = 14695981039346656037ull; // FNV-1a
    auto mix = [&digest](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) digest = (digest ^ p[i]) * 1099511628211ull;
    };
    std::string source;
    std::string target;
    std::size_t start = 0;
    while (start < tree.size()) {
        std::size_t end = tree.find('\n', start);
        if (end == std::string::npos) end = tree.size();
        const std::string line = StringUtils::trim(tree.substr(start, end - start), StringUtils::TRIM_CHARS);
        start = end + 1;
        if (line.empty()) continue;
        if (line.find('/') != std::string::npos) {
            source = "web" + line;
            target = root + line;
            folders.push_back(target);
            mix(target.data(), target.size() + 1);
            continue;
        }
        Copy copy{source + line, target + line, files->getDataFromFile(source + line)};
        mix(copy.target.data(), copy.target.size() + 1);
        mix(copy.bytes.data(), copy.bytes.size());
        copies.push_back(std::move(copy));
    }
    // The same web UI as the last copy: nothing to do.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(digest));
    const std::string stampFile = root + "/" + WEB_STAMP;
    if (files->isDirectoryExist(root) && files->getStringFromFile(stampFile) == stamp) {
        readyFor = writable;
        return;
    }
    if (files->isDirectoryExist(root)) files->removeDirectory(root);
    files->createDirectory(root);
    for (const std::string& folder : folders)
        if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    for (const Copy& copy : copies) {
        if (copy.bytes.empty() || !files->writeDataToFile(copy.bytes, copy.target))
            engine::log("XlsxServer: web asset %s not copied", copy.source.c_str());
    }
    files->writeStringToFile(stamp, stampFile);
    readyFor = writable;
}

int XlsxServer::gate(mg_connection* conn) {
    auto* server = static_cast<XlsxServer*>(mg_get_user_data(mg_get_context(conn)));
    const std::string self = std::string(LOOPBACK) + ":" + std::to_string(server ? server->boundPort_.load() : 0);
    const char* host = mg_get_header(conn, "Host");
    if (!host || self != host) return refuse(conn, 403, "Forbidden");
    // Files are only read: no OPTIONS (cross-site preflights), no WebDAV, no
    // writes. The routes answer other methods themselves.
    if (!routeOf(mg_get_request_info(conn)->local_uri) && !isMethod(conn, "GET") && !isMethod(conn, "HEAD"))
        return methodNotAllowed(conn, "GET, HEAD");
    if (isMethod(conn, "POST")) return gatePost(conn, "http://" + self);
    return 0;
}

bool XlsxServer::Start() {
    if (starting_.valid() || context) return false;
    // Previews are allowed again at once: a stop on this thread may follow.
    ReportManager::getInstance()->resumePreviews();
    starting_ = std::async(std::launch::async, [this] { startNow(); });
    return true;
}

void XlsxServer::finishStart() const {
    if (starting_.valid()) starting_.get();
}

void XlsxServer::startNow() {
    Ready();
    const std::string root = documentRoot();
    const std::string ports = std::string(LOOPBACK) + ":" + std::to_string(listeningPort.load());
    const std::string threads = std::to_string(WORKER_THREADS);
    const std::string requestTimeout = std::to_string(REQUEST_TIMEOUT_MS);
    const std::string keepAlive = std::to_string(KEEP_ALIVE_TIMEOUT_MS);
    // Besides the folder and the port: slow clients are cut and cannot hold
    // every worker; no folder listings and no cross-site answers.
    const char* options[] = {"document_root",
                             root.c_str(),
                             "listening_ports",
                             ports.c_str(),
                             "num_threads",
                             threads.c_str(),
                             "request_timeout_ms",
                             requestTimeout.c_str(),
                             "keep_alive_timeout_ms",
                             keepAlive.c_str(),
                             "enable_directory_listing",
                             "no",
                             "access_control_allow_origin",
                             "",
                             nullptr};
    mg_callbacks callbacks{};
    callbacks.begin_request = &XlsxServer::gate;
    mg_context* started = mg_start(&callbacks, this, options);
    if (!started) {
        engine::log("XlsxServer: the server could not start on %s", ports.c_str());
        return;
    }
    mg_server_port bound[4];
    const int n = mg_get_server_ports(started, 4, bound);
    boundPort_ = n > 0 ? bound[0].port : 0;
    for (const Route& route : ROUTES)
        mg_set_request_handler(started, route.path, &dispatch, const_cast<Route*>(&route));
    context = started;
    engine::log("XlsxServer: serving http://%s:%d/", LOOPBACK, boundPort_.load());
}

namespace {

// Stops the library on a thread of its own, knocking on the port meanwhile:
// its accept loop notices a stop only when its poll wakes (up to two
// seconds), and a knock wakes it at once. True when the stop ended within
// the wait; otherwise the thread goes on alone and the context is left to it.
bool stopWithin(mg_context* context, int port, std::chrono::milliseconds wait) {
    struct Stopping {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<Stopping>();
    std::thread stopper([context, port, state] {
        std::atomic<bool> stopped{false};
        std::thread knocker([port, &stopped] {
            while (!stopped) {
                knock(port);
                std::this_thread::sleep_for(std::chrono::milliseconds(KNOCK_INTERVAL_MS));
            }
        });
        mg_stop(context);
        stopped = true;
        knocker.join();
        std::lock_guard<std::mutex> g(state->lock);
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock<std::mutex> g(state->lock);
    if (state->done.wait_for(g, wait, [&] { return state->finished; })) {
        g.unlock();
        stopper.join();
        return true;
    }
    stopper.detach();
    return false;
}

} // namespace

bool XlsxServer::Stop() {
    finishStart();
    if (!context) return false;
    // A creation waiting for the main thread's preview gives up now; the
    // main thread is here and would never render it.
    ReportManager::getInstance()->stopPreviews();
    // A worker that does not finish must not keep the app from going to the
    // background: after the wait it is left behind with its context.
    if (!stopWithin(context, boundPort_.load(), std::chrono::milliseconds(STOP_WAIT_MS)))
        engine::log("XlsxServer: a worker did not finish within %d ms; the server is left to it", STOP_WAIT_MS);
    context = nullptr;
    boundPort_ = 0;
    return true;
}

// ---- Helpers -------------------------------------------------------------------

bool XlsxServer::queryNumber(const char* query, const std::string& name, int& value) {
    if (!query) return false;
    const std::string text(query);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string param = text.substr(start, end - start);
        const std::size_t eq = param.find('=');
        if (eq != std::string::npos && param.compare(0, eq, name) == 0 && eq == name.size())
            return isDecimal(param.substr(eq + 1), value);
        start = end + 1;
    }
    return false;
}

std::size_t XlsxServer::uploadsStored() { return storedUploads; }

std::string XlsxServer::lastPart(const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// ---- Routes --------------------------------------------------------------------

int XlsxServer::createTemplateHandler(mg_connection* conn, void*) {
    if (!isMethod(conn, "POST")) return methodNotAllowed(conn, "POST");
    FormData form;
    if (!readForm(conn, form)) return 415;
    auto* store = ReportManager::getInstance();
    const std::string name = lastPart(form.text("template_name"));
    std::string result = ReportManager::resultText(ReportManager::STATUS_LOAD_ERROR);
    if (form.refused || name.empty() || name == "." || name == ".." || hasControl(name)) {
        // Nothing can be stored under such a name; the import fails.
        engine::log("XlsxServer: a template without a usable name or form");
        if (store->beginImport(name)) store->endImport(-1);
    } else if (form.files.count(UPLOAD_FIELD)) {
        result = store->createTemplateWithFile(name, form.files[UPLOAD_FIELD], form.text("layout_json"), true,
                                               form.text("colWidth"));
    } else {
        result = store->createTemplateWithConv(name, form.text(UPLOAD_FIELD), true, form.text("colWidth"));
    }
    // The header went out at once; the outcome follows as the body, so that
    // a page outside the app can tell a stored template from a failure.
    mg_write(conn, result.data(), result.size());
    removeUploads(form);
    return 200;
}

int XlsxServer::exportXlsxHandler(mg_connection* conn, void*) {
    if (!isMethod(conn, "POST")) return methodNotAllowed(conn, "POST");
    FormData form;
    if (!readForm(conn, form)) return 415;
    int seq = 0;
    if (!form.refused && isDecimal(form.text("report_seq"), seq) && form.files.count("xlsx")) {
        xlsx::Reader reader;
        if (reader.open(form.files["xlsx"])) {
            ReportManager::getInstance()->renameFile(seq, form.files["xlsx"]);
        } else {
            engine::log("XlsxServer: export for report %d is not a workbook (%s)", seq, reader.error().c_str());
        }
    }
    removeUploads(form);
    return 200;
}

int XlsxServer::getReportContentsHandler(mg_connection* conn, void*) {
    int seq = 0;
    if (int status = parameterRoute(conn, "report_seq", seq)) return status;
    // The shared text is written as it is kept: no copy per request.
    const ReportContentsCache::Text contents = ReportManager::getInstance()->getReportContentsShared(seq);
    static const std::string NONE;
    return sendBody(conn, "application/json", contents ? *contents : NONE);
}

int XlsxServer::getTemplateXlsxHandler(mg_connection* conn, void*) {
    int seq = 0;
    if (int status = parameterRoute(conn, "template_seq", seq)) return status;
    return sendBody(conn, "text/plane", ReportManager::getInstance()->getTemplateXlsx(seq));
}

int XlsxServer::getTemplatesHandler(mg_connection* conn, void*) { return notFound(conn); }
int XlsxServer::getTemplateLayoutHandler(mg_connection* conn, void*) { return notFound(conn); }
int XlsxServer::deleteTemplateHandler(mg_connection* conn, void*) { return notFound(conn); }
int XlsxServer::createReportHandler(mg_connection* conn, void*) { return notFound(conn); }
int XlsxServer::getReportsHandler(mg_connection* conn, void*) { return notFound(conn); }
int XlsxServer::deleteReportHandler(mg_connection* conn, void*) { return notFound(conn); }

} // namespace btframework
