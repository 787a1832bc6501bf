/*
 * Drives a PhoneView without the app's frame loop: the tests post lines to the view's own HTTP
 * port and then call takeActions() themselves, in the place of a frame. Posted lines wait in the
 * view until that call, which returns some of them as actions and carries out others on the
 * instrument or the host. Results are therefore checked in the returned actions, in stateJson(),
 * in the simulated host's action list or in what the meter sent.
 */
#include "app/PhoneView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "host/SimulatedHost.h"
#include "platform/sim/InstrumentDriver.h"
#include "sim/OVKQ101RBTSimulator.h"
#include "support/HttpClient.h"
#include "support/SimulatedPhone.h"

namespace {

namespace fs = std::filesystem;

// Member order matters: uploads is built from phone, and view comes last so that it is destroyed
// before the phone whose host it was given.
class PhoneViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What an earlier run left in the upload folder.
        fs::create_directories(uploads);
        // The temporary stream closes at the end of the statement, so the old file is complete on
        // disk before the view starts.
        std::ofstream(uploads + "/picture-7.png") << "old";
        view = std::make_unique<PhoneView>(*phone.host, std::vector<std::shared_ptr<sim::Instrument>>{meter},
                                           METER_ASSET_DIR "/viewsamples", uploads);
        std::string error;
        // A fatal failure here skips the test body, but TearDown still runs; clearing a listener
        // that was not yet set must stay harmless.
        ASSERT_TRUE(view->start(0, &error)) << error;
        // The host's actions reach the view as the runner passes them.
        phone.host->setActionListener([this](const simhost::HostAction& action) { view->tellHostAction(action); });
    }
    // The listener captures this fixture, so it is cleared before the members are destroyed.
    void TearDown() override { phone.host->setActionListener(nullptr); }
    int post(const std::string& lines) {
        return viewtest::fetch(view->port(), viewtest::request(view->port(), "POST", "/input?page=p", "", lines))
            .status;
    }

    testsupport::SimulatedPhone phone;
    std::string uploads = phone.writable() + ".viewpictures";
    std::shared_ptr<sim::OVKQ101RBTSimulator> meter = std::make_shared<sim::OVKQ101RBTSimulator>();
    std::unique_ptr<PhoneView> view;
};

// The pictures the host handed in to the app since the last call.
std::vector<std::string> handedIn(simhost::SimulatedHost& host, std::size_t& seen) {
    host.tick(0.05);
    const auto actions = host.actions();
    std::vector<std::string> paths;
    // The host's list keeps growing, so seen marks where the last call stopped: with 3 actions
    // seen and 5 now present, only indexes 3 and 4 are looked at.
    for (std::size_t i = seen; i < actions.size(); ++i)
        if (actions[i].method == "sendImageData") paths.push_back(fs::path(actions[i].args.at(0)).filename().string());
    seen = actions.size();
    return paths;
}

TEST_F(PhoneViewTest, UploadsGoToAFolderOfItsOwnEmptiedAtLaunch) {
    ASSERT_TRUE(fs::is_directory(uploads));
    EXPECT_TRUE(fs::is_empty(uploads));
    // Only the owner may have permissions on the folder; any bit for group or others fails the
    // comparison.
    EXPECT_EQ(fs::status(uploads).permissions() & fs::perms::all, fs::perms::owner_all);
    view.reset();
    EXPECT_FALSE(fs::exists(uploads));
}

TEST_F(PhoneViewTest, AFrameTakesABoundedShareOfInputAndOneHostEvent) {
    // 2,048 trips to the background and back, then a drag's moves.
    std::string flood;
    for (int i = 0; i < 2048; ++i) flood += "background\nforeground\n";
    ASSERT_EQ(post(flood), 204);
    for (int i = 0; i < 4; ++i) {
        const auto actions = view->takeActions();
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].step.kind,
                  i % 2 ? TouchScript::Step::Kind::Foreground : TouchScript::Step::Kind::Background);
    }
    // Takes the remaining 4,092 of the 4,096 host events, one per call, so that the queue is empty
    // before the drag is counted.
    for (int i = 4; i < 4096; ++i) ASSERT_EQ(view->takeActions().size(), 1u);
    std::string drag = "touch began 0 10 10\n";
    for (int i = 0; i < 70; ++i) drag += "touch moved 0 10 " + std::to_string(11 + i) + "\n";
    ASSERT_EQ(post(drag), 204);
    EXPECT_EQ(view->takeActions().size(), PhoneView::MOST_INPUTS_PER_FRAME);
    EXPECT_EQ(view->takeActions().size(), PhoneView::MOST_INPUTS_PER_FRAME);
    // The drag is 1 began plus 70 moved, 71 inputs. Two full frames and a smaller rest need a
    // limit from 24 to 35; a limit outside that range needs another drag length.
    EXPECT_EQ(view->takeActions().size(), 71 - 2 * PhoneView::MOST_INPUTS_PER_FRAME);
    EXPECT_TRUE(view->takeActions().empty());
}

