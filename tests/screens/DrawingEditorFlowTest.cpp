// The drawing editor road on the simulated phone, by touches: a picture, a
// box of each kind, a second and third view, freehand strokes with the
// eraser, alignment, deleting items and a view, saving, and reopening the
// saved drawing.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScreenFlowFixture.h"
#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/BTDataRipository.h"
#include "core/LocalizedString.h"
#include "core/ReturnCode.h"
#include "drawing/DrawingControlPanel.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingEditorFileItem.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingFreehand.h"
#include "drawing/DrawingFreehandEditor.h"
#include "drawing/DrawingItem.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingShape.h"
#include "drawing/DrawingTextArea.h"
#include "drawing/DrawingTextAreaEditor.h"
#include "drawing/DrawingTextStamp.h"
#include "drawing/DrawingView.h"
#include "engine/EventDispatcher.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RefVector.h"
#include "engine/Sprite.h"
#include "engine/WriteQueue.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDrawingEditor.h"
#include "screens/SceneDrawingMenu.h"
#include "support/LandedFiles.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

namespace {

using drawing::DrawingControlPanel;
using drawing::DrawingView;
using drawing::SceneDrawingEditor;
using namespace screentest;

// Runs the editor in the launched app and replaces the display screen with a stub. Saving and
// leaving both end in that stub, so its three recorded values show the tests whether the editor
// left, with which data set and with which code.
class DrawingEditorFlowTest : public ScreenFlowTest {
protected:
    void SetUp() override {
        ScreenFlowTest::SetUp();
        launch(false);
        run(0.5);
        // Returns an empty scene, so the editor's change of screen goes through as usual. The
        // counter is what the save tests wait on, because a save is spread over several frames.
        btframework::PendingScreens::drawingDisplay = [this](btframework::BTData* data, int code) -> engine::Scene* {
            shownData = data;
            shownCode = code;
            ++displays;
            return engine::Scene::create();
        };
    }

    // Writes a picture of one flat colour into the test's temporary folder and returns its path.
    // Four bytes go to each pixel, so 800 x 600 needs 1,920,000 bytes.
    std::string picture(const std::string& name, int w, int h, engine::Color4B c) {
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = c.r, rgba[i + 1] = c.g, rgba[i + 2] = c.b, rgba[i + 3] = c.a;
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        const std::string path = tmp + "/" + name;
        EXPECT_TRUE(image.saveToPNG(path, true));
        return path;
    }

    // The editor on a picture, or (no picture) on the data set's stored drawing.
    SceneDrawingEditor* open(btframework::BTData* data, const std::string& path, int code = -4) {
        using btframework::PendingScreens;
        // An empty path picks the stored drawing, and only that branch passes the code on. With a
        // picture the code argument has no effect. A null data set stands for a new drawing, which
        // gets its data set at the first save.
        engine::Scene* next = path.empty() ? PendingScreens::make(PendingScreens::storedDrawingEditor, data, code)
                                           : PendingScreens::make(PendingScreens::drawingEditor, data, path);
        EXPECT_NE(next, nullptr);
        btframework::SceneCommons::replaceScene(next);
        return settled<SceneDrawingEditor>();
    }

    // World point at fractions of the current view's picture (from its top left).
    engine::Vec2 at(SceneDrawingEditor* editor, float fx, float fy) {
        // The fractions run down from the picture's top left, while world y runs up, so the height
        // share is subtracted from the host's top edge. With the host at (10, 20) and 400 high,
        // and the picture zoomed to 300 x 200, the fractions (0.5, 0.25) give x = 10 + 150 = 160
        // and y = 420 - 50 = 370. It needs a current view.
        engine::ui::Layout* host = editor->getCanvasHost();
        const engine::Size zoomed = editor->getCurrentView()->getZoomedSize();
        const engine::Vec2 origin = host->getPosition();
        const float top = origin.y + host->getContentSize().height;
        return engine::Vec2(origin.x + zoomed.width * fx, top - zoomed.height * fy);
    }
    void tapPicture(SceneDrawingEditor* editor, float fx, float fy) {
        // The frames after the tap let the editor act on it before the test taps again or counts
        // items.
        tapWorld(at(editor, fx, fy));
        run(0.1);
    }
    void openTab(SceneDrawingEditor* editor, int type) {
        // A tab button's tag is the tab's kind plus TAB_BIT, so the same sum works for the KIND
        // constants and for the plain number 0x600 of the arrange tab.
        tap(editor->getControlPanel()->getChildByTag(type + DrawingControlPanel::TAB_BIT));
        run(0.1);
    }
    void tapSubMenu(SceneDrawingEditor* editor, int tag) {
        // The button is looked up in the tool panel, so callers open the tab that holds it first.
        tap(findByTag(editor->getControlPanel()->getToolPanel(), tag));
        run(0.1);
    }
    void answerYes(SceneDrawingEditor* editor) {
        auto boxes = findAll<btframework::MessageBox>(editor);
        // Exactly one message may be open, otherwise the Yes could go to a leftover one. A failed
        // ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_EQ(boxes.size(), 1u);
        tap(findByTag(boxes[0], MessageBoxResultYes));
        run(0.3);
    }
    template <typename T>
    static size_t countOf(DrawingView* view) {
        // A view keeps items of every kind in one list, so the kind is found by a cast. Classes
        // derived from T count as well.
        return static_cast<size_t>(std::count_if(view->getItems().begin(), view->getItems().end(),
                                                 [](auto* item) { return dynamic_cast<T*>(item) != nullptr; }));
    }
    // What the editor file holds, pictures aside: one line per item.
    static std::string editorSummary(const std::string& path) {
        // Turns a saved file into text, so that two saves can be compared with one string
        // comparison that shows the differing line when it fails.
        drawing::DrawingEditorFile* file = drawing::DrawingEditorFile::create(path, "");
        file->load();
        std::string out;
        // Positions are rounded to a tenth and sizes to whole numbers, so tiny float differences
        // from loading and saving don't count as changes. The stacking order z and the kind's own
        // value are compared exactly.
        auto place = [&](const char* kind, const drawing::DrawingFileItemValue* v, const std::string& extra) {
            char line[160];
            std::snprintf(line, sizeof line, "%s %.1f %.1f %d %.0f %.0f %s\n", kind, v->x, v->y, v->z, v->width,
                          v->height, extra.c_str());
            out += line;
        };
        // Within a view the kinds are written in a fixed order, and items of one kind in their
        // stored order. A changed order within a kind therefore shows up as a difference.
        for (drawing::DrawingEditorFileItem* view : file->items) {
            out += "view\n";
            for (auto* m : view->meas) place("meas", m, std::to_string(m->no));
            for (auto* t : view->text) place("text", t, t->param.text);
            for (auto* t : view->textStamp) place("textStamp", t, t->param.text);
            for (auto* sh : view->shape) place("shape", sh, sh->type);
            // A freehand picture's stored size follows its decoded picture,
            // which the drawing model rounds on each load; its place is kept.
            for (auto* f : view->freehand)
                out += "freehand " + std::to_string(int(f->x)) + " " + std::to_string(int(f->y)) + "\n";
        }
        return out;
    }

