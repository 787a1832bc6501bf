/*
 * Shows a modal grid of sixteen colours with a marker on the chosen one and two buttons below. The
 * preset is first mapped to its nearest cell, and a tap on a cell then only moves the marker and
 * selectedIndex. The choice is reported through the callback when a button is released, and the
 * callback can keep the dialog open.
 */
#include "drawing/DrawingColorPicker.h"

#include <cmath>
#include <limits>

#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "widgets/DialogKit.h"

namespace drawing {

using btframework::DialogKit;

namespace {
constexpr float CELL = 48.0f;
constexpr float PALLET_SIDE = 192.0f;
// Cells run left to right and top to bottom, while y grows upwards, hence the subtraction. Cell 6
// is column 2, row 1: x = 2 * 48 + 24 = 120 and y = 192 - 48 - 24 = 120.
engine::Vec2 cellCentre(int j) {
    return engine::Vec2(static_cast<float>(j % 4) * CELL + 24, PALLET_SIDE - static_cast<float>(j / 4) * CELL - 24);
}
} // namespace

// The order here fixes the cell numbers, four to a row, so moving an entry changes which colour a
// selectedIndex stands for.
const std::array<engine::Color3B, 16> DrawingColorPicker::COLOURS{{
    {230, 0, 18},
    {229, 0, 79},
    {228, 0, 127},
    {146, 7, 131},
    {29, 32, 136},
    {0, 104, 183},
    {0, 160, 233},
    {0, 158, 150},
    {0, 153, 68},
    {143, 195, 31},
    {255, 241, 0},
    {243, 152, 0},
    {0, 0, 0},
    {102, 102, 102},
    {153, 153, 153},
    {204, 204, 204},
}};

DrawingColorPicker* DrawingColorPicker::create(const engine::Color3B& preset) {
    return engine::createAutoreleased<DrawingColorPicker>(preset);
}

// Takes the smallest straight-line distance in RGB, so a preset outside the palette still selects
// a cell: (100, 100, 100) is about 3.5 away from (102, 102, 102) and gives 13. The strict
// comparison leaves a tie with the lower index.
int DrawingColorPicker::nearestCell(const engine::Color3B& c) {
    int best = 0;
    float smallest = std::numeric_limits<float>::max();
    for (size_t j = 0; j < COLOURS.size(); ++j) {
        const float dr = float(c.r) - COLOURS[j].r, dg = float(c.g) - COLOURS[j].g, db = float(c.b) - COLOURS[j].b;
        const float d = std::sqrt(dr * dr + dg * dg + db * db);
        if (d < smallest) {
            smallest = d;
            best = static_cast<int>(j);
        }
    }
    return best;
}

bool DrawingColorPicker::init(const engine::Color3B& preset) {
    if (!ModalLayer::init(engine::Color4B(0, 0, 0, 128))) return false;
    const float s = DialogKit::scale();
    engine::Layer* panel = DialogKit::createPanel(engine::Size(PALLET_SIDE + 8 * s, PALLET_SIDE + 108 * s));
    const engine::Size size = panel->getContentSize();

    pallet = engine::ui::Layout::create();
    pallet->setContentSize(engine::Size(PALLET_SIDE, PALLET_SIDE));
    pallet->setPosition(engine::Vec2(4 * s, 56 * s));
    if (auto* back = engine::Scale9Sprite::create("input_b.png")) {
        back->setContentSize(pallet->getContentSize());
        back->setPosition(engine::Vec2(PALLET_SIDE / 2, PALLET_SIDE / 2));
        pallet->addChild(back);
    }
    selectedIndex = nearestCell(preset);
    for (int j = 0; j < 16; ++j) {
        engine::ui::Button* cell = engine::ui::Button::create("button_0.png");
        cell->setScale9Enabled(true);
        cell->setContentSize(engine::Size(CELL, CELL));
        cell->setTag(j);
        cell->setPosition(cellCentre(j));
        engine::DrawNode* dot = engine::DrawNode::create();
        dot->drawSolidCircle(engine::Vec2(CELL / 2, CELL / 2), 16, 0, 360,
                             engine::Color4F(engine::Color4B(COLOURS[static_cast<size_t>(j)], 255)));
        cell->addChild(dot);
        cell->addClickEventListener([this, j](engine::Ref*) { selectCell(j); });
        pallet->addChild(cell);
    }
    engine::Sprite* selection = engine::Sprite::create("colorselected.png");
    if (!selection) {
        // Without the image a small plain sprite takes its place, so selectCell() still finds a
        // marker by name.
        selection = engine::Sprite::create();
        selection->setTextureRect(engine::Rect(0, 0, 6, 6));
    }
    selection->setName(SELECTION);
    selection->setPosition(cellCentre(selectedIndex));
    pallet->addChild(selection);
    panel->addChild(pallet, 1);

    DialogKit::addTitle(panel, DialogKit::text("colorpicker.caption"), s);
    auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    // Each button gets half of the width inside the side margins. For a panel 200 wide at scale 1,
    // W is 96 and the centres lie at 52 and 148.
    const float W = (size.width - 8 * s) / 2;
    for (const auto& [key, tag, x] :
         {std::tuple{"msgbox.ok", 1, 4 * s + W / 2}, std::tuple{"msgbox.cancel", 2, 4 * s + W + W / 2}}) {
        engine::ui::Button* button = DialogKit::createButton(DialogKit::text(key), tag, s, handler);
        button->setPosition(engine::Vec2(x, 26 * s));
        panel->addChild(button, 1);
    }
    DialogKit::present(this, panel);
    return true;
}

void DrawingColorPicker::selectCell(int cell) {
    if (cell < 0 || cell >= 16) return;
    selectedIndex = cell;
    if (engine::Node* selection = pallet->getChildByName(SELECTION)) selection->setPosition(cellCentre(cell));
}

// The callback runs for OK and for cancel, so it must look at the result before using
// selectedIndex. Returning false from it leaves the dialog open; with no callback set, either
// button simply closes it.
void DrawingColorPicker::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    const int tag = DialogKit::tagOf(sender);
    if (tag != DrawingColorPickerResultOK && tag != DrawingColorPickerResultCancel) return;
    if (callback && !callback(this, static_cast<DrawingColorPickerResult>(tag))) return;
    close();
}

} // namespace drawing
