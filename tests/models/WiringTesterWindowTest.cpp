// The report sheet's measurement windows of the Q108BT, the R108U BT and the
// phase checker: rows built once and found again by name, which buttons and
// labels show, and the texts a tap would enter.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/DUVA108DAV.h"
#include "models/OVKQ109BT.h"
#include "models/RAZI108ZA.h"

using modeltest::ModelTest;
using modeltest::ModelWithLink;

namespace {

// Fixture with one empty window per test. A model builds its rows as named children on the first
// update and finds them by name later, so a lookup before that update returns null.
class WiringTesterWindowTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        window = engine::ui::Layout::create();
        // The fixture holds its own reference to the window until TearDown, where it is released
        // before the base class shuts down.
        window->retain();
    }
    void TearDown() override {
        window->release();
        ModelTest::TearDown();
    }
    engine::Node* row(const char* name) const { return window->getChildByName(name); }
    // A missing child counts as not shown, just like a hidden one, so an EXPECT_FALSE does not
    // prove that the child exists.
    static bool shown(engine::Node* parent, const char* name) {
        auto* child = parent ? parent->getChildByName(name) : nullptr;
        return child && child->isVisible();
    }
    static std::string text(engine::Node* parent, const char* name) {
        auto* label = parent ? parent->getChildByNameAs<engine::Label>(name) : nullptr;
        return label ? label->getString() : "<none>";
    }
    // A button's text sits in a child label named "value", so this goes one level deeper than
    // text.
    static std::string value(engine::Node* r, const char* button) {
        return text(r ? r->getChildByName(button) : nullptr, "value");
    }

    engine::ui::Layout* window = nullptr;
    // The callback does nothing; the tests read the labels and do not fire a tap.
    btframework::MeasWindowTapCallback onTap = [](engine::Ref*, engine::ui::Widget::TouchEventType) {};
};

// The fourth argument chooses the row and the place of the unit: true shows rs0 with ">20.0V" in
// the button, false shows rs1 with ">20.0" there and V in its own label. A value without a unit
// hides its button.
TEST_F(WiringTesterWindowTest, Q108RowsShowResultAndValuesWithOrWithoutUnits) {
    ModelWithLink<RAZI108ZA> q108;
    const std::string rec = q108.record("RAZI108ZA,3P,正常,,,>20.0,V,,OFF,,");
    q108.model->updateMeasWindow(rec, window, onTap, true, 0, true);
    EXPECT_EQ(window->getChildrenCount(), 2u);
    EXPECT_GE(window->getContentSize().width, 448);
    auto* rs0 = row("rs0");
    auto* rs1 = row("rs1");
    EXPECT_TRUE(rs0->isVisible());
    EXPECT_FALSE(rs1->isVisible());
    EXPECT_EQ(text(rs0, "range"), "3P");
    EXPECT_EQ(value(rs0, "resultButton"), "正常");
    EXPECT_TRUE(shown(rs0->getChildByName("resultButton"), "auto"));
    EXPECT_FALSE(shown(rs0, "value1Button")); // no unit
    EXPECT_EQ(value(rs0, "value2Button"), ">20.0V");

    q108.model->updateMeasWindow(rec, window, onTap, false, 0, false);
    // Still two children: the second update reuses the rows. Building them again would leave two
    // children of the same name and make lookups by name ambiguous.
    EXPECT_EQ(window->getChildrenCount(), 2u);
    EXPECT_TRUE(rs1->isVisible());
    EXPECT_EQ(value(rs1, "value2Button"), ">20.0");
    EXPECT_EQ(text(rs1, "unit2"), "V");
    EXPECT_EQ(text(rs1, "unit1"), "");
    EXPECT_FALSE(shown(rs1->getChildByName("resultButton"), "auto"));

    q108.model->updateMeasWindow("a,b,c,d,e", window, onTap, true, 0, false); // too short: unchanged
    EXPECT_EQ(value(rs0, "resultButton"), "正常");
    // An empty record hides both rows, whereas a short one leaves the old texts standing.
    q108.model->updateMeasWindow("", window, onTap, true, 0, false);
    EXPECT_FALSE(rs0->isVisible());
    EXPECT_FALSE(rs1->isVisible());
}