    // The data set of the latest display. The fixture takes no reference of its own, so tests that
    // reopen the drawing later retain it themselves.
    btframework::BTData* shownData = nullptr;
    int shownCode = 0;
    // Never set back within a test, so a second save is awaited as "more than 1".
    int displays = 0;
};

// One long run in which each step builds on the state left by the one before. The counts checked
// after saving come from the boxes that survive here: one in the first view and two in the second.
TEST_F(DrawingEditorFlowTest, ADrawingIsMadeSavedAndReopenedThroughTheScreens) {
    SceneDrawingEditor* editor = open(nullptr, picture("plan.png", 800, 600, {200, 220, 240, 255}));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->getViews().size(), 1u);

    // Three measured-value boxes (the panel opens on that tab).
    for (float fx : {0.2f, 0.5f, 0.8f}) tapPicture(editor, fx, 0.3f);
    // Kept for the whole first half: it still points to the first view after other views have
    // become the current one.
    DrawingView* first = editor->getCurrentView();
    ASSERT_EQ(first->getMeasCount(), 3);

    // A shape, a text stamp and a text.
    openTab(editor, drawing::KIND_SHAPE);
    tapPicture(editor, 0.5f, 0.6f);
    EXPECT_EQ(countOf<drawing::DrawingShape>(first), 1u);
    openTab(editor, drawing::KIND_STAMP);
    tapPicture(editor, 0.2f, 0.8f);
    EXPECT_EQ(countOf<drawing::DrawingTextStamp>(first), 1u);
    openTab(editor, drawing::KIND_TEXT);
    // Unlike a shape or a stamp, a text is not placed by the tap alone. The tap opens an input
    // panel, and the item is made when that panel is confirmed.
    tapPicture(editor, 0.7f, 0.8f);
    auto texts = findAll<drawing::DrawingTextAreaEditor>(editor);
    ASSERT_EQ(texts.size(), 1u);
    // The text has leading spaces, a comma and a semicolon, all of which must be gone from the
    // item: "  Panel, A;" becomes "Panel A".
    texts[0]->getEditBox()->setText("  Panel, A;");
    // No real keyboard ends the input here, so the test makes the edit box's closing call itself.
    texts[0]->editBoxEditingDidEnd(texts[0]->getEditBox());
    run(0.3); // the panel has slid in
    tap(findByTag(texts[0], drawing::DrawingTextAreaEditor::TAG_OK));
    run(0.2);
    ASSERT_EQ(countOf<drawing::DrawingTextArea>(first), 1u);
    for (auto* item : first->getItems())
        if (auto* text = dynamic_cast<drawing::DrawingTextArea*>(item)) {
            EXPECT_EQ(text->getParam().text, "Panel A");
        }

    // A freehand stroke, partly erased.
    openTab(editor, drawing::KIND_FREEHAND);
    tapPicture(editor, 0.4f, 0.4f);
    auto pens = findAll<drawing::DrawingFreehandEditor>(editor);
    ASSERT_EQ(pens.size(), 1u);
    run(0.3);
    const engine::Rect area = pens[0]->getArea();
    // The stroke runs 200 points to the right at half height. The eraser later crosses it 100
    // points from its start, which is its middle, going 40 points to either side of the line.
    const engine::Vec2 from(area.getMinX() + 40, area.getMidY()), to(area.getMinX() + 240, area.getMidY());
    // The area is in design coordinates but drags take screen coordinates, so both ends are
    // converted.
    view()->drag(view()->designToScreen(from), view()->designToScreen(to), 10, FRAME);
    run(0.1);
    pens[0]->toggleEraser();
    view()->drag(view()->designToScreen(engine::Vec2(from.x + 100, from.y - 40)),
                 view()->designToScreen(engine::Vec2(from.x + 100, from.y + 40)), 6, FRAME);
    run(0.1);
    tap(findByTag(pens[0], drawing::DrawingFreehandEditorResultOK));
    run(0.2);
    // The stroke now has two separate parts, yet it is stored as one picture and counts as one
    // item.
    EXPECT_EQ(countOf<drawing::DrawingFreehand>(first), 1u);

    // Arrange: select everything, align left; every box then has one left edge.
    openTab(editor, 0x600);
    tapSubMenu(editor, 0x1000);
    tapSubMenu(editor, 0x10000);
    // The boxes were tapped at 0.2, 0.5 and 0.8 of the width, so their left edges can only agree
    // if the alignment moved them. Any one of them can serve as the reference.
    const float left = first->getBoxes()[0]->getBoundingBox().getMinX();
    for (auto* box : first->getBoxes()) EXPECT_FLOAT_EQ(box->getBoundingBox().getMinX(), left);

    // Delete the boxes (select all boxes on the value tab, delete, Yes).
    openTab(editor, drawing::KIND_MEAS);
    tapSubMenu(editor, 0x1100);
    // Deleting asks first, so the boxes are still there until the message is answered.
    tapSubMenu(editor, 0x4100);
    answerYes(editor);
    EXPECT_EQ(first->getMeasCount(), 0);
    tapPicture(editor, 0.9f, 0.15f); // clear of the other items
    // This one new box is the one expected in the first view of the saved file.
    EXPECT_EQ(first->getMeasCount(), 1);

