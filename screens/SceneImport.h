#pragma once
// The full screen that imports report templates through the app's own
// import page: the page sits in a web view outside the visible band and is
// driven from native controls; its messages (scheme "enginex") come back:
//   "import-start"      a busy spinner named "busy";
//   "import-complete"   on to the drawing menu (slide-in from the left, 0.1 s);
//   "import-filename-"  nothing;
//   anything else       the spinner goes, the web view shows.
// The first test that matches wins. The header's back buttons (tag -100)
// and the data tabs (-1, -2, -3) act on touch-down; the "select" button
// (-101) asks the page for its file chooser and the "add" button (-102)
// starts the page's import. A changed surface builds the screen afresh.

#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class WebView;
} // namespace engine::ui

namespace btframework {

class SceneImport : public engine::Scene {
public:
    static constexpr const char* PAGE_URL = "http://127.0.0.1:8081/contents/import.html";
    static constexpr const char* SCHEME = "enginex";
    static constexpr int TAG_BACK = -100;
    static constexpr int TAG_SELECT = -101;
    static constexpr int TAG_IMPORT = -102;
    static constexpr int TAG_RECENT = -1;
    static constexpr int TAG_OPEN = -2;
    static constexpr int TAG_NEW = -3;
    static constexpr int TAG_DRAWING = -4;

    static SceneImport* create();
    ~SceneImport() override;
    bool init() override;

    void drawHeader(engine::Size& size, engine::Vec2& centre, float s);
    void drawContents(engine::Size& size, engine::Vec2& centre, float s);
    void drawFooter(engine::Size& size, engine::Vec2& centre, float s);
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onPageMessage(const std::string& message);

    void handlingRotate();
    void unhandlingRotate();
    void handlingForeground() {}
    void unhandlingForeground() {}

    engine::ui::WebView* getWebView() const { return webView_; }

private:
    void leaveFor(engine::Scene* next);

    engine::ui::WebView* webView_ = nullptr;
};

} // namespace btframework
