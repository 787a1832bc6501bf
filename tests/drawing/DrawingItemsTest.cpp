// Measured-value boxes, shapes, text items and their selection frames.
#include "drawing/DrawingCircle.h"
#include "drawing/DrawingHandles.h"
#include "drawing/DrawingLine.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "drawing/DrawingTextArea.h"
#include "drawing/DrawingTextStamp.h"
#include "drawing/MenuItem.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "tests/drawing/DrawingFixture.h"

namespace drawingtest {
namespace {

using namespace drawing;

// Checks the items of a drawing through their public calls: measured-value boxes, shapes, text
// areas, text stamps and the menu item. An item is made by its create function, changed the way
// the editor would change it, and its size, points and named children are read back. Selection
// shows up as children found by name, so a frame or a handle is looked up there. The tests on
// handles need a rectangle that stands on a canvas, while the geometry tests pass a null view.
// Where AppShell::scale matters it is set before the item is created.
class DrawingItemsTest : public DrawingFixture {};

// Measures the sample text in the box's own font, so the expected width follows the font's real
// metrics and not a fixed number.
float sampleWidth(float fontSize) {
    return engine::Label::createWithTTF(DrawingMeasValue::WIDTH_SAMPLE, DrawingMeasValue::FONT, fontSize)
        ->getContentSize()
        .width;
}

TEST_F(DrawingItemsTest, BoxIsNeverNarrowerThanTheSampleAndAsHighAsItsFont) {
    DrawingMeasParam param;
    param.fontSize = 14;
    const float sample = sampleWidth(14);
    ASSERT_GT(sample, 0);
    struct Row {
        const char* value;
        // True where the text is wider than the sample, so the box has to grow beyond its least
        // width.
        bool widens;
    } rows[] = {{"", false}, {"1", false}, {"230.1V 230.1V 230.1V", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        param.text = row.value;
        DrawingMeasValue* box = DrawingMeasValue::create(1, param);
        ASSERT_NE(box, nullptr);
        // The height is the same for the empty, the short and the long value: it does not depend
        // on the text.
        EXPECT_FLOAT_EQ(box->getContentSize().height, 32.0f);
        // The box is 10 wider than the text it is sized for, which is the sample as long as the
        // value is no wider than that.
        if (row.widens)
            EXPECT_GT(box->getContentSize().width, sample + 10);
        else
            EXPECT_FLOAT_EQ(box->getContentSize().width, sample + 10);
    }
}

TEST_F(DrawingItemsTest, RenumberedBoxKeepsItsOffsetToItsRecord) {
    struct Row {
        // The record number moves by the same step as the box: 7 with 3->2 gives 6, and 0 with
        // 1->4 gives 3. A -1 in any of the three means no number, so there is no step to apply and
        // csvNo stays. Record 0 is a real record and does move.
        int csvNo, from, to, expected;
    } rows[] = {{7, 3, 2, 6}, {-1, 3, 2, -1}, {7, -1, 2, 7}, {7, 3, -1, 7}, {0, 1, 4, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.csvNo << " " << r.from << "->" << r.to);
        DrawingMeasParam param;
        param.csvNo = r.csvNo;
        DrawingMeasValue* box = DrawingMeasValue::create(r.from, param);
        box->setNo(r.to);
        EXPECT_EQ(box->getParam().csvNo, r.expected);
        EXPECT_EQ(box->getNo(), r.to);
    }
}

TEST_F(DrawingItemsTest, SelectionFrameIsSingleAndFollowsTheSize) {
    DrawingMeasValue* box = DrawingMeasValue::create(1, DrawingMeasParam{});
    // Deselecting a box that was never selected must not leave a frame behind.
    box->setSelected(false);
    EXPECT_EQ(box->getChildByName("frame"), nullptr);
    box->setSelected(true);
    box->setSelected(true);
    int frames = 0;
    // Counts all children of that name, because getChildByName hands back a single node and could
    // not show a second frame.
    for (engine::Node* child : box->getChildren()) frames += child->getName() == "frame";
    EXPECT_EQ(frames, 1);
    // The value is set while the frame is up, so the frame has to be fitted again to the new size,
    // 16 larger than the box both ways.
    box->setValue("1234567890.123 MOhm");
    const engine::Size size = box->getContentSize();
    EXPECT_EQ(box->getChildByName("frame")->getContentSize(), engine::Size(size.width + 16, size.height + 16));
}

TEST_F(DrawingItemsTest, HiddenValueStaysHiddenAndValueIsTrimmed) {
    DrawingMeasValue* box = DrawingMeasValue::create(1, DrawingMeasParam{});
    // Hidden first and then given a value: setting the value must not bring the opacity back.
    box->setValueVisible(false);
    // The outer spaces, the quotes and the semicolon are all stripped, which leaves 12.5V.
    box->setValue(" \"12.5V\"; ");
    EXPECT_EQ(box->getChildByName("meas_value")->getOpacity(), 0);
    EXPECT_EQ(box->getValue(), "12.5V");
    DrawingMeasParam changed = box->getParam();
    // The text in a parameter set does not replace a value the box already shows, so 99 is
    // ignored.
    changed.text = "99";
    box->setParam(changed);
    EXPECT_EQ(box->getValue(), "12.5V");
}

TEST_F(DrawingItemsTest, ShapeGeometryFromItsDefiningPoints) {
    AppShell::scale = 2.0f;
    DrawingShapeParamater param;
    param.lineWidth = 5;
    struct Row {
        const char* name;
        DrawingShape* shape;
        engine::Size box;
        std::vector<engine::Vec2> points;
    };
    // Each box is the span of the points plus 2, whatever the line width of 5: 40x30 gives 42x32,
    // and the line from -1 to 5 gives 6 + 2 = 8. Only a line with both ends at -1,-1 counts as new
    // and gets the default size; with one such end it is an ordinary point.
    const std::vector<Row> rows = {
        {"new line", DrawingLine::create(param, nullptr, {-1, -1}, {-1, -1}), {202, 202}, {{0, 200}, {200, 0}}},
        {"line from -1,-1", DrawingLine::create(param, nullptr, {-1, -1}, {5, 5}), {8, 8}, {{-1, -1}, {5, 5}}},
        {"rectangle 40x30",
         DrawingRectangle::create(param, nullptr, {40, 30}),
         {42, 32},
         {{1, 1}, {1, 31}, {41, 31}, {41, 1}}},
        {"new rectangle",
         DrawingRectangle::create(param, nullptr, {0, 0}),
         {202, 202},
         {{2, 2}, {2, 202}, {202, 202}, {202, 2}}},
        {"ellipse 40x30",
         DrawingCircle::create(param, nullptr, {40, 30}),
         {42, 32},
         {{0, 0}, {0, 30}, {40, 30}, {40, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.shape, nullptr);
        EXPECT_EQ(row.shape->getContentSize(), row.box);
        EXPECT_EQ(row.shape->getPoints(), row.points);
        EXPECT_EQ(row.shape->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        ASSERT_NE(row.shape->getDrawNode(), nullptr);
    }
}

TEST_F(DrawingItemsTest, EllipseOfZeroSizeIsDrawnWithoutDividingByZero) {
    // The flat ellipse still gets the margin of 2 as its height and must still draw something.
    DrawingCircle* flat = DrawingCircle::create(DrawingShapeParamater{}, nullptr, {40, 0});
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getContentSize(), engine::Size(42, 2));
    EXPECT_FALSE(flat->getDrawNode()->isEmpty());
    DrawingCircle* round = DrawingCircle::create(DrawingShapeParamater{}, nullptr, {40, 40});
    EXPECT_FALSE(round->getDrawNode()->isEmpty());
}

TEST_F(DrawingItemsTest, SelectingAShapeTwiceAddsOneSetOfHandlesAndDeselectRemovesThem) {
    drawing::DrawingView* view = canvas(colourPicture("p.png", 400, 300, {200, 200, 200, 255}));
    DrawingRectangle* rect = DrawingRectangle::create(DrawingShapeParamater{}, view, {40, 30});
    view->addSharp(world(view, 100, 100), rect, -1);
    // Adding the rectangle to the view has already selected it, so this is the second selection.
    rect->setSelected(true);
    int handles = 0;
    // Matches p1 to p4 by length and first letter, which leaves out the center handle.
    for (engine::Node* child : rect->getChildren())
        handles += child->getName().size() == 2 && child->getName()[0] == 'p';
    EXPECT_EQ(handles, 4);
    ASSERT_NE(rect->getChildByName("center"), nullptr);
    EXPECT_NE(rect->getChildByName("p1")->getUserData(), nullptr);
    rect->setSelected(false);
    for (const char* name : {"center", "p1", "p2", "p3", "p4"}) EXPECT_EQ(rect->getChildByName(name), nullptr) << name;
}

TEST_F(DrawingItemsTest, DraggedRectangleCornerMovesItsNeighboursAndStopsAtTheEdge) {
    drawing::DrawingView* view = canvas(colourPicture("p.png", 400, 300, {200, 200, 200, 255}));
    DrawingRectangle* rect = DrawingRectangle::create(DrawingShapeParamater{}, view, {40, 30});
    view->addSharp(world(view, 100, 100), rect, -1); // selected by the adder
    engine::Node* p3 = rect->getChildByName("p3");
    ASSERT_NE(p3, nullptr);
    // The touch has to start on the handle, so its middle is taken in world coordinates.
    const engine::Vec2 from =
        p3->convertToWorldSpace(engine::Vec2(p3->getContentSize().width / 2, p3->getContentSize().height / 2));
    down(from);
    // Far outside the 400x300 picture, so the drag has to be held back at the edge.
    move(world(view, 1000, 1000));
    up(world(view, 1000, 1000));
    const float half = p3->getContentSize().width / 2;
    // The handle's position is in the rectangle's own space; the picture's edge can only be
    // compared in the parent's. The handle stops half its size before the edge and so stays whole
    // inside the picture.
    const engine::Vec2 p3Parent = DrawingHandles::toParent(rect, p3->getPosition());
    EXPECT_NEAR(p3Parent.x, 400 - half, 0.01);
    EXPECT_NEAR(p3Parent.y, 300 - half, 0.01);
    // The points count from 0 and the handles from 1, so pts[2] belongs to p3.
    const auto& pts = rect->getPoints();
    EXPECT_FLOAT_EQ(pts[3].x, pts[2].x); // p4 followed along x
    EXPECT_FLOAT_EQ(pts[1].y, pts[2].y); // p2 followed along y
    EXPECT_FLOAT_EQ(rect->getContentSize().width, std::fabs(pts[0].x - pts[2].x) + 2);
}

TEST_F(DrawingItemsTest, TextAreaLabelOutlineAndEmptyText) {
    AppShell::scale = 1.5f;
    DrawingTextArea* text = DrawingTextArea::create(DrawingTextParam{"Hello", 20, {0, 0, 0}});
    auto* label = dynamic_cast<engine::Label*>(text->getChildByName(DrawingTextArea::LABEL));
    ASSERT_NE(label, nullptr);
    // The font size is multiplied by the scale: 20 * 1.5 = 30.
    EXPECT_FLOAT_EQ(label->getFontSize(), 30);
    // Emptying the text removes the label, yet the area must keep the size it had with it.
    const engine::Size before = text->getContentSize();
    text->setValue("");
    EXPECT_EQ(text->getChildByName(DrawingTextArea::LABEL), nullptr);
    EXPECT_EQ(text->getContentSize(), before);
    EXPECT_EQ(text->getParam().text, "");
}

TEST_F(DrawingItemsTest, TextStampFollowsItsBoxAndSnapsBackOnRelease) {
    DrawingTextStamp* stamp = DrawingTextStamp::create(DrawingTextParam{"OK", 96, {255, 0, 0}}, nullptr);
    ASSERT_NE(stamp, nullptr);
    const engine::Size base = stamp->getBaseSize();
    ASSERT_GT(base.width, 0);
    // The stamp's label is scaled and not set in another font size; the box is the base size times
    // that scale.
    EXPECT_FLOAT_EQ(stamp->getChildByName(DrawingTextStamp::LABEL)->getScale(), 0.75f);
    EXPECT_NEAR(stamp->getContentSize().width, base.width * 0.75f, 0.01);
    // Widen without changing the height: the font stays, and the release snaps back.
    const engine::Vec2 p3 = stamp->getPoints()[2];
    stamp->dragHandle("p3", engine::Vec2(p3.x + 100, p3.y));
    EXPECT_NEAR(stamp->getParam().fontSize, 96, 0.01);
    // With the height unchanged the scale is still 0.75, so the release takes back the extra 100
    // of width.
    stamp->releaseHandle("p3");
    EXPECT_NEAR(stamp->getContentSize().width, base.width * 0.75f, 0.01);
    // An empty word has no base size and keeps its font size.
    DrawingTextStamp* empty = DrawingTextStamp::create(DrawingTextParam{"", 96, {0, 0, 0}}, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->getParam().fontSize, 96);
}

TEST_F(DrawingItemsTest, MenuItemShowsItsActiveStateAsHighlighted) {
    drawing::MenuItem* item = drawing::MenuItem::create("button_0.png", "button_1.png");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->getActive());
    EXPECT_FALSE(item->isToggle());
    // The active state is shown through the highlight, so both have to change together, on and
    // off.
    item->setActive(true);
    EXPECT_TRUE(item->getActive());
    EXPECT_TRUE(item->isHighlighted());
    item->setActive(false);
    EXPECT_FALSE(item->isHighlighted());
}

} // namespace
} // namespace drawingtest
