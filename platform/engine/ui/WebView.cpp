/*
 * Plays the part of a web page without fetching or drawing one: it keeps the current address and a
 * loaded flag. Addresses of the interface scheme go straight to the JS callback, while others are
 * stored and completed by a scheduled call to finishLoading. The constructor and destructor keep a
 * shared list of the existing views.
 */
#include "engine/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "engine/ui/KeepAlive.h"

namespace engine::ui {

namespace {
const char* const LOAD_KEY = "engine.ui.WebView.load";
} // namespace

WebView* WebView::create() { return createAutoreleased<WebView>(); }

namespace {
std::vector<WebView*>& allViews() {
    static std::vector<WebView*> views;
    return views;
}
} // namespace

WebView::WebView() { allViews().push_back(this); }

WebView::~WebView() {
    std::vector<WebView*>& views = allViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

const std::vector<WebView*>& WebView::getAllViews() { return allViews(); }

bool WebView::init() { return Widget::init(); }

bool WebView::isSchemeUrl(const std::string& url) const {
    const std::size_t n = scheme_.size();
    // The size test keeps url[n] in range and asks for at least the colon: with scheme "ab" (n =
    // 2), "ab:" passes and "ab" does not.
    if (n == 0 || url.size() <= n || url[n] != ':') return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme_[i])))
            return false;
    }
    return true;
}

void WebView::loadURL(const std::string& url) {
    if (isSchemeUrl(url)) {
        deliverSchemeUrl(url);
        return;
    }
    url_ = url;
    loaded_ = false;
    if (url_.empty()) {
        unschedule(LOAD_KEY);
        return;
    }
    scheduleOnce([this](float) { finishLoading(); }, 0, LOAD_KEY);
}

void WebView::reload() {
    if (!url_.empty()) loadURL(url_);
}

void WebView::finishLoading() {
    unschedule(LOAD_KEY);
    if (loaded_ || url_.empty()) return;
    loaded_ = true;
    if (!onDidFinishLoading_) return;
    KeepAlive keep(this);
    auto callback = onDidFinishLoading_;
    // Copied because the callback may call loadURL, which overwrites url_ while the argument is
    // still in use.
    const std::string url = url_;
    callback(this, url);
}

void WebView::deliverSchemeUrl(const std::string& url) {
    if (!isSchemeUrl(url)) {
        loadURL(url);
        return;
    }
    if (!onJSCallback_) return;
    KeepAlive keep(this);
    auto callback = onJSCallback_;
    callback(this, url);
}

} // namespace engine::ui
