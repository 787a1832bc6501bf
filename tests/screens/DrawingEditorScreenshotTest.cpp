// Screenshots of the drawing editor with each tab of the control panel open,
// on the phone (1080 x 1920 at 420 dpi) and the tablet (2048 x 1536), in both
// orientations, written into ${build}/artifacts/. Each asserts what the
// picture shows: the plan in the canvas, the header bar, and the open tool
// panel's backdrop.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenFlowFixture.h"
#include "drawing/DrawingControlPanel.h"
#include "drawing/DrawingView.h"
#include "engine/Image.h"
#include "engine/ui/Layout.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDrawingEditor.h"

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

class DrawingEditorScreenshotTest : public screentest::ScreenFlowTest, public ::testing::WithParamInterface<Frame> {};

TEST_P(DrawingEditorScreenshotTest, EachTabOpenShowsPlanHeaderAndToolPanel) {
    const Frame& f = GetParam();
    // View size and density are set before the launch, so the app starts up with this frame's
    // values.
    director()->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, f.w, f.h)));
    director()->setScreenDpi(static_cast<int>(f.dpi));
    btframework::installScreens();
    shell = std::make_unique<AppShell>();
    ASSERT_TRUE(shell->applicationDidFinishLaunching());
    run(0.5);

    // Four bytes a pixel, with alpha at 255 to make the plan opaque.
    std::vector<unsigned char> rgba(800 * 600 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = PLAN.r, rgba[i + 1] = PLAN.g, rgba[i + 2] = PLAN.b, rgba[i + 3] = 255;
    engine::Image plan;
    plan.initWithRawData(rgba.data(), 800, 600);
    const std::string path = tmp + "/plan.png";
    ASSERT_TRUE(plan.saveToPNG(path, true));
    btframework::SceneCommons::replaceScene(SceneDrawingEditor::create(path));
    auto* editor = settled<SceneDrawingEditor>();
    ASSERT_NE(editor, nullptr);
    DrawingControlPanel* panel = editor->getControlPanel();
    panel->OpenPanel();

    const std::string dir = METER_ASSET_DIR "/../artifacts";
    std::filesystem::create_directories(dir);
    for (int tab : TABS) {
        SCOPED_TRACE(tab);
        panel->ChangePanel(tab);
        run(0.4);
        const std::string file = dir + "/drawing-editor-" + f.name + "-tab" + std::to_string(tab >> 8) + ".png";
        ASSERT_TRUE(engine::Screenshot::capture(file));
        engine::Image shot;
        // The checks read the saved PNG back, so they cover the file itself and not just the live
        // scene.
        ASSERT_TRUE(shot.initWithImageFile(file));
        auto pixel = [&](const engine::Vec2& world) {
            const engine::Vec2 s = view()->designToScreen(world);
            uint8_t r, g, b, a;
            shot.getPixel(static_cast<int>(s.x), static_cast<int>(s.y), r, g, b, a);
            return engine::Color3B(r, g, b);
        };
        // Each channel must differ by less than 16: a difference of 15 passes, 16 fails.
        auto near = [](engine::Color3B c, engine::Color3B e) {
            return std::abs(c.r - e.r) < 16 && std::abs(c.g - e.g) < 16 && std::abs(c.b - e.b) < 16;
        };
        // The plan fills the canvas from its top left.
        engine::ui::Layout* host = editor->getCanvasHost();
        // Y grows upward, so the content height minus 10 lies just below the canvas's top edge.
        // The host's position is used directly as its lower left corner in world space.
        const engine::Vec2 inPlan = host->getPosition() + engine::Vec2(10, host->getContentSize().height - 10);
        const engine::Color3B p = pixel(inPlan);
        // The casts make the channels print as numbers instead of characters.
        EXPECT_TRUE(near(p, PLAN)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
        // The header bar across the top.
        engine::Node* header = editor->getChildByTag(SceneDrawingEditor::TAG_HEADER);
        const engine::Vec2 inBar = header->convertToWorldSpace(engine::Vec2(header->getContentSize().width * 0.4f, 2));
        EXPECT_TRUE(near(pixel(inBar), BAR));
        // The tool panel's backdrop near its bottom (below every control).
        engine::Node* tools = panel->getToolPanel();
        const engine::Vec2 inTools = tools->convertToWorldSpace(engine::Vec2(tools->getContentSize().width - 6, 6));
        EXPECT_TRUE(near(pixel(inTools), BAR));
        // If the check above fails, this one tells whether the plan is showing where the backdrop
        // belongs.
        EXPECT_FALSE(near(pixel(inTools), PLAN));
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so "phone-portrait"
// becomes "phone_portrait". The copy leaves the hyphens in the picture's file name.
INSTANTIATE_TEST_SUITE_P(Frames, DrawingEditorScreenshotTest, ::testing::ValuesIn(FRAMES), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

} // namespace
