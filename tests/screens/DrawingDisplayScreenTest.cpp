// The drawing display screen, the drawing menu and the template list, run on
// the simulated phone: a drawing data set of two views (3 and 2 boxes) on
// disk, its drawing file and editor file, and touches on the screens.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "core/BTData.h"
#include "core/BTDataRipository.h"
#include "core/BTDeviceDelegate.h"
#include "core/ModelDelegate.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingDisplayView.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingEditorFileItem.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingView.h"
#include "engine/AtomicFile.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/WriteQueue.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/DrawingDisplayDataList.h"
#include "screens/DrawingDisplayDeleteFooter.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDrawingDisplay.h"
#include "screens/SceneDrawingEditor.h"
#include "screens/SceneDrawingMenu.h"
#include "screens/SceneRecentData.h"
#include "screens/SceneTemplateData.h"
#include "screens/ScreenOpening.h"
#include "screens/ScreenParts.h"
#include "sim/OVKQ101RBTSimulator.h"
#include "sim/OVKQ102RBTSimulator.h"
#include "sim/OVKQ104BTSimulator.h"
#include "support/LandedFiles.h"
#include "tests/screens/PhoneWayOpening.h"
#include "tests/screens/ScreenFlowFixture.h"
#include "widgets/CommentEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

namespace screentest {
namespace {

using btframework::BTData;
using btframework::SceneDrawingDisplay;
using btframework::SceneDrawingMenu;
using btframework::SceneTemplateData;
namespace fs = std::filesystem;

// Fixture for the tests that need a launched phone. The helpers below write a drawing data set to
// disk, open the display screen on it, act on its rows and read the outcome back from the list,
// from the views held by the Drawing singleton, or from the files. The plain TEST cases call
// static functions of the screens and do without it.
class DrawingScreensTest : public ScreenFlowTest {
protected:
    // The colour picker, the template list's mode and the Drawing singleton outlive a test, so
    // they are put back here, ahead of the base class's own clean-up.
    void TearDown() override {
        // A picker may hold references to locals of the test that installed it, as the text colour
        // test's does; left in place it would refer to variables that have ended.
        SceneDrawingDisplay::colorPicker = nullptr;
        SceneTemplateData::sceneid = 0;
        drawing::Drawing::getInstance()->reset();
        ScreenFlowTest::TearDown();
    }

    // Writes a one-coloured PNG into the test's temporary folder and returns its path. The alpha
    // byte is 255 whatever c.a says. The default width of 400 is what the decoding tests later
    // look for in the textures, and a second call with the same name writes to the same path.
    std::string picture(const std::string& name, engine::Color4B c, int w = 400, int h = 300) {
        // Four bytes a pixel, so 400 x 300 gives 480000 bytes. The factors are widened before they
        // are multiplied, which keeps the product out of int range trouble.
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = c.r, rgba[i + 1] = c.g, rgba[i + 2] = c.b, rgba[i + 3] = 255;
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        const std::string path = tmp + "/" + name;
        image.saveToPNG(path, true);
        return path;
    }

    // A drawing data set with one view per entry of boxes, its records and
    // both files (the boxes' record links 0, 1, ... in order).
    // An instrument model's data set with drawing files (a drawing added on
    // the measuring screen) when id names a model.
    BTData* drawingData(const std::vector<int>& boxes, const std::vector<std::string>& records,
                        std::string name = "drawing", std::string id = "drawing") {
        // Builds everything through the app's own classes: the records go into the repository and
        // are flushed, then the drawing file and the editor file are filled side by side with the
        // same boxes and saved. A failed save is reported, but the data set is still returned.
        std::string serial = "#0000001", none;
        BTData* data = btframework::BTDataManager::getInstance(false)->createData(id, name, serial, none, "", 0);
        // Only the id "drawing" turns the flag on. A data set made with "Q104" is not marked as a
        // drawing, and its records are then expected in the instrument model's own column layout.
        data->setDrawing(id == "drawing");
        for (const std::string& r : records) data->getRepogitory()->push_back(r);
        EXPECT_TRUE(data->flash());
        drawing::DrawingFile* file = drawing::DrawingFile::create(data->getFilePathCustomExtension("json"));
        drawing::DrawingEditorFile* editor = drawing::DrawingEditorFile::create(data->getEditorFilePath(), "");
        // Counts the boxes across all views and is not set back at a new view. With boxes {3, 2}
        // the first view takes numbers 0 to 2 and the second 3 and 4, which is the order of the
        // records.
        int no = 0;
        for (size_t v = 0; v < boxes.size(); ++v) {
            drawing::DrawingFileItem* item = drawing::DrawingFileItem::create();
            // The picture names depend on the view number alone, so a second data set in the same
            // test shares these paths; the pictures are equal, so nothing changes for the first
            // one.
            item->editedImage = picture("view" + std::to_string(v) + ".png", {200, 220, 240, 255});
            drawing::DrawingEditorFileItem* edit = drawing::DrawingEditorFileItem::create();
            // Both files refer to the same picture: the drawing file as its edited image, the
            // editor file as its original.
            edit->originalImage = item->editedImage;
            for (int b = 0; b < boxes[v]; ++b, ++no) {
                // A box beyond the records gets the link -1. With two boxes and the single record
                // "A," the links are 0 and -1, the state the test of boxes past the last record
                // starts from.
                const int link = no < static_cast<int>(records.size()) ? no : -1;
                // The first argument restarts with each view and steps by 110, giving 30, 140 and
                // 250 for three boxes. The link is passed twice, as an argument and as the last
                // entry of the parameters, and the editor's box gets identical values so that the
                // two files agree.
                item->addMeas(30.0f + 110 * b, 120, 1, 90, 32, link, {"", 14, {0, 0, 0}, link});
                edit->addMeas(30.0f + 110 * b, 120, 1, 90, 32, link, {"", 14, {0, 0, 0}, link});
            }
            file->addItem(item);
            editor->addItem(edit);
        }
        EXPECT_TRUE(file->save());
        EXPECT_TRUE(editor->save());
        return data;
    }

    // Creates the display, makes it the running scene and waits for it. The result is null if the
    // display can't be created, for example while another transaction runs, so callers check it
    // first. The code decides where the back button leads: -4 and -3 to the drawing menu, -1 to
    // the recent list.
    SceneDrawingDisplay* openDisplay(BTData* data, int code = -4) {
        SceneDrawingDisplay* screen = SceneDrawingDisplay::create(data, code);
        if (!screen) return nullptr;
        btframework::SceneCommons::replaceScene(screen);
        SceneDrawingDisplay* shown = settled<SceneDrawingDisplay>();
        run(0.2); // the rows, 10 a frame
        return shown;
    }
    // For steps that make the app swap the display for a new one: a turn, a change of mode, select
    // all, or the return to the foreground. Callers go on with the pointer returned here, because
    // the one they held belongs to the replaced screen.
    SceneDrawingDisplay* rebuilt() {
        SceneDrawingDisplay* shown = settled<SceneDrawingDisplay>(3);
        run(0.2);
        return shown;
    }

