// Detail panels: the value and its unit never collide, whatever their widths,
// in the panel sizes of the data-details screen on the phone.

#include <gtest/gtest.h>

#include "ModelTestFixture.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"

namespace {

class MeterViewsTest : public modeltest::ModelTest {
protected:
    static void useScreen(float width, float height) {
        auto* view = engine::GLView::create("test");
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
    }
    static engine::Label* labelOf(engine::ui::Layout* panel, const std::string& text) {
        for (engine::Node* child : panel->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == text) return label;
        return nullptr;
    }
};

TEST_F(MeterViewsTest, DetailValueEndsBeforeItsUnitAndStaysInThePanel) {
    struct Row {
        const char* value;
        const char* unit;
        bool portrait;
        bool moved; // the value's right edge left of W - 77
    } rows[] = {
        {"0.10", "mA", true, true},   {"1.503", "V", true, false}, {"-1234.5", "MΩ", true, true},
        {"12.47", "kHz", true, true}, {"OL", "mV", false, true},   {"-1999.9", "kΩ", false, true},
        {"5.00", "", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value) + " " + row.unit + (row.portrait ? " portrait" : " landscape"));
        // The detail screen's panel on the 1080 x 1920 phone (450 x 800 visible).
        row.portrait ? useScreen(450, 800) : useScreen(800, 450);
        const engine::Size size = row.portrait ? engine::Size(442, 221) : engine::Size(396, 173);
        auto* panel = MeterViews::createDetailPanel(size, "ACA", row.value, row.unit);
        ASSERT_NE(panel, nullptr);
        engine::Label* value = labelOf(panel, row.value);
        ASSERT_NE(value, nullptr);
        const engine::Rect v = value->getBoundingBox();
        EXPECT_GE(v.getMinX(), -0.01f);
        EXPECT_EQ(v.getMaxX() < size.width - 77 - 0.01f, row.moved) << v.getMaxX();
        if (*row.unit) {
            engine::Label* unit = labelOf(panel, row.unit);
            ASSERT_NE(unit, nullptr);
            EXPECT_GE(unit->getBoundingBox().getMinX(), v.getMaxX() + MeterViews::DETAIL_UNIT_GAP - 0.01f);
            EXPECT_NEAR(unit->getBoundingBox().getMaxX(), size.width - 5, 0.01);
        }
    }
}

} // namespace

namespace {

// The width a label's text takes as drawn (cut, when it is cut), at the font
// size it is drawn in.
float drawnWidth(const engine::Label* label) { return label->getTextWidth() * label->getScaleX(); }

// Left and right edges of a node in its parent's coordinates.
std::pair<float, float> span(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return {box.getMinX(), box.getMaxX()};
}

TEST_F(MeterViewsTest, WindowTextsStayInsideTheirPlaces) {
    useScreen(1920, 1080);
    struct Case {
        const char* caption; // key
        bool bare;
        const char* range;
        const char* value;
    } cases[] = {
        {"function.earth", false, "AC", ">1000MΩ"},
        {"function.phase", true, "Insulation", ">1000"},
        {nullptr, false, "Insulation 1000V", "1999.9kΩ"},
        {nullptr, true, "1000V", ">1000MΩ"}, // a range limit's own text in the plate without unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto* window = engine::ui::Layout::create();
        MeterViews::PaneStyle style;
        style.captionKey = c.caption;
        engine::ui::Layout* pane = MeterViews::obtainPane(window, "pane", c.bare, style, nullptr);
        ASSERT_NE(pane, nullptr);
        MeterViews::fillPane(pane, c.range, c.value, c.bare ? "MΩ" : "", 0, true);
        engine::Node* button = pane->getChildByName("valueButton");
        ASSERT_NE(button, nullptr);
        const float plateLeft = span(button).first;
        for (engine::Node* child : pane->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child);
            if (!label || label->getName() == "unit" || label->getString().empty()) continue;
            SCOPED_TRACE(label->getString());
            const engine::Rect box = label->getBoundingBox();
            const float w = drawnWidth(label);
            EXPECT_GE(box.getMidX() - w / 2, -0.5f) << "starts inside the pane";
            EXPECT_LE(box.getMidX() + w / 2, plateLeft + 0.5f) << "ends before the value plate";
        }
        auto* value = button->getChildByNameAs<engine::Label>("value");
        ASSERT_NE(value, nullptr);
        EXPECT_LE(drawnWidth(value), button->getContentSize().width - 8 + 0.5f) << "the value stays on its plate";
    }
}

} // namespace
