#pragma once
// One byte budget for every picture the renderer holds on its own account
// from one drawing to the next: drawn copies, kept pictures (KeptLayer, so
// KeptSubtree too), pictures decoded ahead (PicturePrefetcher) and reduced
// copies (DerivedSurfaceCache::reduced). Each is
// entered with its size, its kind and what lets it go; while they hold more
// than the budget, a spare picture goes first, then the one drawn least
// recently, except
//   - the one entered last (a drawing larger than the whole budget is
//     still drawn from its copy until another comes);
//   - a pinned one (a kept picture being painted into: see Pin);
//   - a kept picture or reduced copy drawn in this frame (since the last beginFrame()): a
//     frame's kept pictures never push each other out, so a screen larger
//     than the budget is not repainted whole every frame; what is over goes
//     once the frame ends and they are no longer all shown.
// An evicted kept picture is painted anew when next drawn.
//
// Threads. A picture's owner tells the budget each time it draws it
// (drawn) and when it lets go of it itself (remove), from any thread (a
// picture may be destroyed off the main thread). A copy or kept picture is
// let go only on the thread that entered it (where it is drawn), a
// prefetched one on any; entering a prefetched picture lets nothing go (its
// worker holds the prefetcher's lock), the next enforcement on a drawing
// thread does. Eviction callbacks run with the budget unlocked; remove()
// waits for one in flight on another thread, so once it returns no callback
// of that picture runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine {

class PictureBudget {
public:
    using Id = std::uint64_t;
    // SPARE: held only to spare an allocation (a transition's picture kept
    // for the next one); spare pictures go before any other. REDUCED: a
    // picture's reduced copy (DerivedSurfaceCache::reduced), made again when
    // next asked for; like a kept picture it stays the frame it is drawn in.
    enum class Kind { COPY, KEPT, PREFETCHED, SPARE, REDUCED };
    // The process's budget: a tablet screen's kept pictures, its copies and
    // the pictures decoded ahead for it (see the limits in render/README.md).
    static constexpr std::size_t SHARED_BYTES = 64u << 20;
    static PictureBudget& shared();

    explicit PictureBudget(std::size_t limitBytes) : limit_(limitBytes) {}
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    // Enters a picture of `bytes` as drawn just now; `evict` is called when
    // it is chosen to go (the budget has forgotten it by then). Others may go
    // before this returns (not for a prefetched picture).
    Id add(std::size_t bytes, std::function<void()> evict, Kind kind = Kind::COPY);
    // The picture was drawn: it goes last (a kept one stays this frame).
    void drawn(Id id);
    // The owner let go of the picture itself (evict is not called).
    void remove(Id id);

    // Keeps a picture while it lives (pins nest): a kept picture while it is painted into.
    class Pin {
    public:
        Pin(PictureBudget& budget, Id id);
        ~Pin();
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;

    private:
        PictureBudget& budget_;
        Id id_;
    };

    // A new frame: the kept pictures of the last may go now (called as
    // each outermost render starts, on its thread).
    void beginFrame();

    std::size_t bytes() const;
    // Of one kind.
    std::size_t bytes(Kind kind) const;
    std::size_t limit() const;
    // A new budget, enforced at once.
    void setLimit(std::size_t limitBytes);
    std::size_t count() const;

private:
    struct Entry {
        Id id;
        std::size_t bytes;
        std::function<void()> evict;
        Kind kind;
        std::thread::id thread;  // where it is drawn (and let go of, but for a prefetched one)
        int pins = 0;            // Pin objects living
        unsigned long frame = 0; // the frame it was last drawn in
    };
    bool staysNow(const Entry& entry, std::thread::id thread) const;
    void pin(Id id, int by);
    // Takes out the pictures to go (under the lock) and lets them go.
    void enforce(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    // Held while callbacks run, and by remove(): a removal waits for them.
    std::recursive_mutex evicting_;

    std::size_t limit_;
    std::size_t bytes_ = 0;
    Id next_ = 1;
    unsigned long frame_ = 1;
    // Least recently drawn first.
    std::list<Entry> order_;
    std::unordered_map<Id, std::list<Entry>::iterator> entries_;
};

} // namespace engine