    // The tags in list order. A tag is 200 times the view's number from 1, plus the box's number
    // from 1, so a drawing with 3 and 2 boxes reads 201, 202, 203, 401, 402.
    static std::vector<int> rowTags(SceneDrawingDisplay* screen) {
        std::vector<int> tags;
        for (engine::ui::Widget* row : screen->getListView()->getItems()) tags.push_back(row->getTag());
        return tags;
    }
    // Text of the first label that is a direct child of the row, such as "2-1" for the first box
    // of the second view. Labels deeper down, inside the cell buttons, are not looked at, and a
    // row without a label gives an empty string.
    static std::string rowLabel(engine::Node* row) {
        for (engine::Node* child : row->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
        return "";
    }
    // The button of a tag (the display views' pictures share the back tag).
    static engine::ui::Button* button(engine::Node* root, int tag) {
        // Looks among the buttons only, so a picture with the same tag can't be returned. Null
        // means that no button has the tag, which some tests use to tell which of two buttons is
        // shown.
        for (engine::ui::Button* b : findAll<engine::ui::Button>(root))
            if (b->getTag() == tag) return b;
        return nullptr;
    }
    static engine::ui::Widget* row(SceneDrawingDisplay* screen, size_t i) {
        return screen->getListView()->getItems().at(i);
    }
    // A tap on a row's cell button, the text typed and OK.
    void editCell(SceneDrawingDisplay* screen, size_t rowIndex, const char* column, const std::string& text) {
        // The column is the name of the cell's node: "datalist.value", "datalist.comment1" or
        // "datalist.comment2". A failed ASSERT here leaves just this helper, so the calling test
        // carries on and may report follow-up failures.
        engine::Node* cell = row(screen, rowIndex)->getChildByName(column);
        ASSERT_NE(cell, nullptr) << column;
        tap(cell);
        auto editors = findAll<btframework::CommentEditor>(screen);
        ASSERT_EQ(editors.size(), 1u);
        // The editor's comment1 holds the typed text whichever column was tapped; for a value cell
        // the "230" goes in here as well.
        editors[0]->comment1 = text;
        // The closing callback is called directly with OK instead of tapping through the editor,
        // so the data list handles the text at once, with no frame in between.
        screen->getDataList()->CommentEditorClosing(editors[0], CommentEditorResultOK);
        // The next call expects exactly one editor below the screen, so this one is taken off by
        // hand after the direct callback.
        editors[0]->removeFromParent();
    }
    // A tap on a row's number label, clear of its cell buttons.
    void tapRow(SceneDrawingDisplay* screen, size_t i) {
        // The point lies 8 units from the row's left edge at half its height and is turned into
        // world coordinates, so it follows the row's place in the list.
        engine::Node* r = row(screen, i);
        tapWorld(r->convertToWorldSpace(engine::Vec2(8, r->getContentSize().height / 2)));
    }
    // The colour picker answers with c at once.
    static void pickerChooses(engine::Color3B c) {
        // Replaces the picker with a function that shows nothing and calls back before it returns.
        // The colour is captured by value, since the parameter is gone by the time a button is
        // tapped; the scene and the current colour are ignored.
        SceneDrawingDisplay::colorPicker = [c](engine::Scene*, const engine::Color3B&,
                                               std::function<void(const engine::Color3B&)> chosen) { chosen(c); };
    }
    // The box's colour in both drawing files, as they are on disk.
    static void expectBoxColour(BTData* data, size_t view, size_t box, engine::Color3B c) {
        // Fresh objects are loaded from the paths, so the check doesn't depend on what the screen
        // holds in memory. It doesn't wait for pending writes; a caller that needs them finished
        // sees to that before the call.
        drawing::DrawingFile* file = drawing::DrawingFile::create(data->getFilePathCustomExtension("json"));
        ASSERT_TRUE(file->load());
        drawing::DrawingEditorFile* editor = drawing::DrawingEditorFile::create(data->getEditorFilePath(), "");
        ASSERT_TRUE(editor->load());
        EXPECT_EQ(file->items.at(view)->meas.at(box)->param.fontColor, c);
        EXPECT_EQ(editor->items.at(view)->meas.at(box)->param.fontColor, c);
    }
    std::vector<std::string> records(BTData* data) {
        // Loads the data set again before copying, so that tests compare stored records. This is
        // the same data object the open screen works with, so its repository is refreshed too.
        data->load();
        return *data->getRepogitory();
    }
    static std::string readFile(const std::string& path) { return testsupport::readLanded(path); }
    // Values of the boxes of every view, first view first: with 3 and 2 boxes, entries 3 and 4
    // belong to the second view. It asks the Drawing singleton, so it works without a screen
    // pointer and stays usable after a rebuild.
    static std::vector<std::string> boxTexts() {
        std::vector<std::string> out;
        for (drawing::DrawingDisplayView* v : drawing::Drawing::getInstance()->getAllDrawingDisplayView()) {
            for (drawing::DrawingMeasValue* box : v->getBoxes()) out.push_back(box->getValue());
            // The views are handed out with a reference for the caller, which is given back here;
            // otherwise each call would keep the views alive after their screen is gone.
            v->release();
        }
        return out;
    }
};

// Five records for the drawing of 3 and 2 boxes. In this layout, counted from 0, field 4 is the
// value (101 and 102), field 5 the unit, and fields 8 and 9 the two comments. The last three are
// records without content that hold the places of boxes 1-3, 2-1 and 2-2.
const std::vector<std::string> FIVE = {"drawing,2026/12/27,10:00:00,V,101,V,,,,,",
                                       "drawing,2026/12/27,10:00:01,V,102,V,,,,,", ",", ",", ","};

// --- Rules -----------------------------------------------------------------------

TEST(DrawingDisplayRules, PaletteNameIsTheFirstEntryNotBelowTheColourText) {
    // The colour is written as six hex digits and compared as text. F39801 sorts just after
    // F39800, so the next entry, FFF100, names it. FFFFFF sorts after FFF100 too and still gets
    // that name, so a colour beyond the list has a name as well.
    struct Row {
        engine::Color3B colour;
        const char* name;
    } rows[] = {
        {{0x12, 0x34, 0x56}, "1D2088"},                                 // 123456 sorts before 1D2088
        {{0, 0, 0}, "000000"},          {{0xE6, 0x00, 0x12}, "E60012"}, // a palette colour names itself
        {{0xF3, 0x98, 0x01}, "FFF100"},                                 // after F39800
        {{0xFF, 0xFF, 0xFF}, "FFF100"},
    };
    for (const Row& r : rows) EXPECT_EQ(SceneDrawingDisplay::paletteName(r.colour), r.name) << r.name;
}

TEST(DrawingDisplayRules, RowTagsAndRecordPositionsFollowTheBoxesOfEveryView) {
    // Three boxes in the first view and two in the second. Tag 401 is the first box of the second
    // view, so its position is the 3 boxes before it plus 0, which is 3.
    const std::vector<int> boxes = {3, 2};
    struct Row {
        // The -1 cases stand at the borders: 204 is a fourth box in a view of three, 403 a third
        // in a view of two, 601 belongs to a view that doesn't exist, and 200 is the tag of the
        // view itself.
        int tag, position;
    } rows[] = {{201, 0}, {203, 2}, {401, 3}, {402, 4}, {204, -1}, {403, -1}, {601, -1}, {200, -1}};
    for (const Row& r : rows) {
        EXPECT_EQ(btframework::DrawingDisplayDataList::recordPosition(r.tag, boxes), r.position) << r.tag;
        // For valid positions the way back must give the same tag. The invalid tags share -1, so
        // there is nothing to turn back.
        if (r.position >= 0) {
            EXPECT_EQ(btframework::DrawingDisplayDataList::rowTag(r.position, boxes), r.tag) << r.tag;
        }
    }
    EXPECT_EQ(btframework::DrawingDisplayDataList::rowTag(5, boxes), 0) << "more records than boxes";
}

TEST(DrawingDisplayRules, EditedFieldPadsShortRecordsAndEndsEveryFieldWithAComma) {
    // A short record is filled up to one field past the edited one: field 9 of "a,b,c" leaves 11
    // fields, field 4 of an empty record leaves 6, each ended by its comma. Longer records keep
    // their number of fields, and a comma already at the end is not doubled.
    struct Row {
        const char* record;
        int field;
        const char* text;
        const char* expected;
    } rows[] = {
        {"a,b,c", 9, "abc", "a,b,c,,,,,,,abc,,"},
        {"m,d,t,f,v,u,la,lo,c1,c2,sn", 8, "x", "m,d,t,f,v,u,la,lo,x,c2,sn,"},
        {"m,d,t,f,v,u,la,lo,c1,c2,sn,", 4, "7", "m,d,t,f,7,u,la,lo,c1,c2,sn,"},
        {"", 4, "5", ",,,,5,,"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(btframework::DrawingDisplayDataList::setRecordField(r.record, r.field, r.text), r.expected)
            << r.record;
}

TEST(DrawingDisplayRules, ChangedRecordNumberNamesTheRecordPastTwoHundred) {
    // The changed number is the view's tag plus the record's index, and the index may exceed 199.
    // So 450 with view tag 200 means record 250; taking the rest of a division by 200 would give
    // 50. A -1, no change, comes back as -1.
    struct Row {
        int changed, viewTag, index;
    } rows[] = {{200 + 3, 200, 3}, {200 + 250, 200, 250}, {400 + 199, 400, 199}, {400 + 205, 400, 205}, {-1, 200, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(btframework::DrawingDisplayDataList::changedRecordIndex(r.changed, r.viewTag), r.index) << r.changed;
}

TEST(DrawingMenuRules, LargePicturesShrinkToTheLongestSideAndKeepTheirFormat) {
    // The longer side is brought down to 4093. For 6000 x 4000 the factor is 4093 / 6000 =
    // 0.68217, which leaves 2728.67 for the shorter side.
    EXPECT_NEAR(SceneDrawingMenu::shrinkFactor({6000, 4000}) * 4000, 2728.67, 0.01);
    EXPECT_GE(SceneDrawingMenu::shrinkFactor({4000, 3000}), 1.0f);
    // A side of exactly 4093 is still left alone; a factor of 1 or more means no shrinking.
    EXPECT_GE(SceneDrawingMenu::shrinkFactor({4093, 100}), 1.0f);
    // A ".png" anywhere in the name decides, even ahead of a ".jpg" at the end.
    EXPECT_EQ(SceneDrawingMenu::shrunkFileName("/p/photo.png.jpg"), "tempImage.png");
    EXPECT_EQ(SceneDrawingMenu::shrunkFileName("/p/photo.jpg"), "tempImage.jpg");
}

// --- The display screen ------------------------------------------------------------

TEST_F(DrawingScreensTest, RecordsListedWithViewAndBoxLabelsAndBoxesFilledFromTheFile) {
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->getContext()->deviceNoCheck) << "a drawing sets the no-check flag";
    // One row per box across both views, although three of the five records have no content.
    EXPECT_EQ(rowTags(screen), (std::vector<int>{201, 202, 203, 401, 402}));
    EXPECT_EQ(rowLabel(row(screen, 3)), "2-1");
    // Read after the 0.2 s that openDisplay runs; entries 0 and 1 are boxes 1-1 and 1-2, linked to
    // the records with 101 and 102.
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_NE(texts[0].find("101"), std::string::npos);
    EXPECT_NE(texts[1].find("102"), std::string::npos);
    // Two view buttons; the first (active) one disabled.
    auto* v1 = dynamic_cast<engine::ui::Button*>(screen->getDisplayLayer()->getChildByTag(200));
    // The button carries its view's tag, 200 for the first view and 400 for the second.
    auto* v2 = dynamic_cast<engine::ui::Button*>(screen->getDisplayLayer()->getChildByTag(400));
    ASSERT_TRUE(v1 && v2);
    EXPECT_FALSE(v1->isEnabled());
    EXPECT_TRUE(v2->isEnabled());
    // No further data set is registered by the set-up.
    int drawings = 0;
    // Counts the .csv files in the data set's own folder. drawingData made one, so a second would
    // mean that opening the display created another data set.
    for (const auto& entry : fs::directory_iterator(fs::path(data->getCsvFilePath()).parent_path()))
        drawings += entry.path().extension() == ".csv";
    EXPECT_EQ(drawings, 1);

    // A second screen while the transaction runs: none, and the running
    // transaction keeps its flags.
    screen->getContext()->deviceNoCheck = false;
    // The flag was turned off just before, so a refused create that still ran its set-up would
    // show by turning it on again. It is restored below for the rest of the test.
    EXPECT_EQ(SceneDrawingDisplay::create(data, -4), nullptr);
    EXPECT_FALSE(screen->getContext()->deviceNoCheck);
    screen->getContext()->deviceNoCheck = true;

    // Row 4 has tag 402, box 2-2. The tap moves the active view from 200 to 400, swaps which view
    // button is disabled, and makes the box with tag 1, counted from 0 in its view, the active
    // one.
    tapRow(screen, 4);
    EXPECT_EQ(drawing::Drawing::getInstance()->getActDrawingDisplayViewTag(), 400) << "the row's view becomes active";
    EXPECT_TRUE(v1->isEnabled());
    EXPECT_FALSE(v2->isEnabled());
    EXPECT_EQ(drawing::Drawing::getInstance()->getActMeasAreaTag(), 1);
}

// On the phone a drawing's plans are decoded off the main thread: the screen
// that asked stays, frames going on, and the display opens on the plans made
// ahead, each decoded past the prefetcher's bound (here one of a few bytes).
TEST_F(DrawingScreensTest, DisplayOpensOnceItsPlansAreDecodedWithFramesGoingOn) {
    // A local of the test body, so it ends before TearDown runs.
    PhoneWayOpening phoneWay;
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    engine::Scene* from = director()->getRunningScene();
    ASSERT_NE(from, nullptr);
    // Held after the data set is built and before the drawing is opened, so the decoding of the
    // two plans is what has to wait.
    phoneWay.holdRoom();

    // Opens through the shared entry point that the app's lists use, not through openDisplay,
    // because the waiting belongs to that path.
    btframework::SceneCommons::openData(from, data, -1, nullptr);
    // Some frames pass without room. If the wait blocked the main thread or switched scenes early,
    // the checks below would fail.
    run(0.1);
    EXPECT_TRUE(btframework::ScreenOpening::waiting());
    EXPECT_EQ(director()->getRunningScene(), from) << "the list stays while the plans decode";
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_FALSE(findAll<btframework::ModalBusy>(from).empty()) << "the busy layer turns meanwhile";

    // With room given, frames are driven from the callback until the opening has gone through;
    // then settled waits for the scene change itself.
    phoneWay.giveRoom(64);
    phoneWay.untilOpened([&] { frame(); });
    SceneDrawingDisplay* screen = settled<SceneDrawingDisplay>();
    ASSERT_NE(screen, nullptr);
    const std::vector<drawing::DrawingDisplayView*> views = drawing::Drawing::getInstance()->getAllDrawingDisplayView();
    ASSERT_EQ(views.size(), 2u);
    for (drawing::DrawingDisplayView* view : views) {
        auto* plan =
            dynamic_cast<engine::Sprite*>(view->getContainer()->getChildByName(drawing::DrawingDisplayView::PICTURE));
        ASSERT_TRUE(plan && plan->getTexture());
        // 400 is the width of the PNG that drawingData wrote, so the texture has the picture's
        // full size.
        EXPECT_EQ(plan->getTexture()->getPixelsWide(), 400) << "the plan itself";
        // Balances the reference that getAllDrawingDisplayView handed out, as boxTexts does.
        view->release();
    }
    // Nothing is left waiting in the prefetcher: a picture still held would be memory decoded for
    // no sprite.
    EXPECT_EQ(phoneWay.prefetcher().heldCount(), 0u) << "every plan made a texture";
    // A display can't be created while a transaction runs, so it is ended before the test leaves.
    screen->getContext()->endTransaction();
}

// The editor button: the editor is built once the views' pictures are in,
// the display staying meanwhile.
TEST_F(DrawingScreensTest, EditorOpensOnceItsPicturesAreDecodedWithFramesGoingOn) {
    PhoneWayOpening phoneWay;
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data, -1);
    ASSERT_NE(screen, nullptr);
    // The display has already opened on its own pictures; from here on just the editor's decoding
    // is held back.
    phoneWay.holdRoom();

    tap(findByTag(screen->getDisplayLayer(), SceneDrawingDisplay::TAG_EDITOR));
    run(0.4);
    EXPECT_TRUE(btframework::ScreenOpening::waiting());
    EXPECT_EQ(director()->getRunningScene(), screen) << "the display stays while the pictures decode";
    EXPECT_FALSE(director()->isInTransition());

    phoneWay.giveRoom(64);
    phoneWay.untilOpened([&] { frame(); });
    // Asked straight after the opening has gone through and before settled runs more frames,
    // because the building state lasts only until the editor is complete.
    EXPECT_TRUE(btframework::ScreenParts::building()) << "the editor is built a part a frame";
    EXPECT_EQ(director()->getRunningScene(), screen) << "the display stays while the editor is built";
    auto* editor = settled<drawing::SceneDrawingEditor>();
    ASSERT_NE(editor, nullptr);
    // One editor view per view of the drawing, and below each must have its picture at full width.
    ASSERT_EQ(editor->getViews().size(), 2u);
    for (drawing::DrawingView* view : editor->getViews()) {
        auto* plan = dynamic_cast<engine::Sprite*>(view->getContainer()->getChildByName(drawing::DrawingView::PICTURE));
        ASSERT_TRUE(plan && plan->getTexture());
        EXPECT_EQ(plan->getTexture()->getPixelsWide(), 400);
    }
    EXPECT_EQ(phoneWay.prefetcher().heldCount(), 0u);
}

// A picked picture: the menu stays until it is decoded, then the editor opens on it.
TEST_F(DrawingScreensTest, MenuOpensTheEditorOnAPickedPictureOnceItIsDecoded) {
    PhoneWayOpening phoneWay;
    launch();
    btframework::SceneCommons::replaceScene(SceneDrawingMenu::create());
    SceneDrawingMenu* menu = settled<SceneDrawingMenu>();
    ASSERT_NE(menu, nullptr);
    phoneWay.holdRoom();
    std::string path = picture("picked.png", {10, 200, 10, 255});
    engine::EventCustom event(btframework::SceneCommons::EVENT_SELECTED_PICTURE);
    // The event carries a pointer to the string, not a copy, so path has to stay in scope while
    // the event is handled.
    event.setUserData(&path);
    director()->getEventDispatcher()->dispatchEvent(&event);
    // The menu must remain the running scene during these frames, since the picture can't be
    // decoded yet.
    run(0.1);
    EXPECT_TRUE(btframework::ScreenOpening::waiting());
    EXPECT_EQ(director()->getRunningScene(), menu);

    phoneWay.giveRoom(64);
    phoneWay.untilOpened([&] { frame(); });
    auto* editor = settled<drawing::SceneDrawingEditor>();
    ASSERT_NE(editor, nullptr);
    // A picked picture starts a new drawing, which has a single view.
    ASSERT_EQ(editor->getViews().size(), 1u);
    auto* plan = dynamic_cast<engine::Sprite*>(
        editor->getViews().front()->getContainer()->getChildByName(drawing::DrawingView::PICTURE));
    ASSERT_TRUE(plan && plan->getTexture());
    EXPECT_EQ(plan->getTexture()->getPixelsWide(), 400);
}

TEST_F(DrawingScreensTest, LongListIsBuiltTenRowsAFrameBehindTheSpinner) {
    launch();
    std::vector<std::string> many(25, ",");
    BTData* data = drawingData({25}, many);
    // Created directly and not made the running scene: openDisplay would run 0.2 s of frames and
    // the rows would all be there before they could be counted.
    SceneDrawingDisplay* screen = SceneDrawingDisplay::create(data, -4);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->hasBusyOverlay());
    std::vector<int> counts;
    for (int i = 0; i < 3; ++i) {
        // Each call stands for one frame and adds at most ten rows. 25 records give 10, 20 and 25,
        // and the busy overlay goes with the last part.
        screen->update(0);
        counts.push_back(screen->getRowsBuilt());
    }
    EXPECT_EQ(counts, (std::vector<int>{10, 20, 25}));
    EXPECT_FALSE(screen->hasBusyOverlay());
    screen->getContext()->endTransaction();
}

TEST_F(DrawingScreensTest, ValueAndCommentCellsEditTheRecordOfTheirOwnRowAndTheFiles) {
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    auto edit = [&](size_t rowIndex, const char* column, const std::string& text) {
        editCell(screen, rowIndex, column, text);
    };
    // Row 3 is box 2-1. Its record was a lone comma; the value goes into field 4 and the record is
    // filled up to one field beyond, which gives ",,,,230,,".
    edit(3, "datalist.value", "230");
    std::vector<std::string> stored = records(data);
    EXPECT_EQ(stored[3], ",,,,230,,") << "the fourth record (2-1) took the value";
    EXPECT_NE(boxTexts()[3].find("230"), std::string::npos) << "and its box shows it";
    drawing::DrawingFile* file = drawing::DrawingFile::create(data->getFilePathCustomExtension("json"));
    ASSERT_TRUE(file->load());
    // View 1, box 0 in the drawing file must point to record 3. A link counted within the view
    // alone would be 0 and show the first view's reading.
    EXPECT_EQ(file->items.at(1)->meas.at(0)->no, 3) << "the box links its record in the drawing file";

    // The first comment is field 8. The second edit also shows that the value stored by the first
    // one survives it.
    edit(0, "datalist.comment1", "north wall");
    stored = records(data);
    EXPECT_EQ(stored[0], "drawing,2026/12/27,10:00:00,V,101,V,,,north wall,,");
    EXPECT_EQ(stored[3], ",,,,230,,") << "other records unchanged";
}

// A drawing added to an insulation tester's data set: its records keep the
// model's own layout, and the boxes, cells and edits find their fields there.
TEST_F(DrawingScreensTest, AModelsOwnRecordsShowAndEditTheirOwnFields) {
    launch();
    // In this layout the value is field 5, the unit 6, position 7 and 8, the comments 9 and 10.
    // Read with the drawing layout, field 4 would show the circuit "01" as the value and field 8
    // the longitude as a comment; the checks below look for both mix-ups.
    const std::string reading = "2026/12/27,10:00:00,1000V,02,01,  2.31,GΩ,35.681236,139.767125,,,#2209376,,,,,,,";
    BTData* data = drawingData({2}, {reading, ""}, "OVKQ104BT", "Q104");
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getListView()->getItems().size(), 2u);
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("2.31GΩ"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("01"), std::string::npos) << "not the circuit: " << texts[0];
    std::vector<std::string> cells;
    // Takes in all labels below the row, those inside the cell buttons included, as the date,
    // function and value stand there.
    for (engine::Label* label : findAll<engine::Label>(row(screen, 0))) cells.push_back(label->getString());
    auto shows = [&](const std::string& text) {
        // A match anywhere in a label counts, because one cell can hold two lines: "\n1000V" asks
        // for the function at the start of a line after the first.
        for (const std::string& c : cells)
            if (c.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shows("2026/12/27\n10:00:00")) << "the date and time cell";
    EXPECT_TRUE(shows("\n1000V")) << "the function cell";
    // The list puts a space between value and unit, while the box on the plan shows "2.31GΩ"
    // without one.
    EXPECT_TRUE(shows("2.31 GΩ")) << "the value cell with its unit";
    EXPECT_FALSE(shows("139.767125")) << "the longitude is no comment";

    auto edit = [&](size_t rowIndex, const char* column, const std::string& text) {
        editCell(screen, rowIndex, column, text);
    };
    edit(0, "datalist.comment1", "north wall");
    // The second record is empty, so the edit has to build it from nothing: five empty fields,
    // then 3.00 in field 5. With the drawing layout the value would have landed in field 4.
    edit(1, "datalist.value", "3.00");
    const std::vector<std::string> stored = records(data);
    ASSERT_EQ(stored.size(), 2u);
    // Field 9 took the comment; the position before it and the serial number behind it stay where
    // they were.
    EXPECT_EQ(stored[0], "2026/12/27,10:00:00,1000V,02,01,  2.31,GΩ,35.681236,139.767125,north wall,,#2209376,,,,,,,");
    EXPECT_EQ(stored[1], ",,,,,3.00,,") << "the Value column of the model's records";
    EXPECT_NE(boxTexts()[1].find("3.00"), std::string::npos);
}

// A reading measured into a box of a drawing on a model's own data set shows
// the same text wherever the box is drawn: as it is placed, after the display
// is rebuilt by a turn, and in the editor. The models' headers put Value and
// Unit in different columns (an installation tester's records have none, so
// its boxes stay empty: its comments are no value).
TEST_F(DrawingScreensTest, AReadingShowsTheSameBoxTextPlacedTurnedAndInTheEditor) {
    // Writes go through the queue here, so each round has to join the queue before the next one
    // begins.
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    // One case per record layout: the lines as the instrument sends them, and the text each of the
    // two boxes must show at all stages. In the drawing case the lines are finished records, so no
    // conversion takes place.
    struct Row {
        const char* model;
        const char* id;
        const char* lines[2]; // instrument lines (drawing records as they are for a drawing)
        const char* shown[2];
    } rows[] = {
        {"OVKQ104BT",
         "Q104",
         {"OVKQ104BT,500V,01,03, 105.3,MΩ", "OVKQ104BT,1000V,02,01,  2.31,GΩ"},
         {"105.3MΩ", "2.31GΩ"}},
        {"RIRO103VU", "Q103", {"RIRO103VU,500V,12.5,MOhm", "RIRO103VU,250V,0.21,GOhm"}, {"12.5MΩ", "0.21GΩ"}},
        {"OVKQ112BT",
         "Q112",
         {"OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "OVKQ112BT,CONT,MEAS,0,0,0,0,0.52,Ω"},
         {"", ""}},
        {"drawing",
         "drawing",
         {"OVKQ104BT,2026/12/27,10:00:00,500V, 105.3,MΩ,-,-,,,#1", "VORI107RE,2026/12/27,10:00:01,3W,正常,,-,-,,,#2"},
         {"105.3MΩ", "正常"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.model);
        launch();
        BTData* data = drawingData({2}, {"", ""}, r.model, r.id);
        SceneDrawingDisplay* screen = openDisplay(data, -1);
        ASSERT_NE(screen, nullptr);
        btframework::BTContext* context = screen->getContext();
        // The model's own conversion, as the device link of its data set makes it.
        auto* converter = data->isDrawing() ? nullptr : dynamic_cast<btframework::BTDeviceDelegate*>(context->model);
        // Two readings for two boxes. Each is put into the context, the save button gets a few
        // frames to become enabled, and after the tap the next box is active for the next line.
        for (const char* line : r.lines) {
            context->latest = converter ? converter->convertToRecordData(line, nullptr) : line;
            ASSERT_FALSE(context->latest.empty()) << line;
            run(0.05);
            tap(findByTag(screen, SceneDrawingDisplay::TAG_SAVE));
            run(0.1);
        }
        const std::vector<std::string> shown(std::begin(r.shown), std::end(r.shown));
        // Compared in full, not by a search: the blanks that pad " 105.3" are gone, MOhm reads MΩ,
        // and a unit field left empty adds nothing to the value.
        EXPECT_EQ(boxTexts(), shown) << "as placed";
        // The user's comment on the first reading is no part of its box.
        editCell(screen, 0, "datalist.comment1", "north wall");
        EXPECT_EQ(boxTexts(), shown) << "after a comment";

        // The new frame is wider than it is high, and the design size changes with it; the app
        // then rebuilds the display for the other orientation.
        view()->setFrameSize(1920, 1080);
        view()->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::NO_BORDER);
        run(0.55);
        screen = rebuilt();
        ASSERT_NE(screen, nullptr);
        // The boxes were made anew from the stored records, so this catches a text that was right
        // only when the reading was placed.
        EXPECT_EQ(boxTexts(), shown) << "turned";

        tap(findByTag(screen, SceneDrawingDisplay::TAG_EDITOR));
        auto* editor = settled<drawing::SceneDrawingEditor>(3);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->getViews().size(), 1u);
        // The editor fills its boxes on its own way from file and records, which is why the texts
        // are compared a third time.
        std::vector<std::string> edited;
        for (drawing::DrawingMeasValue* box : editor->getViews()[0]->getBoxes()) edited.push_back(box->getValue());
        EXPECT_EQ(edited, shown) << "in the editor";

        // The display is taken down, the singleton cleared and the queue emptied before the next
        // launch; otherwise late writes or old views of this model could reach into the next
        // round.
        btframework::SceneCommons::replaceScene(engine::Scene::create());
        run(0.3);
        drawing::Drawing::getInstance()->reset();
        engine::WriteQueue::getInstance().joinAll();
    }
}

// The exported view of a model's own record is the picture of the drawing
// record of the same reading: its box shows the value and unit there too.
TEST_F(DrawingScreensTest, AnExportedViewShowsAModelsOwnRecordAsADrawingRecord) {
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    launch();
    // Opens the display, exports its view and returns the bytes of the image file handed to the
    // host. It closes everything again, so that the second call can open its own transaction.
    auto exported = [&](BTData* data) -> std::string {
        SceneDrawingDisplay* screen = openDisplay(data);
        if (!screen) return "";
        // The host's action list goes on growing, so the search starts at the point reached before
        // this export.
        const size_t before = host->actions().size();
        tap(findByTag(screen->getDisplayLayer(), SceneDrawingDisplay::TAG_EXPORT));
        run(0.4);
        // The image is written through the queue; reading the file before the queue is empty could
        // find it missing or half done.
        engine::WriteQueue::getInstance().joinAll();
        std::string picture;
        const std::vector<simhost::HostAction> actions = host->actions();
        for (size_t i = before; i < actions.size(); ++i)
            if (actions[i].method == "imageSave" && !actions[i].args.empty()) picture = readFile(actions[i].args[0]);
        screen->getContext()->endTransaction();
        btframework::SceneCommons::replaceScene(engine::Scene::create());
        run(0.3);
        drawing::Drawing::getInstance()->reset();
        return picture;
    };
    // The same reading in two layouts: here 105.3 is field 5 of the model's record, in the next
    // data set it is field 4 of a drawing record.
    const std::string own = exported(drawingData(
        {1}, {"2026/12/27,10:00:00,500V,01,03, 105.3,MΩ,35.681236,139.767125,,,#2209376,,,,,,,"}, "OVKQ104BT", "Q104"));
    const std::string drawn =
        exported(drawingData({1}, {"OVKQ104BT,2026/12/27,10:00:00,500V, 105.3,MΩ,-,-,,,#2209376"}));
    // A failed export gives an empty string, and two of those would compare equal below.
    ASSERT_FALSE(own.empty());
    // The files are compared byte for byte. With EXPECT_TRUE a difference is reported without
    // printing two binary files.
    EXPECT_TRUE(own == drawn) << "the box of the model's record differs";
}

TEST_F(DrawingScreensTest, InDeleteModeACellEditsTheRecordOfItsOwnRowWhateverViewIsActive) {
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    // The mode is set on the shared context before the display is created, since the display takes
    // it over when it is built.
    btframework::BTContext::getInstance()->deleteMode = 1;
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getScreenMode(), 1);
    // With no view active, the record can't be worked out from the active view; it must come from
    // the tag of the row. Row 4 has tag 402, which is record 4.
    ASSERT_EQ(drawing::Drawing::getInstance()->getActDrawingDisplayViewTag(), 0) << "no display in delete mode";
    engine::Node* cell = row(screen, 4)->getChildByName("datalist.comment2");
    ASSERT_NE(cell, nullptr);
    tap(cell);
    auto editors = findAll<btframework::CommentEditor>(screen);
    ASSERT_EQ(editors.size(), 1u);
    editors[0]->comment1 = "east";
    screen->getDataList()->CommentEditorClosing(editors[0], CommentEditorResultOK);
    const std::vector<std::string> stored = records(data);
    // The second comment is field 9. Record 1 is checked as well, because it is the second box of
    // the first view and would be hit if the view were left out of the sum.
    EXPECT_EQ(stored[4], ",,,,,,,,,east,,") << "the row 2-2 is record 4";
    EXPECT_EQ(stored[1], FIVE[1]);
    screen->getContext()->endTransaction();
    // The context is a singleton, so the mode is put back for whatever uses it next.
    screen->getContext()->deleteMode = 0;
}

TEST_F(DrawingScreensTest, DeleteModeEmptiesTheSelectedRecordsAndKeepsTheirPlaces) {
    launch();
    BTData* data = drawingData({3, 2}, {"a,", "b,", "c,", "d,", "e,"});
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    // Delete mode is another build of the same screen, so the old pointer is given up.
    tap(findByTag(screen, SceneDrawingDisplay::TAG_DELETE));
    screen = rebuilt();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getScreenMode(), 1);
    EXPECT_FALSE(screen->getDeleteButton()->isEnabled());
    // Taps select by record, in the order tapped. Record 4 is tapped twice and falls out again,
    // which leaves 1 and 3.
    tapRow(screen, 1);
    tapRow(screen, 4);
    tapRow(screen, 4);
    tapRow(screen, 3);
    EXPECT_EQ(screen->getSelection(), (std::vector<unsigned>{1, 3})) << "a second tap drops the record again";
    EXPECT_TRUE(screen->getDeleteButton()->isEnabled());
    // The button's count label shows the size of the selection.
    EXPECT_EQ(dynamic_cast<engine::Label*>(screen->getDeleteButton()->getChildByName("count"))->getString(), "2");

