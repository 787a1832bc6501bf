// Rendering a stored view, the read-only display (fill and advance, active
// box), and the facade with a landed model's records.
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/DrawingDocument.h"
#include "core/LocalizedString.h"
#include "core/ModelManager.h"
#include "core/StringUtils.h"
#include "drawing/DrawingCanvasContainer.h"
#include "drawing/DrawingCollaboData.h"
#include "drawing/DrawingDisplayView.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/ui/Layout.h"
#include "models/ModelRegistration.h"
#include "tests/drawing/DrawingFixture.h"

namespace drawingtest {
namespace {

using namespace drawing;
namespace fs = std::filesystem;

// halfPicture paints with this colour and the pixel check compares against the same constant, so a
// change here moves both sides together.
constexpr engine::Color4B RED(220, 20, 20, 255);

// Adds three helpers to the base fixture: halfPicture writes a picture to compare against,
// expectNear checks one pixel of a rendered result, and fileView builds a stored view with a
// chosen number of boxes.
class DrawingDisplayTest : public DrawingFixture {
protected:
    // A picture whose left half is red and whose right half is transparent.
    std::string halfPicture(const std::string& name, int w, int h) {
        // The zero fill is what makes the right half transparent: the loops below write the left
        // half only, so the other pixels keep alpha 0.
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) {
                // Rows follow one another with four bytes per pixel. At w = 200, pixel (3, 2)
                // starts at byte (2 * 200 + 3) * 4 = 1612.
                unsigned char* p = &rgba[(std::size_t(y) * w + x) * 4];
                p[0] = RED.r, p[1] = RED.g, p[2] = RED.b, p[3] = 255;
            }
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        const std::string path = writable() + name;
        image.saveToPNG(path, true);
        return path;
    }
    // Compares the colour channels within a tolerance, because scaling and JPEG coding shift
    // values slightly. Alpha is read because getPixel returns it, but it is not compared.
    static void expectNear(const engine::Image& image, int x, int y, engine::Color3B c, int tolerance = 12) {
        uint8_t r, g, b, a;
        image.getPixel(x, y, r, g, b, a);
        EXPECT_NEAR(r, c.r, tolerance) << x << "," << y;
        EXPECT_NEAR(g, c.g, tolerance) << x << "," << y;
        EXPECT_NEAR(b, c.b, tolerance) << x << "," << y;
    }
    // A drawing-file view of n boxes in a row on a picture.
    DrawingFileItem* fileView(int boxes, float scale = 1.0f) {
        DrawingFileItem* item = DrawingFileItem::create();
        // The counter gives each view its own picture file, so several views in one test do not
        // overwrite each other's picture.
        item->editedImage =
            colourPicture("edited" + std::to_string(counter++) + ".png", 400, 300, {200, 200, 200, 255});
        item->scale = scale;
        // Positions are stored multiplied by the scale. Box 1 at scale 0.5 is stored at x = (20 +
        // 100) * 0.5 = 60 and y = 50, while the box size stays 80 by 32.
        for (int i = 0; i < boxes; ++i)
            item->addMeas((20.0f + 100 * i) * scale, 100 * scale, 1, 80, 32, -1,
                          DrawingMeasParam{"", 14, {0, 0, 0}, -1});
        return item;
    }
    // Starts at 0 again in each test, because GoogleTest builds a new fixture object for each one.
    int counter = 0;
};

TEST_F(DrawingDisplayTest, RenderedViewShowsPictureItemsAndGreenUnderTransparency) {
    const std::string picture = halfPicture("half.png", 200, 100);
    DrawingEditorFileItem* view = DrawingEditorFileItem::create();
    view->retain(); // outlives the frames' pool drains
    view->originalImage = picture;
    DrawingShapeParamater blue{4, {0, 0, 1, 1}};
    view->addShape(150, 50, 2, 42, 32, blue, "shape.rectangle"); // outline x 130..170, y 35..65
    std::vector<std::string> saved;
    // The same view is rendered twice, so the first save must leave its picture path and its shape
    // usable for the second.
    for (bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "jpeg" : "png");
        // The factor 0.5 turns the 200 by 100 picture into 100 by 50. The 1 after the empty string
        // is the number that appears in the file name, editedImage1.
        const bool ok = DrawingView::saveEditedImage(
            view, 0.5f, false, jpeg, "", 1, 0, [&saved](const std::string& path) { saved.push_back(path); }, true, true,
            true);
        ASSERT_TRUE(ok);
        // The reported path and the file are looked at after some frames have run, so the save
        // need not be finished when saveEditedImage returns.
        run(0.05f);
        ASSERT_FALSE(saved.empty());
        // The list keeps growing over both formats, so the newest entry is the one that belongs to
        // this round.
        EXPECT_EQ(saved.back(), writable() + (jpeg ? "editedImage1.jpg" : "editedImage1.png"));
        engine::Image image;
        ASSERT_TRUE(image.initWithImageFile(saved.back()));
        EXPECT_EQ(image.getWidth(), 100);
        EXPECT_EQ(image.getHeight(), 50);
        // Output pixel (25, 25) comes from (50, 50) in the source, well inside the red half and
        // away from the rectangle.
        expectNear(image, 25, 25, engine::Color3B(RED.r, RED.g, RED.b));
        // Output pixel (80, 45) comes from (160, 90), which is in the transparent half and below
        // the outline's last row at 65, so the backing colour shows through.
        expectNear(image, 80, 45, engine::Color3B(30, 154, 10)); // green under the transparent half
        expectNear(image, 65, 25, engine::Color3B(0, 0, 255),
                   jpeg ? 100 : 40); // rectangle edge, x 130 / 2 (JPEG blurs it)
    }
    // Balances the retain above. An ASSERT that fails earlier returns from the test without
    // reaching this line.
    view->release();
}

