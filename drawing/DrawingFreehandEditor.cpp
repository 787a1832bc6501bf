/*
 * A modal panel in which a finger draws or erases strokes on an off-screen texture. Touches only
 * collect points; once per frame update turns them into segments, renders these into the texture
 * and widens the bounds of the touched region. createSprite later cuts that region out as a
 * sprite. Brush width and colour are static, so the next editor starts with the last ones chosen.
 * The OK and cancel buttons both end in the callback, which decides whether the editor closes.
 */
#include "drawing/DrawingFreehandEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "drawing/DrawingColorPicker.h"
#include "drawing/DrawingControlPanel.h"
#include "engine/BlendFunc.h"
#include "engine/DrawNode.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace drawing {

using btframework::DialogKit;

namespace {
constexpr const char* BODY_FONT = "fonts/mplus-1c-regular.ttf";
// Shared by all editors and counted up per picture, so that each texture gets a cache key of its
// own.
int freehandImageCount = 0;
} // namespace

const std::vector<float> DrawingFreehandEditor::WIDTHS = DrawingControlPanel::LINE_WIDTHS;
float DrawingFreehandEditor::brushWidth = 12.0f;
engine::Color3B DrawingFreehandEditor::brushColor{0, 0, 0};

DrawingFreehandEditor* DrawingFreehandEditor::create() { return engine::createAutoreleased<DrawingFreehandEditor>(); }

bool DrawingFreehandEditor::init() {
    if (!ModalLayer::init(engine::Color4B(0, 0, 0, 128))) return false;
    const float s = DialogKit::scale();
    const engine::Rect visible = DialogKit::visibleArea();
    engine::Layer* layer =
        DialogKit::createPanel(engine::Size(visible.size.width - 4 * s, visible.size.height - 4 * s));
    panel_ = layer;
    const float W = layer->getContentSize().width, H = layer->getContentSize().height;
    if (engine::Label* caption = DialogKit::createTitle(DialogKit::text("freehandeditor.caption"), s)) {
        const engine::Size c = caption->getContentSize();
        caption->setPosition(engine::Vec2(4 * s + c.width / 2, H - (4 * s + 32)));
        layer->addChild(caption, 1);
    }
    engine::ui::Button* eraserButton = engine::ui::Button::create("freehand_delete.png", "freehand_delete_act.png");
    eraserButton->setName(ERASER_BUTTON);
    eraserButton->setPosition(engine::Vec2(W - 216, H - 25));
    eraserButton->addClickEventListener([this](engine::Ref*) { toggleEraser(); });
    layer->addChild(eraserButton, 1);
    if (auto* frame = engine::Scale9Sprite::create("text_area.png")) {
        frame->setContentSize(engine::Size(42, 42));
        frame->setPosition(engine::Vec2(W - 168, H - 25));
        layer->addChild(frame, 1);
    }
    engine::ui::Button* colour = engine::ui::Button::create("button_0.png");
    colour->setScale9Enabled(true);
    colour->setContentSize(engine::Size(42, 42));
    colour->setName(COLOUR_BUTTON);
    colour->addClickEventListener([this, colour](engine::Ref*) {
        DrawingColorPicker* picker = DrawingColorPicker::create(brushColor);
        if (!picker || !getParent()) return;
        // The editor and the button are captured as plain pointers, so both have to outlive the
        // picker. Only an OK changes the brush; the dot is then redrawn in the new colour.
        picker->callback = [this, colour](engine::Ref* sender, DrawingColorPickerResult result) {
            if (result == DrawingColorPickerResultOK) {
                brushColor = static_cast<DrawingColorPicker*>(sender)->getSelectedColor();
                refreshBrushColorLabel(colour);
            }
            return true;
        };
        // Added beside the editor, one step higher, so that the picker lies over it.
        getParent()->addChild(picker, getLocalZOrder() + 1);
    });
    colour->setPosition(engine::Vec2(W - 168, H - 25));
    layer->addChild(colour, 1);
    refreshBrushColorLabel(colour);
    for (const auto& [picture, x, tag] : {std::tuple{"linesize_down.png", 144.0f, TAG_WIDTH_DOWN},
                                          std::tuple{"linesize_up.png", 48.0f, TAG_WIDTH_UP}}) {
        engine::ui::Button* button = engine::ui::Button::create(picture);
        const engine::Size b = button->getContentSize();
        // x is the distance from the panel's right edge to the button's left edge: with W 1000, x
        // 144 and a button 40 wide, the centre is at 876 and the left edge at 856.
        button->setPosition(engine::Vec2(W - x + b.width / 2, H - 4 - b.height / 2));
        button->setTag(tag);
        const bool up = tag == TAG_WIDTH_UP;
        button->addClickEventListener([this, up](engine::Ref*) { stepWidth(up); });
        layer->addChild(button, 1);
    }
    addWidthLabel();

    auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    // Each button is centred in one half of the panel's inner width. With s 1 and W 808, V is 400,
    // the centres are 204 and 604, and the buttons are 392 wide.
    const float V = (W - 8 * s) / 2;
    for (const auto& [key, tag, x] :
         {std::tuple{"msgbox.ok", 1, 4 * s + V / 2}, std::tuple{"msgbox.cancel", 2, 4 * s + V + V / 2}}) {
        engine::ui::Button* button = DialogKit::createButton(DialogKit::text(key), tag, s, handler);
        button->setContentSize(engine::Size(std::min(600 * s, V - 8 * s), 64 * s));
        button->setPosition(engine::Vec2(x, 34 * s));
        layer->addChild(button, 1);
    }

    const engine::Size areaSize(W - 8 * s, H - 72 * s - 64);
    const engine::Vec2 centre = DialogKit::visibleCentre();
    // Kept for the touch handlers, which subtract its origin, and for createSprite, which clips to
    // its size.
    area_ =
        engine::Rect(centre.x - areaSize.width / 2, centre.y - areaSize.height / 2, areaSize.width, areaSize.height);
    // At least one pixel each way, as a very small panel could make the area zero or negative.
    renderTarget = engine::RenderTexture::create(std::max(1, static_cast<int>(areaSize.width)),
                                                 std::max(1, static_cast<int>(areaSize.height)));
    if (!renderTarget) return false;
    renderTarget->clear(0, 0, 0, 0);
    renderTarget->setPosition(centre);
    addChild(renderTarget, 2);
    // Order: left, right, bottom, top. They start inside out, so the first point sets real bounds,
    // and createSprite can tell from right being less than left that nothing was drawn.
    strokeBounds[0] = areaSize.width;
    strokeBounds[1] = 0;
    strokeBounds[2] = areaSize.height;
    strokeBounds[3] = 0;
    if (auto* frame = engine::Scale9Sprite::create("text_area.png")) {
        frame->setContentSize(areaSize);
        frame->setPosition(engine::Vec2(W / 2, (H - 72 * s - 64) / 2 + 68 * s));
        layer->addChild(frame, 1);
    }
    DialogKit::present(this, layer);
    // Without this update is not called, and the collected points would never be drawn.
    scheduleUpdate();
    return true;
}