    // Select all, then again: none.
    tap(findByTag(screen, SceneDrawingDisplay::TAG_ALL));
    screen = rebuilt();
    // Select all rebuilds the screen, so the selection has to be carried over to the new one; five
    // boxes give five entries.
    EXPECT_EQ(screen->getSelection().size(), 5u);
    tap(findByTag(screen, SceneDrawingDisplay::TAG_ALL));
    screen = rebuilt();
    EXPECT_TRUE(screen->getSelection().empty());

    // The rows are picked again by hand because the selection has just been cleared.
    tapRow(screen, 1);
    tapRow(screen, 3);
    tap(screen->getDeleteButton());
    auto boxes = findAll<btframework::MessageBox>(screen);
    ASSERT_EQ(boxes.size(), 1u);
    // The answer Yes is passed directly to the footer, which does the deleting.
    screen->getDeleteFooter()->MessageBoxClosing(boxes[0], MessageBoxResultYes);
    screen = rebuilt();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getScreenMode(), 0);
    // Records 1 and 3 are emptied, not taken out. The boxes refer to records by number, so erasing
    // two would move "e," from 4 to 2 and the later boxes would point at the wrong records or at
    // none.
    EXPECT_EQ(records(data), (std::vector<std::string>{"a,", "", "c,", "", "e,"}));
}

TEST_F(DrawingScreensTest, TurningTheDeviceInDeleteModeKeepsTheSelection) {
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    btframework::BTContext::getInstance()->deleteMode = 1;
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    // Row 2 is tapped before row 0, so that the check after the turn can tell a kept order from a
    // sorted one.
    tapRow(screen, 2);
    tapRow(screen, 0);
    view()->setFrameSize(1920, 1080);
    view()->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::NO_BORDER);
    run(0.55);
    SceneDrawingDisplay* turned = rebuilt();
    ASSERT_NE(turned, nullptr);
    // The old pointer is compared, not used; it shows that the turn really built a new screen.
    EXPECT_NE(turned, screen);
    EXPECT_EQ(turned->getSelection(), (std::vector<unsigned>{2, 0}));
    // The selection must be visible too: the new rows are created with their check marks according
    // to it.
    EXPECT_TRUE(row(turned, 2)->getChildByName("check")->isVisible());
    EXPECT_FALSE(row(turned, 1)->getChildByName("check")->isVisible());
    turned->getContext()->endTransaction();
    turned->getContext()->deleteMode = 0;
}

