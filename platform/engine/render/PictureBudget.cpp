/*
 * Keeps a byte total of the entered pictures and picks which to let go when it exceeds the limit.
 * A list holds the entries, least recently drawn first, and a map finds each one's place in it by
 * id. Adding a picture that is not prefetched, starting a frame or setting the limit enforces the
 * limit: entries are forgotten under mutex_ and their callbacks run after it is released. Where
 * both locks are taken, evicting_ comes before mutex_.
 */
#include "engine/render/PictureBudget.h"

#include <utility>

namespace engine {

PictureBudget& PictureBudget::shared() {
    static PictureBudget* budget = new PictureBudget(SHARED_BYTES); // outlives the pictures' statics
    return *budget;
}

PictureBudget::Id PictureBudget::add(std::size_t bytes, std::function<void()> evict, Kind kind) {
    auto enter = [&] {
        const Id id = next_++;
        order_.push_back({id, bytes, std::move(evict), kind, std::this_thread::get_id(), 0, frame_});
        entries_.emplace(id, std::prev(order_.end()));
        bytes_ += bytes;
        return id;
    };
    // The calling worker holds a lock that an eviction callback may want. Waiting here for
    // evicting_, which is held while callbacks run, could deadlock, so only mutex_ is taken.
    if (kind == Kind::PREFETCHED) {
        std::lock_guard<std::mutex> lock(mutex_);
        return enter();
    }
    std::lock_guard<std::recursive_mutex> evicting(evicting_);
    std::unique_lock<std::mutex> lock(mutex_);
    const Id id = enter();
    enforce(lock);
    return id;
}

void PictureBudget::drawn(Id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    found->second->frame = frame_;
    // Splicing relinks the node without moving the entry, so the iterator kept in entries_ stays
    // valid.
    order_.splice(order_.end(), order_, found->second);
}

void PictureBudget::remove(Id id) {
    // Recursive, so a callback may itself call remove() on the thread that runs it.
    std::lock_guard<std::recursive_mutex> evicting(evicting_);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    bytes_ -= found->second->bytes;
    order_.erase(found->second);
    entries_.erase(found);
}

PictureBudget::Pin::Pin(PictureBudget& budget, Id id) : budget_(budget), id_(id) { budget_.pin(id_, 1); }

PictureBudget::Pin::~Pin() { budget_.pin(id_, -1); }

void PictureBudget::pin(Id id, int by) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(id);
    if (found != entries_.end()) found->second->pins += by;
}

void PictureBudget::beginFrame() {
    std::lock_guard<std::recursive_mutex> evicting(evicting_);
    std::unique_lock<std::mutex> lock(mutex_);
    // Kept and reduced pictures marked with the old number lose their hold before the limit is
    // enforced.
    ++frame_;
    enforce(lock);
}

void PictureBudget::setLimit(std::size_t limitBytes) {
    std::lock_guard<std::recursive_mutex> evicting(evicting_);
    std::unique_lock<std::mutex> lock(mutex_);
    limit_ = limitBytes;
    enforce(lock);
}

std::size_t PictureBudget::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

std::size_t PictureBudget::bytes(Kind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t sum = 0;
    for (const Entry& entry : order_)
        if (entry.kind == kind) sum += entry.bytes;
    return sum;
}

std::size_t PictureBudget::limit() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
}

std::size_t PictureBudget::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

bool PictureBudget::staysNow(const Entry& entry, std::thread::id thread) const {
    if (entry.pins > 0) return true;
    if ((entry.kind == Kind::KEPT || entry.kind == Kind::REDUCED) && entry.frame == frame_) return true;
    return entry.kind != Kind::PREFETCHED && entry.thread != thread;
}

// With a limit of 100 and, oldest first, a copy of 50, a spare of 30 and a copy of 40, all
// unpinned and of this thread, the total is 120: the first pass drops the spare, and at 90 the
// second takes nothing. The lock is released on return.
void PictureBudget::enforce(std::unique_lock<std::mutex>& lock) {
    // Called with evicting_ held: a removal waits until the callbacks ran.
    std::list<Entry> going;
    const std::thread::id thread = std::this_thread::get_id();
    // The most recently drawn (or the one entered last) always stays; spare
    // pictures go first.
    for (const bool spares : {true, false})
        for (auto at = order_.begin(); bytes_ > limit_ && order_.size() > 1 && at != std::prev(order_.end());) {
            const auto next = std::next(at);
            if ((!spares || at->kind == Kind::SPARE) && !staysNow(*at, thread)) {
                entries_.erase(at->id);
                bytes_ -= at->bytes;
                going.splice(going.end(), order_, at);
            }
            at = next;
        }
    // Let go once forgotten and unlocked: an owner may enter or remove others.
    lock.unlock();
    for (Entry& entry : going)
        if (entry.evict) entry.evict();
}

} // namespace engine
