/*
 * Stacks widgets downwards from the top edge of a scroll container and fills their contents only
 * near the view. Adding, removing or resizing items leads to a layout that records sizes in
 * laidOutSizes_, places the items and corrects the offset; layouts and scroll moves only set
 * fillingDue_. The scheduled frame step, visit() and appendDrawSignature() then do the filling,
 * the latter two before ScrollView takes over. They also notice when the offset stops changing, so
 * that kept pictures can settle. items_, itemSet_ and laidOutSizes_ describe the same items and
 * have to change together.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/KeptSubtree.h"
#include "engine/ui/ItemContainer.h"

namespace engine::ui {

namespace {
const char* const LAYOUT_KEY = "engine.ui.ListView.layout";

// Scales count by their absolute value, so a mirrored item still takes up room: 100 high at a y
// scale of -0.5 gives 50.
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
    // The container gets pointers to the list's own members, so it sees later changes to them
    // without being told. ScrollView::init() has to come first, as the size is copied from the
    // container it made.
    if (ItemContainer* container = ItemContainer::create(&itemSet_, &items_, ItemContainer::Order::TOP_TO_BOTTOM)) {
        container->setContentSize(getContainer()->getContentSize());
        setContainer(container);
    }
    setDirection(Direction::VERTICAL);
    return true;
}

void ListView::onEnter() {
    ScrollView::onEnter();
    // Items may change size after they were added; the next frame catches that.
    schedule(
        [this](float) {
            // Layout goes first so that the filling judges the items by their new places.
            doLayout();
            updateItemContents();
        },
        LAYOUT_KEY);
}

void ListView::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    updateItemContents();
    // Rest is the kept rows' business: a direct drawing leaves it to them.
    if (itemsUseKeptSubtrees_ && !Renderer::drawsDirectly()) noteRest(drawnOffset_);
    ScrollView::visit(ctx, parentTransform);
}

bool ListView::appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) {
    updateItemContents();
    // Describing and drawing keep separate offset records, since both can happen in one render.
    // Only a rest noticed here raises restCount_, which appendViewState() adds to the signature.
    if (itemsUseKeptSubtrees_ && noteRest(describedOffset_)) ++restCount_;
    return ScrollView::appendDrawSignature(sig, ctx, parentTransform);
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    if (getContainer()) layoutItems();
}

// --- Items ------------------------------------------------------------------------

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, items_.size()); }

void ListView::insertCustomItem(Widget* item, std::size_t index) {
    if (!item || item->getParent() || itemSet_.count(item) || !getContainer()) return;
    const std::size_t at = std::min(index, items_.size());
    // Asked before the insertion, while the recorded sizes still match the items one to one. If
    // they do not, or the view has changed size, there is nothing to build on and the whole list
    // is laid out.
    const bool laidOut = laidOutSizes_.size() == items_.size() && laidOutViewSize_ == getViewSize();
    items_.insert(at, item);
    itemSet_.insert(item);
    getContainer()->addChild(item);
    // With a contents callback the picture waits until fillItems() has built the contents.
    if (!contents_) updateKeptSubtree(item, itemsUseKeptSubtrees_);
    if (laidOut)
        layoutInserted(at);
    else
        layoutItems();
}

// The caller must hold a reference to the item: it has already left items_, and removing it from
// the container can drop another. It leaves filled_ before the callback runs, so its contents are
// given back once.
void ListView::detachItem(Widget* item) {
    itemSet_.erase(item);
    // A filled item leaves with its contents given back.
    if (filled_.erase(item) && contents_) contents_(item, false);
    updateKeptSubtree(item, false);
    if (item->getParent() == getContainer()) getContainer()->removeChild(item, true);
}

void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    Widget* item = items_[index];
    // Keeps the item alive after items_ lets go of it, through the callback and the removal from
    // the container.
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
    // The items move to a local vector first: callbacks run by detachItem() find items_ empty,
    // while the vector still holds a reference to each item until all are detached.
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
    // The count is compared first, which also makes indexing laidOutSizes_ in the loop valid.
    if (laidOutSizes_.size() != items_.size() || laidOutViewSize_ != getViewSize()) return true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (scaledSize(items_[i]) != laidOutSizes_[i]) return true;
    }
    return false;
}

void ListView::doLayout() {
    // Items tell the container when they are resized, so a quiet frame checks none.
    auto* container = dynamic_cast<ItemContainer*>(getContainer());
    // Without an ItemContainer no item reports a resize, so the sizes are compared on every call.
    const bool resized = !container || container->takeItemResized();
    if (!resized && laidOutSizes_.size() == items_.size() && laidOutViewSize_ == getViewSize()) return;
    // A report alone does not cause a layout: an item set to the size it already had compares
    // equal here.
    if (sizesChanged()) layoutItems();
}

void ListView::forceDoLayout() { layoutItems(); }

// Reads the recorded size, so laidOutSizes_ must already hold this index. In a view 300 wide, an
// item of 100 x 40 with anchor (0.5, 0.5) and top 200 has its lower-left corner at (100, 160) and
// its position at (150, 180).
void ListView::placeItem(std::size_t index, float top) {
    Widget* item = items_[index];
    const Size s = laidOutSizes_[index];
    const float left = (getViewSize().width - s.width) / 2;
    const float bottom = top - s.height;
    if (item->isIgnoreAnchorPointForPosition()) {
        item->setPosition(Vec2(left, bottom));
    } else {
        const Vec2& a = item->getAnchorPoint();
        item->setPosition(Vec2(left + a.x * s.width, bottom + a.y * s.height));
    }
}

void ListView::layoutInserted(std::size_t index) {
    // The others keep their places relative to the container's top, so only
    // those whose distance from its bottom changed move: inserting on top of
    // a list taller than the view moves none.
    Node* container = getContainer();
    const Size view = getViewSize();
    const Size s = scaledSize(items_[index]);
    const float oldHeight = container->getContentSize().height;
    const float zoom = getZoomScale();
    // The content's top edge in the view, read before the container's height changes; the offset
    // at the end is worked out from it.
    const float oldTop = getContentOffset().y + oldHeight * container->getScaleY();
    const bool alone = items_.size() == 1;
    laidOutSizes_.insert(laidOutSizes_.begin() + static_cast<long>(index), s);
    laidOutTotal_ += s.height + (alone ? 0 : itemsMargin_);
    const float height = std::max(laidOutTotal_, view.height);
    container->setContentSize(Size(view.width, height));

    // Positions count from the container's bottom. Items above the new one rise by the container's
    // growth, those below by that less the room taken. With a margin of 10, a 40 high item put
    // into a 500 high list in a 300 high view gives 50 and 0. A 100 high list there does not grow
    // the container, which gives 0 and -50.
    const float above = height - oldHeight;
    const float below = above - s.height - itemsMargin_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i == index) continue;
        const float dy = i < index ? above : below;
        if (dy != 0) items_[i]->setPosition(items_[i]->getPosition() + Vec2(0, dy));
    }
    float top = height;
    // The new top edge comes from the previous item's actual position, which the loop above has
    // already shifted.
    if (index > 0) {
        const Widget* previous = items_[index - 1];
        const Size p = laidOutSizes_[index - 1];
        const float bottom = previous->isIgnoreAnchorPointForPosition()
                                 ? previous->getPosition().y
                                 : previous->getPosition().y - previous->getAnchorPoint().y * p.height;
        top = bottom - itemsMargin_;
    }
    placeItem(index, top);

    // Solves for the offset that leaves the top edge where it was: at zoom 1, a top at 300 and a
    // new height of 550 give -250. During a drag it is not clamped, so content pulled past its
    // bounds does not jump under the finger.
    const Vec2 kept(getContentOffset().x, oldTop - height * zoom);
    moveContainerTo(isDragging() ? kept : clampOffset(kept));
    fillingDue_ = true;
}

// Measures every item before placing any, because the container's height, from which the first top
// edge is taken, depends on the total.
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
    laidOutTotal_ = total;

    // Keep the content's distance from the view's top while its height changes.
    const float zoom = getZoomScale();
    const float oldTop = getContentOffset().y + container->getContentSize().height * container->getScaleY();
    // A list shorter than the view still starts at its top: 100 of items in a 300 high view gives
    // a 300 high container and a first top edge at 300.
    const float height = std::max(total, view.height);
    container->setContentSize(Size(view.width, height));

    float top = height;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        placeItem(i, top);
        top -= laidOutSizes_[i].height + itemsMargin_;
    }

    const Vec2 kept(getContentOffset().x, oldTop - height * zoom);
    moveContainerTo(isDragging() ? kept : clampOffset(kept));
    // Items may have moved inside the container even where its offset stays the same, so the
    // filling is marked due here too.
    fillingDue_ = true;
}

// --- Contents on demand -----------------------------------------------------------

void ListView::setItemContentsCallback(ItemContentsCallback callback, float buildMargin, float releaseMargin) {
    contents_ = std::move(callback);
    buildMargin_ = std::max(buildMargin, 0.0f);
    // If the release margin were smaller, an item between the two would be given back and built
    // again in each pass.
    releaseMargin_ = std::max(releaseMargin, buildMargin_);
    // Only the record is dropped; no item is given back. Exchanging one callback for another keeps
    // the record, so items already filled are not asked for again.
    if (!contents_) filled_.clear();
    fillingDue_ = true;
    updateItemContents();
}

// Clearing resting_ lets noteRest() report the next stop.
void ListView::onContentMoved() {
    fillingDue_ = true;
    resting_ = false;
}

void ListView::updateItemContents() {
    // The filling_ flag turns away calls made from inside the contents callback. The due mark is
    // cleared before the work, so a change made by a callback sets it again and is handled by a
    // later call.
    if (!fillingDue_ || filling_) return;
    fillingDue_ = false;
    fillItems();
}

void ListView::fillItems() {
    Node* container = getContainer();
    if (!contents_ || !container) return;
    // The view's stretch in the container's space, where the items' boxes are.
    const float zoom = std::fabs(container->getScaleY()) > 0 ? std::fabs(container->getScaleY()) : 1;
    // A container at y -500 with zoom 2 shows its space from 250, and a 300 high view covers 150
    // of it, up to 400. A build margin of 0.5 then widens the stretch by 75 each way, to 175 and
    // 475.
    const float low = -container->getPositionY() / zoom;
    const float viewHeight = getViewSize().height / zoom;
    const float high = low + viewHeight;
    const float buildLow = low - buildMargin_ * viewHeight, buildHigh = high + buildMargin_ * viewHeight;
    const float keepLow = low - releaseMargin_ * viewHeight, keepHigh = high + releaseMargin_ * viewHeight;

    filling_ = true;
    // Far items are released before near ones are built, so fewer are filled at the same time.
    for (auto it = filled_.begin(); it != filled_.end();) {
        const Rect box = (*it)->getBoundingBox();
        if (box.getMaxY() < keepLow || box.getMinY() > keepHigh) {
            auto* item = const_cast<Widget*>(*it);
            // Erased first, so isItemFilled() already answers false while the callback runs.
            it = filled_.erase(it);
            contents_(item, false);
            updateKeptSubtree(item, false);
        } else {
            ++it;
        }
    }
    // Items are laid out top to bottom: those wholly above the stretch come first.
    const auto first = std::partition_point(
        items_.begin(), items_.end(), [&](const Widget* item) { return item->getBoundingBox().getMinY() > buildHigh; });
    for (auto it = first; it != items_.end(); ++it) {
        Widget* item = *it;
        // The items that follow lie lower still, so the search can end here.
        if (item->getBoundingBox().getMaxY() < buildLow) break;
        if (filled_.insert(item).second) {
            contents_(item, true);
            updateKeptSubtree(item, itemsUseKeptSubtrees_);
        }
    }
    filling_ = false;
}

void ListView::setItemsUseKeptSubtrees(bool keep) {
    if (keep == itemsUseKeptSubtrees_) return;
    itemsUseKeptSubtrees_ = keep;
    // Pictures made by this call count as coming in at rest, even if the list was moving.
    resting_ = true;
    for (Widget* item : items_) updateKeptSubtree(item, keep && (!contents_ || filled_.count(item)));
}

// An item that already has a kept subtree is left alone, so repeated calls do not discard its
// picture.
void ListView::updateKeptSubtree(Widget* item, bool keep) const {
    if (!keep) {
        item->setUsesKeptSubtree(false);
    } else if (!item->getKeptSubtree()) {
        ItemContainer::useKeptSubtree(item);
        item->getKeptSubtree()->setMoveGroup(moveGroup_);
        // An item that comes in while the list rests (a new record's row) is
        // painted where it stands: inside a kept picture nothing would visit
        // it again once it stands still.
        if (resting_) item->getKeptSubtree()->comeInAtRest();
    }
}

// Answers true once per stop. An offset first seen in render 7 is noted, seen again in render 7 it
// is ignored, and in render 8 the items settle; after that resting_ holds the answer at false
// until the content moves.
bool ListView::noteRest(NotedOffset& last) {
    const Node* container = getContainer();
    if (!container) return false;
    const Vec2 offset = container->getPosition();
    const unsigned long render = Renderer::renderCount();
    if (!(offset == last.offset)) {
        last = NotedOffset{offset, render};
        return false;
    }
    // Seen again in the drawing it moved in (a picture painted box by box
    // visits the list once a box): not at rest yet.
    if (render == last.render || resting_) return false;
    resting_ = true;
    for (Widget* item : items_)
        if (KeptSubtree* kept = item->getKeptSubtree()) kept->settle();
    return true;
}

void ListView::appendViewState(DrawSignature& sig) const {
    if (itemsUseKeptSubtrees_) sig.add(restCount_);
}

void ListView::scrollToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    scrollToItem(index, positionRatioInView, itemAnchorPoint, DEFAULT_SCROLL_TIME);
}

void ListView::scrollToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec) {
    // Brings the boxes up to date, as the target is computed from them.
    doLayout();
    Widget* item = getItem(index);
    if (!item) return;
    const Rect box = item->getBoundingBox();
    const Vec2 itemPoint(box.origin.x + itemAnchorPoint.x * box.size.width,
                         box.origin.y + itemAnchorPoint.y * box.size.height);
    const Size view = getViewSize();
    const Vec2 viewPoint(positionRatioInView.x * view.width, positionRatioInView.y * view.height);
    // To bring an item point at y 450 to y 150 in the view at zoom 1, the offset becomes 150 - 450
    // = -300, before clamping.
    const Vec2 target = clampOffset(viewPoint - itemPoint * getZoomScale());
    stopAnimation();
    startAnimation(target, -1, timeInSec);
}

void ListView::jumpToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    scrollToItem(index, positionRatioInView, itemAnchorPoint, 0);
}

} // namespace engine::ui