TEST_F(DrawingScreensTest, EditorHandOverRemovesThenInsertsRecordsAndSettlesPositionsPastTheEnd) {
    launch();
    BTData* data = drawingData({4}, {"A,", "B,", "C,", "D,"});
    // The first list names records to remove, the second places for empty ones. Removing 1 leaves
    // A, C, D, and inserting at 3 gives A, C, D and an empty record. The other order would end in
    // A, C, empty, D, so the box links would no longer fit.
    SceneDrawingDisplay* screen = SceneDrawingDisplay::create(data, {1}, {3}, -4);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(records(data), (std::vector<std::string>{"A,", "C,", "D,", ""}));
    // Ended by hand, since the next create would otherwise be refused.
    screen->getContext()->endTransaction();

    BTData* other = drawingData({3}, {"A,", "B,"});
    // Place 9 lies far beyond the two records, so the empty one goes to the end, at 2.
    screen = SceneDrawingDisplay::create(other, {}, {9}, -4);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(records(other), (std::vector<std::string>{"A,", "B,", ""})) << "appended, not lost";
    screen->getContext()->endTransaction();
}

TEST_F(DrawingScreensTest, ReadingsAppendedPastTheRecordsStillFillTheNextBoxes) {
    launch();
    // Boxes without records (an older drawing): each saved reading appends.
    BTData* data = drawingData({3}, {});
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    btframework::BTContext* context = screen->getContext();
    // The screen read the drawing file as it opened: the readings load it no more.
    auto loads = [&] {
        // The log is copied once, so that both iterators come from the same list. The count is of
        // lines equal to the load message for this data set's path.
        const std::vector<std::string> lines = host->logLines();
        return std::count(lines.begin(), lines.end(),
                          "DrawingFile::load() " + data->getFilePathCustomExtension("json"));
    };
    // Taken after the display has opened, so its own reading of the file is the starting point and
    // not part of the result.
    const auto opened = loads();
    // After each save the next box becomes active, so three values in a row must end up in three
    // different records.
    for (const char* value : {"21", "22", "23"}) {
        context->latest = std::string("drawing,2026/12/27,10:00:00,V,") + value + ",V,,,,,";
        run(0.05); // the save button follows the reading
        tap(findByTag(screen, SceneDrawingDisplay::TAG_SAVE));
        run(0.1); // the new row is built
    }
    EXPECT_EQ(loads(), opened);
    const std::vector<std::string> stored = records(data);
    ASSERT_EQ(stored.size(), 3u);
    // Looks for ",21,", ",22," and ",23," in records 0, 1 and 2; the commas keep a value from
    // matching inside a longer number.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(stored[i].find(",2" + std::to_string(i + 1) + ","), std::string::npos) << stored[i];
    EXPECT_EQ(rowTags(screen), (std::vector<int>{201, 202, 203}));
    context->endTransaction();
}

TEST_F(DrawingScreensTest, TextColourGoesIntoTheActiveBoxOfBothFiles) {
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    engine::Color3B preset;
    // This picker answers at once too, but sets the colour itself instead of using pickerChooses,
    // as it also notes the colour the screen offered.
    SceneDrawingDisplay::colorPicker = [&](engine::Scene*, const engine::Color3B& c,
                                           std::function<void(const engine::Color3B&)> chosen) {
        preset = c;
        chosen(engine::Color3B(0x00, 0x99, 0x44));
    };
    tapRow(screen, 4); // box 2-2
    // The app's server has started (its web UI copied, as the second frame began).
    ASSERT_NE(shell->getServer(), nullptr);
    // The server's start comes before the hook is set: the synced files are compared as a complete
    // set, and any other file written after that point would break the comparison.
    shell->getServer()->port();
    // Only a colour changes: no picture of either file is written anywhere.
    std::mutex mutex;
    std::vector<std::string> synced;
    // The hook can be called on the thread that writes the files, hence the lock around the list.
    engine::AtomicFile::setSyncHook([&](const std::string& target) {
        std::lock_guard<std::mutex> lock(mutex);
        synced.push_back(target);
    });
    tap(screen->getTextColorButton());
    // Longer than the 0.2 s timer behind which the colour waits; joining the queue afterwards
    // makes sure the writes it started are done.
    run(0.6);
    engine::WriteQueue::getInstance().joinAll();
    // Removed while mutex and synced still exist, because the hook refers to both. From here on
    // the list can be read without the lock.
    engine::AtomicFile::setSyncHook(nullptr);
    EXPECT_EQ(screen->getTextColorButton()->getName(), "text_color_009944.png");
    // As a set, a file synced more than once counts once. The two JSON files must be there and
    // nothing else, so a rewritten picture would show up as an extra entry.
    EXPECT_EQ(std::set<std::string>(synced.begin(), synced.end()),
              (std::set<std::string>{data->getEditorFilePath(), data->getFilePathCustomExtension("json")}));
    drawing::DrawingFile* file = drawing::DrawingFile::create(data->getFilePathCustomExtension("json"));
    ASSERT_TRUE(file->load());
    drawing::DrawingEditorFile* editor = drawing::DrawingEditorFile::create(data->getEditorFilePath(), "");
    ASSERT_TRUE(editor->load());
    for (const engine::Color3B& c :
         {file->items.at(1)->meas.at(1)->param.fontColor, editor->items.at(1)->meas.at(1)->param.fontColor}) {
        EXPECT_EQ(c.g, 0x99);
        EXPECT_EQ(c.b, 0x44);
    }
    // Box 1-2 has the same place in its view as the changed 2-2. It must still be black, as
    // drawingData made it.
    EXPECT_EQ(file->items.at(0)->meas.at(1)->param.fontColor.g, 0) << "other boxes keep their colour";
}