    // Two more views from pictures; the third is deleted again.
    std::string second = picture("room.png", 640, 480, {240, 220, 200, 255});
    // The event carries a pointer to the string, so the path must be a named variable that lives
    // through the call. The view itself may take some frames to appear, hence the wait that
    // follows.
    director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &second);
    run(0.3);
    ASSERT_EQ(editor->getViews().size(), 2u);
    // Views are counted from 0, and a newly added one becomes the active one.
    EXPECT_EQ(editor->getActiveView(), 1);
    for (float fx : {0.3f, 0.6f}) tapPicture(editor, fx, 0.5f);
    EXPECT_EQ(editor->getCurrentView()->getMeasCount(), 2);
    std::string third = picture("yard.png", 300, 300, {100, 200, 100, 255});
    director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &third);
    run(0.3);
    ASSERT_EQ(editor->getViews().size(), 3u);
    // The button acts on the active view, here the third one just added. It has no boxes, so the
    // expected record count doesn't change.
    tap(findByName(editor, SceneDrawingEditor::DELETE_VIEW_NAME));
    answerYes(editor);
    ASSERT_EQ(editor->getViews().size(), 2u);
    // The deleted view was the last, so the active index falls back from 2 to the one before it.
    EXPECT_EQ(editor->getActiveView(), 1);

    // Save: a new data set of three records, the editor file and drawing file
    // with two views, then the display screen with the back code -4.
    tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
    ASSERT_TRUE(runUntil([&] { return displays > 0; }, 3));
    ASSERT_NE(shownData, nullptr);
    EXPECT_EQ(shownCode, -4);
    EXPECT_EQ(shownData->getModelName(), "drawing");
    // One record for each remaining box: 1 in the first view and 2 in the second.
    EXPECT_EQ(shownData->getRecordCount(), 3);
    const std::string editorPath = shownData->getEditorFilePath();
    // Taken before the drawing is reopened, because the second save writes to the same path.
    const std::string saved = editorSummary(editorPath);
    drawing::DrawingEditorFile* stored = drawing::DrawingEditorFile::create(editorPath, "");
    ASSERT_TRUE(stored->load());
    ASSERT_EQ(stored->items.size(), 2u);
    EXPECT_EQ(stored->items.at(0)->meas.size(), 1u);
    EXPECT_EQ(stored->items.at(1)->meas.size(), 2u);
    EXPECT_EQ(stored->items.at(0)->freehand.size(), 1u);
    drawing::DrawingFile* drawn = drawing::DrawingFile::create(shownData->getFilePathCustomExtension("json"));
    ASSERT_TRUE(drawn->load());
    ASSERT_EQ(drawn->items.size(), 2u);
    // Edited pictures are 500 points on their longer side.
    const engine::Size plan = engine::Sprite::create(tmp + "/plan.png")->getContentSize();
    EXPECT_FLOAT_EQ(drawn->items.at(0)->scale, 500.0f / std::max(plan.width, plan.height));

    // Reopen the saved drawing and save it unchanged: the same editor file.
    btframework::BTData* data = shownData;
    // Keeps the data set alive across the change of screens until the second save has been
    // checked.
    data->retain();
    run(0.5);
    SceneDrawingEditor* again = open(data, "");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->getViews().size(), 2u);
    EXPECT_EQ(again->getViews()[0]->getMeasCount(), 1);
    EXPECT_EQ(again->getViews()[1]->getMeasCount(), 2);
    tap(findByName(again, SceneDrawingEditor::SAVE_NAME));
    ASSERT_TRUE(runUntil([&] { return displays > 1; }, 3));
    // Saving a reopened drawing must write into its own data set and not make another one.
    EXPECT_EQ(shownData, data);
    EXPECT_EQ(editorSummary(editorPath), saved);
    data->release();
}

