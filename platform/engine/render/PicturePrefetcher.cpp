/*
 * Reads and decodes pictures on one worker thread ahead of their use and holds the pixels until
 * they are taken. A request queues a path; the worker decodes it outside the lock, then publishes
 * it in held_ and enters it in the shared PictureBudget. take() hands the pixels over or withdraws
 * the request, and the budget can evict a held picture through evicted(). mutex_ guards the queue,
 * the held pictures and their byte count.
 */
#include "engine/render/PicturePrefetcher.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Image.h"
#include "engine/render/DerivedSurfaceCache.h"

namespace engine {

namespace {
// The shorter side of the smallest reduced copy made ahead of an opened picture.
constexpr int REDUCED_AHEAD_SIDE = 64;
} // namespace

PicturePrefetcher::PicturePrefetcher(std::size_t byteLimit) : limit_(byteLimit) {}

PicturePrefetcher::~PicturePrefetcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The worker finishes the picture it is decoding and may still publish it, so clear() has to
    // come after the join.
    if (worker_.joinable()) worker_.join();
    clear(); // out of the budget, whose callbacks name this prefetcher
}

std::size_t PicturePrefetcher::wholeBytes(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // ARGB32 takes four bytes a pixel: 100 by 50 gives a stride of 400 and 20000 bytes. Cairo
    // returns -1 for a width it cannot handle, which becomes 0 here.
    return stride > 0 && height > 0 ? std::size_t(stride) * std::size_t(height) : 0;
}

bool PicturePrefetcher::fits(const std::string& path, std::size_t needs) const {
    if (heldBytes_ + needs <= limit_) return true;
    // An opening picture larger than the whole limit is let in once nothing else is held;
    // otherwise it would wait forever.
    return heldBytes_ == 0 && opening_.count(path) > 0;
}

bool PicturePrefetcher::canStart() const {
    // frontNeeds_ is 0 until the front picture has been tried and found too large for the room, so
    // one of unknown size may start.
    return !queue_.empty() && (frontNeeds_ == 0 || fits(queue_.front(), frontNeeds_));
}

void PicturePrefetcher::request(const std::string& fullPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_ || fullPath.empty() || !requested_.insert(fullPath).second) return;
    queue_.push_back(fullPath);
    if (!worker_.joinable()) worker_ = std::thread(&PicturePrefetcher::run, this);
    wake_.notify_one();
}

void PicturePrefetcher::requestOpening(const std::string& fullPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_ || fullPath.empty()) return;
    opening_.insert(fullPath);
    if (!requested_.insert(fullPath).second) {
        // Queued already: moved to the front; held or in flight: as it is.
        const auto at = std::find(queue_.begin(), queue_.end(), fullPath);
        if (at == queue_.end() || at == queue_.begin()) return;
        queue_.erase(at);
    }
    queue_.push_front(fullPath);
    frontNeeds_ = 0;
    if (!worker_.joinable()) worker_ = std::thread(&PicturePrefetcher::run, this);
    wake_.notify_one();
}

bool PicturePrefetcher::take(const std::string& fullPath, Texture2D::Pixels& out) {
    Held held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_.erase(fullPath);
        opening_.erase(fullPath);
        const auto found = held_.find(fullPath);
        if (found == held_.end()) {
            for (auto at = queue_.begin(); at != queue_.end(); ++at) {
                if (*at != fullPath) continue;
                if (at == queue_.begin()) frontNeeds_ = 0;
                queue_.erase(at);
                break;
            }
            // The decoding is not stopped midway; the changed number makes the worker drop its
            // result when it finishes.
            if (busy_ && inFlight_ == fullPath) ++generation_;
            idle_.notify_all();
            return false;
        }
        held = std::move(found->second);
        held_.erase(found);
        heldBytes_ -= held.pixels.bytes();
    }
    // Called after mutex_ is released: remove() waits for eviction callbacks in flight, and
    // evicted() needs mutex_.
    PictureBudget::shared().remove(held.budgetId);
    wake_.notify_one(); // room for the next
    if (FileUtils::getInstance()->getFileStamp(fullPath) != held.stamp) return false;
    out = std::move(held.pixels);
    return true;
}

// A picture found not held yet keeps its place in the queue or its decoding, where take() would
// withdraw it.
bool PicturePrefetcher::takeIfReady(const std::string& fullPath, Texture2D::Pixels& out) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_.find(fullPath) == held_.end()) return false;
    }
    // Only take() and clear() remove what is held, both on the caller's thread.
    return take(fullPath, out);
}

