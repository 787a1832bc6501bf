#include "engine/render/PictureBudget.h"

#include <utility>

namespace engine {

PictureBudget& PictureBudget::shared() {
    static PictureBudget* budget = new PictureBudget(SHARED_BYTES); // outlives the pictures' statics
    return *budget;
}

PictureBudget::Id PictureBudget::add(std::size_t bytes, std::function<void()> evict) {
    std::unique_lock<std::mutex> lock(mutex_);
    const Id id = next_++;
    order_.push_back({id, bytes, std::move(evict)});
    entries_.emplace(id, std::prev(order_.end()));
    bytes_ += bytes;
    enforce(lock);
    return id;
}

void PictureBudget::drawn(Id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(id);
    if (found != entries_.end()) order_.splice(order_.end(), order_, found->second);
}

void PictureBudget::remove(Id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    bytes_ -= found->second->bytes;
    order_.erase(found->second);
    entries_.erase(found);
}

void PictureBudget::setLimit(std::size_t limitBytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    limit_ = limitBytes;
    enforce(lock);
}

std::size_t PictureBudget::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

std::size_t PictureBudget::limit() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
}

std::size_t PictureBudget::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void PictureBudget::enforce(std::unique_lock<std::mutex>& lock) {
    std::list<Entry> going;
    while (bytes_ > limit_ && order_.size() > 1) {
        entries_.erase(order_.front().id);
        bytes_ -= order_.front().bytes;
        going.splice(going.end(), order_, order_.begin());
    }
    // Let go once forgotten and unlocked: an owner may enter or remove others.
    lock.unlock();
    for (Entry& entry : going)
        if (entry.evict) entry.evict();
}

} // namespace engine
