// Pictures of the range-setup view, the device-setup view and each settings
// editor over it, in English and Japanese on the phone (and the range-setup
// view turned and on a tablet), kept as build artefacts. Each picture is
// checked where it must show something: the header bar, the cells of the
// range rows and their sliders, the dialogs' veil and edit boxes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ScreenFlowFixture.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/LocalizedString.h"
#include "core/ReportData.h"
#include "core/ReturnCode.h"
#include "core/SettingData.h"
#include "engine/Application.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceRSetupView.h"
#include "screens/DeviceSetupView.h"
#include "screens/SceneCommons.h"
#include "sim/DEDA111ZOSimulator.h"
#include "widgets/MeasOverDispEditor.h"
#include "widgets/MeasRangeFValueEditor.h"
#include "widgets/MeasRangeValueEditor.h"
#include "widgets/SettingsEditor.h"

using namespace btframework;

namespace {

// The channels are int rather than bytes, so that near can subtract them and get a negative
// difference.
struct Rgb {
    int r, g, b;
};

class SetupViewsScreenshotTest : public screentest::ScreenFlowTest {
protected:
    // Tests also call this halfway through, to start the app afresh for their next case. The
    // picture's pointer is cleared so that the next TearDown does not release it twice, and the
    // director is reset while the shell and the simulated phone, which the base destroys, still
    // exist.
    void TearDown() override {
        engine::safeRelease(image);
        image = nullptr;
        director()->reset();
        ScreenFlowTest::TearDown();
    }

    // Starts the app much as launch does, but with the instrument in range beforehand, and leaves
    // a transaction open on that instrument's data for the setup views to work on. It returns void
    // because gtest's fatal assertions need that; a failed one ends this helper and not the test
    // that called it.
    void begin(const char* language, const engine::Rect& frame = engine::Rect(0, 0, 1080, 1920)) {
        lang = language;
        if (lang == "ja") {
            // SetUp has already chosen English, so only Japanese needs a switch. It comes before
            // the launch, so that the screens are built in that language.
            engine::Application::setCurrentLanguage(engine::LanguageType::JAPANESE);
            LocalizedString::reset();
        }
        // The serial and address are the ones given to createData below, so the data and the
        // simulated instrument agree.
        host->addPeripheral(std::make_shared<sim::DEDA111ZOSimulator>("1911001", "C4:7F:51:11:10:01"));
        director()->setOpenGLView(engine::GLView::createWithRect("test", frame));
        director()->setScreenDpi(420);
        btframework::installScreens();
        shell = std::make_unique<AppShell>();
        ASSERT_TRUE(shell->applicationDidFinishLaunching());
        // 90 frames, longer than the fixture's ready, scan and connect delays together (0.5 + 0.3
        // + 0.2 s).
        run(1.5);
        std::string id = "Q111", name = "DEDA111ZO", serial = "1911001", address = "C4:7F:51:11:10:01";
        BTData* data = BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 0);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(BTContext::getInstance()->beginTransaction(data, RETURN_OPEN_DATA));
    }

    DeviceRSetupView* openRangeSetup() {
        // The view is looked up in the running scene after 12 frames, because createScene hands
        // back the scene around it. Null comes back when it is not there, which leaves the check
        // to the caller.
        SceneCommons::replaceScene(DeviceRSetupView::createScene(BTContext::getInstance(), true));
        run(0.2);
        auto views = findAll<DeviceRSetupView>(director()->getRunningScene());
        return views.empty() ? nullptr : views.front();
    }

    // Renders the running scene and keeps it as ${build}/artifacts/<name>-<lang>.png.
    void shoot(const std::string& name) {
        // Only the latest picture is kept. The pixel checks read it, so shoot has to run before
        // them, and again after a change they are meant to see.
        engine::safeRelease(image);
        image = engine::Renderer::renderRunningScene();
        ASSERT_NE(image, nullptr);
        const std::string dir = METER_ASSET_DIR "/../artifacts";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(image->saveToPNG(dir + "/" + name + "-" + lang + ".png", false));
    }

