#pragma once
// Application base class: the life-cycle hooks an app overrides and the
// platform queries.
//
//   class AppShell : public engine::Application {
//       bool applicationDidFinishLaunching() override;
//       void applicationDidEnterBackground() override;
//       void applicationWillEnterForeground() override;
//   };
//
// The constructor registers the object as Application::getInstance() (the one
// application; a later one takes over, and the destructor unregisters). The
// runner (or a test) drives the life cycle through the static notify* helpers,
// which call the hooks of the registered application:
//   notifyLaunch()              initGLContextAttrs(), then applicationDidFinishLaunching()
//   notifyEnterBackground()     applicationDidEnterBackground(), then flushes the settings store
//   notifyEnterForeground()     applicationWillEnterForeground()
//   notifySurfaceChanged(w, h)  applicationScreenSizeChanged(w, h)
//
// Language, language code, platform and version are process-wide and settable,
// so every platform branch can be exercised. Defaults: the language from $LANG
// ("ja..." gives JAPANESE/"ja", anything else ENGLISH/"en"), platform ANDROID,
// version "1.0". openURL opens nothing: it records the URL and returns false.

#include <string>
#include <vector>

namespace engine {

struct GLContextAttrs {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
    int multisamplingCount = 0;
};

enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
    TURKISH = 15,
    UKRAINIAN = 16,
    ROMANIAN = 17,
    BULGARIAN = 18,
};

enum class Platform : int {
    WINDOWS = 0,
    LINUX = 1,
    MAC = 2,
    ANDROID = 3,
    IPHONE = 4,
    IPAD = 5,
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    // Life-cycle hooks.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationScreenSizeChanged(int width, int height);
    virtual void initGLContextAttrs() {}

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Frame interval in seconds, as asked by the app (the director keeps its own).
    virtual void setAnimationInterval(float interval);
    float getAnimationInterval() const { return animationInterval_; }

    // Platform queries.
    virtual LanguageType getCurrentLanguage();
    virtual std::string getCurrentLanguageCode();
    virtual Platform getTargetPlatform();
    virtual std::string getVersion();
    virtual bool openURL(const std::string& url);

    // Setters for tests and the runner. setCurrentLanguage also sets the
    // matching code ("ja", "en", ...); setCurrentLanguageCode overrides it.
    static void setCurrentLanguage(LanguageType language);
    static void setCurrentLanguageCode(const std::string& code);
    static void setTargetPlatform(Platform platform);
    static void setVersion(const std::string& version);
    // Back to the defaults ($LANG, ANDROID, "1.0") and no recorded URLs.
    static void resetPlatformSettings();
    static std::vector<std::string> getOpenedURLs();

    static std::string languageCodeFor(LanguageType language);

    // Drive the registered application; false / nothing when there is none.
    static bool notifyLaunch();
    static void notifyEnterBackground();
    static void notifyEnterForeground();
    static void notifySurfaceChanged(int width, int height);

private:
    float animationInterval_ = 1.0f / 60.0f;
};

} // namespace engine
