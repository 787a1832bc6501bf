// The measuring screen's display panel, blink phase and beep, on a context
// whose model is a stand-in that builds a display copy with a chosen tag.
#include <cairo.h>

#include <cstring>

#include "ScreenFlowFixture.h"
#include "core/BTData.h"
#include "core/CommonUtils.h"
#include "core/ModelDelegate.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/LayerColor.h"
#include "engine/Renderer.h"
#include "engine/render/KeptSubtree.h"
#include "engine/ui/Button.h"
#include "screens/SceneNewData.h"

using namespace btframework;

namespace {

// Puts a measuring screen on a context with a replaceable model and checks, frame by frame, how it
// turns the model's display copy and the context's flags into background, picture, sound and
// blinking. The tests write the flags straight into BTContext, step a frame and then read the
// screen's nodes, the drawn pixels or the globals tag_beep and blink_ct. showScreen has to come
// first, as it launches the app and swaps data set and model into the context. The fixture owns
// one reference to the model and takes it out of the context before teardown.
class StandInDisplayModel : public ModelDelegate {
public:
    bool init() {
        modelID = "Q102";
        modelName = "OVKQ102RBT";
        return true;
    }
    // Counted before the check for noDisplay, so a call that returns no copy adds to built too.
    // The fixed size of 200 by 100 is what the tests of scale and centre reckon with, and shade is
    // the red part of the colour.
    engine::Node* createDisplay(const std::string&, bool, float) override {
        ++built;
        if (noDisplay) return nullptr;
        auto* copy = engine::LayerColor::create(engine::Color4B(shade, 10, 10, 255), 200, 100);
        copy->setTag(tag);
        return copy;
    }
    // Passes on to the shorter form and drops the unnamed flag, so a call through either form adds
    // one to built.
    engine::Node* createDisplay(const std::string& record, bool measuring, bool, float scale) override {
        return createDisplay(record, measuring, scale);
    }

    int tag = -1;
    uint8_t shade = 10; // the reading the copy shows
    bool noDisplay = false;
    int built = 0;
};

class DisplayBeepBlinkTest : public screentest::ScreenFlowTest {
protected:
    void SetUp() override {
        ScreenFlowTest::SetUp();
        // An autoreleased object goes with its pool unless someone retains it; the release in
        // TearDown pairs with the retain that follows.
        model = engine::createAutoreleased<StandInDisplayModel>();
        model->retain();
    }
    void TearDown() override {
        // The context got the model as a plain pointer without a retain. It has to forget it
        // before the base class tears down and the fixture gives up its reference.
        if (BTContext* c = BTContext::getInstance()) c->model = nullptr;
        ScreenFlowTest::TearDown();
        model->release();
    }

    // A measuring screen on the context with the stand-in model, data set of
    // the given model name and no device.
    SceneMeasuring* showScreen(const std::string& modelName = "OVKQ102RBT") {
        launch();
        settled<SceneNewData>(3);
        BTContext* c = BTContext::getInstance();
        std::string id = "Q102", name = modelName, file = "beep.csv", r = root();
        BTData* data = BTData::create(id, name, file, r);
        // The new data set is retained before it goes into the context, and the one it replaces is
        // released, so the context holds one reference throughout.
        data->retain();
        engine::safeRelease(c->data);
        c->data = data;
        c->model = model;
        SceneMeasuring* screen = SceneMeasuring::create(c, nullptr);
        director()->replaceScene(screen);
        // The replaced scene takes over in this frame, which also builds the first display copy.
        frame();
        return screen;
    }

    // Gives the tag when exactly one background is visible, otherwise the negated count: 0 for
    // none, -2 for two at once. A doubled background thus fails the comparison instead of passing
    // as the last one found.
    static int shownBackground(SceneMeasuring* screen) {
        int shown = 0, count = 0;
        for (int tag : {SceneMeasuring::BG_NORMAL, SceneMeasuring::BG_PINK, SceneMeasuring::BG_LIGHTGREEN}) {
            engine::Node* bg = screen->getDisplayLayer()->getChildByTag(tag);
            if (bg && bg->isVisible()) {
                shown = tag;
                ++count;
            }
        }
        return count == 1 ? shown : -count;
    }

    static BTContext* context() { return BTContext::getInstance(); }