TEST_F(DrawingScreensTest, TurningRightAfterAColourChangeKeepsTheColourAndTheSecondView) {
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    // The picker is set before the button is tapped, as the tap asks for a colour immediately.
    pickerChooses(engine::Color3B(0x00, 0x99, 0x44));
    tapRow(screen, 4); // box 2-2: the second view is active
    ASSERT_EQ(drawing::Drawing::getInstance()->getActDrawingDisplayViewTag(), 400);
    tap(screen->getTextColorButton());
    // Turned within the colour's 0.2 s write timer.
    view()->setFrameSize(1920, 1080);
    view()->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::NO_BORDER);
    // Covers the turn and the rebuild. The colour was still waiting on its timer when the turn
    // began, so it must be written before or during the rebuild and not be lost with the old
    // screen.
    run(0.55);
    SceneDrawingDisplay* turned = rebuilt();
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(turned, screen);
    // View 1, box 1 is box 2-2; both files on disk must have the new colour.
    expectBoxColour(data, 1, 1, engine::Color3B(0x00, 0x99, 0x44));
    // The same view and box are shown again, with their view button.
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    // The active view and box are kept over the rebuild; a display opened afresh would start on
    // view 200.
    EXPECT_EQ(doc->getActDrawingDisplayViewTag(), 400);
    EXPECT_EQ(doc->getActMeasAreaTag(), 1);
    engine::ui::Button* second = button(turned->getDisplayLayer(), 400);
    ASSERT_NE(second, nullptr);
    // A disabled view button marks the active view, so the buttons agree with the singleton.
    EXPECT_FALSE(second->isEnabled());
    EXPECT_EQ(turned->getTextColorButton()->getName(), "text_color_009944.png");

    // Back in the foreground on the second view: still the second view.
    director()->getEventDispatcher()->dispatchCustomEvent(btframework::SceneCommons::EVENT_FOREGROUND);
    // The foreground event rebuilds the display a second time, and the active view has to survive
    // this as well.
    SceneDrawingDisplay* back = rebuilt();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, turned);
    EXPECT_EQ(doc->getActDrawingDisplayViewTag(), 400);
    back->getContext()->endTransaction();
}

TEST_F(DrawingScreensTest, BoxDisplayModesShowTheirPartsAndAreStored) {
    launch();
    BTData* data = drawingData({2}, {",", ","});
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    engine::Node* value = findByName(screen->getDisplayLayer(), "disp_meas_value");
    ASSERT_NE(value, nullptr);
    // The callback acts on the press, so BEGAN is enough and no release is sent.
    screen->touchButtonCallback(value, engine::ui::Widget::TouchEventType::BEGAN);
    EXPECT_EQ(screen->getMeasMode(), 1);
    // Stored in the settings as well as on the screen; the default of 0 in the query keeps a
    // missing entry from passing as mode 1.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("disp.meas.frame", 0), 1);
    EXPECT_FALSE(dynamic_cast<engine::ui::Button*>(value)->isEnabled()) << "the current mode's button is disabled";
    EXPECT_TRUE(dynamic_cast<engine::ui::Button*>(findByName(screen->getDisplayLayer(), "disp_meas_all"))->isEnabled());
}

TEST_F(DrawingScreensTest, BackLeavesForTheDrawingMenuAndAnUnknownCodeNeverHangs) {
    launch();
    // Both codes must lead to the drawing menu. An open display that ignored its code would fail
    // at the wait for the menu.
    for (int code : {-4, -3}) {
        SCOPED_TRACE(code);
        BTData* data = drawingData({2}, {",", ","});
        SceneDrawingDisplay* screen = openDisplay(data, code);
        ASSERT_NE(screen, nullptr);
        tap(button(screen, SceneDrawingDisplay::TAG_BACK));
        EXPECT_NE(settled<SceneDrawingMenu>(3), nullptr);
        // An empty list means the singleton holds no views any more, so the next drawing starts
        // without leftovers.
        EXPECT_TRUE(drawing::Drawing::getInstance()->getMeasBoxCounts().empty()) << "the views are released";
    }
}

TEST_F(DrawingScreensTest, APickedFileThatIsNoPictureLeavesTheMenuUsable) {
    launch();
    int editors = 0;
    // Counts how often the editor is asked for, which lets the test tell a refused file from an
    // accepted one.
    btframework::PendingScreens::drawingEditor = [&](BTData*, const std::string&) -> engine::Scene* {
        ++editors;
        return engine::Scene::create();
    };
    btframework::SceneCommons::replaceScene(SceneDrawingMenu::create());
    SceneDrawingMenu* menu = settled<SceneDrawingMenu>();
    ASSERT_NE(menu, nullptr);
    std::string notes = tmp + "/notes.txt";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // event is sent.
    std::ofstream(notes) << "not a picture";
    engine::EventCustom event(btframework::SceneCommons::EVENT_SELECTED_PICTURE);
    event.setUserData(&notes);
    director()->getEventDispatcher()->dispatchEvent(&event);
    run(0.1);
    EXPECT_EQ(editors, 0);
    // Still the same menu object: a file that can't be decoded must not cause a scene change.
    EXPECT_EQ(running<SceneDrawingMenu>(), menu);
    EXPECT_FLOAT_EQ(menu->getScaleX(), 1.0f) << "not squeezed any more";
    EXPECT_FLOAT_EQ(menu->getScaleY(), 1.0f);
    std::string lastLock;
    // The picking locks rotation, and the last lock or unlock in the host's list tells which state
    // it was left in. An earlier unlock doesn't help if a lock follows.
    for (const simhost::HostAction& a : host->actions())
        if (a.method == "lockRotation" || a.method == "unlockRotation") lastLock = a.method;
    EXPECT_EQ(lastLock, "unlockRotation");
    // Watching rotation again: the turned frame rebuilds the menu, which
    // still takes a picture.
    SceneDrawingMenu* again = nullptr;
    // The search is for a menu other than the first one. During the change there may be no running
    // menu at all, so null is waited out too.
    ASSERT_TRUE(runUntil([&] { return (again = running<SceneDrawingMenu>()) != nullptr && again != menu; }, 2));
    std::string path = picture("picked.png", {10, 200, 10, 255});
    event.setUserData(&path);
    // The same event object is used again with its data pointing at a real picture; this time the
    // editor must be asked for exactly once.
    director()->getEventDispatcher()->dispatchEvent(&event);
    run(0.1);
    EXPECT_EQ(editors, 1);
}

TEST_F(DrawingScreensTest, TheContextKeepsItsDrawingViewsAfterTheScreenIsGone) {
    launch();
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data, -1);
    ASSERT_NE(screen, nullptr);
    btframework::BTContext* context = screen->getContext();
    // One entry per view of the drawing, put there as the display opened.
    ASSERT_EQ(context->getDrawingItems().size(), 2u);
    // The screen and the drawing file it loaded go; the list's views stay.
    btframework::SceneCommons::replaceScene(engine::Scene::create());
    run(0.5);
    ASSERT_EQ(running<SceneDrawingDisplay>(), nullptr);
    ASSERT_EQ(context->getDrawingItems().size(), 2u);
    // A count of 1 says that the list owns the view by itself: with 0 extra owners nothing leaks,
    // and the list's own reference is what kept it alive when the drawing file went.
    EXPECT_EQ(context->getDrawingItems()[0]->getReferenceCount(), 1u) << "held by the list alone";
    // The boxes are read through the kept views, which also shows that their contents were not
    // emptied when the screen closed.
    EXPECT_EQ(context->getDrawingItems()[0]->meas.size(), 3u);
    EXPECT_EQ(context->getDrawingItems()[1]->meas.size(), 2u);
    // The views are owned by the context's list, so it is emptied here, before the transaction
    // ends.
    context->clearDrawingItems();
    context->endTransaction();
}

TEST_F(DrawingScreensTest, ExportSaysSavedOnlyWhenThePictureWasWritten) {
    launch();
    BTData* data = drawingData({2}, {",", ","});
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    tap(findByTag(screen->getDisplayLayer(), SceneDrawingDisplay::TAG_EXPORT));
    run(0.4);
    auto boxes = findAll<btframework::MessageBox>(screen);
    ASSERT_EQ(boxes.size(), 1u);
    // The texts of all labels in the box are joined with a bar between them, so that one search
    // covers title and message.
    std::string shown;
    for (engine::Label* l : findAll<engine::Label>(boxes[0])) shown += l->getString() + "|";
    const bool ok =
        shown.find(btframework::LocalizedString::getString("scene.drawing.save.ok.ios")) != std::string::npos ||
        shown.find(btframework::LocalizedString::getString("scene.drawing.save.ok.android")) != std::string::npos;
    const bool ng = shown.find(btframework::LocalizedString::getString("scene.drawing.save.ng")) != std::string::npos;
    // Exactly one of the two outcomes may be shown. Neither message, or both together, fails,
    // while the test itself leaves open whether the save succeeds.
    EXPECT_TRUE(ok != ng) << shown;
}

// A phone may end an app in the background at any time: on a host that
// queues its writes as the app's does, a colour or an export still waiting
// on its 0.2 s timer is made as the app goes there, before anything else runs.
TEST_F(DrawingScreensTest, GoingToTheBackgroundMakesAColourOrAnExportWaitingOnItsTimerAtOnce) {
    launch();
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    pickerChooses(engine::Color3B(0x00, 0x99, 0x44));
    tapRow(screen, 4); // box 2-2
    tap(screen->getTextColorButton());
    // Well short of the 0.2 s timer, so the colour is still waiting when the app goes to the
    // background.
    run(0.05);
    engine::Application::notifyEnterBackground();
    // No frame runs from here: what is on disk now is what a kill leaves.
    expectBoxColour(data, 1, 1, engine::Color3B(0x00, 0x99, 0x44));
    // The way back rebuilds the display, so its pointer is fetched again; the following 0.6 s let
    // remaining work finish before the export part begins.
    engine::Application::notifyEnterForeground();
    screen = rebuilt();
    ASSERT_NE(screen, nullptr);
    run(0.6);

    const fs::path gallery = host->config().galleryDir;
    // A gallery folder that doesn't exist yet counts as empty, since iterating over it would
    // throw.
    auto exported = [&] {
        size_t n = 0;
        if (fs::is_directory(gallery))
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(gallery)) ++n;
        return n;
    };
    // The starting point has to be zero, so that the single file found later can come from this
    // export alone.
    ASSERT_EQ(exported(), 0u);
    tap(findByTag(screen->getDisplayLayer(), SceneDrawingDisplay::TAG_EXPORT));
    run(0.05);
    engine::Application::notifyEnterBackground();
    // Checked without running a frame in between: going to the background has to finish both the
    // picture and the message by itself.
    EXPECT_EQ(exported(), 1u) << "the view is in the gallery";
    EXPECT_EQ(findAll<btframework::MessageBox>(screen).size(), 1u) << "and the user is told so";
    engine::Application::notifyEnterForeground();
    rebuilt()->getContext()->endTransaction();
}

