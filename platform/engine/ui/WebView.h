#pragma once
// A web page area that renders nothing: it records what it is asked to do
// and lets a test or runner play the page.
//
// loadURL(url) makes url the current address; the page counts as loaded in
// the next frame, when the did-finish-loading callback gets (this, url).
// With a JavaScript interface scheme set (e.g. "enginex"), an address of that
// scheme ("enginex://..." or "enginex:...", scheme compared without regard
// to case) is never loaded: loadURL and deliverSchemeUrl hand it to the
// JS callback instead. evaluateJS(js) appends js to getEvaluatedScripts();
// a test answers it by delivering scheme addresses as the page would.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine::ui {

class WebView : public Widget {
public:
    using ccWebViewCallback = std::function<void(WebView* sender, const std::string& url)>;

    static WebView* create();
    WebView();
    ~WebView() override;
    bool init() override;
    // Every web view that exists, in the order they were made (a player
    // finds its page here without walking the scene).
    static const std::vector<WebView*>& getAllViews();

    void loadURL(const std::string& url);
    void reload();
    const std::string& getURL() const { return url_; }
    // True once the current address has finished loading.
    bool isLoaded() const { return loaded_; }

    void setJavascriptInterfaceScheme(const std::string& scheme) { scheme_ = scheme; }
    const std::string& getJavascriptInterfaceScheme() const { return scheme_; }
    void setOnDidFinishLoading(const ccWebViewCallback& callback) { onDidFinishLoading_ = callback; }
    void setOnJSCallback(const ccWebViewCallback& callback) { onJSCallback_ = callback; }

    void evaluateJS(const std::string& js) { scripts_.push_back(js); }
    const std::vector<std::string>& getEvaluatedScripts() const { return scripts_; }
    void clearEvaluatedScripts() { scripts_.clear(); }

    // The page navigates to url: a scheme address goes to the JS callback,
    // anything else is loaded like loadURL.
    void deliverSchemeUrl(const std::string& url);
    // True when url is of the JavaScript interface scheme.
    bool isSchemeUrl(const std::string& url) const;

    // Finishes a pending load now instead of at the next frame.
    void finishLoading();

private:
    std::string url_;
    std::string scheme_;
    bool loaded_ = false;
    std::vector<std::string> scripts_;
    ccWebViewCallback onDidFinishLoading_;
    ccWebViewCallback onJSCallback_;
};

} // namespace engine::ui
