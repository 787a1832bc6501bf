// A drawing made in code, saved, reopened and shown read-only with the
// records of two models, at the phone's and the tablet's real sizes in both
// orientations. The pictures go to <build>/artifacts.
#include <filesystem>

#include "core/ModelManager.h"
#include "drawing/DrawingDisplayView.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "drawing/DrawingTextArea.h"
#include "engine/Screenshot.h"
#include "models/ModelRegistration.h"
#include "tests/drawing/DrawingFixture.h"

namespace drawingtest {
namespace {

using namespace drawing;

// Renders a drawing with live values at four screen sizes and checks the captured picture by its
// pixel colours. makeDrawing takes a plan through the editor canvas, the editor file and the
// rendered picture to the drawing file; the test loads that file, builds the display from it, sets
// the records and captures the screen. useScreen has to come first in each pass, since it replaces
// the view and scene that the rest is built in. PLAN fills the source picture and is also the
// colour the pixels are compared with.
constexpr engine::Color4B PLAN(70, 110, 190, 255);

class DrawingScreenshotTest : public DrawingFixture {
protected:
    // Starts the director afresh with a view of w by h and an empty scene in the fixture's
    // members. The short run lets the new scene start before anything is added to it.
    void useScreen(float w, float h) {
        director()->reset();
        view = engine::GLView::create("test");
        view->setFrameSize(w, h);
        director()->setOpenGLView(view);
        director()->setScreenDpi(420);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        run(0.05f);
    }