// The result picks the kind of row, volt for VOLT and rs otherwise, and the fourth argument picks
// the number, 0 for true and 1 for false. Choosing one must hide the row shown before.
TEST_F(WiringTesterWindowTest, R108UShowsOneOfItsFourRows) {
    ModelWithLink<DUVA108DAV> r108;
    r108.model->updateMeasWindow(r108.record("OVKQ108A ,3P,正常,,,,,,,1.5,V,,,,,,"), window, onTap, true, 0, true);
    EXPECT_EQ(window->getChildrenCount(), 4u);
    EXPECT_EQ(window->getContentSize(), engine::Size(496, 48));
    EXPECT_TRUE(row("rs0")->isVisible());
    EXPECT_FALSE(row("volt0")->isVisible());
    EXPECT_FALSE(shown(row("rs0"), "value1Button"));
    EXPECT_EQ(value(row("rs0"), "value2Button"), "1.5V");

    // The payload holds the pairs 101 V, an empty one and 1.2 V. The empty middle pair hides its
    // label, button and unit together, and 1.2 stays in the third place instead of moving up.
    r108.model->updateMeasWindow(r108.record("OVKQ108A ,3P,VOLT,101,V,,,1.2,V,,,,,,,,"), window, onTap, false, 0,
                                 false);
    EXPECT_EQ(window->getChildrenCount(), 4u);
    auto* volt1 = row("volt1");
    EXPECT_TRUE(volt1->isVisible());
    EXPECT_FALSE(row("rs0")->isVisible());
    EXPECT_FALSE(row("rs1")->isVisible());
    EXPECT_FALSE(shown(volt1, "label2"));
    EXPECT_FALSE(shown(volt1, "value2Button"));
    EXPECT_FALSE(shown(volt1, "unit2"));
    EXPECT_TRUE(shown(volt1, "unit3"));
    EXPECT_EQ(value(volt1, "value1Button"), "101");
    EXPECT_EQ(text(volt1, "label1"), "L-N:");
    r108.model->updateMeasWindow(r108.record("OVKQ108A ,3P,VOLT,101,V,,,1.2,V,,,,,,,,"), window, onTap, true, 0, false);
    EXPECT_EQ(value(row("volt0"), "value3Button"), "1.2V");

    // VOLT stands at the result's index, but eight fields are too few, so the row from the
    // previous update stays visible.
    r108.model->updateMeasWindow("a,b,c,VOLT,1,V,2,V", window, onTap, true, 0, false); // 8 fields: no change
    EXPECT_TRUE(row("volt0")->isVisible());

    // The window is enlarged to the size the rows need but not shrunk: an empty one becomes 496 by
    // 48, while 900 by 100 is kept.
    auto* big = engine::ui::Layout::create();
    big->setContentSize({900, 100});
    r108.model->updateMeasWindow("", big, onTap, true, 0, false);
    EXPECT_EQ(big->getContentSize(), engine::Size(900, 100));
}

