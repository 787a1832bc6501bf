#pragma once
// The modal dialog that imports a workbook as a report template. It does not
// read the file: a web view, kept out of sight, holds the app's own import
// page (served by XlsxServer) and the page does the work; the dialog only
// drives the page and follows its messages.
//
// Page protocol (the page asset web/contents/import.js keeps the other end):
//   dialog -> page  "openFileChooser();"      the open button
//                   "doImportFotEnginex();"   once a usable name arrived
//   page -> dialog  addresses of the scheme "enginex" holding, tested in
//                   this order (first match wins, anywhere in the address):
//     "import-start"       ignored
//     "import-complete"    closes: 1 when the store's import result is 0
//                          and a template was stored, else 5
//     "import-ng"          closes with 3
//     "import-cancel"      ignored
//     "import-filename-N"  N URL-encoded; without ".xlsx" or ".xlsm" (case
//                          sensitive) or under 5 characters: closes with 3;
//                          else the progress display replaces the buttons
//     "import-doing-D/T-S" shows D / T as a percentage and [S]
//     "import-strict"      closes with 4
// Every ending the page reports first removes every listener of
// "applicationWillEnterForeground" (the creator registers its own again).
//
// Progress (per frame, once a name arrived): the store's import status and
// progress while a conversion runs, else the last shown; at 9 or below a
// slow creep keeps the display moving: nothing for 2 s, then 10 x ((t - 2) /
// 60)^(1/3) up to 10 at 62 s.
//
// "Stored" means stored: the newest template SEQ is taken when the upload
// starts, and completion with an import result of 0 but no new template (no
// sheet gave a preview, an insert failed, the server stopped during the
// preview) reports 5.

#include <string>

#include "engine/ui/Widget.h"
#include "report/ReportTemplateImporterDelegate.h"
#include "widgets/ModalLayer.h"

namespace engine {
class Label;
class Layer;
namespace ui {
class Button;
class WebView;
} // namespace ui
} // namespace engine

namespace btframework {

class ReportTemplateImporter : public ModalLayer {
public:
    static constexpr const char* PAGE_URL = "http://127.0.0.1:8081/contents/import.html";
    static constexpr const char* SCHEME = "enginex";
    static constexpr const char* OPEN_SCRIPT = "openFileChooser();";
    static constexpr const char* IMPORT_SCRIPT = "doImportFotEnginex();";
    static constexpr engine::Color4B COLOUR{117, 83, 37, 128};
    // The progress creep: still for CREEP_DELAY s, full (10 %) after CREEP_END s.
    static constexpr float CREEP_DELAY = 2.0f;
    static constexpr float CREEP_END = 62.0f;
    static constexpr int CREEP_TOP = 10;

    static ReportTemplateImporter* create(ReportTemplateImporterDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(ReportTemplateImporterDelegate* delegate);
    ~ReportTemplateImporter() override;
    void update(float dt) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // A page message (an address of the scheme).
    void onPageMessage(const std::string& url);

    // The creep's percentage after `elapsed` seconds at 9 % or less.
    static int creepProgress(float elapsed);

    engine::ui::WebView* getWebView() const { return webView_; }
    const std::string& getFileName() const { return fileName; }

private:
    void onPageLoaded();
    void onFileName(const std::string& encoded);
    void onProgressMessage(const std::string& text);
    void showProgress();
    void finish(ReportTemplateImporterResult result, bool closeFirst);
    static void removeForegroundListeners();
    static int lastTemplateSeq();

    std::string fileName;
    std::string statusText_;
    int shownProgress_ = 0;
    float elapsed_ = 0;
    ReportTemplateImporterDelegate* delegate = nullptr;

    engine::ui::WebView* webView_ = nullptr;
    engine::Layer* panel_ = nullptr;
    engine::Label* sheetLabel_ = nullptr;
    engine::Label* progLabel_ = nullptr;
    int seqBefore_ = -1; // the newest template SEQ when the upload began
    bool ended_ = false;
};

} // namespace btframework