    // The pixel at a point of a node (fractions of its content size).
    Rgb pixel(engine::Node* node, float fx, float fy) const {
        // Fractions count from the node's bottom left, so fy 0.995 is just under its top edge.
        // designToScreen then gives the place in the picture, whose rows are counted from the top.
        const engine::Size size = node->getContentSize();
        const engine::Vec2 p =
            view()->designToScreen(node->convertToWorldSpace(engine::Vec2(size.width * fx, size.height * fy)));
        // A point on the far edge can round to one past the last pixel: 1080 on a picture 1080
        // wide becomes 1079. A point off the screen reads the nearest edge pixel.
        const int x = std::clamp(static_cast<int>(std::lround(p.x)), 0, image->getWidth() - 1);
        const int y = std::clamp(static_cast<int>(std::lround(p.y)), 0, image->getHeight() - 1);
        // Four bytes a pixel, rows without padding: in a picture 1080 wide, pixel (10, 2) starts
        // at byte (2 * 1080 + 10) * 4 = 8680. The fourth byte is left out of the result.
        const unsigned char* px = image->getData() + (static_cast<std::size_t>(y) * image->getWidth() + x) * 4;
        return {px[0], px[1], px[2]};
    }
    // Each channel has to be within the tolerance by itself. At 12, a red of 55 still matches 43,
    // and 56 does not, however well green and blue fit.
    static bool near(Rgb a, Rgb b, int tolerance = 12) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // Returns an AssertionResult instead of a bool, so that a failing EXPECT_TRUE prints both
    // colours.
    static ::testing::AssertionResult looksLike(Rgb got, Rgb want, int tolerance = 12) {
        if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << ") is not ("
                                             << want.r << "," << want.g << "," << want.b << ")";
    }

    // The range-setup view shows its header bar, the cells of a range block
    // and the slider drawn over its cell.
    void checkRangeSetup(DeviceRSetupView* v) {
        // Works on the picture shoot took last and on the live nodes, so the view must not have
        // moved since.
        ASSERT_NE(v, nullptr);
        auto items = v->getListView()->getItems();
        engine::Node* bound = nullptr;
        engine::Node* slider = nullptr;
        for (engine::ui::Widget* item : items) {
            // The tag sits on the list item itself for the bound cell, but on the item's child
            // "off" for the slider, hence two separate tests. The first match of each is kept.
            if (!bound && item->getName() == "ubound" && item->getTag() == 100) bound = item;
            if (!slider)
                if (engine::Node* off = item->getChildByName("off"); off && off->getTag() == 100) slider = off;
        }
        ASSERT_NE(bound, nullptr);
        ASSERT_NE(slider, nullptr);
        const engine::Size visible = director()->getVisibleSize();
        // The bar is sampled at a fixed place instead of through a node: three quarters across and
        // 4 design units below the top edge.
        const engine::Vec2 top = view()->designToScreen(engine::Vec2(visible.width * 0.75f, visible.height - 4));
        const unsigned char* px = image->getData() + (static_cast<std::size_t>(std::lround(top.y)) * image->getWidth() +
                                                      static_cast<std::size_t>(std::lround(top.x))) *
                                                         4;
        EXPECT_TRUE(looksLike({px[0], px[1], px[2]}, {39, 49, 66})) << "header bar";
        EXPECT_TRUE(looksLike(pixel(bound, 0.02f, 0.5f), {43, 54, 72})) << "bound cell";
        // A match is the failure here, so the tolerance is halved: a pixel 7 away from the cell
        // colour in one channel already counts as the slider.
        EXPECT_FALSE(near(pixel(slider, 0.25f, 0.5f), {43, 54, 72}, 6)) << "the slider is drawn";
    }

    SettingData* settings = nullptr;
    // Ends up in the picture's file name, which keeps the English and Japanese pictures of one
    // view apart.
    std::string lang = "en";
    // Owned by the fixture; null until the first shoot.
    engine::Image* image = nullptr;
};

TEST_F(SetupViewsScreenshotTest, RangeSetupViewInBothLanguagesTurnedAndOnATablet) {
    struct Case {
        const char* language;
        engine::Rect frame;
        const char* name;
    };
    const Case cases[] = {
        {"en", engine::Rect(0, 0, 1080, 1920), "rangesetup"},
        {"ja", engine::Rect(0, 0, 1080, 1920), "rangesetup"},
        {"en", engine::Rect(0, 0, 1920, 1080), "rangesetup-landscape"},
        {"en", engine::Rect(0, 0, 2048, 1536), "rangesetup-tablet"},
        {"en", engine::Rect(0, 0, 1536, 2048), "rangesetup-tablet-portrait"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.language);
        // gtest runs SetUp before the body and TearDown after it, so the app is restarted only
        // between cases: four times for these five.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        begin(c.language, c.frame);
        DeviceRSetupView* v = openRangeSetup();
        shoot(c.name);
        checkRangeSetup(v);
    }
}