    StandInDisplayModel* model = nullptr;
};

TEST_F(DisplayBeepBlinkTest, TheCopysTagPicksTheBackgroundAndUnknownTagsGetTheNormalOne) {
    SceneMeasuring* screen = showScreen();
    // Tag 32 gives pink, 48 light green and the others normal. The last case keeps 32 but returns
    // no copy: the background must then fall back to normal and not follow the tag.
    const struct {
        int tag;
        bool none;
        int background;
    } cases[] = {{32, false, SceneMeasuring::BG_PINK},   {48, false, SceneMeasuring::BG_LIGHTGREEN},
                 {16, false, SceneMeasuring::BG_NORMAL}, {0, false, SceneMeasuring::BG_NORMAL},
                 {-1, false, SceneMeasuring::BG_NORMAL}, {32, true, SceneMeasuring::BG_NORMAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        model->tag = c.tag;
        model->noDisplay = c.none;
        frame();
        EXPECT_EQ(shownBackground(screen), c.background);
        EXPECT_EQ(screen->getDisplayLayer()->getChildByName("display") != nullptr, !c.none);
    }
}

TEST_F(DisplayBeepBlinkTest, TheCopyIsFittedIntoThePanelAndRebuiltEveryFrame) {
    SceneMeasuring* screen = showScreen();
    engine::Layer* panel = screen->getDisplayLayer();
    engine::Node* copy = panel->getChildByName("display");
    ASSERT_NE(copy, nullptr);
    const engine::Size p = panel->getContentSize();
    // The smaller ratio wins, so the copy fits both ways: in a panel of 600 by 400 the ratios are
    // 3 and 4, and the copy becomes 600 by 300.
    EXPECT_FLOAT_EQ(copy->getScale(), std::min(p.width / 200, p.height / 100));
    const engine::Rect box = copy->getBoundingBox();
    EXPECT_NEAR(box.origin.x + box.size.width / 2, p.width / 2, 0.01);
    EXPECT_NEAR(box.origin.y + box.size.height / 2, p.height / 2, 0.01);
    EXPECT_LE(box.size.width, p.width + 0.01);
    EXPECT_LE(box.size.height, p.height + 0.01);

    const int before = model->built;
    run(10 * screentest::FRAME);
    EXPECT_GE(model->built - before, 10);
    int copies = 0;
    // Each frame's copy has to replace the one before it; copies left behind would pile up to more
    // than one here.
    for (engine::Node* child : panel->getChildren()) copies += child->getName() == "display";
    EXPECT_EQ(copies, 1);
    // The size button stays in front of the copy, the camera button hidden.
    auto* size = panel->getChildByTag(SceneMeasuring::TAG_DISPLAY_FULL);
    ASSERT_NE(size, nullptr);
    EXPECT_GT(size->getLocalZOrder(), panel->getChildByName("display")->getLocalZOrder());
    ASSERT_NE(panel->getChildByTag(SceneMeasuring::TAG_CAMERA), nullptr);
    EXPECT_FALSE(panel->getChildByTag(SceneMeasuring::TAG_CAMERA)->isVisible());
}

TEST_F(DisplayBeepBlinkTest, AChangedReadingShowsInTheNextFrameAsDrawnDirectly) {
    SceneMeasuring* screen = showScreen();
    // A static switch that outlasts the screen, so it is turned off again further down.
    engine::Renderer::setRenderEachFrame(true);
    // Several frames pass first, so that the kept picture of the screen exists and is in use
    // before the reading changes.
    run(5 * screentest::FRAME);
    ASSERT_NE(screen->getKeptSubtree(), nullptr);
    EXPECT_TRUE(screen->getKeptSubtree()->wasKept());
    // The copy's centre in frame pixels.
    engine::Node* copy = screen->getDisplayLayer()->getChildByName("display");
    ASSERT_NE(copy, nullptr);
    // (100, 50) is the middle of the 200 by 100 copy in its own units, taken to world points and
    // from there to pixels of the frame.
    const engine::Vec2 centre = engine::Renderer::viewTransform(*view()).apply(copy->convertToWorldSpace({100, 50}));
    // The surface is flushed before its memory is read. The stride counts bytes, so the row is
    // found on a byte pointer and then read as 32-bit pixels, with red in bits 16 to 23.
    auto red = [&] {
        cairo_surface_t* f = engine::Renderer::getLastFrame();
        cairo_surface_flush(f);
        const auto* row = cairo_image_surface_get_data(f) + std::size_t(centre.y) * cairo_image_surface_get_stride(f);
        return (reinterpret_cast<const uint32_t*>(row)[int(centre.x)] >> 16) & 0xFF;
    };
    EXPECT_EQ(red(), 10u);
    model->shade = 200;
    frame();
    // The picture is still the kept one and yet shows the new shade, so the display copy is drawn
    // afresh and not out of the kept part.
    EXPECT_TRUE(screen->getKeptSubtree()->wasKept());
    EXPECT_EQ(red(), 200u);
    // The whole frame as the screen drawn directly shows it.
    cairo_surface_t* f = engine::Renderer::getLastFrame();
    screen->setUsesKeptSubtree(false);
    engine::Image* direct = engine::Renderer::renderRunningScene();
    engine::Image* kept = engine::Renderer::newImageOfSurface(f);
    engine::Renderer::setRenderEachFrame(false);
    ASSERT_TRUE(direct && kept);
    // memcmp reads the same length from both images, so the lengths must agree first.
    ASSERT_EQ(direct->getDataLen(), kept->getDataLen());
    EXPECT_EQ(std::memcmp(direct->getData(), kept->getData(), direct->getDataLen()), 0);
    direct->release();
    kept->release();
}

TEST_F(DisplayBeepBlinkTest, BeepPlaysPausesAndResumesWithoutRestartingAndBackStopsIt) {
    SceneMeasuring* screen = showScreen();
    BTContext* c = context();
    // The sound needs an open transaction, a running measurement, the buzzer switched on and the
    // reading's own flag. tag_beep then tells the last step taken: 1 played, 2 paused, 3 resumed,
    // 0 stopped.
    c->state = BTContext::RUNNING;
    c->measuring = true;
    c->buzzerOn = true;
    c->beep = true;
    frame();
    EXPECT_EQ(tag_beep, 1);
    EXPECT_TRUE(engine::Log::contains("Beep_play"));
    EXPECT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicPath(), "Sound/beep.mp3");
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicLooping());

