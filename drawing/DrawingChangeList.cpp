/*
 * Remembers a numbered position for each box at opening and later compares those with the boxes
 * then present.
 */
#include "drawing/DrawingChangeList.h"

namespace drawing {

void DrawingChangeList::open(const Views& views) {
    opening_.clear();
    openingCount_ = 0;
    for (const auto& boxes : views)
        for (const void* box : boxes) opening_[box] = openingCount_++;
}

// openingCount_ is not lowered, so the forgotten position stays unmarked in compute() and is
// listed as deleted, while a new box at the same address counts as inserted.
void DrawingChangeList::forget(const void* box) { opening_.erase(box); }

void DrawingChangeList::compute(const Views& views, std::vector<unsigned>& deleted,
                                std::vector<unsigned>& inserted) const {
    deleted.clear();
    inserted.clear();
    std::vector<bool> kept(openingCount_, false);
    unsigned position = 0;
    for (const auto& boxes : views)
        for (const void* box : boxes) {
            const auto found = opening_.find(box);
            if (found == opening_.end())
                inserted.push_back(position);
            else
                kept[found->second] = true;
            ++position;
        }
    for (unsigned i = 0; i < openingCount_; ++i)
        if (!kept[i]) deleted.push_back(i);
}

} // namespace drawing