TEST_F(DrawingDisplayTest, RenderedBoxesTakeTheirValuesFromTheDataLines) {
    const std::string picture = colourPicture("plain.png", 300, 100, {255, 255, 255, 255});
    const std::string csv = writable() + "d.csv";
    // The first three lines are headings and the data lines start after them. The temporary stream
    // closes at the end of this statement, so the text is on disk before the renderer opens the
    // file.
    std::ofstream(csv) << "h1\nh2\nNo,Model\n'1-1,M,d,t,f,230.1,V,-,-\n'1-2,M,d,t,f,12\n";
    DrawingEditorFileItem* view = DrawingEditorFileItem::create();
    view->originalImage = picture;
    // The boxes start at x = 10, 100 and 190 and are 80 wide, which leaves a gap of 10 between
    // neighbours.
    for (int i = 0; i < 3; ++i)
        view->addMeas(10.0f + 90 * i, 30, 1, 80, 32, -1, DrawingMeasParam{"", 14, {0, 0, 0}, -1});
    // Boxes 1..3 take lines 0..2: the second line has 6 fields, the third none.
    ASSERT_TRUE(DrawingView::saveEditedImage(view, 1.0f, true, false, csv, 0, -1, nullptr, true, true, true));
    run(0.05f);
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(writable() + "editedImage0.png"));
    // Counts dark pixels between two columns over the height of a box. Boxes are placed from the
    // bottom (30 to 62) but image rows count from the top, hence rows 38 to 69 of the 100.
    auto darkIn = [&image](int x0, int x1) {
        int dark = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 100 - 62; y < 100 - 30; ++y) {
                uint8_t r, g, b, a;
                image.getPixel(x, y, r, g, b, a);
                dark += r < 80 && g < 80 && b < 80;
            }
        return dark;
    };
    // Both ranges begin 20 right of their box's left edge (10 and 100) and end at its right edge,
    // so the same part of the two boxes is compared.
    EXPECT_GT(darkIn(30, 90), darkIn(120, 180)); // a value is drawn in the first box only
}