void DrawingFreehandEditor::addWidthLabel() {
    char text[32];
    std::snprintf(text, sizeof text, "%.0fpt", brushWidth);
    const float W = panel_->getContentSize().width, H = panel_->getContentSize().height;
    if (engine::Label* label = engine::Label::createWithTTF(text, BODY_FONT, 20)) {
        label->setTextColor(engine::Color4B(255, 255, 255, 255));
        label->setName(WIDTH_LABEL);
        label->setPosition(engine::Vec2(W - 72, H - 25));
        panel_->addChild(label, 1);
    }
}

bool DrawingFreehandEditor::stepWidth(bool up) {
    float next = brushWidth;
    // When there is no further width to step to, the label and the brush stay as they are.
    if (!DrawingControlPanel::stepValue(WIDTHS, brushWidth, up, next)) return false;
    // addWidthLabel always adds a new label, so the old one has to go first or the two would
    // overlap.
    if (engine::Node* old = panel_->getChildByName(WIDTH_LABEL)) old->removeFromParentAndCleanup(true);
    brushWidth = next;
    addWidthLabel();
    // The dot on the colour button shows the width as well, so it is redrawn too.
    refreshBrushColorLabel(panel_->getChildByNameAs<engine::ui::Button>(COLOUR_BUTTON));
    return true;
}

void DrawingFreehandEditor::toggleEraser() {
    eraser = !eraser;
    if (auto* button = panel_->getChildByNameAs<engine::ui::Button>(ERASER_BUTTON)) button->setHighlighted(eraser);
    if (auto* colour = panel_->getChildByNameAs<engine::ui::Button>(COLOUR_BUTTON)) {
        // The colour has no effect while erasing, so its button is locked until the eraser is
        // switched off.
        colour->setEnabled(!eraser);
        refreshBrushColorLabel(colour);
    }
}

