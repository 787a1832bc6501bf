/*
 * Tests the application object through a subclass that logs the hooks it receives. The static
 * notify helpers reach whichever application is alive: building one registers it, destroying it
 * clears the instance again. Language, platform, version and opened URLs are static settings that
 * outlive an application, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Application.h"

using engine::Application;
using engine::LanguageType;
using engine::Platform;

namespace {

// Each hook adds one entry to calls, so a test can compare the whole list and thereby check order
// and number of the calls at once.
class RecordingApp : public Application {
public:
    std::vector<std::string> calls;
    // What the launch hook answers; a test clears it to see a failed launch passed on to the
    // caller.
    bool launchResult = true;
    void initGLContextAttrs() override {
        calls.push_back("attrs");
        // The last three values are depth, stencil and multisampling, which the first test reads
        // back through the static getter.
        setGLContextAttrs({8, 8, 8, 8, 24, 8, 0});
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        return launchResult;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationScreenSizeChanged(int w, int h) override {
        calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override { Application::resetPlatformSettings(); }
};

TEST_F(ApplicationTest, NotifyHelpersDriveTheRegisteredApplication) {
    EXPECT_FALSE(Application::notifyLaunch()); // none yet
    {
        // The block ends the application's life before the test does, so that the state without
        // one can be checked again below.
        RecordingApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(Application::notifyLaunch());
        Application::notifyEnterBackground();
        Application::notifyEnterForeground();
        Application::notifySurfaceChanged(1080, 1920);
        // The second launch runs both hooks again, hence the repeated "attrs" and "launch" at the
        // end of the log, and only the answer changes.
        app.launchResult = false;
        EXPECT_FALSE(Application::notifyLaunch());
        EXPECT_EQ(app.calls, (std::vector<std::string>{"attrs", "launch", "background", "foreground", "size 1080x1920",
                                                       "attrs", "launch"}));
        engine::GLContextAttrs a = Application::getGLContextAttrs();
        EXPECT_EQ(a.depth, 24);
        EXPECT_EQ(a.stencil, 8);
        EXPECT_EQ(a.multisamplingCount, 0);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    Application::notifyEnterBackground(); // harmless without an application
}

TEST_F(ApplicationTest, LanguageAndPlatformAreSettable) {
    RecordingApp app;
    // Pins the numbers behind the names, so a reordering that shifts them fails here.
    EXPECT_EQ(static_cast<int>(LanguageType::JAPANESE), 9);
    EXPECT_EQ(static_cast<int>(Platform::ANDROID), 3);

    Application::setCurrentLanguage(LanguageType::JAPANESE);
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE);
    EXPECT_EQ(app.getCurrentLanguageCode(), "ja");
    Application::setCurrentLanguage(LanguageType::ENGLISH);
    EXPECT_EQ(app.getCurrentLanguageCode(), "en");
    // A code set directly is kept in full, with its region, and not cut down to "en".
    Application::setCurrentLanguageCode("en-GB");
    EXPECT_EQ(app.getCurrentLanguageCode(), "en-GB");

    for (Platform p : {Platform::ANDROID, Platform::IPHONE, Platform::IPAD, Platform::LINUX}) {
        Application::setTargetPlatform(p);
        EXPECT_EQ(app.getTargetPlatform(), p);
    }
    Application::setVersion("2.3.4");
    EXPECT_EQ(app.getVersion(), "2.3.4");

    // The answer is false, but the address is recorded all the same.
    EXPECT_FALSE(app.openURL("https://example.invalid/a"));
    EXPECT_EQ(Application::getOpenedURLs(), (std::vector<std::string>{"https://example.invalid/a"}));
}

TEST_F(ApplicationTest, DefaultsComeFromLangAndAndroid) {
    const char* old = std::getenv("LANG");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards old is only tested
    // for null.
    std::string saved = old ? old : "";
    struct Case {
        const char* lang;
        LanguageType language;
        const char* code;
    };
    // Only the language part of the value counts, and a language other than these two, or an empty
    // value, falls back to English.
    for (const Case& c :
         {Case{"ja_JP.UTF-8", LanguageType::JAPANESE, "ja"}, Case{"en_US.UTF-8", LanguageType::ENGLISH, "en"},
          Case{"de_DE", LanguageType::ENGLISH, "en"}, Case{"", LanguageType::ENGLISH, "en"}}) {
        ::setenv("LANG", c.lang, 1);
        // Drops the settings of the round before, so the getters below answer from the LANG just
        // set.
        Application::resetPlatformSettings();
        RecordingApp app;
        EXPECT_EQ(app.getCurrentLanguage(), c.language) << c.lang;
        EXPECT_EQ(app.getCurrentLanguageCode(), c.code) << c.lang;
        EXPECT_EQ(app.getTargetPlatform(), Platform::ANDROID);
        EXPECT_TRUE(Application::getOpenedURLs().empty());
    }
    // Keeps a variable that was unset apart from one that was empty; saved is "" for both.
    if (old)
        ::setenv("LANG", saved.c_str(), 1);
    else
        ::unsetenv("LANG");
}

} // namespace
