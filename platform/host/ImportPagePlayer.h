#pragma once
// The simulated phone's web engine running the app's template import page
// (assets web/contents/import.html), whose web view stand-in renders nothing.
// It plays the page's script faithfully:
//   - the app evaluates "openFileChooser();": the chooser opens and, once a
//     file is picked (pick(path), before or after), the page sends
//     "import-filename-" + the URL-encoded file name;
//   - the app evaluates "doImportFotEnginex();": the page sends
//     "import-start", uploads the file to "/api/v1/createTemplate" of the
//     loopback server as a multipart form ("template_name" = the file name,
//     "layout_json" and "colWidth" empty, the file as "xlsx") on a thread of
//     its own, and when the reply has come sends "import-complete" (status
//     200) or "import-ng"; with no file picked it sends "import-ng" at once.
// Messages go to the web view as addresses of its scheme ("enginex://...").
// tick() runs on the main thread once a frame: it finds the page's web view
// in the running scene (a new one after the dialog was rebuilt), answers the
// scripts evaluated since the last tick and delivers a finished upload.

#include <atomic>
#include <future>
#include <memory>
#include <string>

namespace engine::ui {
class WebView;
} // namespace engine::ui

namespace simhost {

class ImportPagePlayer {
public:
    static constexpr const char* PAGE_PATH = "/contents/import.html";

    explicit ImportPagePlayer(int port);
    ~ImportPagePlayer();

    void setPort(int port) { port_ = port; }
    // The file the user picks in the (next) chooser.
    void pick(const std::string& path);
    void tick();
    // True while an upload runs.
    bool busy() const { return upload_.valid(); }
    // "import-complete" or "import-ng" of the last upload; "" before one ended.
    const std::string& lastOutcome() const { return lastOutcome_; }

    // encodeURIComponent of a text (UTF-8 bytes, unreserved characters kept).
    static std::string encodeURIComponent(const std::string& text);

private:
    engine::ui::WebView* findPage();
    void send(const std::string& message);
    void startUpload();

    int port_;
    std::string picked_;
    bool chooserOpen_ = false;
    engine::ui::WebView* page_ = nullptr;
    std::size_t seenScripts_ = 0;
    std::future<int> upload_;
    std::string lastOutcome_;
};

} // namespace simhost