// A full record fills both rows, and the fourth argument decides which one shows. That is why rs1
// can be checked for the delta record although rs0 was asked for.
TEST_F(WiringTesterWindowTest, Q109PairLabelsAndButtonsFollowTheWiringKind) {
    ModelWithLink<OVKQ109BT> q109;
    const std::string delta = q109.record("OVKQ109BT,Δ結線,正常,201,V,203,V,200,V,5,Ohm,正相,,");
    const std::string single = q109.record("OVKQ109BT,単相,正常,101,V,100,V,,,0.3,X,正相,,");
    q109.model->updateMeasWindow(single, window, onTap, false, 0, false);
    EXPECT_GE(window->getContentSize().width, 768);
    EXPECT_GE(window->getContentSize().height, 60);
    auto* rs1 = row("rs1");
    EXPECT_TRUE(rs1->isVisible());
    EXPECT_TRUE(shown(rs1, "L-N"));
    EXPECT_TRUE(shown(rs1, "N-E"));
    EXPECT_FALSE(shown(rs1, "R-S"));
    // The third pair of a single-phase record is empty, so its button and unit go away. They must
    // be switched on again by a later delta record.
    EXPECT_FALSE(shown(rs1, "value3Button"));
    EXPECT_FALSE(shown(rs1, "unit3"));
    EXPECT_FALSE(shown(rs1, "value4Button")); // unit "X" is neither V nor Ohm
    EXPECT_EQ(value(rs1, "phaseButton"), "正相");

    q109.model->updateMeasWindow(delta, window, onTap, true, 0, true);
    auto* rs0 = row("rs0");
    EXPECT_TRUE(rs0->isVisible());
    EXPECT_EQ(value(rs0, "value1Button"), "201V");
    // The window turns Ohm into Ω, although the record keeps the word as the meter sent it.
    EXPECT_EQ(value(rs0, "value4Button"), "5Ω");
    EXPECT_TRUE(shown(rs0, "T-R"));
    EXPECT_FALSE(shown(rs0, "L-N"));
    EXPECT_TRUE(shown(rs0->getChildByName("resultButton"), "auto"));
    EXPECT_TRUE(shown(rs1, "unit3")); // shown again after a single-phase record
    EXPECT_EQ(text(rs1, "unit4"), "Ω");

    // An unknown wiring kind empties the range and hides the pair names, and the third button goes
    // too although the record has 3 V for it.
    q109.model->updateMeasWindow(q109.record("OVKQ109BT,x,正常,1,V,2,V,3,V,4,V,正相,,"), window, onTap, true, 0, false);
    EXPECT_EQ(text(rs0, "range"), "");
    EXPECT_FALSE(shown(rs0, "R-S"));
    EXPECT_FALSE(shown(rs0, "value3Button"));

    // Eleven fields change no value text, yet rs1 is visible here although the last full record
    // was shown in rs0.
    q109.model->updateMeasWindow("a,b,c,d,e,f,g,h,i,j,k", window, onTap, false, 0, false);
    EXPECT_TRUE(row("rs1")->isVisible());
    EXPECT_EQ(value(rs1, "value1Button"), "1V"); // unchanged from the last full record (with units)
    q109.model->updateMeasWindow("", window, onTap, false, 0, false);
    EXPECT_FALSE(row("rs0")->isVisible());
    EXPECT_FALSE(row("rs1")->isVisible());

    // Value labels 1 to 3 are made with two blanks whose left edge is the
    // button's centre; value 4's six blanks are centred on it.
    // (Two blanks at 20 are as wide as twice what "unit1" stands right of 362.)
    const float blanks = 2 * (row("rs1")->getChildByName("unit1")->getPosition().x - 362);
    // With a width near zero, both expected positions below would coincide and the check could not
    // tell them apart.
    EXPECT_GT(blanks, 1);
    for (const char* name : {"rs0", "rs1"}) {
        for (const char* button : {"value1Button", "value2Button", "value3Button", "value4Button"}) {
            engine::Node* b = row(name)->getChildByName(button);
            ASSERT_NE(b, nullptr) << name << " " << button;
            // For a button 80 wide and blanks 10 wide, values 1 to 3 are expected at x 45 and
            // value 4 at 40.
            const float x = b->getContentSize().width / 2 + (std::string(button) == "value4Button" ? 0 : blanks / 2);
            EXPECT_NEAR(b->getChildByName("value")->getPosition().x, x, 0.01) << name << " " << button;
            EXPECT_NEAR(b->getChildByName("value")->getPosition().y, 24, 0.01) << name << " " << button;
        }
    }
}

} // namespace