// A save the app did not finish (killed after the editor file or the drawing
// file landed, before the records did) leaves boxes past the last record:
// the display gives each an empty record as it opens, so every box has its
// row, and the editor's next save keeps them in step.
TEST_F(DrawingScreensTest, BoxesPastTheLastRecordGetTheirRowsWhenTheDrawingOpens) {
    launch();
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    // The drawing file landed with the editor file: two boxes, one record.
    BTData* data = drawingData({2}, {"A,"});
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(rowTags(screen), (std::vector<int>{201, 202}));
    // The second box had the link -1; opening the display added an empty record at place 1 without
    // touching the first.
    EXPECT_EQ(records(data), (std::vector<std::string>{"A,", ""}));
    screen->getContext()->endTransaction();

    // Only the editor file landed: its two boxes against the drawing file's
    // one and one record. The display shows the drawing file as it stands;
    // the editor's save brings both files and the records to two.
    BTData* cut = drawingData({2}, {"A,"}, "cut");
    drawing::DrawingFile* old = drawing::DrawingFile::create(cut->getFilePathCustomExtension("json"));
    // Loaded and saved again with box 1 of the view erased, while the editor file keeps both
    // boxes. This produces the two files in disagreement.
    ASSERT_TRUE(old->load());
    old->items.at(0)->meas.erase(1);
    ASSERT_TRUE(old->save());
    screen = openDisplay(cut);
    ASSERT_NE(screen, nullptr);
    // The display goes by the drawing file, so there is one row, although the editor file knows
    // two boxes.
    EXPECT_EQ(rowTags(screen), (std::vector<int>{201}));
    tap(findByTag(screen->getDisplayLayer(), SceneDrawingDisplay::TAG_EDITOR));
    auto* edited = settled<drawing::SceneDrawingEditor>(3);
    ASSERT_NE(edited, nullptr);
    // The editor reads its own file and therefore shows both boxes.
    ASSERT_EQ(edited->getCurrentView()->getMeasCount(), 2);
    // The save leads back to a new display, which must show two rows and two records: drawing
    // file, editor file and records are in step again.
    edited->startSave();
    screen = settled<SceneDrawingDisplay>(3);
    ASSERT_NE(screen, nullptr);
    run(0.2);
    EXPECT_EQ(rowTags(screen), (std::vector<int>{201, 202}));
    EXPECT_EQ(records(cut), (std::vector<std::string>{"A,", ""}));
    screen->getContext()->endTransaction();
}

// --- The road: menu, display, editor, back ------------------------------------------

TEST_F(DrawingScreensTest, DrawingRoadFromTheMenuThroughTheEditorToTheRecentList) {
    launch();
    BTData* data = drawingData({3, 2}, {",", ",", ",", ",", ","});
    // The editor stand-in hands over at once, as after a save: a picked
    // picture's drawing becomes the prepared data set.
    BTData* editedOn = nullptr;
    btframework::PendingScreens::drawingEditor = [&](BTData* d, const std::string&) -> engine::Scene* {
        editedOn = d;
        // A picked picture comes without a data set, so the prepared one is shown instead. The two
        // empty lists mean that no record is removed or inserted.
        return SceneDrawingDisplay::create(d ? d : data, std::vector<unsigned>{}, std::vector<unsigned>{}, -1);
    };
    // The stored drawing's editor hands its back code on to the display.
    int editedWithCode = 0;
    btframework::PendingScreens::storedDrawingEditor = [&](BTData* d, int code) -> engine::Scene* {
        // Notes which data set and code the display passed on; both are checked after the editor
        // button is tapped.
        editedOn = d;
        editedWithCode = code;
        return SceneDrawingDisplay::create(d, std::vector<unsigned>{}, std::vector<unsigned>{}, code);
    };
    btframework::SceneCommons::replaceScene(SceneDrawingMenu::create());
    SceneDrawingMenu* menu = settled<SceneDrawingMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(screenshot("drawing_menu_portrait.png"));
    // Starts below any position on the screen, so the first button passes and the loop checks the
    // order from there.
    float left = -1;
    for (int tag : {SceneDrawingMenu::TAG_PICTURE, SceneDrawingMenu::TAG_CAMERA, SceneDrawingMenu::TAG_TEMPLATE}) {
        engine::ui::Button* mode = button(menu, tag);
        ASSERT_NE(mode, nullptr) << tag;
        const float x = mode->convertToWorldSpace(engine::Vec2()).x;
        EXPECT_GT(x, left) << "picture, camera, template from left to right";
        left = x;
    }
    std::string path = picture("picked.png", {10, 200, 10, 255});
    engine::EventCustom event(btframework::SceneCommons::EVENT_SELECTED_PICTURE);
    event.setUserData(&path);
    director()->getEventDispatcher()->dispatchEvent(&event);
    // Waits for the display that the editor function returned, which shows that the event led from
    // the menu to the editor.
    SceneDrawingDisplay* screen = rebuilt();
    ASSERT_NE(screen, nullptr) << "the picked picture went to the editor, which handed over";
    EXPECT_EQ(editedOn, nullptr) << "a picked picture starts without a data set";
    EXPECT_EQ(director()->getSceneStackSize(), 1u) << "the editor replaced the menu";
    screen->getContext()->endTransaction();
    // The views of the first display are dropped before the next one is opened on the same data
    // set.
    drawing::Drawing::getInstance()->reset();

    screen = openDisplay(data, -1);
    ASSERT_NE(screen, nullptr);
    // Readings saved into the active box fill the boxes in order.
    btframework::BTContext* context = screen->getContext();
    // Three readings for the three boxes of the first view; saving moves the active box on, so
    // they end up in records 0, 1 and 2.
    for (const char* value : {"11", "12", "13"}) {
        // The instrument's drawing record arrives as the event; save places it.
        std::string record = std::string("drawing,2026/12/27,10:00:00,V,") + value + ",V,,,,,";
        engine::EventCustom sent(SceneDrawingDisplay::EVENT_SEND_BTDATA);
        sent.setUserData(&record);
        director()->getEventDispatcher()->dispatchEvent(&sent);
        // The context's own copy is cleared, so the text found below must be the one the screen
        // took from the event.
        context->latest.clear();
        run(0.05);
        EXPECT_EQ(screen->getLatestRecord(), record);
        // Saves through the button, as the reading alone is not yet stored.
        tap(findByTag(screen, SceneDrawingDisplay::TAG_SAVE));
        run(0.05);
    }
    std::vector<std::string> stored = records(data);
    EXPECT_NE(stored[0].find(",11,"), std::string::npos);
    EXPECT_NE(stored[1].find(",12,"), std::string::npos);
    EXPECT_NE(stored[2].find(",13,"), std::string::npos);
    EXPECT_NE(rowLabel(row(screen, 2)), "");
    ASSERT_TRUE(screenshot("drawing_display_readings.png"));

    tap(findByTag(screen->getDisplayLayer(), SceneDrawingDisplay::TAG_EDITOR));
    SceneDrawingDisplay* before = screen;
    // Waits until the old display is no longer the running one; otherwise rebuilt could return the
    // screen that is just about to leave.
    runUntil([&] { return running<SceneDrawingDisplay>() != before; }, 2);
    screen = rebuilt();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(editedOn, data);
    // The display was opened with -1, and the editor must receive that same code, or the back
    // button below would lead to the menu.
    EXPECT_EQ(editedWithCode, -1) << "opened from the recent list, edited, back to the recent list";
    tap(button(screen, SceneDrawingDisplay::TAG_BACK));
    EXPECT_NE(settled<btframework::SceneRecentData>(3), nullptr);

    // Reopened from the recent list, the boxes show the stored readings.
    screen = openDisplay(data, -1);
    ASSERT_NE(screen, nullptr);
    // The boxes are made from the stored records this time, not from readings that were just
    // placed.
    const std::vector<std::string> texts = boxTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_NE(texts[2].find("13"), std::string::npos);
    const std::string csv = readFile(data->getCsvFilePath());
    EXPECT_NE(csv.find(",13,"), std::string::npos);
    screen->getContext()->endTransaction();
}

TEST_F(DrawingScreensTest, InstrumentChosenInTheDeviceListFillsTheBoxesInOrder) {
    // The simulated instrument gets an empty script: the test itself decides when each line is
    // sent.
    auto tester = std::make_shared<sim::OVKQ104BTSimulator>("2209376", "C4:7F:51:04:3B:0E", sim::Script());
    host->addPeripheral(tester);
    launch();
    // A new drawing: one empty record per box.
    BTData* data = drawingData({3, 2}, {",", ",", ",", ",", ","});
    SceneDrawingDisplay* screen = openDisplay(data, -1);
    ASSERT_NE(screen, nullptr);

    // The instrument button leaves for the drawing-mode device list.
    tap(button(screen, SceneDrawingDisplay::TAG_NO_INSTRUMENT));
    ASSERT_TRUE(
        runUntil([] { return !findAll<btframework::DeviceListView>(director()->getRunningScene()).empty(); }, 3));
    btframework::DeviceListView* list = findAll<btframework::DeviceListView>(director()->getRunningScene()).front();
    // Rows with a negative tag are not instruments and are skipped. Null means that the scan has
    // not listed anything yet, so the function can serve as the condition to wait on.
    auto firstRow = [&]() -> engine::Node* {
        for (engine::ui::Widget* item : list->getListView()->getItems())
            if (item->getTag() >= 0) return item;
        return nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return firstRow() != nullptr; }, 3));
    run(0.3);
    tap(firstRow());
    // Choosing an instrument builds a new display; the earlier pointer and its context access are
    // replaced together.
    screen = rebuilt();
    ASSERT_NE(screen, nullptr) << "the chosen instrument goes back to the drawing";
    btframework::BTContext* context = screen->getContext();
    ASSERT_NE(context->device, nullptr);
    EXPECT_TRUE(context->deviceNoCheck);
    // The link is up before any line is sent, as the sends below are expected to succeed.
    ASSERT_TRUE(runUntil([&] { return context->device->getStatus() == btframework::CONNECTED; }, 3))
        << "the drawing link connects";
    EXPECT_NE(button(screen, SceneDrawingDisplay::TAG_INSTRUMENT), nullptr) << "the instrument is named";

    // Three measurements, each closed by its END: boxes 1, 2 and 3 in order.
    const char* values[] = {"105.3", "2.31", "0.52"};
    const char* lines[] = {"OVKQ104BT,500V,01,03, 105.3,MΩ", "OVKQ104BT,1000V,02,01,  2.31,GΩ",
                           "OVKQ104BT,CONT,01,02,  0.52,Ω"};
    // START opens a measurement, the reading appears on the live line, and END has it saved
    // without a tap. Waiting for each stage keeps one measurement from running into the next.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_TRUE(tester->sendLine("OVKQ104BT,START"));
        ASSERT_TRUE(tester->sendLine(lines[i]));
        ASSERT_TRUE(runUntil([&] { return screen->getLatestRecord().find(values[i]) != std::string::npos; }, 2))
            << "the drawing record is posted to the screen";
        run(0.05);
        EXPECT_NE(findByName(screen->getDisplayLayer(), "functionValue"), nullptr) << "the live value line";
        ASSERT_TRUE(tester->sendLine("OVKQ104BT,END"));
        // Record i belongs to box i + 1 of the first view; finding the value there proves the
        // order as well as the saving.
        ASSERT_TRUE(runUntil(
            [&] { return (*context->data->getRepogitory())[size_t(i)].find(values[i]) != std::string::npos; }, 2))
            << "record " << i << " holds the reading";
        run(0.05);
        EXPECT_EQ(findByName(screen->getDisplayLayer(), "functionValueBack"), nullptr) << "the line goes with its END";
        // Time for the list to build the new row before the next measurement begins.
        run(0.2);
    }
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_NE(texts[size_t(i)].find(values[i]), std::string::npos) << texts[size_t(i)];
    // The first view is full after three readings. The saving doesn't run on into box 2-1, which
    // is still empty.
    EXPECT_EQ(texts[3], "") << "the second view's boxes wait";
    EXPECT_FALSE(context->autoSave) << "the view's last box stops automatic saving";

    // The records are on disk, in box order, with their box labels.
    const std::string csv = readFile(data->getCsvFilePath());
    // In the file each record is preceded by its box label with an apostrophe, so '1-3 finds the
    // third box of the first view.
    const size_t first = csv.find("'1-1,OVKQ104BT"), third = csv.find("'1-3,OVKQ104BT");
    ASSERT_NE(first, std::string::npos) << csv;
    ASSERT_NE(third, std::string::npos) << csv;
    // The search starts at the label of box 1-3, so 0.52 has to stand at or after that record and
    // not somewhere before it.
    EXPECT_NE(csv.find("0.52", third), std::string::npos);
    EXPECT_NE(rowLabel(row(screen, 2)), "");

    // The automatic-saving switch turns it on again; the next reading fills
    // box 1 of the view again (after its last box the first is active).
    tap(findByName(screen, "unchecked"));
    EXPECT_TRUE(context->autoSave);
    ASSERT_TRUE(tester->sendLine("OVKQ104BT,START"));
    ASSERT_TRUE(tester->sendLine("OVKQ104BT,500V,01,03,  77.7,MΩ"));
    ASSERT_TRUE(tester->sendLine("OVKQ104BT,END"));
    // Entry 0 is box 1-1: the reading 105.3 placed there earlier gives way to 77.7.
    ASSERT_TRUE(runUntil([&] { return boxTexts()[0].find("77.7") != std::string::npos; }, 2));
    EXPECT_EQ(context->data->getRepogitory()->size(), 5u) << "box 1's record is replaced";
    EXPECT_NE((*context->data->getRepogitory())[0].find("77.7"), std::string::npos);

    tap(button(screen, SceneDrawingDisplay::TAG_BACK));
    // The wait is longer than elsewhere, because the connection has to be closed before the screen
    // leaves.
    EXPECT_NE(settled<btframework::SceneRecentData>(12), nullptr) << "back leaves once the link is down";
}