// Each button of the arrange tab does its own alignment or stacking: four
// items (boxes and one shape of another size) at uneven places, all of them
// selected for an alignment, the shape alone for a stacking.
TEST_F(DrawingEditorFlowTest, EachArrangeButtonAlignsOrStacksTheSelectionItsOwnWay) {
    enum Check { EDGE, SPREAD, RANK };
    struct Case {
        const char* name;
        int tag;
        Check check;
        int axis;    // 0 x, 1 y
        int measure; // EDGE: the measure made equal (0 lower edge, 1 centre, 2 upper edge)
        size_t shapeAt;
        size_t rank; // RANK: the shape's place in the stacking after, from the bottom
    };
    const Case cases[] = {
        {"left", 0x10000, EDGE, 0, 0, 1, 0},         {"centre", 0x20000, EDGE, 0, 1, 1, 0},
        {"right", 0x30000, EDGE, 0, 2, 1, 0},        {"spread across", 0x40000, SPREAD, 0, 1, 1, 0},
        {"top", 0x100000, EDGE, 1, 2, 1, 0},         {"middle", 0x200000, EDGE, 1, 1, 1, 0},
        {"bottom", 0x300000, EDGE, 1, 0, 1, 0},      {"spread down", 0x400000, SPREAD, 1, 1, 1, 0},
        {"to the top", 0x1000000, RANK, 0, 0, 1, 3}, {"forward", 0x2000000, RANK, 0, 0, 1, 2},
        {"back", 0x3000000, RANK, 0, 0, 2, 1},       {"to the bottom", 0x4000000, RANK, 0, 0, 2, 0},
    };
    const engine::Vec2 places[] = {{0.25f, 0.3f}, {0.75f, 0.7f}, {0.6f, 0.25f}, {0.4f, 0.65f}};
    const std::string path = picture("arrange.png", 1600, 1200, {200, 220, 240, 255});
    auto measure = [](drawing::DrawingItem* item, int axis, int which) {
        const engine::Rect r = item->getBoundingBox();
        const float lo = axis == 0 ? r.getMinX() : r.getMinY(), hi = axis == 0 ? r.getMaxX() : r.getMaxY();
        return which == 0 ? lo : which == 1 ? (lo + hi) / 2 : hi;
    };
    auto all = [&](const std::vector<drawing::DrawingItem*>& items, int axis, int which) {
        std::vector<float> out;
        for (auto* item : items) out.push_back(measure(item, axis, which));
        return out;
    };
    auto allEqual = [](const std::vector<float>& v) {
        return std::all_of(v.begin(), v.end(), [&](float x) { return std::fabs(x - v.front()) < 0.5f; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneDrawingEditor* editor = open(nullptr, path);
        ASSERT_NE(editor, nullptr);
        DrawingView* view = editor->getCurrentView();
        int tab = drawing::KIND_MEAS; // the panel opens on it
        for (size_t i = 0; i < 4; ++i) {
            const int wanted = i == c.shapeAt ? drawing::KIND_SHAPE : drawing::KIND_MEAS;
            if (wanted != tab) openTab(editor, tab = wanted);
            tapPicture(editor, places[i].x, places[i].y);
        }
        // The boxes are kept apart from the other items.
        std::vector<drawing::DrawingItem*> items(view->getBoxes().begin(), view->getBoxes().end());
        ASSERT_EQ(items.size(), 3u);
        ASSERT_EQ(view->getItems().size(), 1u);
        drawing::DrawingItem* shape = view->getItems()[0];
        ASSERT_NE(dynamic_cast<drawing::DrawingShape*>(shape), nullptr);
        items.push_back(shape);
        if (c.check == RANK) {
            if (tab != drawing::KIND_SHAPE) openTab(editor, drawing::KIND_SHAPE);
            tapSubMenu(editor, drawing::KIND_SHAPE | 0x1000); // every shape: the one
        }
        openTab(editor, 0x600);
        if (c.check != RANK) tapSubMenu(editor, 0x1000); // everything
        ASSERT_EQ(view->getSelection().size(), c.check == RANK ? 1u : 4u);
        const int other = 1 - c.axis;
        const std::vector<float> across = all(items, other, 1);
        std::vector<float> before = all(items, c.axis, 1);
        std::sort(before.begin(), before.end());
        tapSubMenu(editor, c.tag);
        if (c.check == RANK) {
            std::vector<drawing::DrawingItem*> stack = items;
            std::stable_sort(stack.begin(), stack.end(),
                             [](auto* a, auto* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
            EXPECT_EQ(std::find(stack.begin(), stack.end(), shape) - stack.begin(), std::ptrdiff_t(c.rank));
            continue;
        }
        EXPECT_EQ(all(items, other, 1), across) << "the other axis stays";
        if (c.check == EDGE) {
            for (int m = 0; m < 3; ++m) EXPECT_EQ(allEqual(all(items, c.axis, m)), m == c.measure) << "measure " << m;
        } else {
            std::vector<float> mids = all(items, c.axis, 1);
            std::sort(mids.begin(), mids.end());
            for (size_t i = 2; i < mids.size(); ++i) EXPECT_NEAR(mids[i] - mids[i - 1], mids[1] - mids[0], 0.5f);
            EXPECT_NEAR(mids.front(), before.front(), 0.5f) << "the outer items stay";
            EXPECT_NEAR(mids.back(), before.back(), 0.5f);
            EXPECT_FALSE(allEqual(all(items, c.axis, 0)));
        }
    }
}

// Box numbers run on through the views: the first view has 0 to 2 and the second 3 to 5. A fourth
// box in the first view takes number 3, so links to 3 and 4 must become 4 and 5, while -1 means no
// link and stays.
TEST_F(DrawingEditorFlowTest, AddingABoxMovesTheLinksOfLaterViewsUnlinkedBoxesStay) {
    SceneDrawingEditor* editor = open(nullptr, picture("a.png", 1600, 1200, {200, 200, 200, 255}));
    ASSERT_NE(editor, nullptr);
    for (float f : {0.15f, 0.5f, 0.85f}) tapPicture(editor, f, f);
    std::string second = picture("b.png", 1600, 1200, {100, 100, 100, 255});
    director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &second);
    run(0.3);
    for (float f : {0.15f, 0.5f, 0.85f}) tapPicture(editor, f, f);
    DrawingView* later = editor->getCurrentView();
    ASSERT_EQ(later->getMeasCount(), 3);
    const int links[] = {3, 4, -1};
    for (int i = 0; i < 3; ++i) {
        // The parameters come as a copy, so the changed link takes effect only through setParam.
        drawing::DrawingMeasParam param = later->getBoxes()[static_cast<size_t>(i)]->getParam();
        param.csvNo = links[i];
        later->getBoxes()[static_cast<size_t>(i)]->setParam(param);
    }
    // The result is the number of the last box before the active view, not a count. Three boxes
    // come before the second view, which gives 2. Nothing comes before the first view, which gives
    // -1 further down.
    EXPECT_EQ(editor->countMeasArea(), 2);
    tap(findByTag(editor->getChildByTag(SceneDrawingEditor::TAG_HEADER), 0)); // the button titled 1
    run(0.1);
    EXPECT_EQ(editor->getActiveView(), 0);
    EXPECT_EQ(editor->countMeasArea(), -1);
    // The upper right corner is free, since the other boxes lie on the diagonal from the upper
    // left to the lower right. The tap therefore adds a box and doesn't hit an existing one.
    tapPicture(editor, 0.85f, 0.15f);
    ASSERT_EQ(editor->getViews()[0]->getMeasCount(), 4);
    EXPECT_EQ(later->getBoxes()[0]->getParam().csvNo, 4);
    EXPECT_EQ(later->getBoxes()[1]->getParam().csvNo, 5);
    EXPECT_EQ(later->getBoxes()[2]->getParam().csvNo, -1);
    editor->computeChangeLists();
    // Every box came after the opening: each is a record to insert, in box order.
    EXPECT_EQ(editor->getInsertedMeasNos(), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(editor->getDeletedMeasNos().empty());
}

TEST_F(DrawingEditorFlowTest, ABigPictureIsReducedAndABrokenOneLeavesNoOverlay) {
    SceneDrawingEditor* editor = open(nullptr, picture("a.png", 400, 300, {200, 200, 200, 255}));
    ASSERT_NE(editor, nullptr);
    // Over 4093 pixels on its longer side: written as tempImage1.png of 4093 pixels.
    std::string big = picture("big.png", 8000, 600, {10, 20, 30, 255});
    director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &big);
    // Checked before a single frame has run: the overlay must already be up when the event call
    // returns, as reducing the picture takes time.
    EXPECT_NE(editor->getChildByName(SceneDrawingEditor::BUSY_NAME), nullptr);
    ASSERT_TRUE(runUntil([&] { return editor->getViews().size() == 2; }, 2));
    const std::string reduced = editor->getViews()[1]->getPicturePath();
    // The view must use the reduced copy and not the large file that was chosen.
    EXPECT_NE(reduced.find("tempImage1.png"), std::string::npos);
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(reduced));
    // 4093 pixels, less what whole points at the content scale lose.
    EXPECT_LE(image.getWidth(), 4093);
    EXPECT_GE(image.getWidth(), 4090);
    // The height shrinks by the same factor as the width: 600 * 4093 / 8000 = 306.975, with some
    // room for rounding.
    EXPECT_NEAR(image.getHeight(), 306, 2);
    EXPECT_EQ(editor->getChildByName(SceneDrawingEditor::BUSY_NAME), nullptr);

    // A picture that cannot be loaded, and an empty answer: no view, no overlay.
    for (std::string path : {tmp + "/missing.png", std::string()}) {
        director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &path);
        run(0.3);
        // The two views are the opening picture and the reduced one, so a failed load must leave
        // the count as it was.
        EXPECT_EQ(editor->getViews().size(), 2u);
        EXPECT_EQ(editor->getChildByName(SceneDrawingEditor::BUSY_NAME), nullptr);
    }
}

// The drawing is saved; the editor comes back at once (no overlay left over
// the message), and a second save keeps one record per box.
TEST_F(DrawingEditorFlowTest, WithoutADisplayScreenTheSavedEditorComesBackAndAnswers) {
    // Takes away the stub set in SetUp, so the editor has no screen to go to after saving. The
    // display counter stays at 0 here, which is why the test runs for a fixed time.
    btframework::PendingScreens::drawingDisplay = nullptr;
    SceneDrawingEditor* editor = open(nullptr, picture("a.png", 400, 300, {200, 200, 200, 255}));
    ASSERT_NE(editor, nullptr);
    tapPicture(editor, 0.5f, 0.5f);
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
        run(1.5);
        EXPECT_EQ(running<SceneDrawingEditor>(), editor);
        EXPECT_EQ(editor->getChildByName(SceneDrawingEditor::BUSY_NAME), nullptr);
        auto boxes = findAll<btframework::MessageBox>(editor);
        ASSERT_EQ(boxes.size(), 1u); // "not available"
        EXPECT_TRUE(editor->getViews()[0]->getContainer()->isVisible()) << "the picture is back";
        ASSERT_NE(editor->getDrawingData(), nullptr);
        // There is one box, so one record is right after both saves. A second save that added the
        // box again would give 2.
        EXPECT_EQ(editor->getDrawingData()->getRepogitory()->size(), 1u);
        // The message must be closed before the next round, which again expects exactly one.
        tap(findByTag(boxes[0], MessageBoxResultOK));
        run(0.3);
        EXPECT_TRUE(findAll<btframework::MessageBox>(editor).empty());
    }
}