    c->beep = false; // a reading without the flag
    frame();
    EXPECT_EQ(tag_beep, 2);
    EXPECT_TRUE(engine::Log::contains("Beep_pause"));
    c->beep = true;
    frame();
    EXPECT_EQ(tag_beep, 3);
    EXPECT_TRUE(engine::Log::contains("Beep_resume"));
    // Nothing changed since the last frame, so the state stays at 3.
    frame();
    EXPECT_EQ(tag_beep, 3);

    // The buzzer switched off while it plays pauses it in the next frame, and
    // the setting is stored under the model id.
    screen->switchBuzzer(nullptr);
    EXPECT_FALSE(c->buzzerOn);
    EXPECT_EQ(CommonUtils::getKeyValueforString("Q102.buzzer", ""), "off");
    frame();
    EXPECT_EQ(tag_beep, 2);
    // The same call toggles back; the flag of the reading is still set, so the sound resumes.
    screen->switchBuzzer(nullptr);
    frame();
    EXPECT_EQ(tag_beep, 3);

    int plays = 0;
    for (const std::string& call : engine::AudioEngine::getInstance()->getCallLog()) {
        // rfind with position 0 asks whether the entry starts with the name, whatever arguments
        // follow it.
        plays += call.rfind("playBackgroundMusic", 0) == 0;
    }
    EXPECT_EQ(plays, 1) << "resumed, never restarted";

    // The sound survives a rebuild of the screen.
    shell->applicationScreenSizeChanged(1920, 1080);
    frame();
    SceneMeasuring* turned = running<SceneMeasuring>();
    ASSERT_NE(turned, screen);
    frame();
    EXPECT_EQ(tag_beep, 3);

    // The context's beep flag is still true here, so a frame run on the way out could start the
    // sound again if leaving didn't keep it at 0.
    tap(turned->getHeaderLayer()->getChildByTag(SceneMeasuring::TAG_BACK));
    run(0.2);
    EXPECT_EQ(tag_beep, 0) << "the flags of the last reading do not start it again while leaving";
    EXPECT_TRUE(engine::Log::contains("Beep_stop"));
    EXPECT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicState(), engine::AudioEngine::State::STOPPED);
}

TEST_F(DisplayBeepBlinkTest, BlinkRunsWhileMeasuringExceptForWiringTestersWhereItIsTheReverse) {
    // The second flag is the measuring state, the third whether the phase should run. DUVA108DAV
    // runs while measuring like the first model; the VORI and RAZI names run while idle.
    const struct {
        const char* name;
        bool measuring;
        bool runs;
    } cases[] = {{"OVKQ102RBT", true, true}, {"OVKQ102RBT", false, false}, {"VORI107RE", false, true},
                 {"VORI107RE", true, false}, {"RAZI108ZA", false, true},   {"DUVA108DAV", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.measuring ? " measuring" : " idle"));
        SceneMeasuring* screen = showScreen(c.name);
        ASSERT_NE(screen, nullptr);
        context()->measuring = c.measuring;
        // Counter and phase start from known values, as the last pass may have left others.
        blink_ct = 0;
        context()->blink = true;
        int flips = 0;
        bool last = context()->blink;
        // 120 frames are two seconds; with a change every 30 frames that makes 4 flips and brings
        // the counter back to 0.
        for (int i = 0; i < 120; ++i) {
            frame();
            if (context()->blink != last) ++flips;
            last = context()->blink;
            ASSERT_LT(blink_ct, 60);
        }
        // At 60 frames a second the phase changes every half second.
        EXPECT_EQ(flips, c.runs ? 4 : 0);
        EXPECT_EQ(blink_ct, 0);
        // The next pass launches again in showScreen, so scene and shell of this one are taken
        // down first.
        director()->reset();
        shell.reset();
    }
}

} // namespace
