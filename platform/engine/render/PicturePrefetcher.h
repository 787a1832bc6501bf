#pragma once
// Pictures decoded ahead of their first drawing, on a worker thread: each
// requested file is read, decoded and laid out as a texture's pixels
// (Texture2D::makePixels), then held until the main thread takes it. What
// is held stays within a byte limit: the worker starts on the next request
// only when the whole picture it stands for fits in what is left, and waits
// for room (a take or a clear) otherwise; a picture larger than the whole
// limit is never decoded ahead, unless it is the picture of a screen being
// opened (requestOpening): such a request goes first in the queue and may
// pass the limit, one at a time, once nothing else is held; its reduced
// copies (DerivedSurfaceCache::reduceAhead) are made with it.
//
// A taken picture is the one its file holds when taken: the file's stamp
// (size, modification time, device and inode) is read before and after the
// worker reads it and again at the take, and a picture whose file changed,
// or that failed to decode, is not given out (the caller decodes it as it
// would without the prefetcher). A take of a picture still queued or being
// decoded drops it. Requests are by full path, in the order given; a path
// already requested is not queued again until clear().
//
// What is held is a member of the process's PictureBudget (the least
// recently drawn picture in the process goes first when it is over): a held
// picture the budget lets go is dropped, and its take answers false. It
// stays requested (not decoded ahead again until clear()).
//
// Thread-safe; the worker starts with the first request and is stopped and
// joined by the destructor (a decode in flight ends first, then is dropped).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/Texture2D.h"
#include "engine/render/PictureBudget.h"

namespace engine {

class PicturePrefetcher {
public:
    explicit PicturePrefetcher(std::size_t byteLimit);
    ~PicturePrefetcher();

    // Queues a file (full path) unless it was requested before.
    void request(const std::string& fullPath);
    // Queues a file ahead of the rest (or moves it there), to be decoded
    // whatever its size: one larger than the room left waits until nothing
    // else is held.
    void requestOpening(const std::string& fullPath);
    // The pixels of the file decoded ahead, when ready and the file has not
    // changed since; false otherwise. Either way the file is no longer
    // queued, held or awaited.
    bool take(const std::string& fullPath, Texture2D::Pixels& out);
    // As take() when the picture is held; false otherwise, and the file
    // stays queued or awaited.
    bool takeIfReady(const std::string& fullPath, Texture2D::Pixels& out);
    // Drops every request and every picture held; a decode in flight is
    // dropped when it ends.
    void clear();
    // The file is queued or being decoded (not yet held, failed or dropped).
    bool pending(const std::string& fullPath) const;
    // The file is being decoded now (its decode began and has not ended).
    bool decoding(const std::string& fullPath) const;

    // Blocks until the worker can do nothing more (the queue empty, or its
    // next picture waiting for room).
    void waitUntilIdle();
    std::size_t heldBytes() const;
    std::size_t heldCount() const;
    std::size_t byteLimit() const;
    void setByteLimit(std::size_t bytes);

    PicturePrefetcher(const PicturePrefetcher&) = delete;
    PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

private:
    struct Held {
        Texture2D::Pixels pixels;
        FileUtils::Stamp stamp;
        PictureBudget::Id budgetId = 0;
        unsigned long serial = 0; // tells a held picture from a later one of the same file
    };

    void run();
    // The budget let the held picture go.
    void evicted(const std::string& path, unsigned long serial);
    // Whether the worker has something it can start on (lock held).
    bool canStart() const;
    // Whether a picture of `needs` bytes fits beside what is held (lock held).
    bool fits(const std::string& path, std::size_t needs) const;
    // Bytes of a whole picture's surface.
    static std::size_t wholeBytes(int width, int height);

    mutable std::mutex mutex_;
    std::condition_variable wake_; // the worker: a request, room or stop
    std::condition_variable idle_; // waitUntilIdle()
    std::deque<std::string> queue_;
    std::set<std::string> requested_;
    // Requests that may pass the limit (requestOpening).
    std::set<std::string> opening_;
    std::map<std::string, Held> held_;
    std::size_t heldBytes_ = 0;
    std::size_t limit_;
    // The queue's first picture as the worker found it too large for the
    // room left (0: not known); it waits until the room grows.
    std::size_t frontNeeds_ = 0;
    std::string inFlight_;
    bool busy_ = false;
    // Bumped by clear() and by a take of the picture in flight: the decode
    // in flight is then dropped.
    unsigned long generation_ = 0;
    unsigned long serial_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace engine
