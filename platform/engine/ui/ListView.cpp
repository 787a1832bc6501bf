#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
const char* const LAYOUT_KEY = "engine.ui.ListView.layout";

Size scaledSize(const Node* item) {
    const Size& s = item->getContentSize();
    return Size(s.width * std::fabs(item->getScaleX()), s.height * std::fabs(item->getScaleY()));
}
} // namespace

ListView* ListView::create() { return createAutoreleased<ListView>(); }

ListView::ListView() = default;

ListView::~ListView() = default;

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

void ListView::onEnter() {
    ScrollView::onEnter();
    // Items may change size after they were added; the next frame catches that.
    schedule([this](float) { doLayout(); }, LAYOUT_KEY);
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    if (getContainer()) layoutItems();
}

// --- Items ------------------------------------------------------------------------

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, items_.size()); }

void ListView::insertCustomItem(Widget* item, std::size_t index) {
    if (!item || item->getParent() || items_.contains(item) || !getContainer()) return;
    items_.insert(std::min(index, items_.size()), item);
    getContainer()->addChild(item);
    layoutItems();
}

void ListView::detachItem(Widget* item) {
    if (item->getParent() == getContainer()) getContainer()->removeChild(item, true);
}

void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    Widget* item = items_[index];
    item->retain();
    items_.erase(index);
    detachItem(item);
    item->release();
    layoutItems();
}

void ListView::removeLastItem() {
    if (!items_.empty()) removeItem(items_.size() - 1);
}

void ListView::removeAllItems() {
    RefVector<Widget> old;
    std::swap(old, items_);
    for (Widget* item : old) detachItem(item);
    layoutItems();
}

Widget* ListView::getItem(std::size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

long ListView::getIndex(Widget* item) const { return items_.getIndex(item); }

void ListView::setItemsMargin(float margin) {
    itemsMargin_ = margin;
    layoutItems();
}

// --- Layout -----------------------------------------------------------------------

bool ListView::sizesChanged() const {
    if (laidOutSizes_.size() != items_.size() || laidOutViewSize_ != getViewSize()) return true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (scaledSize(items_[i]) != laidOutSizes_[i]) return true;
    }
    return false;
}

void ListView::doLayout() {
    if (sizesChanged()) layoutItems();
}

void ListView::forceDoLayout() { layoutItems(); }

void ListView::layoutItems() {
    Node* container = getContainer();
    if (!container) return;
    const Size view = getViewSize();
    laidOutViewSize_ = view;
    laidOutSizes_.clear();
    float total = 0;
    for (Widget* item : items_) {
        laidOutSizes_.push_back(scaledSize(item));
        total += laidOutSizes_.back().height;
    }
    if (items_.size() > 1) total += itemsMargin_ * float(items_.size() - 1);

    // Keep the content's distance from the view's top while its height changes.
    const float zoom = getZoomScale();
    const float oldTop = getContentOffset().y + container->getContentSize().height * container->getScaleY();
    const float height = std::max(total, view.height);
    container->setContentSize(Size(view.width, height));

    float top = height;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Widget* item = items_[i];
        const Size s = laidOutSizes_[i];
        const float left = (view.width - s.width) / 2;
        const float bottom = top - s.height;
        if (item->isIgnoreAnchorPointForPosition()) {
            item->setPosition(Vec2(left, bottom));
        } else {
            const Vec2& a = item->getAnchorPoint();
            item->setPosition(Vec2(left + a.x * s.width, bottom + a.y * s.height));
        }
        top = bottom - itemsMargin_;
    }

    const Vec2 kept(getContentOffset().x, oldTop - height * zoom);
    moveContainerTo(isDragging() ? kept : clampOffset(kept));
}

void ListView::scrollToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    scrollToItem(index, positionRatioInView, itemAnchorPoint, DEFAULT_SCROLL_TIME);
}

void ListView::scrollToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec) {
    doLayout();
    Widget* item = getItem(index);
    if (!item) return;
    const Rect box = item->getBoundingBox();
    const Vec2 itemPoint(box.origin.x + itemAnchorPoint.x * box.size.width,
                         box.origin.y + itemAnchorPoint.y * box.size.height);
    const Size view = getViewSize();
    const Vec2 viewPoint(positionRatioInView.x * view.width, positionRatioInView.y * view.height);
    const Vec2 target = clampOffset(viewPoint - itemPoint * getZoomScale());
    stopAnimation();
    startAnimation(target, -1, timeInSec);
}

void ListView::jumpToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    scrollToItem(index, positionRatioInView, itemAnchorPoint, 0);
}

} // namespace engine::ui