void PicturePrefetcher::clear() {
    std::map<std::string, Held> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        requested_.clear();
        opening_.clear();
        dropped.swap(held_);
        heldBytes_ = 0;
        frontNeeds_ = 0;
        ++generation_;
        idle_.notify_all();
    }
    for (const auto& entry : dropped) PictureBudget::shared().remove(entry.second.budgetId);
}

void PicturePrefetcher::evicted(const std::string& path, unsigned long serial) {
    Held dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = held_.find(path);
        // The picture chosen to go may have been taken meanwhile and the same path decoded again;
        // the serial keeps the newer one from being dropped.
        if (found == held_.end() || found->second.serial != serial) return;
        dropped = std::move(found->second);
        held_.erase(found);
        heldBytes_ -= dropped.pixels.bytes();
    }
    wake_.notify_one(); // room for the next
}

bool PicturePrefetcher::pending(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (busy_ && inFlight_ == fullPath) return true;
    return std::find(queue_.begin(), queue_.end(), fullPath) != queue_.end();
}

bool PicturePrefetcher::decoding(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_ && inFlight_ == fullPath;
}

void PicturePrefetcher::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A queued picture that lacks room does not count as work, so this can return with it still
    // queued.
    idle_.wait(lock, [&] { return stop_ || (!busy_ && !canStart()); });
}

std::size_t PicturePrefetcher::heldBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_;
}

std::size_t PicturePrefetcher::heldCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
}

std::size_t PicturePrefetcher::byteLimit() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
}

void PicturePrefetcher::setByteLimit(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A lower limit drops nothing already held; it only holds back new pictures.
        limit_ = bytes;
    }
    wake_.notify_one();
}

void PicturePrefetcher::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || canStart(); });
        if (stop_) return;
        const std::string path = queue_.front();
        queue_.pop_front();
        frontNeeds_ = 0;
        inFlight_ = path;
        busy_ = true;
        const unsigned long generation = generation_;
        const bool opening = opening_.count(path) > 0;
        // With a limit of 100 and 30 held, the room is 70; a picture needing 80 goes back to the
        // front and starts again once 20 or less is held. The comparison comes before the
        // subtraction because size_t would wrap below zero.
        const std::size_t room = opening && heldBytes_ == 0 ? SIZE_MAX : limit_ > heldBytes_ ? limit_ - heldBytes_ : 0;
        lock.unlock();

        // Only this thread adds to what is held, so the room can only grow
        // until the picture is published.
        Held held;
        const FileUtils* files = FileUtils::getInstance();
        // Read before the file and compared again after decoding, so a file whose stamp changes in
        // between is not published.
        held.stamp = files->getFileStamp(path);
        const std::vector<std::uint8_t> bytes = files->getDataFromFile(path);
        Image image;
        std::size_t needs = 0;
        bool made = false;
        if (!bytes.empty() && image.initWithImageData(bytes.data(), bytes.size())) {
            needs = wholeBytes(image.getCanvasWidth(), image.getCanvasHeight());
            if (needs <= room)
                made = Texture2D::makePixels(&image, held.pixels) && files->getFileStamp(path) == held.stamp;
            // A screen opened on a large picture draws it reduced at once
            // (fitted, and smaller through its transition).
            if (made && opening) DerivedSurfaceCache::reduceAhead(held.pixels.surface, REDUCED_AHEAD_SIDE);
        }

        lock.lock();
        busy_ = false;
        inFlight_.clear();
        if (generation == generation_) {
            // An ordinary picture larger than the whole limit is not queued again, since no room
            // would ever be enough.
            if (needs > room && (needs <= limit_ || opening)) {
                // Back to the front, to start again once there is room.
                queue_.push_front(path);
                frontNeeds_ = needs;
            } else if (made) {
                // Entering a prefetched picture lets nothing go, so the lock may stay.
                const std::size_t bytes = held.pixels.bytes();
                const unsigned long serial = held.serial = ++serial_;
                // An eviction on another thread may pick this entry at once, but evicted() waits
                // for mutex_ and so finds the picture already in held_.
                held.budgetId = PictureBudget::shared().add(
                    bytes, [this, path, serial] { evicted(path, serial); }, PictureBudget::Kind::PREFETCHED);
                heldBytes_ += bytes;
                held_.emplace(path, std::move(held));
            }
        }
        idle_.notify_all();
        if (held.pixels.surface) {
            // Dropped: freed outside the lock.
            lock.unlock();
            held = Held();
            lock.lock();
        }
    }
}

} // namespace engine
