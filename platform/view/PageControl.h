#pragma once
// Which of the browser's pages controls the phone, and the touches it has
// down. Any number of pages may watch; one at a time controls: the last one
// that did something (touched the screen, typed, pressed a button, chose a
// picture) or asked for control. A page's input passes through admit(),
// which keeps the app's touches whole:
//   1. input that acts makes its page the one in control; the page that had
//      control loses it, and its touches still down are cancelled (at their
//      last points) ahead of the new page's input;
//   2. a touch that begins on an id the page has down cancels the old touch
//      first (its release was lost);
//   3. moves and ends of ids the page has not down are dropped, and do not
//      act (a page whose drag was cancelled does not take control back);
//   4. "control" only takes control; it is not passed on.
// A page counts as gone once it has neither polled nor sent anything for
// GONE_SECONDS (closed, reloaded, frozen): expire() cancels its touches and
// frees control. At most MOST_PAGES are kept; a new one beyond that makes the
// one seen longest ago count as gone.
//
// Each call returns the inputs to queue for the app, in order. Not
// thread-safe: the server calls it under its lock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "view/ViewInput.h"

namespace view {

class PageControl {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr double GONE_SECONDS = 4;
    static constexpr std::size_t MOST_PAGES = 64;

    // The page asked for an update.
    std::vector<ViewInput> seen(const std::string& page, TimePoint now);
    // The page sent these inputs (already parsed).
    std::vector<ViewInput> admit(const std::string& page, const std::vector<ViewInput>& inputs, TimePoint now);
    // The pages not seen for GONE_SECONDS before now are gone.
    std::vector<ViewInput> expire(TimePoint now);

    bool controlled() const { return controlled_; }
    const std::string& controller() const { return controller_; }
    // Counts the changes of who controls, so that the pages can be told.
    std::uint64_t changes() const { return changes_; }
    // The touch ids a page has down (tests).
    std::vector<int> touchesOf(const std::string& page) const;

private:
    struct Page {
        TimePoint seen;
        std::map<int, std::pair<float, float>> down; // touch id -> its last point
    };

    Page& page(const std::string& id, TimePoint now, std::vector<ViewInput>& out);
    // Cancels the page's touches and frees control if it had it.
    void leave(std::map<std::string, Page>::iterator page, std::vector<ViewInput>& out);
    static void cancel(Page& page, std::vector<ViewInput>& out);

    std::map<std::string, Page> pages_;
    bool controlled_ = false;
    std::string controller_;
    std::uint64_t changes_ = 0;
};

} // namespace view