// Fills the boxes through setNewMeasValue alone, without choosing one, so the order comes entirely
// from the view's own advance.
TEST_F(DrawingDisplayTest, FillingAdvancesAndWrapsToTheFirstBox) {
    DrawingFileItem* item = fileView(3);
    DrawingDisplayView* view = DrawingDisplayView::create(engine::Rect(0, 0, 480, 800), *item, item->editedImage, 1);
    ASSERT_NE(view, nullptr);
    scene->addChild(view);
    ASSERT_EQ(view->getMeasSize(), 3);
    // Box tags are 200 times the view number plus the box index from 0: view 1, third box gives
    // 200 + 2 = 202.
    EXPECT_EQ(view->getBoxes()[2]->getTag(), 202);
    std::vector<int> filled;
    // The return value is the index of the box just filled, not of the box that becomes active
    // next.
    for (const char* value : {"1V", "2V", "3V"}) filled.push_back(view->setNewMeasValue(value));
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(view->getBoxes()[1]->getValue(), "2V");
    // After the third value the active box has wrapped to the first, so a further value would
    // replace "1V".
    EXPECT_EQ(view->getActiveMeas(), view->getBoxes()[0]);
    EXPECT_FLOAT_EQ(view->getZoomScale(), view->getMinScale()); // still initialising: no zoom
    // Zooming to the active box is held back while the view is initialising. Once that is switched
    // off, the next value moves the zoom to 1.15.
    view->setInit(false);
    view->setNewMeasValue("4V");
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.15f);
}

TEST_F(DrawingDisplayTest, ActiveBoxByTag) {
    DrawingFileItem* item = fileView(3);
    DrawingDisplayView* view = DrawingDisplayView::create(engine::Rect(0, 0, 480, 800), *item, item->editedImage, 2);
    // The number above the view's base counts boxes from 1, while getActiveMeasTag returns an
    // index from 0: 403 gives 2 and 202 gives 1. A 5 is beyond the three boxes and gives 0.
    struct Row {
        int tag, active;
    } rows[] = {{2, 1}, {0, 0}, {5, 0}, {403, 2}, {202, 1}, {400, 1}};
    // The rows run in order on one view, so a row may depend on the box left active before it. Tag
    // 400 expects 1, which is also what 202 left.
    for (const Row& r : rows) {
        view->setActiveMeasByTag(r.tag);
        EXPECT_EQ(view->getActiveMeasTag(), r.active) << r.tag;
    }
    // View number 2 puts its first box at 2 * 200 = 400.
    EXPECT_EQ(view->getBoxes()[0]->getTag(), 400);
    view->setActiveFGColor(engine::Color3B(1, 2, 3));
    EXPECT_EQ(view->getActiveFGColor(), engine::Color3B(1, 2, 3));
    // A view without boxes must still answer: filling returns 0, the active index is 0 and the
    // colour falls back to a default.
    DrawingFileItem* empty = fileView(0);
    DrawingDisplayView* none = DrawingDisplayView::create(engine::Rect(0, 0, 480, 800), *empty, empty->editedImage, 1);
    EXPECT_EQ(none->setNewMeasValue("1V"), 0);
    EXPECT_EQ(none->getActiveMeasTag(), 0);
    EXPECT_EQ(none->getActiveFGColor(), engine::Color3B(230, 0, 18));
}

// The picture and boxes are kept between frames: an unchanged frame copies
// them, and a frame after any change to the boxes shows what a direct draw
// shows.
TEST_F(DrawingDisplayTest, KeptBoxesFollowEveryChange) {
    DrawingFileItem* item = fileView(3);
    DrawingDisplayView* view = DrawingDisplayView::create(engine::Rect(0, 0, 400, 300), *item, item->editedImage, 1);
    ASSERT_NE(view, nullptr);
    // The view is not added to the scene, so this reference keeps it alive until the release at
    // the end.
    view->retain();
    auto* kept = dynamic_cast<DrawingCanvasContainer*>(view->getContainer());
    ASSERT_NE(kept, nullptr);
    auto* target = engine::RenderTexture::create(400, 300);
    target->retain();
    // Draws the view into the target and returns the raw pixels. The flag chooses between reusing
    // the kept part and painting directly, so the two ways can be compared byte by byte.
    auto shot = [&](bool keeping) {
        kept->setKeeping(keeping);
        target->beginWithClear(0, 0, 0, 1);
        target->draw(view);
        target->end();
        engine::Image* image = target->newImage(true);
        // The bytes are copied before the image is released. The length matches the 400 by 300
        // target at four bytes per pixel.
        std::vector<unsigned char> pixels(image->getData(), image->getData() + std::size_t(400) * 300 * 4);
        image->release();
        return pixels;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"value filled", [&] { view->setNewMeasValue("230 V"); }},
        {"active box by tag", [&] { view->setActiveMeasByTag(3); }},
        {"colour of the active box, shown once it is left",
         [&] {
             // Setting the colour alone would not change the picture, so the case also moves the
             // active box to make the new colour visible.
             view->setActiveFGColor(engine::Color3B(0, 0, 255));
             view->setActiveMeasByTag(1);
         }},
        {"numbers and frames hidden", [&] { view->setMeasVisible(false, false, true); }},
    };
    shot(true);
    for (const Case& c : cases) {
        shot(true); // paints the kept part after the direct frame
        // Nothing has changed since the previous frame, so this one must be a copy. It is also the
        // picture that the changed frame is compared with.
        const auto before = shot(true);
        EXPECT_TRUE(kept->wasCopied()) << c.what;
        c.change();
        const auto after = shot(true);
        EXPECT_FALSE(kept->wasCopied()) << c.what;
        // Guards the next check: if the change altered no pixel, a stale copy would match the
        // direct drawing too.
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(after, shot(false)) << c.what;
    }
    target->release();
    view->release();
}