TEST_F(DrawingEditorFlowTest, DeletingTheOnlyViewDisablesSaveAndTapsDoNothing) {
    SceneDrawingEditor* editor = open(nullptr, picture("a.png", 400, 300, {200, 200, 200, 255}));
    ASSERT_NE(editor, nullptr);
    tap(findByName(editor, SceneDrawingEditor::DELETE_VIEW_NAME));
    answerYes(editor);
    EXPECT_TRUE(editor->getViews().empty());
    auto* save = dynamic_cast<engine::ui::Widget*>(findByName(editor, SceneDrawingEditor::SAVE_NAME));
    ASSERT_NE(save, nullptr);
    // With no view left there is nothing to save, but the button for adding a view must still be
    // there.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_NE(findByName(editor, SceneDrawingEditor::ADD_NAME), nullptr);
    // The tap is aimed from the canvas host directly, because tapPicture needs a current view to
    // measure and there is none.
    tapWorld(editor->getCanvasHost()->getPosition() + engine::Vec2(50, 50));
    EXPECT_EQ(editor->getCurrentView(), nullptr);
}

TEST_F(DrawingEditorFlowTest, BackSavesNothingAndLeavesForTheDisplayOrTheDrawingMenu) {
    // Opened on a data set: back to its display screen with the editor's code.
    std::string id = "drawing", name = "drawing", serial = "#0000001", address;
    btframework::BTData* data =
        btframework::BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 2);
    ASSERT_NE(data, nullptr);
    SceneDrawingEditor* editor = open(data, picture("a.png", 400, 300, {200, 200, 200, 255}));
    ASSERT_NE(editor, nullptr);
    tapPicture(editor, 0.5f, 0.5f);
    tap(findByName(editor, SceneDrawingEditor::BACK_NAME));
    run(0.5);
    EXPECT_EQ(displays, 1);
    EXPECT_EQ(shownData, data);
    EXPECT_EQ(shownCode, SceneDrawingEditor::BACK_TO_MENU);
    // A box was added before going back, and still no editor file may have been written.
    EXPECT_FALSE(std::filesystem::exists(data->getEditorFilePath()));

    // A new drawing, and a template: back to the drawing menu, no display screen.
    SceneDrawingEditor* fresh = open(nullptr, picture("b.png", 400, 300, {200, 200, 200, 255}));
    ASSERT_NE(fresh, nullptr);
    tap(findByName(fresh, SceneDrawingEditor::BACK_NAME));
    run(0.5);
    // The count is still 1 from the first half, which shows that this time the display screen was
    // not asked for.
    EXPECT_EQ(displays, 1);
    EXPECT_EQ(running<SceneDrawingEditor>(), nullptr);
    EXPECT_NE(settled<btframework::SceneDrawingMenu>(), nullptr);
}

// --- What the user did stays ---------------------------------------------------------

// The Base64 text of the first view's original picture in an editor file.
std::string originalPicture(const std::string& path) {
    const std::string text = testsupport::readLanded(path);
    const std::string key = "\"originalImage\":\"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    return text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
}

// A picture with detail, so that each new JPEG encoding would differ.
std::string detailPicture(const std::string& path) {
    const int w = 320, h = 240;
    std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // Four bytes make a pixel and 320 pixels a row. At i = 1284 the pixel number is 321, so x
        // = 1 and y = 1, and the colour is (20, 0, 1).
        const std::size_t x = (i / 4) % w, y = (i / 4) / w;
        rgba[i] = static_cast<unsigned char>((x * 7 + y * 13) % 256), rgba[i + 1] = static_cast<unsigned char>(x ^ y),
        rgba[i + 2] = static_cast<unsigned char>((x * y) % 251), rgba[i + 3] = 255;
    }
    engine::Image plan;
    plan.initWithRawData(rgba.data(), w, h);
    EXPECT_TRUE(plan.saveToPNG(path, true));
    return path;
}

TEST_F(DrawingEditorFlowTest, SavingAnUnchangedDrawingKeepsTheOriginalPicturesBytes) {
    SceneDrawingEditor* editor = open(nullptr, detailPicture(tmp + "/detail.png"));
    ASSERT_NE(editor, nullptr);
    tapPicture(editor, 0.5f, 0.5f);
    tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
    ASSERT_TRUE(runUntil([&] { return displays > 0; }, 3));
    btframework::BTData* data = shownData;
    data->retain();
    const std::string first = originalPicture(data->getEditorFilePath());
    ASSERT_GT(first.size(), 100u);
    run(0.5);
    SceneDrawingEditor* again = open(data, "");
    ASSERT_NE(again, nullptr);
    tap(findByName(again, SceneDrawingEditor::SAVE_NAME));
    ASSERT_TRUE(runUntil([&] { return displays > 1; }, 3));
    // JPEG loses detail each time it is encoded, so equal text shows that the stored picture was
    // carried over and not encoded again from the loaded one.
    EXPECT_EQ(originalPicture(data->getEditorFilePath()), first);
    data->release();
}