// A report's range-setup view (opened from the report sheet) is titled by
// what it sets, the range limits, in both languages and at every size; the
// title's ink on the picture spans more than the word "settings" alone.
TEST_F(SetupViewsScreenshotTest, AReportsRangeSetupViewIsTitledByTheRangeLimits) {
    bool first = true;
    for (const char* language : {"en", "ja"}) {
        for (const screentest::ScreenSize& size : screentest::SCREEN_SIZES) {
            SCOPED_TRACE(std::string(size.name) + " " + language);
            if (!first) {
                TearDown();
                SetUp();
            }
            first = false;
            begin(language, size.frame);
            // begin leaves the instrument's data in a transaction; it is ended so that the report
            // can take its place.
            BTContext::getInstance()->endTransaction();
            ReaportInfo info;
            info.SEQ = 1;
            info.TEMP_SEQ = 3;
            info.NAME = "Insulation record";
            ReportData* report = ReportData::create(info);
            ASSERT_NE(report, nullptr);
            ASSERT_TRUE(BTContext::getInstance()->beginTransaction(report, 1));
            SceneCommons::replaceScene(DeviceRSetupView::createScene(BTContext::getInstance(), false));
            run(0.2);
            auto views = findAll<DeviceRSetupView>(director()->getRunningScene());
            ASSERT_FALSE(views.empty());
            const std::string settings = SceneCommons::text("settings");
            // Put together from the same text table the app uses, so one test serves both
            // languages. The label has to match the whole string, leading space included.
            const std::string want = " " + SceneCommons::text("DeviceRSetupView.title4") + settings;
            engine::Label* title = nullptr;
            for (engine::Label* label : findAll<engine::Label>(views.front()))
                if (label->getString() == want) title = label;
            ASSERT_NE(title, nullptr) << want;
            shoot(std::string("rangesetup-report-") + size.name);
            // The title's inked columns against the width "settings" alone takes.
            const engine::Size box = title->getContentSize();
            const engine::Vec2 a = view()->designToScreen(title->convertToWorldSpace(engine::Vec2(0, 0)));
            const engine::Vec2 b =
                view()->designToScreen(title->convertToWorldSpace(engine::Vec2(box.width, box.height)));
            // The range starts inside out, so that the first inked pixel sets both ends. With no
            // ink at all, x1 - x0 stays negative and the width check below fails.
            int x0 = image->getWidth(), x1 = -1;
            // The corners are sorted because the vertical axis turns over on the way to the
            // picture: the node's bottom has the larger row.
            for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
                for (int x = static_cast<int>(std::min(a.x, b.x)); x < static_cast<int>(std::max(a.x, b.x)); ++x) {
                    const unsigned char* px =
                        image->getData() + (static_cast<std::size_t>(y) * image->getWidth() + x) * 4;
                    // Ink is a pixel above 90 in all three channels. The header bar's (39, 49, 66)
                    // is below that in each, so the bar itself is not counted.
                    if (px[0] > 90 && px[1] > 90 && px[2] > 90) x0 = std::min(x0, x), x1 = std::max(x1, x);
                }
            // Same font and rendering size as the title, so that the two widths can be compared.
            engine::Label* alone =
                engine::Label::createWithTTF(settings, SceneCommons::TITLE_FONT, title->getRenderingFontSize());
            ASSERT_NE(alone, nullptr);
            // The label's width is in design units and the ink in picture pixels, so it is scaled
            // by the title box's own ratio. A box 400 wide that covers 600 pixels gives 1.5; a
            // word 100 wide is then 150 pixels, and the title's ink has to span more than 270.
            const float aloneWidth = alone->getContentSize().width * std::abs(b.x - a.x) / box.width;
            EXPECT_GT(x1 - x0, 1.8f * aloneWidth) << "the title names more than \"settings\"";
            BTContext::getInstance()->endTransaction();
        }
    }
}

TEST_F(SetupViewsScreenshotTest, DeviceSetupViewInBothLanguages) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        // English comes first and uses the app gtest has just set up; Japanese needs a fresh one.
        // Changing the order of the languages means changing this test too.
        if (std::string(language) == "ja") {
            TearDown();
            SetUp();
        }
        begin(language);
        SceneCommons::replaceScene(DeviceSetupView::createScene(BTContext::getInstance(), false, false));
        run(0.3);
        shoot("devicesetup");
        auto views = findAll<DeviceSetupView>(director()->getRunningScene());
        ASSERT_FALSE(views.empty());
        const engine::Size visible = director()->getVisibleSize();
        engine::Node* probe = views.front();
        // Stretches the view to the visible size, so that the fractions below are fractions of the
        // screen. The picture is already taken and does not show the change.
        probe->setContentSize(visible);
        EXPECT_TRUE(looksLike(pixel(probe, 0.75f, 0.995f), {39, 49, 66})) << "header bar";
        // The Q111 model's setting rows fill the contents area.
        EXPECT_TRUE(looksLike(pixel(probe, 0.5f, 0.5f), {43, 54, 72})) << "setting rows";
    }
}

// One editor over the range-setup view in one language, each case its own app.
struct EditorShot {
    // Serves as the key into the test's table of editors and as the picture's file name.
    const char* name;
    const char* language;
};

