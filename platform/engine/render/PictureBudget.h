#pragma once
// One byte budget for the pictures the renderer keeps on its own account
// (copies of drawings as drawn, reduced copies): each is entered with its
// size and what lets it go; while they hold more than the budget, the one
// drawn least recently goes first. The one entered last always stays (a
// drawing larger than the whole budget is still drawn from its copy until
// another comes).
//
// A picture's owner tells the budget each time it draws it (drawn) and when
// it lets go of it itself (remove), from any thread (a picture may be
// destroyed off the main thread); evict runs on the thread that added or
// set the limit, with the budget unlocked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

namespace engine {

class PictureBudget {
public:
    using Id = std::uint64_t;
    // The process's budget: room for a few screen-sized copies at 2048 x
    // 1536 (12 MiB each) beside the kept screen layers.
    static constexpr std::size_t SHARED_BYTES = 64u << 20;
    static PictureBudget& shared();

    explicit PictureBudget(std::size_t limitBytes) : limit_(limitBytes) {}
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    // Enters a picture of `bytes` as drawn just now; `evict` is called when
    // it is chosen to go (the budget has forgotten it by then). Others may go
    // before this returns.
    Id add(std::size_t bytes, std::function<void()> evict);
    // The picture was drawn: it goes last.
    void drawn(Id id);
    // The owner let go of the picture itself (evict is not called).
    void remove(Id id);

    std::size_t bytes() const;
    std::size_t limit() const;
    // A new budget, enforced at once.
    void setLimit(std::size_t limitBytes);
    std::size_t count() const;

private:
    struct Entry {
        Id id;
        std::size_t bytes;
        std::function<void()> evict;
    };
    // Takes out the pictures to go (under the lock) and lets them go.
    void enforce(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;

    std::size_t limit_;
    std::size_t bytes_ = 0;
    Id next_ = 1;
    // Least recently drawn first.
    std::list<Entry> order_;
    std::unordered_map<Id, std::list<Entry>::iterator> entries_;
};

} // namespace engine
