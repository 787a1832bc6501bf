/*
 * Plays the app's side of the import web page: it watches the scripts the page evaluates, answers
 * with messages sent as scheme URLs, and uploads the picked file to the local server. tick()
 * drives it, first reporting a finished upload and then working through the new scripts. page_ is
 * the retained view and seenScripts_ the position in its script list, so the two are always reset
 * together. Only the HTTP request runs on another thread; everything else happens in the caller's.
 */
#include "host/ImportPagePlayer.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/WebView.h"
#include "host/LoopbackHttp.h"

namespace simhost {

namespace {
// Both are searched for inside the evaluated script, so other text around them does no harm.
constexpr const char* OPEN_SCRIPT = "openFileChooser();";
constexpr const char* IMPORT_SCRIPT = "doImportFotEnginex();";

// The import page among the web views of the scene.
engine::ui::WebView* findWebView(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::ui::WebView* view : engine::ui::WebView::getAllViews()) {
        // The view must also belong to the given scene; a matching page in another scene is passed
        // over.
        if (view->getURL().find(ImportPagePlayer::PAGE_PATH) != std::string::npos && view->getScene() == scene)
            return view;
    }
    return nullptr;
}

std::string baseName(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
} // namespace

ImportPagePlayer::ImportPagePlayer(int port) : port_(port) {}

ImportPagePlayer::~ImportPagePlayer() {
    // Destruction can take as long as an upload still under way.
    if (upload_.valid()) upload_.wait();
    if (page_) page_->release();
}

// Works on bytes, so each byte of a UTF-8 character gets its own escape: a space becomes "%20" and
// "é" becomes "%C3%A9".
std::string ImportPagePlayer::encodeURIComponent(const std::string& text) {
    static const std::string kept = "-_.!~*'()";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || kept.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

void ImportPagePlayer::pick(const std::string& path) {
    picked_ = path;
    // With no chooser open the path is only remembered, and tick() answers with it when the page
    // opens one. The flag is cleared first so that one opening gets one answer.
    if (chooserOpen_ && page_) {
        chooserOpen_ = false;
        send("import-filename-" + encodeURIComponent(baseName(picked_)));
    }
}

engine::ui::WebView* ImportPagePlayer::findPage() {
    // The reference taken below keeps the pointer usable until this check lets go of a page that
    // has stopped running.
    if (page_ && !page_->isRunning()) {
        page_->release();
        page_ = nullptr;
    }
    if (!page_) {
        auto* scene = engine::Director::getInstance()->getRunningScene();
        page_ = findWebView(scene);
        if (page_) {
            page_->retain();
            // A new page has its own script list, so reading starts at its beginning, including
            // scripts evaluated before it was found.
            seenScripts_ = 0;
            chooserOpen_ = false;
        }
    }
    return page_;
}

void ImportPagePlayer::send(const std::string& message) {
    if (page_) page_->deliverSchemeUrl(page_->getJavascriptInterfaceScheme() + "://" + message);
}

void ImportPagePlayer::startUpload() {
    std::ifstream in(picked_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string name = baseName(picked_);
    Multipart form;
    form.text("template_name", name).text("layout_json", "").text("colWidth", "");
    form.file("xlsx", name, bytes.str());
    // The task gets copies of the port and the form and so shares nothing with this object.
    const int port = port_;
    upload_ = std::async(std::launch::async,
                         [port, form] { return LoopbackHttp(port).postForm("/api/v1/createTemplate", form).status; });
}

void ImportPagePlayer::tick() {
    // A wait of zero only polls. get() then leaves upload_ invalid, which is what allows the next
    // import to start.
    if (upload_.valid() && upload_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const int status = upload_.get();
        // Any status but 200 counts as failed. The outcome is kept even when no page is left to
        // hear it.
        lastOutcome_ = status == 200 ? "import-complete" : "import-ng";
        if (findPage()) send(lastOutcome_);
    }
    engine::ui::WebView* page = findPage();
    if (!page || !page->isLoaded()) return;
    const auto& scripts = page->getEvaluatedScripts();
    // The size is read afresh each round, so scripts added while answering are handled in the same
    // tick. The index moves on before the answer, so no script is handled twice.
    while (page_ == page && seenScripts_ < scripts.size()) {
        const std::string script = scripts[seenScripts_++];
        if (script.find(OPEN_SCRIPT) != std::string::npos) {
            chooserOpen_ = true;
            // Without a picked file the chooser stays open until pick() is called.
            if (!picked_.empty()) pick(picked_);
        } else if (script.find(IMPORT_SCRIPT) != std::string::npos && !upload_.valid()) {
            if (picked_.empty()) {
                send("import-ng");
                continue;
            }
            send("import-start");
            startUpload();
        }
    }
}

} // namespace simhost
