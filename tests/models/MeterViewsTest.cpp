// Detail panels: the value and its unit never collide, whatever their widths,
// in the panel sizes of the data-details screen on the phone. Window panes:
// their texts stay in their places, and the AUTO mark covers none of the
// value's text at the phone's and the tablet's density.

#include <gtest/gtest.h>

#include "FaceItems.h"
#include "ModelTestFixture.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "support/PlateInk.h"

namespace {

// Label sizes and panel layouts are checked against a given screen, so a test calls useScreen
// before it builds any view.
class MeterViewsTest : public modeltest::ModelTest {
protected:
    // Frame and design resolution get the same size, which keeps the scale at 1 and lets the tests
    // compare plain design units.
    static void useScreen(float width, float height) {
        auto* view = engine::GLView::create("test");
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
    }
    // Searches direct children for an exact text and returns the first match, or nullptr. A label
    // nested deeper is not found.
    static engine::Label* labelOf(engine::ui::Layout* panel, const std::string& text) {
        for (engine::Node* child : panel->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == text) return label;
        return nullptr;
    }
};

// The value normally ends 77 units before the right edge and the unit 5 units before it. In the
// 442 wide panel that is 365 and 437. A unit too wide for the space between pushes the value to
// the left, which the moved column records for each row.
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
        // Compares two truths, so it fails both when a value that should move stays and when one
        // moves without need.
        EXPECT_EQ(v.getMaxX() < size.width - 77 - 0.01f, row.moved) << v.getMaxX();
        // Without a unit there is no label to look for, and the value keeps its normal place.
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
        // The bare pane gets its unit as a separate text; for the other pane the unit is already
        // part of the value, as in "1999.9kΩ".
        MeterViews::fillPane(pane, c.range, c.value, c.bare ? "MΩ" : "", 0, true);
        engine::Node* button = pane->getChildByName("valueButton");
        ASSERT_NE(button, nullptr);
        // The button and the labels are children of the same pane, so their edges can be compared
        // directly.
        const float plateLeft = span(button).first;
        for (engine::Node* child : pane->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child);
            // The unit label is left out because the rule for captions and ranges, ending before
            // the plate, is not meant for it.
            if (!label || label->getName() == "unit" || label->getString().empty()) continue;
            SCOPED_TRACE(label->getString());
            const engine::Rect box = label->getBoundingBox();
            // The box may be wider than its text, so the edges are worked out from the middle of
            // the box and half the drawn width on either side.
            const float w = drawnWidth(label);
            EXPECT_GE(box.getMidX() - w / 2, -0.5f) << "starts inside the pane";
            EXPECT_LE(box.getMidX() + w / 2, plateLeft + 0.5f) << "ends before the value plate";
        }
        auto* value = button->getChildByNameAs<engine::Label>("value");
        ASSERT_NE(value, nullptr);
        // The value must leave 8 units of the plate free: 120 of 128 on a full plate, 88 of 96 on
        // a bare one. The added 0.5 allows for rounding in the text width.
        EXPECT_LE(drawnWidth(value), button->getContentSize().width - 8 + 0.5f) << "the value stays on its plate";
    }
}

// The AUTO mark at the value plate's lower right covers no foot of the
// value's text (">1000MΩ" read "MO"), with the widest readings, with and
// without the unit, on the phone and the tablet either way up.
TEST_F(MeterViewsTest, AutoMarkCoversNoFootOfTheValue) {
    struct Case {
        const char* value;
        bool bare;
    } cases[] = {{">1000MΩ", false}, {"250MΩ", false}, {"1999.9kΩ", false}, {">1000", true}, {"0.52", true}};
    constexpr float MARGIN = 16; // round the pane: the mark stands a third outside the plate
    for (const facetest::Screen& screen : facetest::SCREENS) {
        const float scale = facetest::useScreen(screen);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.value) + " on " + screen.name);
            auto* window = engine::ui::Layout::create();
            MeterViews::PaneStyle style;
            engine::ui::Layout* pane = MeterViews::obtainPane(window, "pane", c.bare, style, nullptr);
            ASSERT_NE(pane, nullptr);
            MeterViews::fillPane(pane, "500V", c.value, "MΩ", 0, true);
            engine::Node* button = pane->getChildByName("valueButton");
            ASSERT_NE(button, nullptr);
            window->setPosition(MARGIN, MARGIN);
            const engine::Size size(MeterViews::PANE_SIZE.width + 2 * MARGIN,
                                    MeterViews::PANE_SIZE.height + 2 * MARGIN);
            auto* target = engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
            ASSERT_NE(target, nullptr);
            target->beginWithClear(0.1f, 0.14f, 0.19f, 1);
            target->draw(window);
            target->end();
            engine::Image* image = target->newImage();
            ASSERT_NE(image, nullptr);
            const Picture picture = PictureCompare::crop(*image, 0, 0, image->getWidth(), image->getHeight());
            image->release();
            const engine::Rect box = button->getBoundingBox();
            PixelBox plate;
            plate.add(static_cast<int>((MARGIN + box.getMinX()) * scale),
                      static_cast<int>((size.height - MARGIN - box.getMaxY()) * scale));
            plate.add(static_cast<int>((MARGIN + box.getMaxX()) * scale),
                      static_cast<int>((size.height - MARGIN - box.getMinY()) * scale));
            const PlateInk ink = PlateInk::of(picture, plate);
            ASSERT_FALSE(ink.mark.empty());
            ASSERT_FALSE(ink.text.empty());
            EXPECT_FALSE(ink.text.reaches(ink.mark, 1)) << "text to " << ink.text.x1 << "," << ink.text.y1
                                                        << ", mark from " << ink.mark.x0 << "," << ink.mark.y0;
            if (std::string(c.value) == ">1000MΩ" && &screen == &facetest::SCREENS[0])
                PictureCompare::save(picture, METER_ASSET_DIR "/../artifacts/window-pane-auto-1080x1920.png");
        }
    }
    facetest::useScaleOne();
}

} // namespace