TEST_F(DrawingDisplayTest, BoxesStandWhereTheEditorPutThemInBothFileForms) {
    // At scale 0.5 the second box is stored at (60, 50). The display divides by the scale, which
    // gives the expected (120, 100).
    DrawingFileItem* current = fileView(2, 0.5f);
    DrawingDisplayView* view =
        DrawingDisplayView::create(engine::Rect(0, 0, 480, 800), *current, current->editedImage, 1);
    EXPECT_EQ(view->getBoxes()[1]->getPosition(), engine::Vec2(120, 100));
    DrawingFileItem* earlier = fileView(1, 1.0f);
    // A scale of -1 selects the earlier file form. It is set after fileView has placed the box,
    // because fileView would otherwise multiply the position by -1.
    earlier->scale = -1;
    DrawingDisplayView* old =
        DrawingDisplayView::create(engine::Rect(0, 0, 480, 800), *earlier, earlier->editedImage, 1);
    // For the 400 wide picture the factor is 1.25, so a stored x of 20 is shown at 25.
    const float d = 500.0f / 400.0f;
    EXPECT_NEAR(old->getBoxes()[0]->getPositionX(), 20 * d, 0.01);
    EXPECT_FLOAT_EQ(old->getBoxes()[0]->getScale(), 0.85f);
}

