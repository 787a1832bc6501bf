// The editing canvas: adders, z rule, selection modes, select-all, group
// drag bounds, deletion with renumbering, setters; alignment and stacking.
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "drawing/DrawingTextArea.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "tests/drawing/DrawingFixture.h"

namespace drawingtest {
namespace {

using namespace drawing;

// These tests drive the editing canvas through its public calls and through simulated touches,
// then read the outcome back from the items. A fresh canvas over a 400 x 300 picture precedes each
// test, and the helpers take picture coordinates, which world() converts before the view's adders
// receive them. Because an adder selects its new item, tests that need a known selection first
// call clearSelect, then use selectAllItems or a tap under a chosen mode. Tests that loop over
// rows of deletions, alignments or stackings replace the canvas per row, so numbering and z orders
// start over.
class DrawingViewTest : public DrawingFixture {
protected:
    // The picture's 400 x 300 size is the basis of the edge positions and scales expected below. A
    // fatal failure here, such as a null canvas, makes the framework skip the test body, so the
    // bodies use view without checking it.
    void SetUp() override {
        DrawingFixture::SetUp();
        view = canvas(colourPicture("plan.png", 400, 300, {200, 200, 200, 255}));
        ASSERT_NE(view, nullptr);
    }
    // Passes -1 as z, which asks the view to put the item on top; the coordinates are those of the
    // picture, not of the screen.
    DrawingMeasValue* box(float x, float y) { return view->addMeas(world(view, x, y), DrawingMeasParam{}, -1); }
    DrawingItem* text(float x, float y) {
        return view->addText(world(view, x, y), DrawingTextParam{"T", 20, {0, 0, 0}}, -1);
    }
    // w and h are the rectangle's own size; its bounding box comes out 2 larger each way, so the
    // default 40 x 30 gives a box of 42 x 32. The edge arithmetic in the drag and alignment tests
    // depends on this.
    DrawingItem* rect(float x, float y, float w = 40, float h = 30) {
        return view->addSharp(world(view, x, y), DrawingRectangle::create(DrawingShapeParamater{}, view, {w, h}), -1);
    }
    // Goes through the node's own transform, so the point is right at whatever zoom and offset the
    // canvas has.
    static engine::Vec2 centre(const engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    // Presses and releases at the same spot with no time passing between, unlike the long press
    // test, which waits before it moves.
    void tap(const engine::Node* node) {
        down(centre(node));
        up(centre(node));
    }
    // Lists the numbers in the order of getBoxes, so a comparison checks the order of the boxes as
    // well as their numbering.
    std::vector<int> numbers() {
        std::vector<int> out;
        for (auto* b : view->getBoxes()) out.push_back(b->getNo());
        return out;
    }
    drawing::DrawingView* view = nullptr;
};

TEST_F(DrawingViewTest, CanvasFitsThePictureAndClampsOffsets) {
    EXPECT_EQ(view->getCanvasSize(), engine::Size(400, 300));
    // The smallest scale fits the width: 480 across the view over 400 of picture gives 1.2, which
    // makes the picture 300 * 1.2 = 360 high.
    EXPECT_FLOAT_EQ(view->getMinScale(), 480.0f / 400.0f);
    EXPECT_FLOAT_EQ(view->getMaxScale(), 3.0f);
    EXPECT_EQ(view->maxContainerOffset(), engine::Vec2(0, 0));
    // An x of 50 lies beyond the largest offset of 0 and is pulled back to it, while y becomes 800
    // - 360 = 440 whatever was asked for.
    view->setContentOffset(engine::Vec2(50, 50));
    // The picture is lower than the view: it stays at the top edge.
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 800 - 300 * 1.2f);
}

TEST_F(DrawingViewTest, BoxesAreNumberedPlacedBelowThePointAndKeptInside) {
    DrawingMeasValue* a = box(100, 200);
    EXPECT_EQ(a->getNo(), 1);
    // The given y marks the top of the box: its position lies half its height lower, while x is
    // taken as it is.
    EXPECT_FLOAT_EQ(a->getPositionY(), 200 - a->getContentSize().height / 2);
    EXPECT_FLOAT_EQ(a->getPositionX(), 100);
    // At x 399 the box would hang over the right edge, so it is pushed back to 400 minus its
    // width; at y 1 half its height would fall below the picture, so y stops at 0.
    DrawingMeasValue* edge = box(399, 1);
    EXPECT_FLOAT_EQ(edge->getPositionX(), 400 - edge->getContentSize().width);
    EXPECT_FLOAT_EQ(edge->getPositionY(), 0);
    box(10, 10);
    // The box at (10, 10) took number 3, so this one is the fourth.
    EXPECT_EQ(box(20, 20)->getNo(), 4);
    EXPECT_EQ(a->getTag(), KIND_MEAS);
}

TEST_F(DrawingViewTest, NegativeZPutsTheItemOnTopOfEveryChild) {
    for (int i = 0; i < 5; ++i) text(10.0f * i, 10);
    // The picture and the five texts account for six children of the container, and the sixth text
    // lands one above that, at 7.
    EXPECT_EQ(text(60, 10)->getLocalZOrder(), 7);
    // A z that is not negative is used as given, even though it lies below the text just added at
    // 7.
    EXPECT_EQ(view->addText(world(view, 0, 0), DrawingTextParam{"Z", 20, {}}, 3)->getLocalZOrder(), 3);
}

TEST_F(DrawingViewTest, AddersSelectOnlyTheNewItem) {
    DrawingItem* a = text(10, 10);
    DrawingItem* b = text(50, 50);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    // Selection is recorded twice, as a flag on the item and as membership in the view's
    // collection, so both are checked after an add and again after clearSelect.
    ASSERT_EQ(view->getSelection().size(), 1u);
    EXPECT_EQ(view->getSelection().getItems()[0], b);
    view->clearSelect();
    EXPECT_TRUE(view->getSelection().empty());
    EXPECT_FALSE(b->isSelected());
}

TEST_F(DrawingViewTest, TapsFollowTheSelectionMode) {
    DrawingMeasValue* b = box(50, 100);
    DrawingItem* t = text(200, 100);
    DrawingItem* r = rect(300, 200);
    view->clearSelect();
    // The rows share one canvas and build on each other: the selection a row expects is the
    // starting state of the next one. Reordering or removing a row therefore changes what the
    // later ones should see.
    struct Row {
        const char* name;
        unsigned mode;
        DrawingItem* tapped;
        std::vector<bool> selected; // b, t, r afterwards
    } rows[] = {
        {"normal tap selects only it", 0, b, {true, false, false}},
        {"add mode for texts ignores a box", 0x2200, r, {true, false, false}},
        {"add mode for texts adds a text", 0x2200, t, {true, true, false}},
        {"add mode for any kind", 0x2000, r, {true, true, true}},
        {"remove mode removes", 0x3000, t, {true, false, true}},
        {"remove mode ignores unselected", 0x3000, t, {true, false, true}},
        {"normal tap again", 0x0100, r, {false, false, true}},
    };
    int updates = 0;
    // Registered after the adders have run, so their events are not counted. The callback holds a
    // reference to the local counter, so it has to be removed before the test returns.
    auto* listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        DrawingView::EVENT_UPD_ITEM, [&updates](engine::EventCustom*) { ++updates; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->setSelectionMode(row.mode);
        tap(row.tapped);
        // The extra parentheses keep the commas of the braced list from being read as macro
        // arguments.
        EXPECT_EQ((std::vector<bool>{b->isSelected(), t->isSelected(), r->isSelected()}), row.selected);
    }
    // Seven taps raise only two update events, so a change of selection does not by itself imply
    // one.
    EXPECT_EQ(updates, 2);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(DrawingViewTest, SelectAllTogglesWhenCountsMatch) {
    box(50, 100);
    box(150, 100);
    text(200, 200);
    text(250, 200);
    view->clearSelect();
    // The toggle compares the number of selected items with the number of items of the asked kind,
    // not which items they are. Two selected boxes therefore match two texts, and the next call
    // deselects instead of switching to the texts.
    view->selectAllItems(KIND_MEAS);
    EXPECT_EQ(view->getSelection().size(), 2u);
    view->selectAllItems(KIND_TEXT); // two selected, two texts: deselects
    EXPECT_EQ(view->getSelection().size(), 0u);
    // Kind 0 stands for all kinds: nothing is selected against four items, so all four are taken,
    // and the repeated call finds four against four and clears them.
    view->selectAllItems(0);
    EXPECT_EQ(view->getSelection().size(), 4u);
    view->selectAllItems(0);
    EXPECT_EQ(view->getSelection().size(), 0u);
    // No item here matches this kind, so the selection stays empty.
    view->selectAllItems(0x700);
    EXPECT_EQ(view->getSelection().size(), 0u);
}

// Three boxes are made and the second is deleted under different modes. Modes 0x4100 and 0x4000
// close the gap to 1, 2; 0x4200 deletes but leaves 1, 3; 0x4600 keeps all three boxes, although
// the selection still ends empty.
TEST_F(DrawingViewTest, DeleteRenumbersBoxesOnlyForBoxesAndArrangeTabs) {
    struct Row {
        unsigned mode;
        std::vector<int> numbers;
    } rows[] = {{0x4100, {1, 2}}, {0x4000, {1, 2}}, {0x4200, {1, 3}}, {0x4600, {1, 2, 3}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // A new canvas per row restarts the numbering at 1; the old one is taken off its parent
        // first so that the two do not lie over each other.
        view->removeFromParent();
        view = canvas(colourPicture("plan.png", 400, 300, {200, 200, 200, 255}));
        box(50, 100);
        DrawingMeasValue* second = box(150, 100);
        box(250, 100);
        view->clearSelect();
        view->selectAllItems(0);
        view->clearSelect();
        second->setSelected(true);
        // The flag and the collection are separate, so selecting by hand has to set both. The view
        // hands out its selection as const, hence the cast.
        const_cast<MovingCollection&>(view->getSelection()).add(second);
        view->setSelectionMode(row.mode);
        view->deleteSelectedItem();
        EXPECT_EQ(numbers(), row.numbers);
        EXPECT_TRUE(view->getSelection().empty());
    }
}

TEST_F(DrawingViewTest, SettersChangeOnlyItemsOfTheirType) {
    DrawingItem* r = rect(100, 100);
    DrawingItem* t = text(200, 200);
    view->clearSelect();
    view->selectAllItems(0);
    // Both items are selected, so the kind argument alone decides which one changes: the text
    // stays black. The line colour is held as floats, so 255 reads back as 1.0.
    view->setItemColor(KIND_SHAPE, engine::Color3B(255, 0, 0));
    EXPECT_FLOAT_EQ(dynamic_cast<DrawingShape*>(r)->getParam().lineColor.r, 1.0f);
    EXPECT_EQ(dynamic_cast<DrawingTextArea*>(t)->getParam().fontColor, engine::Color3B(0, 0, 0));
    view->setItemWidth(KIND_SHAPE, 5);
    EXPECT_FLOAT_EQ(dynamic_cast<DrawingShape*>(r)->getParam().lineWidth, 5);
    view->setItemFontSize(KIND_TEXT, 30);
    EXPECT_FLOAT_EQ(dynamic_cast<DrawingTextArea*>(t)->getParam().fontSize, 30);
}

TEST_F(DrawingViewTest, GroupDragStopsWholeAtThePictureEdge) {
    DrawingItem* a = rect(100, 100); // box 42 x 32 centred at (100, 100)
    DrawingItem* b = rect(200, 150);
    view->clearSelect();
    view->selectAllItems(0);
    MovingCollection& sel = const_cast<MovingCollection&>(view->getSelection());
    const float zoom = view->getZoomScale();
    // The distance is in screen units and is divided by the zoom, so 10 * zoom moves the items 10
    // on the picture.
    sel.moving(engine::Vec2(10 * zoom, 5 * zoom), zoom);
    const engine::Vec2 a0 = a->getPosition(), b0 = b->getPosition();
    EXPECT_NEAR(a0.x, 110, 0.01);
    EXPECT_NEAR(a0.y, 105, 0.01);
    EXPECT_NEAR(b0.x, 210, 0.01);
    EXPECT_NEAR(b0.y, 155, 0.01);
    // The left item's box now begins at 110 - 21 = 89, so a move of 200 would take it to -111. The
    // whole step is refused for both items instead of being shortened to the edge.
    sel.moving(engine::Vec2(-200 * zoom, 0), zoom); // group would leave at the left
    EXPECT_EQ(a->getPosition(), a0);
    EXPECT_EQ(b->getPosition(), b0);
}

TEST_F(DrawingViewTest, RemovedItemStillBoundsTheDrag) {
    DrawingItem* a = rect(100, 100);
    DrawingItem* b = rect(30, 100);
    view->clearSelect();
    view->selectAllItems(0);
    view->setSelectionMode(0x3000);
    tap(b);
    ASSERT_EQ(view->getSelection().size(), 1u);
    MovingCollection& sel = const_cast<MovingCollection&>(view->getSelection());
    const engine::Vec2 before = a->getPosition();
    // b's box begins at 30 - 21 = 9 and would reach -11, while a's begins at 79 and has room to
    // spare. The refusal shows that the group's extent is not shrunk when an item leaves the
    // selection.
    sel.moving(engine::Vec2(-20, 0), 1.0f); // b's old extent would cross x = 0
    EXPECT_EQ(a->getPosition(), before);
    sel.moving(engine::Vec2(5, 0), 1.0f);
    EXPECT_NEAR(a->getPositionX(), before.x + 5, 0.01);
}

TEST_F(DrawingViewTest, LongPressThenDragMovesTheSelection) {
    DrawingItem* a = rect(100, 100);
    const engine::Vec2 from = centre(a);
    down(from);
    // Time passes between press and first move so that the press can count as a long one; the
    // rectangle is already selected by its adder.
    run(0.2f);
    move(from + engine::Vec2(24, 0));
    up(from + engine::Vec2(24, 0));
    // Screen distance again becomes picture distance: at a zoom of 1.2, 24 on the screen is 20 on
    // the picture.
    EXPECT_NEAR(a->getPositionX(), 100 + 24 / view->getZoomScale(), 0.01);
}

TEST_F(DrawingViewTest, AlignmentMovesByTheReferenceEdge) {
    // Adds 2 to the width for the bounding box and halves it to turn a left edge into a centre:
    // left edge 40 and width 20 give a box 22 wide centred at 51.
    auto at = [this](float x, float w) { return rect(x + (w + 2) / 2, 150, w, 20); }; // box left edge at x
    // In the centre row the boxes are 20 and 40 wide and span 0 to 140, so both centre on 70 and
    // begin at 60 and 50. In the right row the furthest right edge is 122, which puts both lefts
    // at 100. Spreading keeps the outer boxes and moves those between to equal gaps, so two boxes
    // stay where they are.
    struct Row {
        const char* name;
        void (*op)(DrawingView*);
        std::vector<float> lefts; // boxes' left edges before
        std::vector<float> widths;
        std::vector<float> expected; // left edges after
    } rows[] = {
        {"left", [](DrawingView* v) { v->doAlignmentLeft(); }, {40, 100}, {20, 20}, {40, 40}},
        {"centre", [](DrawingView* v) { v->doAlignmentCenter(); }, {0, 100}, {18, 38}, {60, 50}},
        {"right", [](DrawingView* v) { v->doAlignmentRight(); }, {40, 100}, {20, 20}, {100, 100}},
        {"spread", [](DrawingView* v) { v->doAlignmentLeftRight(); }, {0, 10, 100}, {0, 0, 0}, {0, 50, 100}},
        {"spread even", [](DrawingView* v) { v->doAlignmentLeftRight(); }, {10, 30, 50}, {0, 0, 0}, {10, 30, 50}},
        {"spread two", [](DrawingView* v) { v->doAlignmentLeftRight(); }, {0, 10}, {0, 0}, {0, 10}},
        {"left alone", [](DrawingView* v) { v->doAlignmentLeft(); }, {40}, {20}, {40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->removeFromParent();
        view = canvas(colourPicture("plan.png", 400, 300, {200, 200, 200, 255}));
        std::vector<DrawingItem*> items;
        for (size_t i = 0; i < row.lefts.size(); ++i) items.push_back(at(row.lefts[i], row.widths[i]));
        view->clearSelect();
        view->selectAllItems(0);
        row.op(view);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_NEAR(items[i]->getBoundingBox().getMinX(), row.expected[i], 0.01) << i;
    }
}

TEST_F(DrawingViewTest, VerticalAlignmentUsesTopAndBottomEdges) {
    // The boxes are 32 high, so this one spans 34 to 66 and the other 184 to 216.
    DrawingItem* low = rect(100, 50);
    DrawingItem* high = rect(200, 200);
    view->clearSelect();
    view->selectAllItems(0);
    view->doAlignmentTop();
    EXPECT_FLOAT_EQ(low->getBoundingBox().getMaxY(), high->getBoundingBox().getMaxY());
    view->doAlignmentBottom();
    // The top alignment already raised the low box to 184, so aligning to the bottom no longer
    // finds the old edge at 34.
    EXPECT_FLOAT_EQ(low->getBoundingBox().getMinY(), 184);
    EXPECT_FLOAT_EQ(high->getBoundingBox().getMinY(), 184);
}

TEST_F(DrawingViewTest, StackingOperationsRenumberOneToN) {
    struct Row {
        const char* name;
        void (*op)(DrawingView*);
        // With three items, one step and the full way end alike: Q moved up gives 1, 3, 2 and
        // moved down gives 2, 1, 3.
        std::vector<int> expected; // P, Q, R with only Q selected
    } rows[] = {{"forward", [](DrawingView* v) { v->doArrangeForward(); }, {1, 3, 2}},
                {"back", [](DrawingView* v) { v->doArrangeBack(); }, {2, 1, 3}},
                {"front", [](DrawingView* v) { v->doArrangeTop(); }, {1, 3, 2}},
                {"bottom", [](DrawingView* v) { v->doArrangeBottom(); }, {2, 1, 3}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->removeFromParent();
        view = canvas(colourPicture("plan.png", 400, 300, {200, 200, 200, 255}));
        DrawingItem* p = view->addText(world(view, 10, 10), DrawingTextParam{"P", 20, {0, 0, 0}}, 1);
        DrawingItem* q = view->addText(world(view, 100, 10), DrawingTextParam{"Q", 20, {0, 0, 0}}, 2);
        DrawingItem* r = view->addText(world(view, 200, 10), DrawingTextParam{"R", 20, {0, 0, 0}}, 3);
        // The adders leave R selected; without this the tap in add mode would select Q next to R
        // and the operation would move both.
        view->clearSelect();
        view->setSelectionMode(0x2000);
        tap(q);
        ASSERT_EQ(view->getSelection().size(), 1u);
        row.op(view);
        EXPECT_EQ((std::vector<int>{p->getLocalZOrder(), q->getLocalZOrder(), r->getLocalZOrder()}), row.expected);
        EXPECT_EQ(view->getContainer()->getChildByName(DrawingView::PICTURE)->getLocalZOrder(), 0);
    }
}

TEST_F(DrawingViewTest, TopmostForwardAndLowestBackChangeNothing) {
    DrawingItem* p = view->addText(world(view, 10, 10), DrawingTextParam{"P", 20, {0, 0, 0}}, 1);
    DrawingItem* q = view->addText(world(view, 100, 10), DrawingTextParam{"Q", 20, {0, 0, 0}}, 2);
    view->doArrangeForward(); // q (top) is selected by its adder
    EXPECT_EQ(q->getLocalZOrder(), 2);
    view->clearSelect();
    view->setSelectionMode(0x2000);
    tap(p);
    // p is the lowest item at 1; a step further down would give 0, the z of the picture.
    view->doArrangeBack();
    EXPECT_EQ(p->getLocalZOrder(), 1);
    EXPECT_EQ(q->getLocalZOrder(), 2);
}

TEST_F(DrawingViewTest, CancelledTextLeavesTheItemList) {
    text(10, 10);
    DrawingItem* dropped = text(50, 50);
    // The later text leaves the item list and the selection, but its node stays a child of the
    // container, so the list and the node tree differ after a cancel.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(DrawingView::EVENT_CANCEL_TEXT);
    EXPECT_EQ(view->getItems().size(), 1u);
    EXPECT_TRUE(view->getSelection().empty());
    EXPECT_EQ(dropped->getParent(), view->getContainer());
}

} // namespace
} // namespace drawingtest