// A click is played in a frame that is not drawn; the frame after it comes at
// once, as the one that shows the click, and is drawn at once, though a
// picture went to the page a moment before.
TEST_F(PhoneViewTest, TheFrameAfterAClickComesAndIsDrawnAtOnce) {
    // The director is one instance shared by the whole process, so the test resets it before use
    // and again at the end.
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setOpenGLView(engine::GLView::create("view"));
    director->runWithScene(engine::Scene::create());
    const PhoneView::Status status{480, 800, 160, "Scene", false, false};
    view->afterFrame(status);
    // A page watches.
    EXPECT_EQ(
        viewtest::fetch(view->port(), viewtest::request(view->port(), "GET", "/update?page=p&frame=0&state=0")).status,
        200);
    view->afterFrame(status);
    ASSERT_TRUE(view->drewLastFrame());

    ASSERT_EQ(post("touch began 0 10 10\ntouch ended 0 10 10\n"), 204);
    EXPECT_EQ(view->takeActions().size(), 2u);
    view->afterFrame(status);
    EXPECT_FALSE(view->drewLastFrame());
    const auto asked = std::chrono::steady_clock::now();
    // The deadline is a second away, so returning true within 100 ms shows that the wait ended
    // early and did not run out.
    EXPECT_TRUE(view->awaitInput(asked + std::chrono::seconds(1)));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100));
    EXPECT_TRUE(view->showsClick());
    EXPECT_TRUE(view->takeActions().empty());
    view->afterFrame(status);
    EXPECT_TRUE(view->drewLastFrame());
    director->reset();
}

TEST_F(PhoneViewTest, ThePageMakesAnInstrumentMeasureAndSendItsLine) {
    const PhoneView::Status status{1080, 1920, 420, "SceneMeasuring", false, false};
    const std::string first = "OVKQ101RBT,DCV,,AUTO,+, 1.502,V";
    EXPECT_NE(view->stateJson(status).find("\"reading\":\"" + first + "\""), std::string::npos);
    simtest::connectToDataMode(*meter);
    ASSERT_EQ(post("measure " + meter->address()), 204);
    // The measure line is carried out inside this call and is not handed back as an action.
    EXPECT_TRUE(view->takeActions().empty());
    EXPECT_EQ(meter->lastLine(), first);
    // The line ending exists only on the wire; lastLine() and the JSON hold the text without it.
    EXPECT_EQ(simtest::readAll(*meter), first + "\r\n");
    const std::string chosen = "OVKQ101RBT,DCV,,AUTO,+, 2.000,V";
    ASSERT_EQ(post("send " + meter->address() + " " + chosen + "\nmeasure 02:00:00:00:00:99"), 204);
    view->takeActions();
    // Exactly one line is expected, so the measure for the other address must have sent nothing
    // through this meter.
    EXPECT_EQ(simtest::readAll(*meter), chosen + "\r\n");
    EXPECT_NE(view->stateJson(status).find("\"lastLine\":\"" + chosen + "\""), std::string::npos);
    EXPECT_NE(view->stateJson(status).find("\"dropped\":false"), std::string::npos);
    ASSERT_EQ(post("drop " + meter->address()), 204);
    view->takeActions();
    EXPECT_NE(view->stateJson(status).find("\"dropped\":true"), std::string::npos);
}

TEST_F(PhoneViewTest, APictureAnswersTheRequestOfItsSourceAndOneTheAppCannotOpenIsTold) {
    using Paths = std::vector<std::string>;
    const PhoneView::Status status{1920, 1080, 420, "SceneDrawingEditor", false, false};
    std::size_t seen = 0;
    // The app opens the camera: the picker's picture waits, the camera's answers.
    phone.host->showCameraUI();
    ASSERT_EQ(post("sample picker 0"), 204);
    view->takeActions();
    EXPECT_EQ(handedIn(*phone.host, seen), Paths{});
    // The searched text spans neighbouring fields, so this check also depends on their order in
    // stateJson().
    EXPECT_NE(view->stateJson(status).find("\"asking\":true,\"pictureWaits\":\"picker\""), std::string::npos);
    ASSERT_EQ(post("sample camera 1"), 204);
    view->takeActions();
    EXPECT_EQ(handedIn(*phone.host, seen), Paths{"switchboard.png"});
    // The app opens the picker: the picture waiting for it answers.
    phone.host->showImageUI();
    // Nothing new was posted; this call alone hands over the picture that was kept for the picker.
    view->takeActions();
    EXPECT_EQ(handedIn(*phone.host, seen), Paths{"floor-plan.png"});
    EXPECT_NE(view->stateJson(status).find("\"asking\":false,\"pictureWaits\":\"\",\"unopened\":0"), std::string::npos);

    // Asked for nothing, a picture goes at once; a broken one too, and the page is told.
    const std::string broken = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x');
    EXPECT_EQ(
        viewtest::fetch(view->port(), viewtest::request(view->port(), "POST", "/picture?page=p&to=picker", "", broken))
            .status,
        204);
    view->takeActions();
    // Only the count is checked here, since the test gave the uploaded picture no name.
    EXPECT_EQ(handedIn(*phone.host, seen).size(), 1u);
    EXPECT_NE(view->stateJson(status).find("\"unopened\":1"), std::string::npos);
}

} // namespace
