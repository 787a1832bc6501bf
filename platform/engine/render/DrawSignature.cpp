/*
 * Records drawings as byte strings laid end to end in one buffer, and finds which of them differ
 * between two such records. beginEntry() opens a slice of bytes_, the add functions append to it,
 * and the next call that begins an entry or touches a group fixes its length and hash. Slices stay
 * contiguous and in drawing order, which lets endGroup() fuse several by spanning them. compare()
 * skips the common beginning, has pair() mark entries that match in order, and unites the boxes of
 * the unmarked ones from both sides. A missed match only enlarges that area, so the search may
 * give up early; a mark needs equal bytes.
 */
#include "engine/render/DrawSignature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/Ref.h"

namespace engine {

namespace {

// Compares bits, not numbers: 0.0 and -0.0 count as different, which at worst makes compare()
// answer ALL.
bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return std::memcmp(&x, &y, sizeof(AffineTransform)) == 0;
}

// Grows box (empty when !any) by r.
void unite(Rect& box, bool& any, const Rect& r) {
    // An empty box adds nothing, wherever it lies: uniting one at (500, 500) would otherwise
    // stretch the result to that corner. Written as a negation so that a NaN size is dropped too.
    if (!(r.size.width > 0 && r.size.height > 0)) return;
    if (!any) {
        box = r;
        any = true;
        return;
    }
    const float x0 = std::min(box.getMinX(), r.getMinX()), y0 = std::min(box.getMinY(), r.getMinY());
    const float x1 = std::max(box.getMaxX(), r.getMaxX()), y1 = std::max(box.getMaxY(), r.getMaxY());
    box = Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

DrawSignature::~DrawSignature() { releaseObjects(); }

// Gives back one reference per addObject() call; an object added twice is in the list twice.
void DrawSignature::releaseObjects() {
    for (Ref* object : objects_) object->release();
    objects_.clear();
}

void DrawSignature::reset(const AffineTransform& unitToPixel, const Rect& visibleArea) {
    releaseObjects();
    unitToPixel_ = unitToPixel;
    visibleArea_ = visibleArea;
    bytes_.clear();
    entries_.clear();
    groups_.clear();
    open_ = false;
}

uint64_t DrawSignature::hashOf(std::size_t offset, std::size_t length) const {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    // The cast to uint8_t keeps bytes above 127 from being sign-extended, which would flip the
    // upper bits of the hash.
    for (std::size_t i = offset; i < offset + length; ++i) hash = (hash ^ uint8_t(bytes_[i])) * 1099511628211ull;
    return hash;
}

// Takes everything appended since beginEntry() as the entry's value, so it must run before bytes
// for anything else are added. Does nothing when no entry is open.
void DrawSignature::closeEntry() {
    if (!open_) return;
    Entry& e = entries_.back();
    e.length = bytes_.size() - e.offset;
    e.hash = hashOf(e.offset, e.length);
    open_ = false;
}

void DrawSignature::beginEntry(const Rect* pixelBounds) {
    closeEntry();
    Entry entry;
    entry.offset = bytes_.size();
    if (pixelBounds) {
        entry.pixels = *pixelBounds;
        entry.bounded = true;
    }
    entries_.push_back(entry);
    open_ = true;
}

// Works only while the entry is still open, as its bytes are then the tail of the buffer. Objects
// it added stay retained until reset() or destruction.
void DrawSignature::dropEntry() {
    if (!open_) return;
    bytes_.resize(entries_.back().offset);
    entries_.pop_back();
    open_ = false;
}

void DrawSignature::beginGroup() {
    closeEntry();
    // Holds the index of the group's first entry. Groups nest: an inner one starts at or after the
    // outer one's index, so fusing it leaves that index valid.
    groups_.push_back(entries_.size());
}

void DrawSignature::endGroup(const Rect* pixelBounds) {
    closeEntry();
    if (groups_.empty()) return;
    const std::size_t first = groups_.back();
    groups_.pop_back();
    if (first >= entries_.size()) return; // nothing in it paints
    Entry merged;
    merged.offset = entries_[first].offset;
    // With entries at offsets 0, 10 and 30, 50 bytes in all and a group begun at the second, the
    // merged entry has offset 10 and length 40. No byte is moved.
    merged.length = bytes_.size() - merged.offset;
    merged.hash = hashOf(merged.offset, merged.length);
    bool any = false, bounded = true;
    for (std::size_t i = first; i < entries_.size(); ++i) {
        if (!entries_[i].bounded)
            bounded = false;
        else
            unite(merged.pixels, any, entries_[i].pixels);
    }
    // One member that can touch any pixel makes the whole group unbounded, unless the caller gives
    // a box. The partial union left in pixels is then ignored, since readers test bounded first.
    merged.bounded = pixelBounds || bounded;
    if (pixelBounds) merged.pixels = *pixelBounds;
    entries_.resize(first);
    entries_.push_back(merged);
}

void DrawSignature::add(const std::string& text) {
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" differs
    // from "a" then "bc".
    add(text.size());
    bytes_.append(text);
}

void DrawSignature::addObject(Ref* object) {
    // The address itself is the value compared, and null is recorded too, so gaining or losing an
    // object shows as a change.
    add(object);
    if (!object) return;
    object->retain();
    objects_.push_back(object);
}

// Works on a copy, so a signature can be compared while its last entry is open, without closing
// it.
DrawSignature::Entry DrawSignature::closedEntry(std::size_t index) const {
    Entry e = entries_[index];
    if (open_ && index + 1 == entries_.size()) { // the last entry, still taking values
        e.length = bytes_.size() - e.offset;
        e.hash = hashOf(e.offset, e.length);
    }
    return e;
}

bool DrawSignature::sameEntry(const DrawSignature& other, std::size_t mine, std::size_t theirs) const {
    const Entry a = closedEntry(mine);
    const Entry b = other.closedEntry(theirs);
    // Hash and length reject most differing entries cheaply; the memcmp decides, so a hash
    // collision cannot pass as a match. Boxes count as well: the same values under another clip
    // are a different drawing.
    return a.hash == b.hash && a.length == b.length && a.bounded == b.bounded && (!a.bounded || a.pixels == b.pixels) &&
           std::memcmp(bytes_.data() + a.offset, other.bytes_.data() + b.offset, a.length) == 0;
}

// With no entries from first on, the answer is true with an empty box. On false, pixels holds only
// a partial union and must not be used.
bool DrawSignature::bounds(std::size_t first, Rect& pixels) const {
    bool any = false;
    pixels = Rect();
    for (std::size_t i = first; i < entries_.size(); ++i) {
        if (!entries_[i].bounded) return false;
        unite(pixels, any, entries_[i].pixels);
    }
    return true;
}

// Leaves bytes and hash alone, since sameEntry() compares the box separately.
void DrawSignature::setEntryBounds(std::size_t index, const Rect* pixelBounds) {
    if (index >= entries_.size()) return;
    entries_[index].bounded = pixelBounds != nullptr;
    entries_[index].pixels = pixelBounds ? *pixelBounds : Rect();
}

void DrawSignature::clipEntries(std::size_t first, const Rect& pixels) {
    closeEntry();
    for (std::size_t i = first; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.bounded) {
            e.pixels = pixels;
            e.bounded = true;
            continue;
        }
        const float x0 = std::max(e.pixels.getMinX(), pixels.getMinX()),
                    y0 = std::max(e.pixels.getMinY(), pixels.getMinY());
        const float x1 = std::min(e.pixels.getMaxX(), pixels.getMaxX()),
                    y1 = std::min(e.pixels.getMaxY(), pixels.getMaxY());
        // An entry spanning x 0 to 100 under a clip from 60 to 160 keeps 60 to 100. One wholly
        // outside gets an empty box but stays bounded, so it adds no pixels to a union.
        e.pixels = x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
    }
}

void DrawSignature::repeatEntry(std::size_t index) {
    closeEntry();
    if (index >= entries_.size()) return;
    Entry copy = entries_[index];
    const std::string bytes = bytes_.substr(copy.offset, copy.length);
    // The copy gets its own bytes at the end of the buffer, keeping slices in entry order as
    // endGroup() requires. Its hash stays valid because the bytes are equal.
    copy.offset = bytes_.size();
    bytes_.append(bytes);
    entries_.push_back(copy);
}

void DrawSignature::pair(const DrawSignature& before, const DrawSignature& now, std::size_t i0, std::size_t i1,
                         std::size_t j0, std::size_t j1, std::vector<char>& unchangedBefore,
                         std::vector<char>& unchangedNow, int depth) {
    while (i0 < i1 && j0 < j1 && before.sameEntry(now, i0, j0)) unchangedBefore[i0++] = unchangedNow[j0++] = 1;
    while (i0 < i1 && j0 < j1 && before.sameEntry(now, i1 - 1, j1 - 1)) unchangedBefore[--i1] = unchangedNow[--j1] = 1;
    const std::size_t a = i1 - i0, b = j1 - j0;
    if (a == 0 || b == 0) return;
    // Hashes are gathered once, so that unlike pairs are told apart without building closed copies
    // of both entries each time.
    std::vector<uint64_t> hashBefore(a), hashNow(b);
    for (std::size_t i = 0; i < a; ++i) hashBefore[i] = before.closedEntry(i0 + i).hash;
    for (std::size_t j = 0; j < b; ++j) hashNow[j] = now.closedEntry(j0 + j).hash;
    auto same = [&](std::size_t i, std::size_t j) {
        return hashBefore[i] == hashNow[j] && before.sameEntry(now, i0 + i, j0 + j);
    };
    if (a <= MATCHED_DRAWINGS && b <= MATCHED_DRAWINGS) {
        // lengths[i][j]: the longest common run of before[i..] and now[j..].
        std::vector<uint16_t> lengths((a + 1) * (b + 1), 0);
        auto at = [&](std::size_t i, std::size_t j) -> uint16_t& { return lengths[i * (b + 1) + j]; };
        for (std::size_t i = a; i-- > 0;)
            for (std::size_t j = b; j-- > 0;)
                at(i, j) = same(i, j) ? uint16_t(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
        // Follows the table from the start, pairing matches and otherwise skipping on the side
        // that keeps the longer run. For A B C before and B C A now, skipping the first A keeps a
        // run of 2 against 1, so B and C are paired and A stays unmarked on both sides.
        for (std::size_t i = 0, j = 0; i < a && j < b;) {
            if (same(i, j)) {
                unchangedBefore[i0 + i++] = unchangedNow[j0 + j++] = 1;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
        return;
    }
    // Bounds the recursion. The stretch stays unmarked and is repainted, which costs time but
    // leaves no stale pixels.
    if (depth >= MAX_PAIRING_DEPTH) return;
    // Too long for the full search: drawings found once in each are paired
    // as anchors (the longest run of them in order), and the stretches
    // between anchors are paired on their own.
    struct Seen {
        // Counts per hash on each side, with the last index seen; an index is used only when its
        // count is 1.
        std::size_t before = 0, now = 0, i = 0, j = 0;
    };
    std::unordered_map<uint64_t, Seen> seen;
    seen.reserve(a + b);
    for (std::size_t i = 0; i < a; ++i) {
        Seen& s = seen[hashBefore[i]];
        ++s.before;
        s.i = i;
    }
    for (std::size_t j = 0; j < b; ++j) {
        auto found = seen.find(hashNow[j]);
        if (found == seen.end()) continue;
        ++found->second.now;
        found->second.j = j;
    }
    std::vector<std::pair<std::size_t, std::size_t>> anchors; // (i, j), by i
    for (std::size_t i = 0; i < a; ++i) {
        const Seen& s = seen[hashBefore[i]];
        // Two different drawings sharing a hash raise the count to 2 and are passed over; same()
        // then checks the bytes of the rest.
        if (s.before == 1 && s.now == 1 && same(i, s.j)) anchors.emplace_back(i, s.j);
    }
    if (anchors.empty()) return;
    // The longest run of anchors in order in both (patience sorting).
    std::vector<std::size_t> tails, previous(anchors.size());
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        // tails[n] is the anchor with the smallest j that ends a rising run of n + 1 anchors, and
        // previous links each anchor to the one before it. For j values 4, 1, 2, the 1 replaces
        // the 4, the 2 extends it, and the run is 1, 2.
        auto place = std::lower_bound(tails.begin(), tails.end(), anchors[k].second,
                                      [&](std::size_t t, std::size_t j) { return anchors[t].second < j; });
        previous[k] = place == tails.begin() ? SIZE_MAX : *(place - 1);
        if (place == tails.end())
            tails.push_back(k);
        else
            *place = k;
    }
    std::vector<std::size_t> run;
    for (std::size_t k = tails.back(); k != SIZE_MAX; k = previous[k]) run.push_back(k);
    std::size_t fromI = i0, fromJ = j0;
    // The run was collected from its end, hence the reverse walk. Pairing between anchors can find
    // more, as a drawing repeated in the whole list may occur just once within a stretch.
    for (auto k = run.rbegin(); k != run.rend(); ++k) {
        const std::size_t i = i0 + anchors[*k].first, j = j0 + anchors[*k].second;
        pair(before, now, fromI, i, fromJ, j, unchangedBefore, unchangedNow, depth + 1);
        unchangedBefore[i] = unchangedNow[j] = 1;
        fromI = i + 1;
        fromJ = j + 1;
    }
    pair(before, now, fromI, i1, fromJ, j1, unchangedBefore, unchangedNow, depth + 1);
}

DrawSignature::Change DrawSignature::compare(const DrawSignature& before, const DrawSignature& now, Rect& pixels,
                                             std::vector<Rect>* boxes) {
    pixels = Rect();
    if (boxes) boxes->clear();
    if (!sameTransform(before.unitToPixel_, now.unitToPixel_) || !(before.visibleArea_ == now.visibleArea_))
        return Change::ALL;
    const std::size_t n = before.entries_.size(), m = now.entries_.size();
    // Settles the unchanged case before anything is allocated.
    std::size_t head = 0;
    while (head < n && head < m && before.sameEntry(now, head, head)) ++head;
    if (head == n && head == m) return Change::NONE;
    if (n == 0 || m == 0) return Change::ALL;
    // Drawings added, removed or moved: those left unpaired.
    std::vector<char> unchangedBefore(n, 0), unchangedNow(m, 0);
    std::fill(unchangedBefore.begin(), unchangedBefore.begin() + head, 1);
    std::fill(unchangedNow.begin(), unchangedNow.begin() + head, 1);
    pair(before, now, head, n, head, m, unchangedBefore, unchangedNow, 0);
    // The pixels left to paint, or infinity when one unpaired can touch any.
    auto cost = [&](const std::vector<char>& inBefore, const std::vector<char>& inNow) {
        double area = 0;
        auto add = [&](const Entry& e) {
            if (!e.bounded) return false;
            // Overlapping boxes are counted once each, so this is an estimate for choosing a
            // pairing, not the exact area.
            area += double(std::max(0.0f, e.pixels.size.width)) * std::max(0.0f, e.pixels.size.height);
            return true;
        };
        for (std::size_t i = 0; i < n; ++i)
            if (!inBefore[i] && !add(before.entries_[i])) return HUGE_VAL;
        for (std::size_t j = 0; j < m; ++j)
            if (!inNow[j] && !add(now.entries_[j])) return HUGE_VAL;
        return area;
    };
    if (n == m) {
        // The same number of drawings: those that differ in place may leave
        // less to paint (a drawing changed into another kind, in place).
        std::vector<char> inPlace(n, 0);
        for (std::size_t i = 0; i < n; ++i) inPlace[i] = before.sameEntry(now, i, i);
        // pair() goes by matching drawings, not by their size, so it may give up a large one to
        // keep small ones. Ties, including both infinite, go to the pairing in place.
        if (cost(inPlace, inPlace) <= cost(unchangedBefore, unchangedNow)) unchangedBefore = unchangedNow = inPlace;
    }
    bool any = false, common = false;
    auto take = [&](const Entry& e) {
        if (!e.bounded) return false;
        unite(pixels, any, e.pixels);
        if (boxes) boxes->push_back(e.pixels);
        return true;
    };
    // Old boxes count as well as new ones, since a drawing that moved must also be cleared from
    // where it was. A 10 wide box moving from x 0 to x 50 gives pixels from 0 to 60, and two
    // entries in boxes. When the answer is ALL, pixels and boxes may be partly filled and mean
    // nothing.
    for (std::size_t i = 0; i < n; ++i) {
        if (unchangedBefore[i])
            common = true;
        else if (!take(before.entries_[i]))
            return Change::ALL;
    }
    for (std::size_t j = 0; j < m; ++j)
        if (!unchangedNow[j] && !take(now.entries_[j])) return Change::ALL;
    if (!common) return Change::ALL;
    // Differing entries whose boxes are all empty touch no pixel, so the answer is still NONE.
    return any ? Change::AREA : Change::NONE;
}

// The retained objects move with the bytes that name them, so no reference count changes.
void DrawSignature::swap(DrawSignature& other) {
    std::swap(unitToPixel_, other.unitToPixel_);
    std::swap(visibleArea_, other.visibleArea_);
    bytes_.swap(other.bytes_);
    entries_.swap(other.entries_);
    groups_.swap(other.groups_);
    objects_.swap(other.objects_);
    std::swap(open_, other.open_);
}

} // namespace engine