    // Editor canvas -> editor file -> rendered picture -> drawing file, as a
    // save does; returns the drawing file's path.
    std::string makeDrawing() {
        const std::string plan = colourPicture("plan.png", 1600, 1200, PLAN);
        drawing::DrawingView* editor = canvas(plan);
        // The boxes stand at x 200, 550, 900 and 1250 and carry the numbers 0 to 3, by which the
        // records find them later.
        for (int i = 0; i < 4; ++i) {
            DrawingMeasParam param{"", 14, {230, 0, 18}, i};
            editor->addMeas(world(editor, 200.0f + 350 * i, 900), param, -1);
        }
        editor->addText(world(editor, 200, 300), DrawingTextParam{"Panel B", 40, {255, 255, 255}}, -1);
        editor->addSharp(world(editor, 800, 600),
                         DrawingRectangle::create(DrawingShapeParamater{8, {1, 1, 0, 1}}, editor, {600, 300}), -1);
        // A newly added item is left selected, so the selection is dropped before the canvas is
        // stored.
        editor->clearSelect();
        DrawingEditorFile* file = DrawingEditorFile::create(writable() + "site_editor.json", "site");
        DrawingEditorFileItem* stored = editor->saveToEditorFile(false);
        file->addItem(stored);
        // Saved before the stored boxes are cleared below, so the editor file keeps them.
        EXPECT_TRUE(file->save());
        const float scale = 500.0f / 1600.0f;
        // Filled in by the callback through a reference, so it has to stay in scope until the
        // frames below have run.
        std::string edited;
        stored->meas.clear(); // the edited picture is drawn without its boxes
        EXPECT_TRUE(DrawingView::saveEditedImage(
            stored, scale, false, false, "", 0, 0, [&edited](const std::string& p) { edited = p; }, true, true, true));
        run(0.05f);
        EXPECT_FALSE(edited.empty());
        DrawingFile* drawingFile = DrawingFile::create(writable() + "site.json");
        DrawingFileItem* item = DrawingFileItem::create();
        item->editedImage = edited;
        item->scale = scale;
        // The boxes come from the canvas, as the stored item's list is empty by now. Positions are
        // scaled to the smaller picture, x 550 becoming 550 * 0.3125 = 171.875, but the sizes are
        // passed on unscaled.
        for (DrawingMeasValue* box : editor->getBoxes()) {
            const engine::Vec2 p = box->getPosition();
            const engine::Size s = box->getContentSize();
            item->addMeas(p.x * scale, p.y * scale, box->getLocalZOrder(), s.width, s.height, box->getParam().csvNo,
                          box->getParam());
        }
        drawingFile->addItem(item);
        EXPECT_TRUE(drawingFile->save());
        // Taken out of the scene so that the editor does not appear in the screenshot; its boxes
        // have been read by then.
        editor->removeFromParent();
        return drawingFile->filePath;
    }
};

TEST_F(DrawingScreenshotTest, DrawingWithBoxesOfTwoModelsAtRealSizes) {
    // The records begin with a model's name, so the models have to be known before a value is set.
    registerAllModels();
    const struct Screen {
        const char* name;
        float w, h;
    } screens[] = {{"phone-portrait", 1080, 1920},
                   {"phone-landscape", 1920, 1080},
                   {"tablet-landscape", 2048, 1536},
                   {"tablet-portrait", 1536, 2048}};
    const char* records[] = {"OVKQ102RBT,2026/12/27,10:00:00,40mA,0.35,mA,-,-,,,#1",
                             "OVKQ101RBT,2026/12/27,10:01:00,ACV,230.1,V,-,-,,,#2",
                             "OVKQ102RBT,2026/12/27,10:02:00,400A,12.5,A,-,-,,,#3"};
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        useScreen(screen.w, screen.h);
        const std::string path = makeDrawing();
        DrawingFile* file = DrawingFile::create(path);
        ASSERT_TRUE(file->load());
        ASSERT_EQ(file->items.size(), 1u);
        Drawing* doc = Drawing::getInstance();
        const engine::Size area = director()->getVisibleSize();
        std::vector<DrawingFileItem*> items(file->items.begin(), file->items.end());
        engine::Node* layout = doc->createDrawingDisplay("", items, area, items[0]->editedImage, false, 1);
        ASSERT_NE(layout, nullptr);
        // Fitted into the area as the display screen does.
        const engine::Size size = layout->getContentSize();
        layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // The smaller of the two ratios fits the whole layout in; the larger would cut off one
        // direction.
        layout->setScale(std::min(area.width / size.width, area.height / size.height));
        layout->setPosition(engine::Vec2(area.width / 2, area.height / 2));
        scene->addChild(layout);
        // Three records for four boxes: the last box stays without a value but must still be
        // drawn.
        for (int i = 0; i < 3; ++i) {
            std::string record = records[i];
            EXPECT_TRUE(doc->setMeasValue(record, i));
        }
        DrawingDisplayView* display = doc->getActDrawingDisplayView();
        ASSERT_NE(display, nullptr);
        // Value and unit of the second record, 230.1 and V, joined without a space.
        EXPECT_EQ(display->getBoxes()[1]->getValue(), "230.1V");
        run(0.5f);
        const std::string file_ = METER_ASSET_DIR "/../artifacts/drawing-" + std::string(screen.name) + ".png";
        std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts");
        ASSERT_TRUE(engine::Screenshot::capture(file_));

        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(file_));
        // One world unit has to be one pixel for the lookups below, so the width must match the
        // screen's.
        ASSERT_EQ(shot.getWidth(), static_cast<int>(screen.w));
        auto pixel = [&shot](const engine::Vec2& world) {
            uint8_t r, g, b, a;
            // World y counts up from the bottom and image rows count down from the top: at a
            // height of 1920, y 0 is row 1919.
            shot.getPixel(static_cast<int>(world.x), shot.getHeight() - 1 - static_cast<int>(world.y), r, g, b, a);
            return engine::Color3B(r, g, b);
        };
        auto near = [](engine::Color3B c, engine::Color4B e) {
            // Allows for small colour changes from scaling and picture compression: a red of 70
            // matches from 51 to 89.
            return std::abs(c.r - e.r) < 20 && std::abs(c.g - e.g) < 20 && std::abs(c.b - e.b) < 20;
        };
        engine::Node* picture = display->getContainer()->getChildByName(DrawingDisplayView::PICTURE);
        ASSERT_NE(picture, nullptr);
        // The plan shows where no item stands, the boxes where they stand.
        const engine::Vec2 planPoint = picture->convertToWorldSpace(engine::Vec2(1450 / 1.0f, 150));
        EXPECT_TRUE(near(pixel(planPoint), PLAN)) << int(pixel(planPoint).r) << "," << int(pixel(planPoint).g);
        for (int i = 0; i < 4; ++i) {
            DrawingMeasValue* box = display->getBoxes()[static_cast<size_t>(i)];
            // Just inside the left edge at half height, so it hits the box whether or not it has a
            // value.
            const engine::Vec2 inside = box->convertToWorldSpace(engine::Vec2(3, box->getContentSize().height / 2));
            EXPECT_FALSE(near(pixel(inside), PLAN)) << "box " << i;
        }
        layout->removeFromParent();
        // The document is a single shared instance, so the next screen would otherwise start with
        // this one's display.
        doc->reset();
    }
}

} // namespace
} // namespace drawingtest