TEST_F(DrawingDisplayTest, TouchingABoxMakesItActiveAndPostsOnce) {
    DrawingFileItem* item = fileView(2);
    DrawingDisplayView* view = DrawingDisplayView::create(engine::Rect(0, 0, 480, 800), *item, item->editedImage, 1);
    scene->addChild(view);
    int posted = 0;
    // The listener counts into a local variable by reference, so it has to be removed before the
    // test returns.
    auto* listener = director()->getEventDispatcher()->addCustomEventListener(
        DrawingDisplayView::EVENT_SAVE_DATA, [&posted](engine::EventCustom*) { ++posted; });
    DrawingMeasValue* second = view->getBoxes()[1];
    const engine::Size s = second->getContentSize();
    // The centre is converted to world coordinates, so the touch lands on the box wherever the
    // view's position and zoom put it.
    const engine::Vec2 p = second->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    down(p);
    up(p);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(view->getActiveMeas(), second);
    EXPECT_TRUE(second->isSelected());
    director()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(DrawingDisplayTest, CsvPathBesideTheEditorFile) {
    // The rows cover a dropped "_editor.json", a plain ".json", a name shorter than either ending,
    // and a dot in a folder name that must not be taken for an extension.
    struct Row {
        const char* editor;
        const char* csv;
    } rows[] = {{"/d/site_editor.json", "/d/site.csv"},
                {"/d/x.json", "/d/x.csv"},
                {"short", "short.csv"},
                {"/d.x/plan", "/d.x/plan.csv"}};
    for (const Row& r : rows) EXPECT_EQ(DrawingDisplayView::csvPathFor(r.editor), r.csv) << r.editor;
}

TEST_F(DrawingDisplayTest, FacadeBuildsTaggedViewsAndKeepsAnActiveOne) {
    Drawing* doc = Drawing::getInstance();
    // The views have 3, 2 and 4 boxes, so a count shows which view the facade answered for.
    std::vector<DrawingFileItem*> items = {fileView(3), fileView(2), fileView(4)};
    engine::Node* layout =
        doc->createDrawingDisplay("", items, engine::Size(480, 800), items[0]->editedImage, false, 1);
    ASSERT_NE(layout, nullptr);
    std::vector<DrawingDisplayView*> all = doc->getAllDrawingDisplayView();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->getTag(), 600);
    EXPECT_TRUE(all[0]->isVisible());
    EXPECT_FALSE(all[1]->isVisible());
    // The listed views come with a reference that the caller gives back.
    for (auto* v : all) v->release();
    // Directly after creation the count is -1. It becomes 2 once tag 400 selects the second view.
    EXPECT_EQ(doc->countMeasArea(), -1);
    doc->setActView(400);
    EXPECT_EQ(doc->countMeasArea(), 2);
    EXPECT_EQ(doc->getActDrawingDisplayViewTag(), 400);
    EXPECT_EQ(doc->getMeasBoxCounts(), (std::vector<int>{3, 2, 4}));
    doc->setActView(1000); // names no view
    EXPECT_EQ(doc->getActDrawingDisplayViewTag(), 400);
    // Zero selects the first view, unlike an unknown tag such as 1000, which leaves the current
    // one in place.
    doc->setActView(0);
    EXPECT_EQ(doc->getActDrawingDisplayViewTag(), 200);

    // An active view from an earlier drawing beyond the new list becomes the last view.
    doc->setActView(600);
    // The index left from before is 2, but the new list ends at index 1, so the active index is
    // drawn back to 1.
    doc->createDrawingDisplay("", {fileView(1), fileView(1)}, engine::Size(480, 800), items[0]->editedImage, false, 1);
    EXPECT_EQ(doc->getActiveViewIndex(), 1);
    // No views: no active view, defaults; a later drawing gets one again.
    doc->createDrawingDisplay("", {}, engine::Size(480, 800), "", false, 1);
    EXPECT_EQ(doc->getActDrawingDisplayView(), nullptr);
    EXPECT_EQ(doc->getActiveFGColor(), engine::Color3B(230, 0, 18));
    // With no views the count is 0, which differs from the -1 seen before a view was chosen.
    EXPECT_EQ(doc->countMeasArea(), 0);
    doc->createDrawingDisplay("", {fileView(1)}, engine::Size(480, 800), items[0]->editedImage, false, 1);
    EXPECT_NE(doc->getActDrawingDisplayView(), nullptr);
}

TEST_F(DrawingDisplayTest, PlacingValuesNotesTheLastPlacementAndEndsAtTheLastBox) {
    Drawing* doc = Drawing::getInstance();
    doc->createDrawingDisplay("", {fileView(2)}, engine::Size(480, 800), "", false, 1);
    // Five fields are too few to hold a unit. The call still returns true, but it notes no
    // placement and uses up no box, as the next record lands in box 0.
    std::string shortRecord = "M,d,t,f,1";
    EXPECT_TRUE(doc->setMeasValue(shortRecord, 0));
    EXPECT_EQ(doc->getCollaboData(), nullptr);
    std::string record = "OVKQ102RBT,2026/12/27,10:00:00,40mA,0.25,M\xCE\xA9,-,-,,,#1";
    EXPECT_TRUE(doc->setMeasValue(record, 7));
    // The value and the unit from fields 4 and 5 are joined without a space. The two escaped bytes
    // are the UTF-8 form of the ohm sign.
    EXPECT_EQ(doc->getActDrawingDisplayView()->getBoxes()[0]->getValue(), "0.25M\xCE\xA9");
    // Both start at -1 so that the expected 0 and 7 can only come from the call.
    int measNo = -1, csvNo = -1;
    ASSERT_TRUE(doc->getCollaboData(measNo, csvNo));
    EXPECT_EQ(measNo, 0);
    EXPECT_EQ(csvNo, 7);
    // The second full record meets the last of the two boxes, and false tells the caller that
    // there is no further box to go on to.
    EXPECT_FALSE(doc->setMeasValue(record, 8));
}

