// The application shell: launch geometry, life-cycle events, surface sizes,
// rotation lock and the app-init entry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/AppEntry.h"
#include "core/AppShell.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/WriteQueue.h"
#include "support/SlowDisk.h"
#include "support/TempFolder.h"

namespace {

// The events whose order the tests compare; a name missing here would go unrecorded.
const char* const EVENTS[] = {"applicationDidEnterBackground", "applicationWillEnterForeground",
                              "applicationOnSurfaceChanged", "applicationExit"};

// Gives each test a reset director and a list of the shell events posted so far. Director,
// platform, search paths and first scene factory are shared by the whole process, so whatever a
// test changes in them has to be undone in TearDown.
class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        director()->reset();
        // Launching replaces the search paths by the one resource folder it picks, so the former
        // ones are kept for TearDown.
        searchPaths = engine::FileUtils::getInstance()->getSearchPaths();
        for (const char* name : EVENTS) {
            // The listener holds this, so it must not be called after the fixture has gone.
            director()->getEventDispatcher()->addCustomEventListener(
                name, [this, name](engine::EventCustom*) { events.push_back(name); });
        }
    }
    void TearDown() override {
        // A factory may refer to a local variable of the test that installed it, so it must not
        // stay for the next one.
        AppShell::setFirstSceneFactory(nullptr);
        engine::Application::resetPlatformSettings();
        director()->reset();
        engine::FileUtils::getInstance()->setSearchPaths(searchPaths);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    // Sets the frame and dpi a launch will find. Call it before the launch, which derives folder,
    // scales and design size from them.
    static void useFrame(float width, float height, int dpi) {
        director()->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, width, height)));
        director()->setScreenDpi(dpi);
    }
    static engine::Size frame() { return director()->getOpenGLView()->getFrameSize(); }
    static engine::Size design() { return director()->getOpenGLView()->getDesignResolutionSize(); }

    std::vector<std::string> searchPaths;
    // Names in the order they were posted; tests clear it to look at one stretch of calls.
    std::vector<std::string> events;
};

// Folder and content scale change with the short side: 719 pixels still give hdpi, 720 give xhdpi.
// The rows also cover a landscape frame, the two iOS platforms and the lower limit of the scale.
TEST_F(AppShellTest, LaunchPicksResourceSetAndUiScale) {
    const struct {
        float w, h;
        int dpi;
        engine::Platform platform;
        const char* folder;
        float contentScale, dp, visibleW, visibleH, scale;
    } cases[] = {
        // The worked example: V / scale = 578.6 < 640, so the scale is 450 / 640.
        {1080, 1920, 420, engine::Platform::ANDROID, "xxhdpi", 2.25f, 411.43f, 450, 800, 0.703f},
        {720, 1280, 320, engine::Platform::ANDROID, "xhdpi", 1.5f, 360, 450, 800, 0.703f},
        {719, 1280, 160, engine::Platform::ANDROID, "hdpi", 1.0f, 719, 449.4f, 800, 0.5f}, // floor
        {1920, 1080, 480, engine::Platform::ANDROID, "xxhdpi", 2.25f, 360, 800, 450, 0.703f},
        {1200, 1920, 320, engine::Platform::ANDROID, "xxhdpi", 2.25f, 600, 480, 768, 0.5333f},
        {1440, 2560, 326, engine::Platform::IPHONE, "xxxhdpi", 3.0f, 720.0f, 450, 800, 0.5f},
        {1536, 2048, 264, engine::Platform::IPAD, "xxxhdpi", 3.0f, 768, 480, 640, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        // Each row starts from a reset director, so the scene and view found below come from its
        // own launch.
        director()->reset();
        engine::Application::setTargetPlatform(c.platform);
        useFrame(c.w, c.h, c.dpi);
        AppShell shell;
        ASSERT_TRUE(shell.applicationDidFinishLaunching());
        EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{c.folder});
        EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), c.contentScale);
        // On Android the short side times 160 / dpi: 1080 * 160 / 420 = 411.43. The two iOS rows
        // expect half the short side instead: 1440 gives 720 whatever the dpi.
        EXPECT_NEAR(AppShell::dp, c.dp, 0.01);
        // The design size fills the frame by the larger ratio, and the other side is cut. For 1080
        // x 1920 the ratios are 1080 / 480 = 2.25 and 1920 / 800 = 2.4, so 1080 / 2.4 = 450 of the
        // 480 stay visible.
        EXPECT_NEAR(director()->getVisibleSize().width, c.visibleW, 0.1);
        EXPECT_NEAR(director()->getVisibleSize().height, c.visibleH, 0.1);
        // The rows fit 320 / dp, with 0.5 as the floor: 320 / 600 = 0.5333, but 320 / 719 = 0.445
        // becomes 0.5. Where the visible short side divided by that is under 640, as 450 / 0.778 =
        // 578.6, it is 450 / 640 = 0.703.
        EXPECT_NEAR(AppShell::getDeviceTypeScale(), c.scale, 0.001);
        // 600 itself counts as a tablet, which the 1200 pixel row at 320 dpi tests exactly.
        EXPECT_EQ(AppShell::isTablet(), c.dp >= 600);
        EXPECT_EQ(design().width, c.w < c.h ? 480 : 800);
        EXPECT_TRUE(shell.isActive());
        EXPECT_NE(director()->getRunningScene(), nullptr);
        EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0 / 60);
        EXPECT_FALSE(director()->isDisplayStats());
    }
}

