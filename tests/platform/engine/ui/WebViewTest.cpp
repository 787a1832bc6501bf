/*
 * Follows a web view through loading and script messages without a real browser. An address with
 * the registered scheme goes to the script callback, while other addresses become the current URL
 * and are reported as loaded later, by a frame or by finishLoading.
 */
#include "engine/ui/WebView.h"

#include <gtest/gtest.h>

#include "platform/engine/ui/UiFixture.h"

using engine::ui::WebView;

namespace enginetest {
namespace {

class WebViewTest : public UiFixture {};

TEST_F(WebViewTest, LoadsInTheNextFrameAndHandsSchemeAddressesToTheCallback) {
    WebView* web = WebView::create();
    std::vector<std::string> loaded, messages;
    web->setOnDidFinishLoading([&loaded](WebView*, const std::string& url) { loaded.push_back(url); });
    web->setJavascriptInterfaceScheme("enginex");
    web->setOnJSCallback([&messages](WebView*, const std::string& url) { messages.push_back(url); });
    web->setContentSize(engine::Size(300, 400));
    web->setPosition(engine::Vec2(-150, -200));
    scene->addChild(web);

    const std::string page = "http://127.0.0.1:8081/contents/import.html";
    web->loadURL(page);
    EXPECT_FALSE(web->isLoaded());
    EXPECT_TRUE(loaded.empty());
    frames(1, 1.0f / 60);
    EXPECT_EQ(loaded, std::vector<std::string>{page});
    // More frames must not report the same page again.
    frames(2, 1.0f / 60);
    EXPECT_EQ(loaded.size(), 1u);

    web->evaluateJS("openFileChooser();");
    EXPECT_EQ(web->getEvaluatedScripts(), std::vector<std::string>{"openFileChooser();"});
    web->deliverSchemeUrl("enginex://import-start");
    web->loadURL("ENGINEX:import-complete");      // never loaded
    web->deliverSchemeUrl("enginexx://not-ours"); // another scheme: loaded
    // The scheme matches in either case and with a bare colon, and the address is handed on as
    // written. It must match whole: enginexx merely begins with enginex.
    EXPECT_EQ(messages, (std::vector<std::string>{"enginex://import-start", "ENGINEX:import-complete"}));
    EXPECT_EQ(web->getURL(), "enginexx://not-ours");
    // Ends the pending load at once, with no frame run.
    web->finishLoading();
    EXPECT_EQ(loaded.back(), "enginexx://not-ours");

    web->setVisible(false);
    EXPECT_FALSE(web->isVisible());
}

} // namespace
} // namespace enginetest
