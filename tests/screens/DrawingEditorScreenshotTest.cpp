// Screenshots of the drawing editor with each tab of the control panel open,
// on the phone (1080 x 1920 at 420 dpi) and the tablet (2048 x 1536), in both
// orientations, written into ${build}/artifacts/. Each asserts what the
// picture shows: the plan in the canvas, the header bar, and the open tool
// panel's backdrop; and the stamp panel's words on their buttons.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenFlowFixture.h"
#include "drawing/DrawingControlPanel.h"
#include "drawing/DrawingView.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDrawingEditor.h"
#include "support/ScreenFrames.h"
#include "support/TextInk.h"

namespace {

using drawing::DrawingControlPanel;
using drawing::SceneDrawingEditor;

struct Frame {
    const char* name;
    float w, h, dpi;
};
// The landscape entries swap width and height and keep the density. A new entry needs a name of
// its own, as it goes into both the test name and the picture's file name.
const Frame FRAMES[] = {
    {"phone-portrait", 1080, 1920, 420},
    {"phone-landscape", 1920, 1080, 420},
    {"tablet-landscape", 2048, 1536, 264},
    {"tablet-portrait", 1536, 2048, 264},
};
// Each tab id is a multiple of 0x100, so shifting it right by 8 gives the number in the file name:
// 0x300 becomes "tab3".
const int TABS[] = {0x100, 0x200, 0x300, 0x400, 0x500, 0x600};
// Only green tells this colour from BAR: 160 against 62. Red and blue differ by just 10, which is
// within the tolerance of 16 used below.
const engine::Color3B PLAN{40, 160, 90};
const engine::Color3B BAR{50, 62, 80};

// The app launched on the frame, and the drawing editor open on a plain
// green plan of 800 x 600 with its control panel open.
class DrawingEditorShots : public screentest::ScreenFlowTest {
protected:
    SceneDrawingEditor* openEditor(float width, float height, int dpi) {
        launch(engine::Rect(0, 0, width, height), dpi);
        run(0.5);
        std::vector<unsigned char> rgba(800 * 600 * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = PLAN.r, rgba[i + 1] = PLAN.g, rgba[i + 2] = PLAN.b, rgba[i + 3] = 255;
        engine::Image plan;
        plan.initWithRawData(rgba.data(), 800, 600);
        const std::string path = tmp + "/plan.png";
        if (!plan.saveToPNG(path, true)) return nullptr;
        btframework::SceneCommons::replaceScene(SceneDrawingEditor::create(path));
        auto* editor = settled<SceneDrawingEditor>();
        if (editor) editor->getControlPanel()->OpenPanel();
        return editor;
    }
};

class DrawingEditorScreenshotTest : public DrawingEditorShots, public ::testing::WithParamInterface<Frame> {};

TEST_P(DrawingEditorScreenshotTest, EachTabOpenShowsPlanHeaderAndToolPanel) {
    const Frame& f = GetParam();
    auto* editor = openEditor(f.w, f.h, static_cast<int>(f.dpi));
    ASSERT_NE(editor, nullptr);
    DrawingControlPanel* panel = editor->getControlPanel();

    const std::string dir = METER_ASSET_DIR "/../artifacts";
    std::filesystem::create_directories(dir);
    for (int tab : TABS) {
        SCOPED_TRACE(tab);
        panel->ChangePanel(tab);
        run(0.4);
        const std::string file = dir + "/drawing-editor-" + f.name + "-tab" + std::to_string(tab >> 8) + ".png";
        ASSERT_TRUE(engine::Screenshot::capture(file));
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(file));
        auto pixel = [&](const engine::Vec2& world) {
            const engine::Vec2 s = view()->designToScreen(world);
            uint8_t r, g, b, a;
            shot.getPixel(static_cast<int>(s.x), static_cast<int>(s.y), r, g, b, a);
            return engine::Color3B(r, g, b);
        };
        auto near = [](engine::Color3B c, engine::Color3B e) {
            return std::abs(c.r - e.r) < 16 && std::abs(c.g - e.g) < 16 && std::abs(c.b - e.b) < 16;
        };
        // The plan fills the canvas from its top left.
        engine::ui::Layout* host = editor->getCanvasHost();
        const engine::Vec2 inPlan = host->getPosition() + engine::Vec2(10, host->getContentSize().height - 10);
        const engine::Color3B p = pixel(inPlan);
        EXPECT_TRUE(near(p, PLAN)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
        // The header bar across the top.
        engine::Node* header = editor->getChildByTag(SceneDrawingEditor::TAG_HEADER);
        const engine::Vec2 inBar = header->convertToWorldSpace(engine::Vec2(header->getContentSize().width * 0.4f, 2));
        EXPECT_TRUE(near(pixel(inBar), BAR));
        // The tool panel's backdrop near its bottom (below every control).
        engine::Node* tools = panel->getToolPanel();
        const engine::Vec2 inTools = tools->convertToWorldSpace(engine::Vec2(tools->getContentSize().width - 6, 6));
        EXPECT_TRUE(near(pixel(inTools), BAR));
        EXPECT_FALSE(near(pixel(inTools), PLAN));
    }
}

// The stamp panel's words ("OK", "NG", "PASS", "FAIL" and the Japanese ones)
// stay on their buttons and clear of each other, legible, on the phone
// (420 dpi) and the tablet (320 dpi) either way up, in either language, read
// off the pictures of the words alone (support/TextInk.h).
class StampWordsScreenshotTest : public DrawingEditorShots,
                                 public ::testing::WithParamInterface<testsupport::FrameAndLanguage> {};

TEST_P(StampWordsScreenshotTest, WordsStayOnTheirButtonsAndClearOfEachOther) {
    const testsupport::ScreenFrame& f = testsupport::frameOf(GetParam());
    testsupport::useLanguageOf(GetParam());
    auto* editor = openEditor(f.width, f.height, f.dpi);
    ASSERT_NE(editor, nullptr);
    DrawingControlPanel* panel = editor->getControlPanel();
    panel->ChangePanel(0x400);
    run(0.4);
    const std::string file =
        METER_ASSET_DIR "/../artifacts/drawing-editor-" + testsupport::caseName(GetParam()) + "-stamp-words.png";
    ASSERT_TRUE(engine::Screenshot::capture(file));

    const float dp = float(f.dpi) / 160;
    std::vector<testsupport::TextInk> words;
    for (auto* button : findAll<engine::ui::Button>(panel->getToolPanel())) {
        auto* word = button->getChildByNameAs<engine::Label>(DrawingControlPanel::STAMP_WORD_NAME);
        if (!word) continue;
        SCOPED_TRACE(word->getString());
        const testsupport::TextInk ink = testsupport::TextInk::of(word);
        ASSERT_FALSE(ink.empty());
        EXPECT_TRUE(ink.legible()) << ink.describe();
        // On the button: inside its frame (2 units wide) with a dp to spare.
        const engine::Size size = button->getContentSize();
        const engine::Vec2 a = view()->designToScreen(button->convertToWorldSpace(engine::Vec2(2, 2)));
        const engine::Vec2 b =
            view()->designToScreen(button->convertToWorldSpace(engine::Vec2(size.width - 2, size.height - 2)));
        EXPECT_GE(ink.x0, std::min(a.x, b.x) + dp) << ink.describe();
        EXPECT_LE(ink.x1, std::max(a.x, b.x) - dp) << ink.describe();
        EXPECT_GE(ink.y0, std::min(a.y, b.y) + dp) << ink.describe();
        EXPECT_LE(ink.y1, std::max(a.y, b.y) - dp) << ink.describe();
        words.push_back(ink);
    }
    EXPECT_EQ(words.size(), 14u);
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j)
            EXPECT_FALSE(words[i].within(words[j], 2)) << words[i].describe() << " / " << words[j].describe();
}

INSTANTIATE_TEST_SUITE_P(Frames, StampWordsScreenshotTest, testsupport::framesAndLanguages(),
                         testsupport::frameAndLanguageName);

// GoogleTest allows only letters, digits and underscores in these names, so "phone-portrait"
// becomes "phone_portrait". The copy leaves the hyphens in the picture's file name.
INSTANTIATE_TEST_SUITE_P(Frames, DrawingEditorScreenshotTest, ::testing::ValuesIn(FRAMES), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

} // namespace
