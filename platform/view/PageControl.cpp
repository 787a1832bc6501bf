/*
 * Keeps for each page when it was last seen and which touches it has down, and turns page events
 * into a consistent stream of inputs. Polls and inputs both go through page(), which refreshes the
 * time and may push out the page seen longest ago; admit() then filters the inputs and moves
 * control. A page is removed through leave(), which cancels its touches and frees control. Between
 * calls only the page in control can have touches down, because a touch that begins takes control
 * and losing control clears them.
 */
#include "view/PageControl.h"

#include <algorithm>

namespace view {

namespace {

ViewInput touchInput(ViewInput::Phase phase, int id, std::pair<float, float> at) {
    ViewInput in;
    in.kind = ViewInput::Kind::Touch;
    in.phase = phase;
    in.id = id;
    in.x = at.first;
    in.y = at.second;
    return in;
}

} // namespace

void PageControl::cancel(Page& page, std::vector<ViewInput>& out) {
    for (const auto& [id, at] : page.down) out.push_back(touchInput(ViewInput::Phase::Cancelled, id, at));
    page.down.clear();
}

void PageControl::leave(std::map<std::string, Page>::iterator page, std::vector<ViewInput>& out) {
    cancel(page->second, out);
    if (controlled_ && controller_ == page->first) {
        controlled_ = false;
        controller_.clear();
        ++changes_;
    }
    // Erasing comes last because the key and the touches are read through this iterator.
    pages_.erase(page);
}

PageControl::Page& PageControl::page(const std::string& id, TimePoint now, std::vector<ViewInput>& out) {
    auto found = pages_.find(id);
    if (found == pages_.end()) {
        if (pages_.size() >= MOST_PAGES) {
            // Runs before the new entry is added, so the newcomer cannot be the one pushed out.
            leave(std::min_element(pages_.begin(), pages_.end(),
                                   [](const auto& a, const auto& b) { return a.second.seen < b.second.seen; }),
                  out);
        }
        found = pages_.emplace(id, Page{}).first;
    }
    found->second.seen = now;
    return found->second;
}

std::vector<ViewInput> PageControl::seen(const std::string& id, TimePoint now) {
    std::vector<ViewInput> out;
    page(id, now, out);
    return out;
}

std::vector<ViewInput> PageControl::admit(const std::string& id, const std::vector<ViewInput>& inputs, TimePoint now) {
    std::vector<ViewInput> out;
    // The reference stays valid to the end: std::map keeps entries in place until they are erased,
    // and nothing is erased after page() returns.
    Page& self = page(id, now, out);
    // What passes, by the page's own touches (steps 2 to 4).
    std::vector<ViewInput> passed;
    bool acts = false;
    for (const ViewInput& in : inputs) {
        if (in.kind == ViewInput::Kind::Control) {
            acts = true;
            continue;
        }
        if (in.kind != ViewInput::Kind::Touch) {
            acts = true;
            passed.push_back(in);
            continue;
        }
        const auto down = self.down.find(in.id);
        switch (in.phase) {
        case ViewInput::Phase::Began:
            if (down != self.down.end()) passed.push_back(touchInput(ViewInput::Phase::Cancelled, in.id, down->second));
            self.down[in.id] = {in.x, in.y};
            acts = true;
            passed.push_back(in);
            break;
        case ViewInput::Phase::Moved:
            if (down == self.down.end()) break;
            down->second = {in.x, in.y};
            passed.push_back(in);
            break;
        case ViewInput::Phase::Ended:
        case ViewInput::Phase::Cancelled:
            if (down == self.down.end()) break;
            self.down.erase(down);
            passed.push_back(in);
            break;
        }
    }
    // Step 1: control moves to this page before its input plays.
    if (acts && !(controlled_ && controller_ == id)) {
        if (controlled_) {
            const auto other = pages_.find(controller_);
            if (other != pages_.end()) cancel(other->second, out);
        }
        controlled_ = true;
        controller_ = id;
        ++changes_;
    }
    out.insert(out.end(), passed.begin(), passed.end());
    return out;
}

std::vector<ViewInput> PageControl::expire(TimePoint now) {
    std::vector<ViewInput> out;
    const auto gone = std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(GONE_SECONDS));
    for (auto it = pages_.begin(); it != pages_.end();) {
        // Taken first because leave() erases the entry that it points at.
        const auto next = std::next(it);
        // A page last seen exactly GONE_SECONDS ago still stays.
        if (now - it->second.seen > gone) leave(it, out);
        it = next;
    }
    return out;
}

std::vector<int> PageControl::touchesOf(const std::string& id) const {
    std::vector<int> ids;
    const auto found = pages_.find(id);
    if (found != pages_.end())
        for (const auto& [touch, at] : found->second.down) ids.push_back(touch);
    return ids;
}

} // namespace view