void DrawingFreehandEditor::refreshBrushColorLabel(engine::ui::Button* button) {
    if (!button) return;
    // The dot is found again by its name; without the removal a smaller dot would be hidden by the
    // larger one before it.
    if (engine::Node* old = button->getChildByName(DOT)) old->removeFromParentAndCleanup(true);
    engine::DrawNode* dot = engine::DrawNode::create();
    const engine::Color4F colour =
        eraser ? engine::Color4F(1, 1, 1, 1) : engine::Color4F(engine::Color4B(brushColor, 255));
    // Drawn at the brush's true size: width 12 gives radius 6. The eraser shows as white.
    dot->drawSolidCircle(engine::Vec2(0, 0), brushWidth / 2, 0, 360, colour);
    dot->setPosition(engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    dot->setName(DOT);
    button->addChild(dot);
}

bool DrawingFreehandEditor::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Drops the point left over from the last stroke, which would otherwise be joined to this one
    // by a line.
    points.clear();
    // Stored relative to the area's lower left corner: a touch at (300, 200) with the origin at
    // (100, 50) becomes (200, 150).
    points.push_back(touch->getLocation() - area_.origin);
    return true;
}

void DrawingFreehandEditor::onTouchMoved(engine::Touch* touch, engine::Event*) {
    points.push_back(touch->getLocation() - area_.origin);
}

// Nothing to finish here: points still waiting are drawn by the next update.
void DrawingFreehandEditor::onTouchEnded(engine::Touch*, engine::Event*) {}

void DrawingFreehandEditor::update(float) {
    // A segment needs two points, so a tap without movement leaves no mark.
    if (points.size() < 2) return;
    engine::DrawNode* pen = engine::DrawNode::create();
    engine::Color4F colour(engine::Color4B(brushColor, 255));
    if (eraser) {
        // With blending off, the transparent colour replaces the pixels under the pen; blended
        // normally, it would leave them unchanged.
        pen->setBlendFunc(engine::BlendFunc::DISABLE);
        colour = engine::Color4F(0, 0, 0, 0);
    }
    const float half = brushWidth / 2;
    // Takes in half the brush on each side: a point at (100, 50) with width 12 reaches from 94 to
    // 106 and from 44 to 56. Eraser strokes widen the bounds too, and nothing narrows them again.
    auto widen = [&](const engine::Vec2& p) {
        strokeBounds[0] = std::min(strokeBounds[0], p.x - half);
        strokeBounds[1] = std::max(strokeBounds[1], p.x + half);
        strokeBounds[2] = std::min(strokeBounds[2], p.y - half);
        strokeBounds[3] = std::max(strokeBounds[3], p.y + half);
    };
    for (size_t i = 1; i < points.size(); ++i) {
        widen(points[i - 1]);
        widen(points[i]);
        pen->drawSegment(points[i - 1], points[i], half, colour);
    }
    // The last point stays as the start of the next frame's first segment, so the stroke has no
    // gap. Five points give four segments and leave one point.
    points.erase(points.begin(), points.end() - 1);
    renderTarget->begin();
    renderTarget->draw(pen);
    renderTarget->end();
}

engine::Sprite* DrawingFreehandEditor::createSprite() {
    // Still inside out: no segment has been drawn.
    if (strokeBounds[1] < strokeBounds[0] || strokeBounds[3] < strokeBounds[2]) return nullptr;
    const float w = area_.size.width, h = area_.size.height;
    // Whole pixels, so the stored picture's size is the sprite's and stays
    // the same when the drawing is saved and opened again.
    const float left = std::floor(std::max(strokeBounds[0], 0.0f)),
                right = std::floor(std::min(std::ceil(strokeBounds[1]), w));
    // The bounds count upwards from the bottom, the texture rectangle downwards from the top. With
    // h 600, bounds from 44 to 56 become top 544 and bottom 556. The outer floor keeps the lower
    // edge within the texture, whose height is the area's without its fraction.
    const float top = std::floor(std::max(h - strokeBounds[3], 0.0f)),
                bottom = std::floor(std::min(std::ceil(h - strokeBounds[2]), h));
    // Strokes wholly outside the area leave nothing to show.
    if (right <= left || bottom <= top) return nullptr;
    engine::Image* picture = renderTarget->newImage(true);
    if (!picture) return nullptr;
    const std::string key = "freehand" + std::to_string(freehandImageCount++);
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(picture, key);
    // newImage leaves a reference with the caller; it is given up before the texture is checked,
    // so that a failure does not leak the picture.
    picture->release();
    if (!texture) return nullptr;
    // The texture holds the whole area; the sprite shows only the rectangle with the strokes.
    return engine::Sprite::createWithTexture(texture, engine::Rect(left, top, right - left, bottom - top));
}

void DrawingFreehandEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    // The tags 1 and 2 given in init are cast directly, so they must stay equal to the enum's
    // values.
    const auto result = static_cast<DrawingFreehandEditorResult>(DialogKit::tagOf(sender));
    // Called before close, while the editor and its texture are still there to take the drawing
    // from. Returning false keeps the editor open; with no callback set it just closes.
    if (callback && !callback(this, result)) return;
    close();
}

} // namespace drawing
