/*
 * Shows widgets side by side in a horizontal scroll container, one view width apart, so that page
 * i stands at offset -i * width. Each change to the pages or the size goes through layoutPages(),
 * which places them, bounds currentIndex_ and realigns the offset unless a drag is under way. A
 * released drag picks its page in handleRelease(), and the page callback hears of the turn as the
 * animation starts. Page contents are refreshed after a layout and before the view is described or
 * drawn.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ItemContainer.h"
#include "engine/ui/KeepAlive.h"

namespace engine::ui {

PageView* PageView::create() { return createAutoreleased<PageView>(); }

PageView::PageView() = default;

PageView::~PageView() = default;

bool PageView::init() {
    if (!ScrollView::init()) return false;
    // The container keeps looking at pageSet_ and pages_ through these pointers, so both must
    // change whenever a page comes or goes.
    if (ItemContainer* container = ItemContainer::create(&pageSet_, &pages_, ItemContainer::Order::LEFT_TO_RIGHT)) {
        container->setContentSize(getContainer()->getContentSize());
        setContainer(container);
    }
    setDirection(Direction::HORIZONTAL);
    return true;
}

void PageView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    layoutPages();
}

// --- Pages ------------------------------------------------------------------------

void PageView::setPagesUseKeptSubtrees(bool keep) {
    pagesUseKeptSubtrees_ = keep;
    for (Widget* page : pages_) {
        if (keep)
            ItemContainer::useKeptSubtree(page);
        else
            page->setUsesKeptSubtree(false);
    }
}

void PageView::addPage(Widget* page) { insertPage(page, pages_.size()); }

void PageView::setPageContentsCallback(PageContentsCallback contents) {
    contents_ = std::move(contents);
    // The new callback is asked for every page within reach, including those the old one filled;
    // nothing is given back first.
    filled_.clear();
    updatePageContents();
}

void PageView::updatePageContents() {
    if (!contents_ || updatingContents_ || pages_.empty()) return;
    const float width = getViewSize().width;
    if (width <= 0) return;
    // A callback that adds or removes pages comes back here through layoutPages(); the flag stops
    // that nested pass. KeepAlive covers callbacks that drop the last outside reference, as
    // members are still used after the loop.
    updatingContents_ = true;
    KeepAlive keep(this);
    // The pages the view shows now (two while one slides).
    const float x = -getContentOffset().x / width;
    const long first = long(std::floor(x)), last = long(std::ceil(x));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Widget* page = pages_[i];
        const long index = long(i);
        const long away = index < first ? first - index : index > last ? index - last : 0;
        const bool filled = filled_.count(page) > 0;
        if (!filled && away <= CONTENTS_REACH) {
            filled_.insert(page);
            contents_(page, true);
        } else if (filled && away > CONTENTS_REACH + 1) {
            filled_.erase(page);
            contents_(page, false);
            // Its picture shows what was just taken away: let it go now, not
            // when the budget next needs room (a new one is painted when the
            // page is filled and comes into view again).
            if (pagesUseKeptSubtrees_ && page->getKeptSubtree()) {
                page->setUsesKeptSubtree(false);
                // Switched on again at once, so the page can still draw through a kept subtree,
                // only without its old picture.
                ItemContainer::useKeptSubtree(page);
            }
        }
    }
    updatingContents_ = false;
}

void PageView::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    updatePageContents();
    ScrollView::visit(ctx, parentTransform);
}

bool PageView::appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) {
    updatePageContents();
    return ScrollView::appendDrawSignature(sig, ctx, parentTransform);
}

void PageView::insertPage(Widget* page, std::size_t index) {
    if (!page || page->getParent() || pageSet_.count(page) || !getContainer()) return;
    pages_.insert(std::min(index, pages_.size()), page);
    pageSet_.insert(page);
    if (pagesUseKeptSubtrees_) ItemContainer::useKeptSubtree(page);
    getContainer()->addChild(page);
    // currentIndex_ is a position, not a page: with page 2 current, an insertion at 0 leaves the
    // index at 2, where the former page 1 now stands.
    layoutPages();
}

void PageView::removePage(Widget* page) {
    const long index = pages_.getIndex(page);
    if (index >= 0) removePageAtIndex(std::size_t(index));
}

void PageView::removePageAtIndex(std::size_t index) {
    if (index >= pages_.size()) return;
    Widget* page = pages_[index];
    page->retain();
    pages_.erase(index);
    pageSet_.erase(page);
    // Forgotten without a contents call, so the same page inserted again counts as unfilled.
    filled_.erase(page);
    if (page->getParent() == getContainer()) getContainer()->removeChild(page, true);
    page->release();
    layoutPages();
}

void PageView::removeAllPages() {
    RefVector<Widget> old;
    // The local vector holds the references until every page has left the container.
    std::swap(old, pages_);
    pageSet_.clear();
    filled_.clear();
    for (Widget* page : old) {
        if (page->getParent() == getContainer()) getContainer()->removeChild(page, true);
    }
    layoutPages();
}

Widget* PageView::getPage(std::size_t index) const { return index < pages_.size() ? pages_[index] : nullptr; }

long PageView::getCurrentPageIndex() const { return pages_.empty() ? -1 : long(currentIndex_); }

void PageView::layoutPages() {
    Node* container = getContainer();
    if (!container) return;
    const Size view = getViewSize();
    container->setContentSize(Size(view.width * float(pages_.size()), view.height));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Widget* page = pages_[i];
        const float left = view.width * float(i);
        if (page->isIgnoreAnchorPointForPosition()) {
            page->setPosition(Vec2(left, 0));
        } else {
            const Size& s = page->getContentSize();
            const Vec2& a = page->getAnchorPoint();
            page->setPosition(Vec2(left + a.x * s.width * page->getScaleX(), a.y * s.height * page->getScaleY()));
        }
    }
    // Removing the last of three pages while it is current moves the index from 2 to 1. An empty
    // view keeps 0 here, though getCurrentPageIndex() reports -1.
    if (currentIndex_ >= pages_.size()) currentIndex_ = pages_.empty() ? 0 : pages_.size() - 1;
    // A drag keeps the content under the finger; handleRelease() aligns it afterwards.
    if (!isDragging()) {
        stopAnimation();
        moveContainerTo(offsetForPage(currentIndex_));
    }
    updatePageContents();
}

Vec2 PageView::offsetForPage(std::size_t index) const { return Vec2(-getViewSize().width * float(index), 0); }

// --- Turning ----------------------------------------------------------------------

void PageView::setCurrentPageIndex(std::size_t index) {
    if (pages_.empty()) return;
    currentIndex_ = std::min(index, pages_.size() - 1);
    stopAnimation();
    moveContainerTo(offsetForPage(currentIndex_));
    updatePageContents();
}

void PageView::scrollToPage(std::size_t index) { scrollToPage(index, PAGE_SCROLL_TIME); }

void PageView::scrollToPage(std::size_t index, float timeInSec) {
    if (pages_.empty()) return;
    // The index changes before the animation starts, so the page callback and
    // getCurrentPageIndex() already see the target while the old page is still sliding out.
    currentIndex_ = std::min(index, pages_.size() - 1);
    stopAnimation();
    startAnimation(offsetForPage(currentIndex_), -1, timeInSec);
    reportTurning();
}

// Kept for handleRelease(), which measures from here how far the drag has moved the content.
void PageView::onDragStarted() { dragStartOffset_ = getContentOffset(); }

void PageView::handleRelease(bool dragged) {
    if (pages_.empty()) return;
    const float width = getViewSize().width;
    if (dragged && width > 0) {
        // The page nearest to where the content stands; a drag of more than a
        // sixth of the width turns at least one page that way.
        const float x = -getContentOffset().x;
        const long last = long(pages_.size()) - 1;
        long target = std::clamp(long(std::lround(x / width)), 0L, last);
        const float moved = getContentOffset().x - dragStartOffset_.x;
        const long start = long(currentIndex_);
        // With a width of 300, a drag from page 1 at -300 to -360 rounds to 1 again, but its 60
        // exceed 50 and page 2 is chosen. A drag to -340 stays on page 1. At either end the clamp
        // keeps the target on an existing page.
        if (target == start && std::fabs(moved) > width / 6)
            target = std::clamp(moved < 0 ? start + 1 : start - 1, 0L, last);
        currentIndex_ = std::size_t(target);
    }
    // Runs without a drag too, bringing the content back to the current page. A drag is reported
    // even when it ends on the page it began on.
    startAnimation(offsetForPage(currentIndex_), -1, PAGE_SCROLL_TIME);
    if (dragged) reportTurning();
}

void PageView::reportTurning() {
    if (!pageCallback_) return;
    KeepAlive keep(this);
    // Calling a copy lets the callback replace or clear pageCallback_ without destroying the
    // function being run.
    auto callback = pageCallback_;
    callback(this, EventType::TURNING);
}

} // namespace engine::ui
