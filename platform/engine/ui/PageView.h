#pragma once
// Horizontal pages, one view wide each, side by side in a scroll view: page
// i's lower-left corner sits at (i * view width, 0) of the container. A page
// is any widget (usually a Layout of the view's size); the view holds one
// reference to each.
//
// Swiping: the pages follow a horizontal drag; on release the view turns to
// the neighbour page when the drag went more than a sixth of the view's
// width towards it, else it slides back. The page-turn callback gets TURNING
// after every release that ended a drag (with the new current page already
// set), and after scrollToPage; setCurrentPageIndex changes the page at once
// and reports nothing.
//
// Drawing leaves out the pages far from the visible area (the current page
// and its neighbours are drawn). Pages can draw through kept subtrees and follow
// moves (setPagesUseKeptSubtrees, see KeptSubtree): while a page slides it is
// laid from its picture at whole pixels, and only what changes in it or
// comes into view is painted.
//
// Pages inserted or removed keep the current page index where it is valid
// (clamped to the last page) and jump the content to it.
//
// Many pages: their contents can be made only near the pages in view and
// let go farther off (setPageContentsCallback).

#include <cstddef>
#include <functional>
#include <unordered_set>

#include "engine/RefVector.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {

class PageView : public ScrollView {
public:
    enum class EventType { TURNING = 0 };
    using ccPageViewCallback = std::function<void(Ref* sender, EventType type)>;
    static constexpr float PAGE_SCROLL_TIME = 0.3f;

    static PageView* create();
    PageView();
    ~PageView() override;
    bool init() override;

    void addPage(Widget* page);
    // index beyond the end appends.
    void insertPage(Widget* page, std::size_t index);
    void removePage(Widget* page);
    void removePageAtIndex(std::size_t index);
    void removeAllPages();

    // Out-of-range indexes are clamped to the last page; nothing without pages.
    void setCurrentPageIndex(std::size_t index);
    // Slides there over PAGE_SCROLL_TIME and reports TURNING.
    void scrollToPage(std::size_t index);
    void scrollToPage(std::size_t index, float timeInSec);
    // -1 without pages.
    long getCurrentPageIndex() const;
    std::size_t getPageCount() const { return pages_.size(); }
    const RefVector<Widget>& getPages() const { return pages_; }
    // Null when out of range.
    Widget* getPage(std::size_t index) const;

    void addEventListener(const ccPageViewCallback& callback) { pageCallback_ = callback; }
    // Pages' contents on demand: `contents(page, true)` fills a page once it
    // comes within CONTENTS_REACH pages of those in view, `contents(page,
    // false)` empties it once it lies a page farther (and lets go of its
    // kept picture); so a view of many pages holds what a few show (their
    // pictures among them). The pages
    // near the current one are filled at once, and again whenever pages or
    // the current page change.
    using PageContentsCallback = std::function<void(Widget* page, bool fill)>;
    void setPageContentsCallback(PageContentsCallback contents);
    static constexpr long CONTENTS_REACH = 1;
    // Each page, present and to come, draws through a kept subtree and follows moves
    // (pages whose subtrees describe what they draw; see Node::setUsesKeptSubtree).
    void setPagesUseKeptSubtrees(bool keep);

    void setContentSize(const Size& size) override;
    void visit(RenderContext& ctx, const AffineTransform& parentTransform) override;
    bool appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) override;

protected:
    void handleRelease(bool dragged) override;
    void onDragStarted() override;

private:
    void layoutPages();
    Vec2 offsetForPage(std::size_t index) const;
    void reportTurning();
    // Fills the pages near those in view and empties those farther off (see setPageContentsCallback).
    void updatePageContents();

    RefVector<Widget> pages_;
    std::unordered_set<const Node*> pageSet_; // the pages, for the drawing's look-up
    std::size_t currentIndex_ = 0;
    Vec2 dragStartOffset_;
    ccPageViewCallback pageCallback_;
    bool pagesUseKeptSubtrees_ = false;
    PageContentsCallback contents_;
    std::unordered_set<const Widget*> filled_;
    bool updatingContents_ = false;
};

} // namespace engine::ui
