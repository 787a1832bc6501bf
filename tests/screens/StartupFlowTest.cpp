// The start-up screen: logo, spinner, version text, the wait for the host and
// the way on to the first tab.
#include <fstream>

#include "ScreenFlowFixture.h"
#include "engine/Label.h"
#include "screens/SceneNewData.h"
#include "screens/SceneStartup.h"

using namespace btframework;

namespace {

// Launches the app and steps it with short runs, checking which scene is running after each
// stretch. The way on depends on the one-second readiness poll, on whether a data set is stored
// and on whether a recent-data screen is registered. Pointers to the running screen are kept and
// compared, since a rebuild puts a new object in its place.
class StartupFlowTest : public screentest::ScreenFlowTest {
protected:
    void storeOneDataSet() {
        std::filesystem::create_directories(root() + "Q102");
        std::ofstream(root() + "Q102/old.csv", std::ios::binary)
            << "OVKQ102RBT,2310452,C4:7F:51:02:10:21\r\nFileComment,\r\nNo,Date,Time\r\n1,2024/03/05,07:08:09\r\n";
    }
};

TEST_F(StartupFlowTest, ShowsVersionThenFadesToNewDataAboutOneSecondAfterTheHostIsReady) {
    launch();
    SceneStartup* startup = running<SceneStartup>();
    ASSERT_NE(startup, nullptr);
    frame();
    auto* version = dynamic_cast<engine::Label*>(startup->getChildByName("ver"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), "Ver.2.4.1");
    ASSERT_TRUE(screenshot("startup.png"));

    // The host is ready after 0.5 s, but the first readiness poll comes 1.0 s
    // after the build.
    run(0.9);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(running<SceneStartup>(), startup);
    // Brings the total to about 1.1 s, just past the 1.0 s poll, so the fade has begun but not
    // ended.
    run(0.2);
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_NE(settled<SceneNewData>(), nullptr);
}

TEST_F(StartupFlowTest, WaitsWithoutLimitForAHostThatIsNeverReadyAndAddsTheVersionOnce) {
    host->setReadyDelay(1e9);
    host->setVersionText("");
    launch();
    SceneStartup* startup = running<SceneStartup>();
    run(0.5);
    EXPECT_EQ(startup->getChildByName("ver"), nullptr);

    // The text arrives after the build, so the label must be added later; the five seconds that
    // follow would expose a second copy.
    host->setVersionText("3.0");
    run(0.1);
    run(5);
    EXPECT_EQ(running<SceneStartup>(), startup);
    int labels = 0;
    for (engine::Node* child : startup->getChildren()) labels += child->getName() == "ver";
    EXPECT_EQ(labels, 1);
}

TEST_F(StartupFlowTest, StoredDataGoesToTheRecentDataScreenOnlyWhenThatScreenIsAvailable) {
    storeOneDataSet();
    launch();
    PendingScreens::recentData = nullptr;
    EXPECT_NE(settled<SceneNewData>(3), nullptr) << "without the recent-data screen the new-data screen opens";

    director()->reset();
    engine::Scene* recent = engine::Scene::create();
    // The lambda hands out a bare pointer that is still compared after the run, so the test holds
    // its own reference until the director is reset.
    recent->retain();
    launch();
    PendingScreens::recentData = [recent] { return recent; };
    runUntil([&] { return director()->getRunningScene() == recent && !director()->isInTransition(); }, 3);
    EXPECT_EQ(director()->getRunningScene(), recent);
    director()->reset();
    recent->release();
}

TEST_F(StartupFlowTest, TurningTheDeviceWhileWaitingRebuildsAndRestartsTheWait) {
    launch();
    run(0.6);
    SceneStartup* first = running<SceneStartup>();

    // A turn seen by the 0.5 s orientation check.
    view()->setFrameSize(1920, 1080);
    view()->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::NO_BORDER);
    // Reaches 1.15 s after launch: past the orientation check at 1.0 s, and late enough that a
    // wait not restarted would already be fading.
    run(0.55);
    SceneStartup* second = running<SceneStartup>();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(director()->isInTransition());

    // A changed surface rebuilds at once.
    shell->applicationScreenSizeChanged(1080, 1920);
    frame();
    SceneStartup* third = running<SceneStartup>();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second);

    // The new screen waits its own full second.
    run(0.9);
    // The second screen, built at about 1.0 s, would have polled at about 2.0 s; it is now about
    // 2.05 s, so its wait did not carry over.
    EXPECT_EQ(running<SceneStartup>(), third);
    EXPECT_NE(settled<SceneNewData>(), nullptr);
}

} // namespace