// The same from a stored drawing, saved unchanged again and again (its
// state prepared directly, so that the case stays short).
TEST_F(DrawingEditorFlowTest, SavingAStoredDrawingUnchangedAgainAndAgainKeepsItsPicturesBytes) {
    std::string id = "drawing", name = "drawing", serial = "#0000001", address;
    btframework::BTData* data =
        btframework::BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 3);
    ASSERT_NE(data, nullptr);
    drawing::DrawingEditorFile* stored = drawing::DrawingEditorFile::create(data->getEditorFilePath(), "");
    drawing::DrawingEditorFileItem* view = drawing::DrawingEditorFileItem::create();
    // The field is given a file path here, and saving puts the picture's encoded content into the
    // file. That text is the reference for both rounds.
    view->originalImage = detailPicture(tmp + "/detail.png");
    stored->addItem(view);
    ASSERT_TRUE(stored->save());
    const std::string first = originalPicture(data->getEditorFilePath());
    ASSERT_GT(first.size(), 100u);
    // Counting starts at 1 so that the round number equals the number of displays to wait for.
    // Both rounds compare with the first text, so a slow drift would show too.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        SceneDrawingEditor* again = open(data, "", -1);
        ASSERT_NE(again, nullptr);
        tap(findByName(again, SceneDrawingEditor::SAVE_NAME));
        ASSERT_TRUE(runUntil([&] { return displays >= round; }, 3));
        EXPECT_EQ(originalPicture(data->getEditorFilePath()), first);
        run(0.5);
    }
}

TEST_F(DrawingEditorFlowTest, AViewWithoutAPictureKeepsItsPlaceInTheDrawingFile) {
    std::string id = "drawing", name = "drawing", serial = "#0000001", address;
    btframework::BTData* data =
        btframework::BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 3);
    ASSERT_NE(data, nullptr);
    // View 1 has no picture (one box), view 2 a picture (two boxes).
    drawing::DrawingEditorFile* stored = drawing::DrawingEditorFile::create(data->getEditorFilePath(), "");
    drawing::DrawingEditorFileItem* bare = drawing::DrawingEditorFileItem::create();
    // The box gets number 0 and the next view goes on with 1 and 2, since numbers run through all
    // views.
    bare->addMeas(10, 10, 1, 80, 32, 0, {"", 14, {0, 0, 0}, 0});
    drawing::DrawingEditorFileItem* shown = drawing::DrawingEditorFileItem::create();
    shown->originalImage = picture("b.png", 400, 300, {200, 200, 200, 255});
    shown->addMeas(10, 10, 1, 80, 32, 1, {"", 14, {0, 0, 0}, 1});
    shown->addMeas(110, 10, 1, 80, 32, 2, {"", 14, {0, 0, 0}, 2});
    stored->addItem(bare);
    stored->addItem(shown);
    ASSERT_TRUE(stored->save());
    SceneDrawingEditor* editor = open(data, "", -1);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->getViews().size(), 2u);
    tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
    ASSERT_TRUE(runUntil([&] { return displays > 0; }, 3));
    // The code given at opening comes back unchanged, here -1 where the other tests use -4.
    EXPECT_EQ(shownCode, -1);
    drawing::DrawingFile* drawn = drawing::DrawingFile::create(data->getFilePathCustomExtension("json"));
    ASSERT_TRUE(drawn->load());
    ASSERT_EQ(drawn->items.size(), 2u) << "the view without a picture stays in its place";
    EXPECT_EQ(drawn->items.at(0)->meas.size(), 1u);
    ASSERT_EQ(drawn->items.at(1)->meas.size(), 2u);
    // If the view without a picture were left out, the second view would move to the first place.
    // The numbers 1 and 2 show that its boxes also kept their count.
    EXPECT_EQ(drawn->items.at(1)->meas.at(0)->no, 1);
    EXPECT_EQ(drawn->items.at(1)->meas.at(1)->no, 2);
}

TEST_F(DrawingEditorFlowTest, ASaveThatCannotMakeItsDataSetGivesTheViewsBackAndSaysSo) {
    // The drawings' folder cannot be made: a file stands in its place.
    const std::string root = btframework::BTDataManager::getInstance(false)->getStorageRoot();
    // Whatever has that name must go first, since a file cannot be created where a folder stands.
    std::filesystem::remove_all(root + "drawing");
    std::ofstream(root + "drawing") << "in the way";
    SceneDrawingEditor* editor = open(nullptr, picture("a.png", 400, 300, {200, 200, 200, 255}));
    ASSERT_NE(editor, nullptr);
    tapPicture(editor, 0.5f, 0.5f);
    tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
    // A fixed time, because the display counter this failing save would be awaited by must not
    // move.
    run(1.0);
    EXPECT_EQ(displays, 0);
    EXPECT_EQ(running<SceneDrawingEditor>(), editor);
    EXPECT_EQ(editor->getChildByName(SceneDrawingEditor::BUSY_NAME), nullptr);
    DrawingView* view = editor->getCurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->getContainer()->isVisible());
    // Saving takes the views' pictures away for a while, so a failed save has to put them back
    // along with the boxes.
    EXPECT_NE(view->getContainer()->getChildByName(DrawingView::PICTURE), nullptr) << "the picture is back";
    EXPECT_EQ(view->getMeasCount(), 1);
    auto boxes = findAll<btframework::MessageBox>(editor);
    ASSERT_EQ(boxes.size(), 1u);
    std::string shown;
    // The texts of all labels are joined, so the check doesn't depend on which label holds the
    // message.
    for (engine::Label* l : findAll<engine::Label>(boxes[0])) shown += l->getString();
    EXPECT_NE(shown.find(btframework::LocalizedString::getString("scene.drawingEditor.save.nodata")), std::string::npos)
        << shown;
    std::string key = "drawing";
    EXPECT_TRUE(btframework::BTDataManager::getInstance(false)->getDataList(key, false).empty())
        << "no data set left behind";
    // Clears the way again, so the drawings' folder can be made afterwards.
    std::filesystem::remove(root + "drawing");
}