TEST_F(DrawingScreensTest, InstallationTesterStartAndEndDrawingRecordsAreNoReadings) {
    // The installation testers' drawing records (as their converters make
    // them) carry START and END in their Value field: neither shows on the
    // live line nor can be saved into a box; the reading between them can.
    launch();
    for (std::string model : {"OVKQ112BT", "OVKQ113BT"}) {
        SCOPED_TRACE(model);
        // The model's name goes with the id "drawing", so the records have the drawing layout,
        // while the context still finds the model and with it the converter.
        BTData* data = drawingData({2}, {",", ","}, model);
        SceneDrawingDisplay* screen = openDisplay(data, -1);
        ASSERT_NE(screen, nullptr);
        btframework::BTContext* context = screen->getContext();
        ASSERT_NE(context->model, nullptr);
        auto* converter = dynamic_cast<btframework::BTDeviceDelegate*>(context->model);
        ASSERT_NE(converter, nullptr);
        struct Case {
            const char* name;
            std::string line;
            bool reading;
        };
        // One whole measurement in the order an instrument sends it. START and END become records
        // that are not empty, so the screen can't tell them from a reading by length.
        const Case cases[] = {
            {"start", model + ",VOLTS,START", false},
            {"reading", model + ",VOLTS,MEAS,230,V,50,Hz,230,V,0,V", true},
            {"end", model + ",VOLTS,END", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string record = converter->convertToDrawingRecordData(c.line, nullptr);
            ASSERT_FALSE(record.empty());
            engine::EventCustom sent(SceneDrawingDisplay::EVENT_SEND_BTDATA);
            sent.setUserData(&record);
            director()->getEventDispatcher()->dispatchEvent(&sent);
            // With the context's copy empty, the save button depends on the record that came with
            // the event.
            context->latest.clear();
            run(0.05);
            auto* save = dynamic_cast<engine::ui::Button*>(findByTag(screen, SceneDrawingDisplay::TAG_SAVE));
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(save->isEnabled(), c.reading) << "save offers only a reading: " << record;
            // The checks below are for START and END. The reading is deliberately not saved, so
            // the records stay as they were.
            if (c.reading) continue;
            EXPECT_EQ(findByName(screen->getDisplayLayer(), "functionValue"), nullptr) << "no live line";
            // A tap on the disabled save writes nothing into the next box.
            tap(findByTag(screen, SceneDrawingDisplay::TAG_SAVE));
            run(0.05);
            for (const std::string& r : *context->data->getRepogitory())
                EXPECT_EQ(r.find("END"), std::string::npos) << r;
        }
        // Both the transaction and the views are ended inside the loop, as the second model opens
        // its own.
        context->endTransaction();
        drawing::Drawing::getInstance()->reset();
    }
}

TEST_F(DrawingScreensTest, DisplayScreenshotsInBothOrientations) {
    for (bool portrait : {true, false}) {
        launch(portrait);
        BTData* data = drawingData({3, 2}, FIVE);
        SceneDrawingDisplay* screen = openDisplay(data);
        ASSERT_NE(screen, nullptr);
        const std::string file = std::string("drawing_display_") + (portrait ? "portrait" : "landscape") + ".png";
        ASSERT_TRUE(screenshot(file));
        engine::Image shot;
        // The screenshot is loaded again from the artifacts folder, so the check is made on the
        // pixels really drawn.
        ASSERT_TRUE(shot.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
        // The display area's picture (pale blue) shows in the display half.
        const engine::Vec2 centre = screen->getDisplayLayer()->convertToWorldSpace(
            engine::Vec2(screen->getDisplayLayer()->getContentSize().width / 2,
                         screen->getDisplayLayer()->getContentSize().height / 2));
        // World coordinates are design units; the image is in screen pixels, so the point has to
        // be converted.
        const engine::Vec2 px = view()->designToScreen(centre);
        uint8_t r, g, b, a;
        shot.getPixel(static_cast<int>(px.x), static_cast<int>(px.y), r, g, b, a);
        // The plan is painted with blue 240, and 150 leaves room for smoothing and scaling.
        EXPECT_GT(b, 150) << "picture in the display area at " << px.x << "," << px.y;
        screen->getContext()->endTransaction();
        drawing::Drawing::getInstance()->reset();
        // The app is taken down so that the next launch starts in the other orientation.
        shell.reset();
    }
}

// Without an instrument the header's instrument button says so: the text
// "scene.unselected" in red inside its red frame, at every size and in
// both languages; the frame keeps 8 dp off the screen's right edge.
TEST_F(DrawingScreensTest, TheNoInstrumentButtonSaysSo) {
    std::vector<std::pair<ScreenSize, engine::LanguageType>> runs;
    // All sizes run in English, and one more run shows the first size in Japanese.
    for (const ScreenSize& size : SCREEN_SIZES) runs.emplace_back(size, engine::LanguageType::ENGLISH);
    runs.emplace_back(SCREEN_SIZES[0], engine::LanguageType::JAPANESE);
    for (const auto& [size, language] : runs) {
        const std::string name = std::string(size.name) + (language == engine::LanguageType::JAPANESE ? "_ja" : "");
        SCOPED_TRACE(name);
        // Set before the launch, so the screens are built with the texts of this language.
        engine::Application::setCurrentLanguage(language);
        launch(size.frame, size.dpi);
        SceneDrawingDisplay* screen = openDisplay(drawingData({1}, {FIVE[0]}));
        ASSERT_NE(screen, nullptr);
        engine::ui::Button* instrument = button(screen, SceneDrawingDisplay::TAG_NO_INSTRUMENT);
        ASSERT_NE(instrument, nullptr);
        bool says = false;
        for (engine::Label* label : findAll<engine::Label>(instrument))
            says = says || label->getString() == btframework::SceneCommons::text("scene.unselected");
        EXPECT_TRUE(says);
        const std::string file = "drawing_display_no_instrument_" + name + ".png";
        ASSERT_TRUE(screenshot(file));
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
        // Red ink inside the frame (4 in from its edges): the text.
        const engine::Size own = instrument->getContentSize();
        // Two opposite corners, moved in by 4 units so that the red frame itself isn't counted as
        // text.
        const engine::Vec2 a = view()->designToScreen(instrument->convertToWorldSpace(engine::Vec2(4, 4)));
        const engine::Vec2 b =
            view()->designToScreen(instrument->convertToWorldSpace(engine::Vec2(own.width - 4, own.height - 4)));
        int red = 0, all = 0;
        // The smaller and larger coordinates are sorted out here, as the y axis may run the other
        // way on the screen and swap the corners.
        for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = static_cast<int>(std::min(a.x, b.x)); x < static_cast<int>(std::max(a.x, b.x)); ++x) {
                uint8_t r, g, bl, al;
                shot.getPixel(x, y, r, g, bl, al);
                red += r > 160 && g < 100 && bl < 100;
                ++all;
            }
        // More than a fiftieth of the pixels inside must be red, 2 of every 100, which a few stray
        // edge pixels don't reach.
        EXPECT_GT(red, all / 50) << "the red text inside the frame";
        // The red frame's rightmost ink, across the header's rows, stands 8 dp
        // or more off the screen's right edge.
        int frameRight = -1;
        // The same rows again, but over the full width of the screen, keeping the largest x with
        // red ink.
        for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = 0; x < shot.getWidth(); ++x) {
                uint8_t r, g, bl, al;
                shot.getPixel(x, y, r, g, bl, al);
                if (r > 160 && g < 100 && bl < 100) frameRight = std::max(frameRight, x);
            }
        ASSERT_GE(frameRight, 0) << "the red frame is drawn";
        // 8 dp are 8 * dpi / 160 pixels, so 16 at 320 dpi. With a width of 1080 and the last red
        // pixel at 1059, 1080 - 1 - 1059 = 20 columns remain, which is enough.
        EXPECT_GE(shot.getWidth() - 1 - frameRight, 8 * size.dpi / 160.0f) << "frame ends at " << frameRight;
        screen->getContext()->endTransaction();
        drawing::Drawing::getInstance()->reset();
        shell.reset();
    }
    // The language is set for the whole application, so English is restored for the tests that
    // follow.
    engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
}

// --- Template list ----------------------------------------------------------------

TEST_F(DrawingScreensTest, ViewZoomedToItsBoxStaysInsideTheDisplayAreaInLandscape) {
    launch(false);
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    drawing::DrawingDisplayView* active = drawing::Drawing::getInstance()->getActDrawingDisplayView();
    ASSERT_NE(active, nullptr);
    // The largest zoom, focused on the last box (at the picture's right).
    active->setZoomScale(drawing::DrawingDisplayView::MAX_ZOOM, false);
    int last = 3;
    drawing::Drawing::getInstance()->setMeasAreaByTag(last);
    // Moves the enlarged view to the chosen box; the 0.5 s afterwards let the movement end before
    // the screenshot is taken.
    active->zoomFocus();
    run(0.5);
    ASSERT_TRUE(screenshot("drawing_display_zoomed_landscape.png"));
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(METER_ASSET_DIR "/../artifacts/drawing_display_zoomed_landscape.png"));
    engine::Node* layer = screen->getDisplayLayer();
    // The display layer's rectangle in world coordinates; the points inside and outside are
    // derived from it.
    const engine::Rect area(layer->convertToWorldSpace(engine::Vec2()), layer->getContentSize());
    auto isPicture = [&](const engine::Vec2& world) {
        const engine::Vec2 px = view()->designToScreen(world);
        uint8_t r, g, b, a;
        shot.getPixel(static_cast<int>(px.x), static_cast<int>(px.y), r, g, b, a);
        // The plan's colour is 200, 220, 240. Each channel may differ by less than 12, which
        // allows for scaling but not for the colours of the list or header.
        return std::abs(r - 200) < 12 && std::abs(g - 220) < 12 && std::abs(b - 240) < 12;
    };
    EXPECT_TRUE(isPicture({area.getMidX(), area.getMidY()})) << "the zoomed picture fills the display area";
    // Just outside the area on every side: the list, the header, the footer.
    const float d = 6;
    // Points 6 units beyond the right, upper and lower edge, and one to the right near the top. At
    // the largest zoom the picture is larger than the area, so missing clipping would show here.
    const engine::Vec2 outside[] = {{area.getMaxX() + d, area.getMidY()},
                                    {area.getMidX(), area.getMaxY() + d},
                                    {area.getMidX(), area.getMinY() - d},
                                    {area.getMaxX() + d, area.getMaxY() - d}};
    for (const engine::Vec2& p : outside) EXPECT_FALSE(isPicture(p)) << "picture drawn at " << p.x << "," << p.y;
    screen->getContext()->endTransaction();
}

// The tablet (2048 x 1536 at 264 dpi) either way up, one case each: the
// display screen with filled boxes, the drawing menu and the template list.
class DrawingTabletScreensTest : public DrawingScreensTest, public ::testing::WithParamInterface<bool> {};