// SetUp leaves the director without a view and this test sets none, so the view found after the
// launch is one the shell made.
TEST_F(AppShellTest, LaunchMakesTheViewWhenThereIsNoneAndRunsTheInstalledFirstScene) {
    engine::Scene* first = nullptr;
    // Keeps the pointer while handing the scene over, so that the running scene can be compared
    // with it.
    AppShell::setFirstSceneFactory([&] { return first = engine::Scene::create(); });
    AppShell shell;
    ASSERT_TRUE(shell.applicationDidFinishLaunching());
    ASSERT_NE(director()->getOpenGLView(), nullptr);
    EXPECT_EQ(director()->getOpenGLView()->getViewName(), "OVK-BT");
    EXPECT_EQ(director()->getRunningScene(), first);
}

// The server the shell starts: its starts and stops counted.
struct CountedServer : btframework::AppServer {
    // Static, because the shell owns the server made by the factory and the test reads the counts
    // after both are gone.
    static inline int starts = 0, stops = 0;
    bool running = false;
    bool Start() override {
        // A second start is refused and not counted, so starts counts real changes from stopped to
        // running; Stop() does the same for stops.
        if (running) return false;
        ++starts;
        return running = true;
    }
    bool Stop() override {
        if (!running) return false;
        ++stops;
        running = false;
        return true;
    }
    // 8081 while running and 0 otherwise, so the "asked for" row sees that the server it gets has
    // already started.
    int port() const override { return running ? 8081 : 0; }
};