TEST_F(DrawingDisplayTest, DataListCellsAndRecordColumnsWithALandedModel) {
    // The models must be registered first, because the function cell is built by the model named
    // in field 0.
    registerAllModels();
    btframework::LocalizedString::reset();
    Drawing* doc = Drawing::getInstance();
    const btframework::DataListColInfo* columns = doc->getDrawingDataListColInfo();
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(btframework::DataListColInfo::countColumns(columns), 8);
    std::vector<std::string> fields;
    btframework::StringUtils::split("OVKQ102RBT,2026/12/27,10:00:00,40mA,0.35,mA,-,139.7,note 1,note 2,#0042", ",",
                                    fields);
    // Looks the column up by its id and stops at the entry with a null title, which ends the
    // table. The fields are captured by reference, so later edits to them show in the next cell.
    auto cell = [&](int id) {
        for (const auto* c = columns; c->title; ++c)
            if (c->columnId == id) return doc->createDrawingDataListContent(fields, c, engine::Size(120, 60));
        return static_cast<engine::Node*>(nullptr);
    };
    auto text = [&](int id) {
        auto* label = dynamic_cast<engine::Label*>(cell(id));
        return label ? label->getString() : std::string("<none>");
    };
    EXPECT_EQ(text(10), "2026/12/27\n10:00:00");
    EXPECT_EQ(text(20), "40mA"); // the model's own function cell
    EXPECT_EQ(text(30), "0.35 mA");
    EXPECT_EQ(text(40), btframework::LocalizedString::getString("datalist.without"));
    EXPECT_EQ(text(50), "note 1");
    EXPECT_EQ(text(70), "#0042");
    EXPECT_EQ(text(80), "OVKQ102RBT");
    // The without text above came from "-" in field 6. A number there switches the cell to the
    // with text.
    fields[6] = "35.6";
    EXPECT_EQ(text(40), btframework::LocalizedString::getString("datalist.with"));
    fields.resize(5); // too short for a value: the model's cell, or none
    EXPECT_EQ(text(30), "<none>");
    // The record column is not simply the field that a cell shows: cell 30 is built from fields 4
    // and 5 but maps to 6. An unknown id gives -1.
    struct Row {
        unsigned id;
        int field;
    } map[] = {{10, 1}, {20, 2}, {30, 6}, {40, 7}, {50, 8}, {60, 9}, {70, 10}, {80, 4}, {90, 11}, {35, -1}};
    for (const Row& r : map) EXPECT_EQ(doc->getDrawingRecordColumnIndex(r.id), r.field) << r.id;
    EXPECT_FLOAT_EQ(doc->getDrawingDataListHeight(fields, 44), 44);
}

TEST_F(DrawingDisplayTest, RecordNumberIsWrittenIntoTheDrawingFileWithChecks) {
    const std::string path = writable() + "rec.json";
    DrawingFile* file = DrawingFile::create(path);
    file->addItem(fileView(2));
    ASSERT_TRUE(file->save());
    Drawing* doc = Drawing::getInstance();
    EXPECT_TRUE(doc->setFileRecordNumber(path, 0, 1, 9));
    // The file holds one view with two boxes, so view 1, box 2 and view -1 are each out of range,
    // and the call after them names a file that does not exist.
    EXPECT_FALSE(doc->setFileRecordNumber(path, 1, 0, 9));
    EXPECT_FALSE(doc->setFileRecordNumber(path, 0, 2, 9));
    EXPECT_FALSE(doc->setFileRecordNumber(path, -1, 0, 9));
    EXPECT_FALSE(doc->setFileRecordNumber(writable() + "missing.json", 0, 0, 9));
    // A second object reads the file back, so the check sees what was written to disk and not what
    // the first object still holds in memory.
    DrawingFile* loaded = DrawingFile::create(path);
    ASSERT_TRUE(loaded->load());
    EXPECT_EQ(loaded->items[0]->meas[1]->no, 9);
    // The other box keeps -1, which shows that the write touched box 1 alone and the refused calls
    // left nothing behind.
    EXPECT_EQ(loaded->items[0]->meas[0]->no, -1);
}

} // namespace
} // namespace drawingtest
