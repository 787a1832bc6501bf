/*
 * Keeps a word label and its box in step while four corner handles resize the box. The corners are
 * held in points_, in the item's own space; dragHandle and releaseHandle move them, and
 * redrawShape derives position, size, font size and label place from them. While the centre and
 * all four handles exist, redrawShape reads the handle nodes and refreshes points_ from them;
 * otherwise points_ alone defines the box. Selecting the item creates the handles and deselecting
 * removes them.
 */
#include "drawing/DrawingTextStamp.h"

#include <cmath>
#include <new>

#include "core/AppShell.h"
#include "drawing/DrawingHandles.h"
#include "drawing/DrawingView.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

namespace drawing {

namespace {
constexpr float PER_BASE = 0.0078125f; // 1 / 128

// Per dragged corner (indices 0..3 for p1..p4):
// - fixed: the diagonal corner, which stays;
// - xPartner / yPartner: the label goes to the far side (and the snap
//   measures backwards) when the dragged corner's x / y is below theirs;
// - followX / followY: while dragging they move to (dragged.x, fixed.y) and
//   (fixed.x, dragged.y);
// - snapX / snapY: on release they become (X, fixed.y) and (fixed.x, Y).
// The snap's pair differs from the drag's for p2 and p4, so corner names may
// end up permuted around the box (diagonals stay diagonal).
struct Corner {
    int fixed, xPartner, yPartner, followX, followY, snapX, snapY;
};
// Once a drag has moved the followers, xPartner has the fixed corner's x and yPartner its y.
// Comparing with them therefore tells on which side of the fixed corner the dragged one lies.
constexpr Corner CORNERS[4] = {
    {2, 3, 1, 1, 3, 1, 3}, // p1 (p3)
    {3, 2, 0, 0, 2, 2, 0}, // p2 (p4)
    {0, 1, 0, 3, 1, 3, 1}, // p3 (p1)
    {1, 0, 2, 2, 0, 0, 2}, // p4 (p2)
};
} // namespace

DrawingTextStamp* DrawingTextStamp::create(DrawingTextParam param, DrawingView* canvas) {
    auto* item = new (std::nothrow) DrawingTextStamp();
    if (item && item->init(std::move(param), canvas)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

DrawingTextStamp::~DrawingTextStamp() { DrawingHandles::dispose(this, 4); }

bool DrawingTextStamp::init(DrawingTextParam param, DrawingView* canvas) {
    return init(param.text, param.fontSize, engine::Color4B(param.fontColor, 255), canvas);
}

bool DrawingTextStamp::init(const std::string& text, float fontSize, const engine::Color4B& color,
                            DrawingView* canvas) {
    if (!DrawingItem::init()) return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    view_ = canvas;
    text_ = text;
    fontSize_ = fontSize;
    fontColor_ = engine::Color3B(color.r, color.g, color.b);
    const float s = AppShell::getDeviceTypeScale();
    if (auto* label = engine::Label::createWithTTF(text, FONT, BASE_FONT_SIZE * s)) {
        label->setTextColor(engine::Color4B(fontColor_, 255));
        label->enableOutline(engine::Color4B(255, 255, 255, 255), static_cast<int>(6 * s));
        label->setName(LABEL);
        addChild(label);
        baseSize_ = label->getContentSize();
    }
    // k is the font size relative to 128: size 64 gives 0.5, so a label of 200 x 100 starts with a
    // 100 x 50 box. The corners run lower left, upper left, upper right, lower right. Without a
    // label the box starts at 0 x 0.
    const float k = fontSize_ * PER_BASE;
    const float w = baseSize_.width * k, h = baseSize_.height * k;
    points_[0] = {0, 0};
    points_[1] = {0, h};
    points_[2] = {w, h};
    points_[3] = {w, 0};
    redrawShape("");
    return true;
}

int DrawingTextStamp::handleIndex(const std::string& name) const {
    for (int i = 0; i < 4; ++i)
        if (name == DrawingHandles::NAMES[i]) return i;
    return -1;
}

void DrawingTextStamp::redrawShape(const std::string& name) {
    changed();
    engine::Node* center = getChildByName(DrawingHandles::CENTER);
    engine::Node* h[4];
    bool all = center != nullptr;
    for (int i = 0; i < 4; ++i) {
        h[i] = getChildByName(DrawingHandles::NAMES[i]);
        all = all && h[i];
    }
    if (all) {
        engine::Vec2 parent[4];
        // The corners are taken in parent space before the item moves, because setPosition and
        // setContentSize below shift its own space. Rebasing them on the new centre keeps the
        // fixed corner where it was in the parent, and the fabs keeps the size positive when a
        // handle is dragged past it.
        for (int i = 0; i < 4; ++i) parent[i] = DrawingHandles::toParent(this, h[i]->getPosition());
        const engine::Vec2 c((parent[0].x + parent[2].x) / 2, (parent[0].y + parent[2].y) / 2);
        const engine::Size size(std::fabs(parent[0].x - parent[2].x), std::fabs(parent[0].y - parent[2].y));
        const engine::Vec2 half(size.width / 2, size.height / 2);
        for (int i = 0; i < 4; ++i) points_[i] = parent[i] - c + half;
        setPosition(c);
        setContentSize(size);
        center->setPosition(half);
        for (int i = 0; i < 4; ++i) h[i]->setPosition(points_[i]);
    } else {
        setContentSize(engine::Size(std::fabs(points_[0].x - points_[2].x), std::fabs(points_[0].y - points_[2].y)));
    }
    if (engine::Node* label = getChildByName(LABEL)) {
        const engine::Size box = getContentSize();
        if (baseSize_.width > 0 && baseSize_.height > 0) {
            // The smaller ratio keeps the whole word inside the box: a base of 200 x 100 in a 150
            // x 60 box gives 0.75 and 0.6, so the scale is 0.6 and the font size 76.8.
            const float sx = box.width / baseSize_.width, sy = box.height / baseSize_.height;
            const float scale = sx < sy ? sx : sy;
            fontSize_ = BASE_FONT_SIZE * scale;
        }
        const float k = fontSize_ * PER_BASE;
        label->setScale(k);
        label->setPosition(engine::Vec2(box.width / 2, box.height / 2));
        const int i = handleIndex(name);
        if (i >= 0) {
            // During a drag the label sits against the fixed corner instead of the centre. With p3
            // pulled to (150, 60) in that example, lw is 60 and lh is 30, so the label starts at
            // the lower left, where p1 stays.
            const float lw = label->getContentSize().width * k / 2, lh = label->getContentSize().height * k / 2;
            const Corner& c = CORNERS[i];
            const float x = points_[i].x < points_[c.xPartner].x ? box.width - lw : lw;
            const float y = points_[i].y < points_[c.yPartner].y ? box.height - lh : lh;
            label->setPosition(engine::Vec2(x, y));
        }
    }
    refreshFrame();
}

void DrawingTextStamp::dragHandle(const std::string& name, const engine::Vec2& point) {
    const int i = handleIndex(name);
    if (i < 0) return;
    const Corner& c = CORNERS[i];
    const engine::Vec2 fixed = points_[c.fixed];
    engine::Node* moved = getChildByName(DrawingHandles::NAMES[i]);
    engine::Node* fx = getChildByName(DrawingHandles::NAMES[c.followX]);
    engine::Node* fy = getChildByName(DrawingHandles::NAMES[c.followY]);
    if (moved) moved->setPosition(point);
    if (fx) fx->setPosition(engine::Vec2(point.x, fixed.y));
    if (fy) fy->setPosition(engine::Vec2(fixed.x, point.y));
    // Without a handle node the drag goes straight into points_; with one, redrawShape reads it
    // back from the nodes.
    if (!moved) {
        points_[i] = point;
        points_[c.followX] = engine::Vec2(point.x, fixed.y);
        points_[c.followY] = engine::Vec2(fixed.x, point.y);
    }
    redrawShape(name);
}

void DrawingTextStamp::releaseHandle(const std::string& name) {
    const int i = handleIndex(name);
    if (i < 0) return;
    const Corner& c = CORNERS[i];
    const engine::Vec2 f = points_[c.fixed];
    const float lw = baseSize_.width * fontSize_ / BASE_FONT_SIZE;
    const float lh = baseSize_.height * fontSize_ / BASE_FONT_SIZE;
    // Both sides are decided before points_ is written, since the partners are overwritten below.
    // A 150 x 60 box around a 120 x 60 label shrinks to 120 x 60, with the fixed corner unmoved.
    const float x = points_[i].x < points_[c.xPartner].x ? f.x - lw : f.x + lw;
    const float y = points_[i].y < points_[c.yPartner].y ? f.y - lh : f.y + lh;
    points_[i] = {x, y};
    points_[c.snapX] = {x, f.y};
    points_[c.snapY] = {f.x, y};
    // The handle nodes must take the snapped corners first, or redrawShape would read the old
    // positions and undo the snap.
    for (int k = 0; k < 4; ++k)
        if (engine::Node* h = getChildByName(DrawingHandles::NAMES[k])) h->setPosition(points_[k]);
    redrawShape("");
}

void DrawingTextStamp::setSelected(bool selected) {
    const bool was = selected_;
    DrawingItem::setSelected(selected);
    // Only a real change creates or removes handles, so selecting twice does not build a second
    // set.
    if (selected == was) return;
    if (selected) {
        createPoints();
    } else {
        disposePoints();
    }
}

void DrawingTextStamp::createPoints() {
    DrawingHandles::createCenter(this);
    const engine::Size bounds = view_ ? view_->getCanvasSize() : engine::Size::zero();
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* h = DrawingHandles::createPoint(
            this, DrawingHandles::NAMES[i], bounds,
            [this](const std::string& name, const engine::Vec2& p) { dragHandle(name, p); },
            [this](const std::string& name) { releaseHandle(name); });
        if (h) h->setPosition(points_[i]);
    }
}

void DrawingTextStamp::disposePoints() {
    // The handles go first so that redrawShape works from points_; the empty name centres the
    // label again.
    DrawingHandles::dispose(this, 4);
    redrawShape("");
}

} // namespace drawing