// The first frame does not wait for the server's workers: it starts as the
// second frame begins, or at once when asked for, and never in the background.
TEST_F(AppShellTest, ServerStartsAsTheSecondFrameBeginsOrWhenAskedFor) {
    // The factory is process-wide and TearDown does not touch it, so the test takes it out again
    // at its end.
    btframework::AppServer::setFactory([] { return std::make_unique<CountedServer>(); });
    const struct {
        const char* name;
        std::function<void(AppShell&)> afterLaunch;
        // Frames run after the launch, and the starts expected by then. Asking first and running 3
        // frames still gives one start, as the second frame must not start the server again.
        int framesRun, starts;
    } cases[] = {
        {"launched", nullptr, 0, 0},
        {"after the first frame", nullptr, 1, 0},
        {"as the second begins", nullptr, 2, 1},
        {"asked for", [](AppShell& shell) { EXPECT_EQ(shell.getServer()->port(), 8081); }, 0, 1},
        {"asked for, then frames", [](AppShell& shell) { shell.getServer(); }, 3, 1},
        {"in the background", [](AppShell& shell) { shell.applicationDidEnterBackground(); }, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        useFrame(1080, 1920, 420);
        CountedServer::starts = CountedServer::stops = 0;
        {
            AppShell shell;
            ASSERT_TRUE(shell.applicationDidFinishLaunching());
            // An empty function means that nothing happens between the launch and the frames.
            if (c.afterLaunch) c.afterLaunch(shell);
            for (int i = 0; i < c.framesRun; ++i) director()->mainLoop(1.0f / 60);
            // Checked while the shell lives; the block then ends it, so that the stops can be
            // counted.
            EXPECT_EQ(CountedServer::starts, c.starts);
        }
        // A server that was started is stopped once, and one that never started is not stopped.
        EXPECT_EQ(CountedServer::stops, c.starts) << "stopped at exit";
    }
    btframework::AppServer::setFactory(nullptr);
}

// Going to the background stops the animation, and coming back starts it again. The surface event
// joins in only if something the screens depend on changed meanwhile.
TEST_F(AppShellTest, BackgroundAndForegroundPostEventsInOrder) {
    useFrame(1080, 1920, 420);
    AppShell shell;
    shell.applicationDidFinishLaunching();
    shell.applicationDidEnterBackground();
    EXPECT_FALSE(shell.isActive());
    EXPECT_FALSE(director()->isAnimating());
    shell.applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(events, (std::vector<std::string>{"applicationDidEnterBackground", "applicationWillEnterForeground"}));

    // A language change in the background also asks the screens to rebuild.
    events.clear();
    shell.applicationDidEnterBackground();
    // Switches to whichever of the two languages is not in use, so it is a change on any machine.
    engine::Application::setCurrentLanguage(engine::Application::getInstance()->getCurrentLanguage() ==
                                                    engine::LanguageType::JAPANESE
                                                ? engine::LanguageType::ENGLISH
                                                : engine::LanguageType::JAPANESE);
    shell.applicationWillEnterForeground();
    EXPECT_EQ(events, (std::vector<std::string>{"applicationDidEnterBackground", "applicationWillEnterForeground",
                                                "applicationOnSurfaceChanged"}));
    events.clear();
    shell.applicationDidEnterBackground();
    shell.applicationWillEnterForeground();
    // The language did not change this time, so just the two life-cycle events come: the earlier
    // change is not reported again.
    EXPECT_EQ(events.size(), 2u);
}

// A size is applied at once while the app is active, but kept for the return while it is in the
// background.
TEST_F(AppShellTest, SurfaceSizesAreCheckedRememberedAndAppliedOnReturn) {
    useFrame(1080, 1920, 420);
    AppShell shell;
    shell.applicationScreenSizeChanged(1920, 1080); // before launch: only remembered
    EXPECT_EQ(frame().width, 1080);
    shell.applicationDidFinishLaunching();

    shell.applicationScreenSizeChanged(1080, 1920); // the same size: no event
    EXPECT_TRUE(events.empty());
    shell.applicationScreenSizeChanged(1920, 1080);
    EXPECT_EQ(frame().width, 1920);
    EXPECT_EQ(design().width, 800);
    EXPECT_EQ(events, std::vector<std::string>{"applicationOnSurfaceChanged"});

    // In the background a size is only remembered; bad sizes not even that.
    shell.applicationDidEnterBackground();
    shell.applicationScreenSizeChanged(1080, 1920);
    // Neither bad size may replace the 1080 x 1920 remembered just before; the frame takes that
    // one on return.
    shell.applicationScreenSizeChanged(0, 1080);
    shell.applicationScreenSizeChanged(1920, -1);
    EXPECT_EQ(frame().width, 1920);
    events.clear();
    shell.applicationWillEnterForeground();
    EXPECT_EQ(frame().width, 1080);
    EXPECT_EQ(design().width, 480);
    // For a new size the surface event comes before the foreground event, while for a new language
    // it comes after it.
    EXPECT_EQ(events, (std::vector<std::string>{"applicationOnSurfaceChanged", "applicationWillEnterForeground"}));
}

// A frame that already fits the lock stays as it is, otherwise its sides are swapped and the
// design size follows. A square frame fits both locks and keeps the 800 wide design.
TEST_F(AppShellTest, RotationLockTurnsTheFrameOnlyWhenNeeded) {
    AppShell::lockRotation(btframework::LOCK_PORTRAIT); // no view: nothing
    const struct {
        float w, h;
        btframework::LockRotation lock;
        float expectW, expectH, designW;
    } cases[] = {
        {1920, 1080, btframework::LOCK_PORTRAIT, 1080, 1920, 480},
        {1080, 1920, btframework::LOCK_PORTRAIT, 1080, 1920, 480},
        {1080, 1920, btframework::LOCK_LANDSCAPE, 1920, 1080, 800},
        {1000, 1000, btframework::LOCK_PORTRAIT, 1000, 1000, 800},
        {1000, 1000, btframework::LOCK_LANDSCAPE, 1000, 1000, 800},
    };
    for (const auto& c : cases) {
        useFrame(c.w, c.h, 320);
        // No shell is launched here, so the design size a launch would have set is given by hand.
        director()->getOpenGLView()->setDesignResolutionSize(c.w < c.h ? 480 : 800, c.w < c.h ? 800 : 480,
                                                             engine::ResolutionPolicy::NO_BORDER);
        AppShell::lockRotation(c.lock);
        EXPECT_EQ(frame().width, c.expectW);
        EXPECT_EQ(frame().height, c.expectH);
        EXPECT_EQ(design().width, c.designW);
    }
    // Turning the frame by the lock posts none of the shell events, unlike a new surface size.
    EXPECT_TRUE(events.empty());
}

// The second run ends the first shell, which accounts for the single exit event, and the new shell
// has to be the registered application afterwards.
TEST_F(AppShellTest, RunningTheEntryTwiceLeavesTheNewShell) {
    engine::Log::clear();
    appInit(nullptr);
    AppShell* first = getAppShell();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(engine::Log::contains("/main: "));
    appInit(nullptr);
    AppShell* second = getAppShell();
    // Not compared with first: a new shell may get the address of one that has ended.
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), second);
    EXPECT_EQ(events, std::vector<std::string>{"applicationExit"});
}

} // namespace