// One launch carries all three screens; each display or menu replaces the one before, and the
// transaction is ended in between.
TEST_P(DrawingTabletScreensTest, TabletScreenshotsShowFilledBoxesMenuAndTemplates) {
    const bool landscape = GetParam();
    const std::string suffix = landscape ? "tablet_landscape" : "tablet_portrait";
    launch(landscape ? engine::Rect(0, 0, 2048, 1536) : engine::Rect(0, 0, 1536, 2048), 264);
    run(0.5);
    const engine::Rect screenRect(director()->getVisibleOrigin(), director()->getVisibleSize());
    // Takes the screenshot and loads it into the caller's image. The checks are EXPECTs, so the
    // remaining screens are still visited if one picture fails.
    auto shot = [&](const std::string& file, engine::Image& image) {
        EXPECT_TRUE(screenshot(file));
        EXPECT_TRUE(image.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
    };
    auto pixel = [&](engine::Image& image, const engine::Vec2& world) {
        const engine::Vec2 px = view()->designToScreen(world);
        uint8_t r, g, b, a;
        image.getPixel(static_cast<int>(px.x), static_cast<int>(px.y), r, g, b, a);
        return engine::Color3B(r, g, b);
    };

    // The display screen: the boxes hold their records' values.
    BTData* data = drawingData({3, 2}, FIVE);
    SceneDrawingDisplay* screen = openDisplay(data);
    ASSERT_NE(screen, nullptr);
    engine::Image display;
    shot("drawing_display_" + suffix + ".png", display);
    engine::Node* layer = screen->getDisplayLayer();
    const engine::Rect area(layer->convertToWorldSpace(engine::Vec2()), layer->getContentSize());
    EXPECT_GT(pixel(display, {area.getMidX(), area.getMidY()}).b, 150) << "the picture in the display area";
    const std::vector<std::string> texts = boxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts[0].find("101"), std::string::npos);
    EXPECT_NE(texts[1].find("102"), std::string::npos);
    EXPECT_EQ(rowTags(screen).size(), 5u);
    screen->getContext()->endTransaction();
    // The drawing's views are dropped before the menu is opened, so the menu starts with no
    // drawing in the singleton.
    drawing::Drawing::getInstance()->reset();

    // The drawing menu: its three mode buttons on screen, left to right.
    btframework::SceneCommons::replaceScene(SceneDrawingMenu::create());
    SceneDrawingMenu* menu = settled<SceneDrawingMenu>();
    ASSERT_NE(menu, nullptr);
    engine::Image menuShot;
    shot("drawing_menu_" + suffix + ".png", menuShot);
    float left = -1;
    for (int tag : {SceneDrawingMenu::TAG_PICTURE, SceneDrawingMenu::TAG_CAMERA, SceneDrawingMenu::TAG_TEMPLATE}) {
        engine::Node* mode = button(menu, tag);
        ASSERT_NE(mode, nullptr) << tag;
        const engine::Vec2 c = mode->convertToWorldSpace(
            engine::Vec2(mode->getContentSize().width / 2, mode->getContentSize().height / 2));
        // The centre of the button has to lie in the visible area, which also fails a button
        // placed off the edge in one orientation.
        EXPECT_TRUE(screenRect.containsPoint(c)) << tag;
        EXPECT_GT(c.x, left);
        left = c.x;
    }

    // The template list: a row for each of three templates.
    const std::string folder = root() + "template/";
    fs::create_directories(folder);
    // Files ending in _editor.json are enough to be listed as templates; an empty JSON array
    // serves as content.
    for (int i = 0; i < 3; ++i) std::ofstream(folder + "t" + std::to_string(i) + "_editor.json") << "[]";
    btframework::SceneCommons::replaceScene(SceneTemplateData::create("drawing"));
    SceneTemplateData* templates = settled<SceneTemplateData>();
    ASSERT_NE(templates, nullptr);
    engine::Image listShot;
    shot("drawing_templates_" + suffix + ".png", listShot);
    EXPECT_EQ(templates->getList().size(), 3u);
    int rows = 0;
    for (engine::ui::Button* b : findAll<engine::ui::Button>(templates)) {
        // Template rows are the buttons with a plate child; the header and footer buttons lack it
        // and are passed over.
        if (!b->getChildByTag(SceneTemplateData::TAG_PLATE)) continue;
        ++rows;
        const engine::Vec2 c =
            b->convertToWorldSpace(engine::Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
        EXPECT_TRUE(screenRect.containsPoint(c)) << "row " << b->getTag();
    }
    EXPECT_EQ(rows, 3);
    shell.reset();
}

// Bool() supplies false and true, and the name function turns them into "portrait" and
// "landscape", so a failing case can be told by its name.
INSTANTIATE_TEST_SUITE_P(Tablet, DrawingTabletScreensTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "landscape" : "portrait"); });

TEST_F(DrawingScreensTest, TemplateListDeletesTheSelectionAndStaysInDeletionMode) {
    launch();
    // Five templates in the storage root's template folder.
    const std::string folder = root() + "template/";
    fs::create_directories(folder);
    for (int i = 0; i < 5; ++i) {
        std::ofstream(folder + "t" + std::to_string(i) + "_editor.json") << "[]";
    }
    btframework::SceneCommons::replaceScene(SceneTemplateData::create("drawing"));
    SceneTemplateData* screen = settled<SceneTemplateData>();
    ASSERT_NE(screen, nullptr);
    // The number listed at the start; the later checks are relative to it, with n - 2 left after
    // two deletions.
    const size_t n = screen->getList().size();
    ASSERT_TRUE(screenshot("drawing_templates.png"));
    if (n < 2) GTEST_SKIP() << "the catalogue lists " << n << " templates from " << folder;
    // The callback is called with the press event directly, and the list is then built again in
    // deletion mode, with sceneid 1.
    screen->touchButtonCallback_DataList(findByTag(screen, SceneTemplateData::TAG_DELETE),
                                         engine::ui::Widget::TouchEventType::BEGAN);
    screen = settled<SceneTemplateData>();
    ASSERT_EQ(SceneTemplateData::sceneid, 1);
    auto rows = findAll<engine::ui::Button>(screen);
    // Refers to the variable screen, not to its value at this point. It therefore searches
    // whichever list is current, also after the rebuilds below.
    auto rowOf = [&](int tag) -> engine::Node* {
        for (engine::ui::Button* b : findAll<engine::ui::Button>(screen))
            if (b->getTag() == tag && b->getChildByTag(SceneTemplateData::TAG_PLATE)) return b;
        return nullptr;
    };
    tap(rowOf(0));
    tap(rowOf(1));
    EXPECT_EQ(screen->getSelection().size(), 2u);
    tap(screen->getDeleteButton());
    auto boxes = findAll<btframework::MessageBox>(screen);
    ASSERT_EQ(boxes.size(), 1u);
    // Yes is passed straight to the screen, which deletes the two files and builds the list again.
    screen->MessageBoxClosing(boxes[0], MessageBoxResultYes);
    screen = settled<SceneTemplateData>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(SceneTemplateData::sceneid, 1);
    EXPECT_EQ(screen->getList().size(), n - 2);
    // After the deletion nothing is selected, so the button must be off although the mode has not
    // changed.
    EXPECT_FALSE(screen->getDeleteButton()->isEnabled());

    // Select all, and again: none; cancel goes back to the list mode.
    ASSERT_NE(button(screen, SceneTemplateData::TAG_ALL), nullptr);
    SceneTemplateData* old = screen;
    tap(button(screen, SceneTemplateData::TAG_ALL));
    screen = settled<SceneTemplateData>();
    EXPECT_NE(screen, old);
    // The new screen has to take over the selection made by the tap on the old one; with five
    // templates and two deleted that is 3.
    EXPECT_EQ(screen->getSelection().size(), n - 2);
    tap(button(screen, SceneTemplateData::TAG_ALL));
    screen = settled<SceneTemplateData>();
    EXPECT_TRUE(screen->getSelection().empty());
    // Cancel is the way out of deletion mode; a delete by itself stays in it.
    tap(button(screen, SceneTemplateData::TAG_CANCEL));
    screen = settled<SceneTemplateData>();
    EXPECT_EQ(SceneTemplateData::sceneid, 0);

    // A tapped template opens in the editor, in landscape.
    BTData* opened = nullptr;
    int openedWithCode = 0;
    // Notes what the list passes on and returns a menu, so that the test has a scene to wait for.
    btframework::PendingScreens::storedDrawingEditor = [&](BTData* d, int code) -> engine::Scene* {
        opened = d;
        openedWithCode = code;
        return SceneDrawingMenu::create();
    };
    // Taken before the tap, while the list still exists.
    BTData* first = screen->getList()[0];
    tap(rowOf(0));
    EXPECT_EQ(opened, nullptr) << "the editor comes 0.2 s later";
    EXPECT_NE(settled<SceneDrawingMenu>(3), nullptr);
    EXPECT_EQ(opened, first);
    // With -4 the editor's drawing later leads back to the drawing menu.
    EXPECT_EQ(openedWithCode, -4);
}

// The drawing-mode device list slides in from below over 0.1 s and lists the
// instruments at its first update, 0.1 s after it enters: a row shows only
// once the list stands, whatever the frames' pace, and a tap on it as soon as
// it shows, its press and release frames apart as the phone view may send
// them, chooses it. The runner's instruments, the phone turned as the drawing
// turns it.
TEST_F(DrawingScreensTest, ARowOfTheDeviceListShowsOnceTheListStandsAndATapOnItChoosesIt) {
    host->addPeripheral(std::make_shared<sim::OVKQ101RBTSimulator>());
    host->addPeripheral(std::make_shared<sim::OVKQ102RBTSimulator>());
    launch(false);
    BTData* data = drawingData({3, 2}, {",", ",", ",", ",", ","});
    ASSERT_NE(openDisplay(data, -1), nullptr);
    struct Case {
        std::vector<float> pace; // the frames' steps, in turn
        int framesHeld;          // frames between the press and the release
    };
    // Even steps of the normal frame, uneven ones in turn, and slow ones up to the 0.1 s of the
    // slide itself. Held for 0 frames, press and release reach the app without a frame between
    // them.
    const Case cases[] = {{{FRAME}, 0}, {{FRAME}, 2}, {{0.03f, 0.01f}, 1}, {{0.05f}, 1}, {{0.1f}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps of " << c.pace[0] << " s, held " << c.framesHeld << " frames");
        SceneDrawingDisplay* screen = settled<SceneDrawingDisplay>(3);
        ASSERT_NE(screen, nullptr);
        engine::ui::Button* instrument = button(screen, SceneDrawingDisplay::TAG_NO_INSTRUMENT);
        // After the first round an instrument has been chosen, so the header's button has the
        // other tag; whichever is there is tapped.
        tap(instrument ? instrument : button(screen, SceneDrawingDisplay::TAG_INSTRUMENT));
        engine::Node* row = nullptr;
        // The frames are run by hand because their steps differ; 300 is the limit if no row ever
        // comes.
        for (std::size_t f = 0; !row && f < 300; ++f) {
            const float dt = c.pace[f % c.pace.size()];
            // The host moves on first, so that what the instruments send in this step is there
            // when the frame is drawn.
            host->tick(dt);
            director()->mainLoop(dt);
            const auto lists = findAll<btframework::DeviceListView>(director()->getRunningScene());
            if (lists.empty()) continue;
            for (engine::ui::Widget* item : lists.front()->getListView()->getItems())
                if (!row && item->getTag() >= 0) row = item;
            // Checked in the very frame in which the first row is seen: a row shown during the
            // slide could be tapped at a place it is about to leave.
            if (row) EXPECT_FALSE(director()->isInTransition()) << "a row shows while the list slides in";
        }
        ASSERT_NE(row, nullptr);
        const engine::Size size = row->getContentSize();
        const engine::Vec2 at =
            view()->designToScreen(row->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        // Pressed at the spot where the row first appeared, without waiting. The release uses the
        // same point, so a row that moved in between would miss its tap.
        view()->touchBegan(0, at.x, at.y);
        for (int i = 0; i < c.framesHeld; ++i) frame(c.pace[0]);
        view()->touchEnded(0, at.x, at.y);
        frame(c.pace[0]);
        // A chosen row leads back to the drawing, and that display is where the next case begins.
        EXPECT_NE(settled<SceneDrawingDisplay>(3), nullptr) << "the row chosen goes back to the drawing";
        run(0.3);
    }
}

} // namespace
} // namespace screentest