// Strokes are handed to the view directly, without the pen panel, so their size and place can be
// chosen exactly. At the picture's own size, a stroke 100 wide centred at 2 % of 300 would start
// at 6 - 50 = -44, and at 98 % it would end at 344. Both have to be moved inside.
TEST_F(DrawingEditorFlowTest, ANewFreehandPictureStaysInsideTheCanvas) {
    SceneDrawingEditor* editor = open(nullptr, picture("small.png", 300, 200, {200, 200, 200, 255}));
    ASSERT_NE(editor, nullptr);
    DrawingView* view = editor->getCurrentView();
    const engine::Size canvas = view->getContainer()->getContentSize();
    struct Case {
        const char* name;
        int w, h;
        float fx, fy; // the tap, as fractions of the picture from its top left
    } cases[] = {{"near the left edge", 100, 60, 0.02f, 0.5f},
                 {"near the top right corner", 100, 60, 0.98f, 0.02f},
                 {"wider than the canvas", 600, 60, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Sprite* stroke = engine::Sprite::create(picture("stroke.png", c.w, c.h, {0, 0, 255, 255}));
        ASSERT_NE(stroke, nullptr);
        view->createFreehand(at(editor, c.fx, c.fy), stroke, -1);
        run(0.05);
        // A new item is put at the end of the list, so the last one is the stroke just made.
        auto* item = dynamic_cast<drawing::DrawingFreehand*>(view->getItems().back());
        ASSERT_NE(item, nullptr);
        const engine::Rect box = item->getBoundingBox();
        if (box.size.width <= canvas.width) {
            EXPECT_GE(box.getMinX(), -0.01f);
            EXPECT_LE(box.getMaxX(), canvas.width + 0.01f);
        } else {
            // A stroke 600 wide on a canvas 300 wide sticks out by 150 on each side when centred.
            // Moving it either way would only make one side worse.
            EXPECT_NEAR(box.getMidX(), canvas.width / 2, 0.01f) << "as little outside as can be, on both sides";
        }
        // Each stroke is 60 high and the picture 200, so the height fits in every case and needs
        // no exception.
        EXPECT_GE(box.getMinY(), -0.01f);
        EXPECT_LE(box.getMaxY(), canvas.height + 0.01f);
    }
}

// A freehand drawing is placed as drawn: the item is the strokes' own box,
// as large on the screen as the strokes were in the editor whatever the
// canvas's zoom, and inside the canvas; on the picture its stroke's ends
// show where the drawing's ends are.
TEST_F(DrawingEditorFlowTest, AFreehandDrawingIsPlacedAsLargeAsItWasDrawn) {
    const struct {
        const char* name;
        engine::Rect frame;
        int dpi;
        int w, h; // the picture: small ones are zoomed in to fit the canvas
    } screens[] = {{"1920x1080", {0, 0, 1920, 1080}, 420, 400, 260},
                   {"1080x1920", {0, 0, 1080, 1920}, 420, 1600, 1200},
                   {"2048x1536", {0, 0, 2048, 1536}, 320, 500, 400},
                   {"1536x2048", {0, 0, 1536, 2048}, 320, 300, 300}};
    for (const auto& size : screens) {
        SCOPED_TRACE(size.name);
        TearDown();
        SetUp();
        launch(size.frame, size.dpi);
        run(0.5);
        SceneDrawingEditor* editor = open(nullptr, picture("plan.png", size.w, size.h, {230, 230, 230, 255}));
        ASSERT_NE(editor, nullptr);
        DrawingView* canvas = editor->getCurrentView();
        drawing::DrawingFreehandEditor::brushWidth = 12;
        drawing::DrawingFreehandEditor::brushColor = engine::Color3B(0, 0, 0);
        openTab(editor, drawing::KIND_FREEHAND);
        tapPicture(editor, 0.5f, 0.5f);
        auto pens = findAll<drawing::DrawingFreehandEditor>(editor);
        ASSERT_EQ(pens.size(), 1u);
        run(0.3);
        // A stroke 240 wide and 60 high: its box is 252 x 72 with the brush.
        const engine::Rect area = pens[0]->getArea();
        const engine::Vec2 from(area.getMidX() - 120, area.getMidY() - 30),
            to(area.getMidX() + 120, area.getMidY() + 30);
        view()->drag(view()->designToScreen(from), view()->designToScreen(to), 12, FRAME);
        run(0.1);
        tap(findByTag(pens[0], drawing::DrawingFreehandEditorResultOK));
        run(0.2);
        auto* item = dynamic_cast<drawing::DrawingFreehand*>(canvas->getItems().back());
        ASSERT_NE(item, nullptr);
        const engine::Size own = item->getContentSize();
        EXPECT_FLOAT_EQ(own.width, std::round(own.width)) << "whole units: its written picture keeps its size";
        EXPECT_FLOAT_EQ(own.height, std::round(own.height));
        const engine::Vec2 low = item->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 high = item->convertToWorldSpace(engine::Vec2(own.width, own.height));
        EXPECT_NEAR(high.x - low.x, 252, 2) << "as wide on the screen as drawn";
        EXPECT_NEAR(high.y - low.y, 72, 2) << "as high on the screen as drawn";
        const engine::Node* container = canvas->getContainer();
        const engine::Vec2 c0 = container->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 c1 = container->convertToWorldSpace(
            engine::Vec2(container->getContentSize().width, container->getContentSize().height));
        EXPECT_GE(low.x, c0.x - 0.01f);
        EXPECT_LE(high.x, c1.x + 0.01f);
        // On the picture: black ink at both ends of the stroke, 10 in from the box's ends.
        const std::string file = std::string("freehand-placed-") + size.name + ".png";
        ASSERT_TRUE(screenshot(file));
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
        for (const engine::Vec2& end : {engine::Vec2(low.x + 10, low.y + 10), engine::Vec2(high.x - 10, high.y - 10)}) {
            const engine::Vec2 px = view()->designToScreen(end);
            ASSERT_TRUE(px.x >= 0 && px.y >= 0 && px.x < shot.getWidth() && px.y < shot.getHeight());
            const unsigned char* p =
                shot.getData() +
                (static_cast<std::size_t>(px.y) * shot.getWidth() + static_cast<std::size_t>(px.x)) * 4;
            EXPECT_LT(p[0] + p[1] + p[2], 120) << "the stroke's end at " << end.x << ", " << end.y;
        }
    }
}

// --- Saving on a host that queues its writes, as the app's does ----------------------

class DrawingEditorQueuedTest : public DrawingEditorFlowTest {
protected:
    void SetUp() override {
        DrawingEditorFlowTest::SetUp();
        host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    }

    // A drawing template of the storage root: one view of the picture with
    // two boxes, as the template list finds it (held, as the data manager's
    // list holds it while the editor is open).
    btframework::BTData* writeTemplate(const std::string& picturePath) {
        auto* manager = btframework::BTDataManager::getInstance(false);
        const std::string folder = manager->getStorageRoot() + "template/";
        std::filesystem::create_directories(folder);
        drawing::DrawingEditorFile* file = drawing::DrawingEditorFile::create(folder + "plan_editor.json", "");
        drawing::DrawingEditorFileItem* view = drawing::DrawingEditorFileItem::create();
        view->originalImage = picturePath;
        view->addMeas(200, 200, 1, 80, 32, -1, {});
        view->addMeas(500, 200, 2, 80, 32, -1, {});
        file->addItem(view);
        EXPECT_TRUE(file->save());
        engine::WriteQueue::getInstance().joinAll();
        std::string key = "drawing";
        engine::RefVector<btframework::BTData> templates = manager->getDataList(key, true);
        if (templates.size() != 1) return nullptr;
        heldTemplate.pushBack(templates.at(0));
        manager->getRecentDataList(1); // the lists of data sets again
        return heldTemplate.at(0);
    }
    engine::RefVector<btframework::BTData> heldTemplate;

    // A box at (fx, fy) of the picture, Save, and `seconds` of frames.
    void boxAndSave(SceneDrawingEditor* editor, float fx, float fy, double seconds) {
        tapPicture(editor, fx, fy);
        tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
        run(seconds);
    }
    static std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // What a fresh process would read of a saved drawing: the records of its
    // data file, and the boxes of each view in the editor file and the
    // drawing file.
    static void expectOnDisk(btframework::BTData* data, size_t records, const std::vector<size_t>& boxes) {
        const std::string csv = fileText(data->getCsvFilePath());
        size_t lines = 0;
        for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(lines, 3 + records) << csv;
        drawing::DrawingEditorFile* editor = drawing::DrawingEditorFile::create(data->getEditorFilePath(), "");
        drawing::DrawingFile* shown = drawing::DrawingFile::create(data->getFilePathCustomExtension("json"));
        ASSERT_TRUE(editor->load());
        ASSERT_TRUE(shown->load());
        std::vector<size_t> editorBoxes, shownBoxes;
        for (auto* view : editor->items) editorBoxes.push_back(view->meas.size());
        for (auto* view : shown->items) shownBoxes.push_back(view->meas.size());
        EXPECT_EQ(editorBoxes, boxes);
        EXPECT_EQ(shownBoxes, boxes);
    }
};

TEST_F(DrawingEditorQueuedTest, NewDrawingsFromAPictureAndFromATemplateAreSaved) {
    const std::string plan = picture("plan.png", 800, 600, {200, 220, 240, 255});
    SceneDrawingEditor* editor = open(nullptr, plan);
    ASSERT_NE(editor, nullptr);
    boxAndSave(editor, 0.3f, 0.3f, 1.0);
    EXPECT_TRUE(findAll<btframework::MessageBox>(director()->getRunningScene()).empty());
    ASSERT_EQ(displays, 1) << "the display of the saved drawing";
    btframework::BTData* fromPicture = shownData;
    ASSERT_NE(fromPicture, nullptr);
    expectOnDisk(fromPicture, 1, {1});

    // A template is saved as a new data set and stays as it was.
    btframework::BTData* plate = writeTemplate(plan);
    ASSERT_NE(plate, nullptr);
    const std::string before = fileText(plate->getEditorFilePath());
    editor = open(plate, "", SceneDrawingEditor::BACK_TO_MENU);
    ASSERT_NE(editor, nullptr);
    tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
    run(1.0);
    EXPECT_TRUE(findAll<btframework::MessageBox>(director()->getRunningScene()).empty());
    ASSERT_EQ(displays, 2);
    ASSERT_NE(shownData, nullptr);
    EXPECT_NE(shownData, plate);
    EXPECT_NE(shownData, fromPicture);
    EXPECT_EQ(shownCode, SceneDrawingEditor::BACK_TO_MENU);
    expectOnDisk(shownData, 2, {2});
    EXPECT_EQ(fileText(plate->getEditorFilePath()), before);
}

// The editor holds its data set itself: once the template list and the data
// lists have let a template go, the editor still reads and saves it; the
// data set of a stored drawing is let go again with the editor.
TEST_F(DrawingEditorQueuedTest, TheEditorHoldsItsDataSetWhileItIsOpen) {
    const std::string plan = picture("plan.png", 800, 600, {200, 220, 240, 255});
    btframework::BTData* plate = writeTemplate(plan);
    ASSERT_NE(plate, nullptr);
    run(0.1); // what the lists handed out on their way is let go
    const unsigned held = plate->getReferenceCount();
    SceneDrawingEditor* editor = open(plate, "", SceneDrawingEditor::BACK_TO_MENU);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(plate->getReferenceCount(), held + 1) << "the editor's own reference";
    heldTemplate.clear(); // the lists were read again: only the editor holds the template
    tap(findByName(editor, SceneDrawingEditor::SAVE_NAME));
    run(1.0);
    ASSERT_EQ(displays, 1);
    ASSERT_NE(shownData, nullptr);
    expectOnDisk(shownData, 2, {2});

    btframework::BTData* data = shownData;
    const unsigned listed = data->getReferenceCount();
    editor = open(data, "", btframework::RETURN_RECENT_DATA);
    ASSERT_NE(editor, nullptr);
    run(0.1);
    EXPECT_EQ(data->getReferenceCount(), listed + 2) << "the data set drawn and the one saved into";
    tap(findByName(editor, SceneDrawingEditor::BACK_NAME));
    run(1.0);
    EXPECT_EQ(displays, 2);
    EXPECT_EQ(data->getReferenceCount(), listed) << "let go with the editor";
}

// A phone may end an app in the background at any time: a save still
// waiting on its 0.2 s timer when the app goes there is made at once, the
// drawing file and the records with it, before anything else runs.
TEST_F(DrawingEditorQueuedTest, GoingToTheBackgroundRightAfterSaveLosesNothing) {
    const std::string plan = picture("plan.png", 800, 600, {200, 220, 240, 255});
    SceneDrawingEditor* editor = open(nullptr, plan);
    ASSERT_NE(editor, nullptr);
    boxAndSave(editor, 0.3f, 0.3f, 0.05);
    engine::Application::notifyEnterBackground();
    // No frame runs from here: what is on disk is what a kill leaves.
    btframework::BTData* data = editor->getDrawingData();
    ASSERT_NE(data, nullptr);
    expectOnDisk(data, 1, {1});
    engine::Application::notifyEnterForeground();
    run(1.0);
    EXPECT_EQ(displays, 1) << "the hand-over once back in the foreground";

    // The stored drawing again, with a second box: its record too.
    editor = open(data, "", btframework::RETURN_RECENT_DATA);
    ASSERT_NE(editor, nullptr);
    boxAndSave(editor, 0.6f, 0.6f, 0.05);
    engine::Application::notifyEnterBackground();
    expectOnDisk(data, 2, {2});
    engine::Application::notifyEnterForeground();
    run(1.0);
    EXPECT_EQ(displays, 2);
}

} // namespace
