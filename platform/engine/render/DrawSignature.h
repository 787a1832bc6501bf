#pragma once
// What a node tree draws, as a list of entries in drawing order: one per node
// that paints (its class, transform to the target and every value that fixes
// its pixels), each with the target pixels it can touch. Two signatures of
// the same tree compare to "nothing changed", a pixel box that holds every
// changed pixel, or "everything" (nothing in common, a change of unknown
// extent, another target mapping).
//
// A pixel outside every entry that differs between two lists (in place, or
// in the stretch between their common beginning and common end) is painted
// by the same entries in the same order, so it comes out the same.
//
// Objects named by identity (textures) are retained while the signature
// holds them, so no other object can take their address meanwhile.

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Ref;

class DrawSignature {
public:
    enum class Change { NONE, AREA, ALL };

    DrawSignature() = default;
    ~DrawSignature();
    DrawSignature(const DrawSignature&) = delete;
    DrawSignature& operator=(const DrawSignature&) = delete;

    // Empties it for a new tree drawn through this mapping and visible area.
    void reset(const AffineTransform& unitToPixel, const Rect& visibleArea);
    // Starts the entry of one drawing; pixelBounds null: it can touch any pixel.
    void beginEntry(const Rect* pixelBounds);
    // Drops the entry just begun (its node paints nothing).
    void dropEntry();
    // Entries begun from here to endGroup() become one, covering the union of
    // their pixels (or pixelBounds when given).
    void beginGroup();
    void endGroup(const Rect* pixelBounds = nullptr);

    // Values of the current entry.
    template <typename T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>, "plain values only");
        const auto* p = reinterpret_cast<const char*>(&value);
        bytes_.append(p, sizeof(T));
    }
    void add(const std::string& text);
    // Every member of a struct that names them all in fields() (a std::tie
    // of its members, in order): plain values whole, strings and vectors
    // element by element, members with fields() of their own by those. A
    // member left out of fields() fails to compile, so a value added to the
    // struct that draw() reads is in the signature too.
    template <typename T>
    void addFields(const T& value) {
        static_assert(fieldCount<T>() == std::tuple_size_v<decltype(value.fields())>,
                      "a member is missing from fields()");
        std::apply([this](const auto&... field) { (addField(field), ...); }, value.fields());
    }
    // An object by identity, retained until reset() or destruction.
    void addObject(Ref* object);

    static constexpr std::size_t MATCHED_DRAWINGS = 256;
    std::size_t size() const { return entries_.size(); }
    // Sets the pixels of entry `index` (null: any pixel).
    void setEntryBounds(std::size_t index, const Rect* pixelBounds);
    // Narrows the pixels of the entries from `first` on to a clip's box.
    void clipEntries(std::size_t first, const Rect& pixels);
    // Appends a copy of entry `index` (the closing mark of what it opened).
    void repeatEntry(std::size_t index);
    // Compares what was drawn before with now; for AREA, pixels is the box
    // (target pixels) of everything that may differ. Drawings added, removed
    // or moved are those left unpaired: stretches of up to MATCHED_DRAWINGS
    // drawings on each side are paired by their longest common run in
    // order; longer ones first by the drawings found once in each, then
    // stretch by stretch between those. With as many drawings on each side,
    // those differing in place count instead where that leaves less to
    // paint. With boxes, it also gets the box of each drawing that may differ.
    static Change compare(const DrawSignature& before, const DrawSignature& now, Rect& pixels,
                          std::vector<Rect>* boxes = nullptr);
    // The box of every entry's pixels; false when one can touch any pixel.
    bool bounds(Rect& pixels) const { return bounds(0, pixels); }
    // The same for the entries from `first` on.
    bool bounds(std::size_t first, Rect& pixels) const;

    void swap(DrawSignature& other);

private:
    // Converts to any member's type: T{AnyField...} is valid up to as many as T has members.
    struct AnyField {
        template <typename U>
        operator U() const;
    };
    template <typename T, typename... Fields>
    static constexpr std::size_t fieldCount() {
        if constexpr (requires { T{Fields{}..., AnyField{}}; })
            return fieldCount<T, Fields..., AnyField>();
        else
            return sizeof...(Fields);
    }
    template <typename T>
    void addField(const T& value) {
        if constexpr (requires { value.fields(); }) {
            addFields(value);
        } else if constexpr (requires {
                                 value.data();
                                 value.size();
                                 typename T::value_type;
                             } &&
                             !std::is_same_v<T, std::string>) {
            add(value.size());
            for (const auto& element : value) addField(element);
        } else {
            add(value);
        }
    }

    struct Entry {
        std::size_t offset = 0;
        std::size_t length = 0;
        uint64_t hash = 0; // of the bytes, to tell most differing entries apart at once
        Rect pixels;
        bool bounded = false;
    };
    void closeEntry();
    // Entry `index` with the length and hash of all its values so far.
    Entry closedEntry(std::size_t index) const;
    uint64_t hashOf(std::size_t offset, std::size_t length) const;
    bool sameEntry(const DrawSignature& other, std::size_t mine, std::size_t theirs) const;
    // Marks the drawings of before[i0, i1) and now[j0, j1) paired as unchanged.
    static void pair(const DrawSignature& before, const DrawSignature& now, std::size_t i0, std::size_t i1,
                     std::size_t j0, std::size_t j1, std::vector<char>& unchangedBefore,
                     std::vector<char>& unchangedNow, int depth);
    static constexpr int MAX_PAIRING_DEPTH = 8;
    void releaseObjects();

    AffineTransform unitToPixel_;
    Rect visibleArea_;
    std::string bytes_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> groups_;
    std::vector<Ref*> objects_;
    bool open_ = false;
};

} // namespace engine
