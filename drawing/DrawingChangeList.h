#pragma once
// How the records of a drawing's data set must change so that record i again
// belongs to the measured-value box at position i (boxes counted across the
// views in order), after any number of box and view additions and deletions.
//
// Each box present when the editor opened keeps the record position it had
// then; a box added later has none. At the end:
//   deleted  = the opening positions whose box is gone, ascending;
//   inserted = the current positions of boxes without an opening position,
//              ascending.
// Removing the deleted positions from the record list as it was at opening
// (highest first), then inserting one empty record at each inserted position
// in list order, lines the records up with the boxes: the boxes that stay
// keep their order (views and boxes are never reordered past each other), so
// after the removals each old box's record sits at the position of its box
// among the old ones, and each insertion pushes the later ones along by one.
// Records past the last opening box are never named, so they stay at the end.
//
//   DrawingChangeList changes;
//   changes.open({{a, b}, {c}});          // three boxes: positions 0, 1, 2
//   changes.forget(b);                    // b deleted
//   changes.compute({{a, d}, {c}}, del, ins);  // del {1}, ins {1}

#include <unordered_map>
#include <vector>

namespace drawing {

class DrawingChangeList {
public:
    using Views = std::vector<std::vector<const void*>>;

    // The boxes of every view at opening, in order.
    void open(const Views& views);
    // A box was deleted (its key may be reused by a later box).
    void forget(const void* box);
    // The two lists for the boxes as they are now.
    void compute(const Views& views, std::vector<unsigned>& deleted, std::vector<unsigned>& inserted) const;

private:
    std::unordered_map<const void*, unsigned> opening_;
    unsigned openingCount_ = 0;
};

} // namespace drawing