// Temp files that killed writes left in the writable folder (and below it)
// go at launch; every other file stays.
TEST_F(AppShellTest, LaunchRemovesStaleTempFilesOfTheWritableFolder) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "appshell-XXXXXX").string();
    // mkdtemp writes the real name over the XXXXXX in the string, so the folder path is taken from
    // it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    auto* files = engine::FileUtils::getInstance();
    const std::string savedWritable = files->getWritablePath();
    files->setWritablePath(folder.string() + "/");
    // A stale name starts with a dot and ends in ".tmp-" and six letters or digits, and it is
    // found in subfolders too.
    const std::vector<std::string> stale = {".UserDefault.xml.tmp-a8Zk3Q", ".web/.index.html.tmp-000000",
                                            ".tmp/.upload.xlsx.tmp-Zz9Yy8"};
    // Near misses: no ".tmp-" part, no leading dot, or a tail of five characters as in "short".
    const std::vector<std::string> kept = {".rep.db", ".cnv.tmp", "plain.tmp-a8Zk3Q", ".web/index.html",
                                           ".edit.png.tmp-short"};
    for (const auto& list : {stale, kept}) {
        for (const std::string& name : list) {
            fs::create_directories((folder / name).parent_path());
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before the launch looks for it.
            std::ofstream(folder / name) << "x";
        }
    }
    useFrame(1080, 1920, 420);
    {
        AppShell shell;
        ASSERT_TRUE(shell.applicationDidFinishLaunching());
    }
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
    files->setWritablePath(savedWritable);
    fs::remove_all(folder);
}

// A phone may end an app in the background at any time, and the exit ends it:
// both wait until the saves still syncing have landed.
TEST_F(AppShellTest, BackgroundAndExitWaitForTheSavesStillSyncing) {
    testsupport::TempFolder dir;
    useFrame(1080, 1920, 420);
    // Held by pointer so that the exit case can destroy it; that case has to come last.
    auto shell = std::make_unique<AppShell>();
    shell->applicationDidFinishLaunching();
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"background", [&] { shell->applicationDidEnterBackground(); }},
        {"exit", [&] { shell.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".csv");
        // A new disk for each case, so that its count of synced files starts again.
        testsupport::SlowDisk disk;
        engine::WriteQueue::getInstance().write(path, c.name);
        // Makes sure the write has reached its sync before the app leaves; otherwise there might
        // be nothing to wait for yet.
        disk.awaitSyncing();
        // The release has to come from another thread, since leave() blocks this one until the
        // save has landed.
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            disk.release();
        });
        c.leave();
        // Read before the join: had leave() returned without waiting, the file would not be synced
        // yet.
        EXPECT_EQ(disk.synced(), 1);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.name);
        // The thread uses disk by reference, so it must finish before disk goes; a thread
        // destroyed unjoined would also end the program.
        later.join();
    }
}