// The base is already a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class SetupViewsEditorTest : public SetupViewsScreenshotTest, public ::testing::WithParamInterface<EditorShot> {};

TEST_P(SetupViewsEditorTest, TheEditorOverTheRangeSetupView) {
    const EditorShot& shot = GetParam();
    begin(shot.language);
    DeviceRSetupView* v = openRangeSetup();
    ASSERT_NE(v, nullptr);
    engine::Scene* scene = director()->getRunningScene();
    // The test owns this reference. It is released last, after the dialog that may have been given
    // it has left the scene.
    SettingData* set = new SettingData();
    // Factories rather than finished dialogs, so that only the editor the case names is created.
    // They capture locals by reference and are called within this test.
    const std::map<std::string, std::function<engine::Node*()>> editors = {
        {"rangevalue",
         [&] {
             return MeasRangeValueEditor::create("500", SceneCommons::text("DeviceRSetupView.title1") + "[210-2000V]",
                                                 "210", "2000", nullptr);
         }},
        {"rangefvalue",
         [&] {
             return MeasRangeFValueEditor::create("100.0", DeviceRSetupView::boundEditorTitle(150), 5, 500000, nullptr);
         }},
        {"overdisp-text",
         [&] {
             return MeasOverDispEditor::create(MeasOverDispEditorResultText, "1.50", "OVER",
                                               SceneCommons::text("DeviceRSetupView.title2"), nullptr);
         }},
        {"overdisp-choice",
         [&] {
             return MeasOverDispEditor::create(MeasOverDispEditorResultSimple, "250MΩ", "OVER",
                                               SceneCommons::text("DeviceRSetupView.title2"), nullptr);
         }},
        {"settingssets", [&] { return SettingsEditor::create(false, 24, set, nullptr); }},
    };
    // A name missing from the table makes at throw, which fails the case.
    engine::Node* dialog = editors.at(shot.name)();
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog, 100);
    run(0.5);
    shoot(shot.name);
    // The veil darkens the view outside the panel: the header bar
    // (39, 49, 66) under half-transparent (117, 83, 37).
    engine::Node* whole = dialog;
    // Makes the dialog a screen-wide probe for the fractions below, after the picture is taken.
    whole->setContentSize(director()->getVisibleSize());
    // Half of each colour: (39 + 117) / 2 = 78, (49 + 83) / 2 = 66, (66 + 37) / 2 = 51.5, taken as
    // 52. The bare bar's red of 39 is far outside the tolerance of 14, so a missing veil fails.
    EXPECT_TRUE(looksLike(pixel(whole, 0.75f, 0.995f), {78, 66, 52}, 14)) << "veil over the header";
    engine::ui::EditBox* box = nullptr;
    // The last visible box is kept. A dialog that shows none skips the edit box check.
    for (engine::ui::EditBox* b : findAll<engine::ui::EditBox>(dialog))
        if (b->isVisible()) box = b;
    if (box) {
        EXPECT_TRUE(looksLike(pixel(box, 0.985f, 0.5f), {20, 27, 38}, 16)) << "edit box";
    }
    if (auto* sets = dynamic_cast<SettingsEditor*>(dialog)) {
        engine::Node* panel = sets->getChildByTag(SettingsEditor::PANEL_TAG);
        EXPECT_TRUE(looksLike(pixel(panel, 0.5f, 0.03f), {39, 49, 66}, 8)) << "panel";
    }
    // The active box is reached through a static call and not through the dialog, so its keyboard
    // is closed before the dialog is taken away.
    if (auto* e = engine::ui::EditBox::getActive()) e->closeKeyboard();
    dialog->removeFromParent();
    set->release();
}

// Five editors in two languages. A new editor needs an entry here for each language and a factory
// under the same name in the test.
const EditorShot EDITOR_SHOTS[] = {
    {"rangevalue", "en"},      {"rangefvalue", "en"},  {"overdisp-text", "en"}, {"overdisp-choice", "en"},
    {"settingssets", "en"},    {"rangevalue", "ja"},   {"rangefvalue", "ja"},   {"overdisp-text", "ja"},
    {"overdisp-choice", "ja"}, {"settingssets", "ja"},
};

// gtest allows only letters, digits and underscores in a parameter's name, and each has to be
// unique: "overdisp-text" in Japanese becomes overdisp_text_ja. The picture's file keeps the
// hyphen, as it uses the entry's own name.
INSTANTIATE_TEST_SUITE_P(Editors, SetupViewsEditorTest, ::testing::ValuesIn(EDITOR_SHOTS), [](const auto& info) {
    std::string name = std::string(info.param.name) + "_" + info.param.language;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
});

} // namespace
