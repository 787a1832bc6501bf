#pragma once
// Turns the pictures of the phone's screen into JPEG frames for the browser
// view, on a worker thread of its own.
//
//   FrameEncoder frames;
//   if (frames.due(now)) {                            // the app's thread
//       auto pixels = frames.buffer(w, h);            // draw the screen into it
//       frames.submit(std::move(pixels), w, h, now);
//   }
//   auto frame = frames.newer(seen, 500ms);           // a server thread
//
// Pixels are cairo's ARGB32 as the renderer leaves them (opaque, rows of
// width * 4 bytes, B G R A in memory on this machine). A picture may be handed
// in at most perSecond times a second and only while the worker is idle, so
// the app's thread never waits for an encoding and never queues more than one
// picture. Pictures keep to a cadence of slots 1/perSecond apart: one handed
// in up to a quarter of a slot early counts for its slot, so a loop whose
// frames come a little early or late still gets perSecond pictures a second.
// After hurry(), the first picture is taken at once, whatever the slot: if the
// worker is still encoding, it waits as the one picture queued (in place of
// one waiting there) and is encoded next. The cadence starts afresh from it,
// and for HURRY slots are half as long, so what a touch did goes out in the
// frames right after it. The worker compares each picture with the one
// before: an unchanged picture makes no frame, so frame numbers (from 1) count
// changes only. Buffers go back and forth between the two threads, so a
// steady stream allocates nothing. The encoder only reads a picture handed
// in, so a buffer comes back holding what was last drawn into it: each
// buffer has an id, kept while it comes back as it was handed in at the same
// width and height, and new (never 0, never reused) when the buffer is new or
// handed out at another size, so that its owner may draw only what changed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace view {

class FrameEncoder {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Frame {
        std::uint64_t number = 0;
        int width = 0;
        int height = 0;
        std::string jpeg;
    };
    static constexpr int MOST_PER_SECOND = 30;
    static constexpr int QUALITY = 70;
    static constexpr std::chrono::milliseconds HURRY{150};

    explicit FrameEncoder(int perSecond = MOST_PER_SECOND, int quality = QUALITY);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // Whether a picture handed in at `now` would be taken.
    bool due(TimePoint now) const;
    // The next picture is taken at once (queued behind one being encoded), and
    // pictures twice as often from `now` for HURRY.
    void hurry(TimePoint now);
    // A buffer of width * height * 4 bytes to draw into (a recycled one when
    // the size fits; its contents are left over), and its id when asked: the
    // one it was last handed in under when it holds that picture still.
    std::vector<std::uint8_t> buffer(int width, int height, std::uint64_t* id = nullptr);
    // Makes a buffer of width x height on the worker, every page of it
    // touched, unless one is spare already: the first buffer() then hands it
    // out instead of the app's thread making its 8 MB as it draws (it waits
    // for one being made; one not yet begun it makes itself).
    void prepare(int width, int height);
    // Hands a picture to the worker, under the id buffer() gave (0: none); false
    // (the picture is dropped, the buffer kept for buffer()) when it is not due
    // or the buffer does not hold width x height pixels.
    bool submit(std::vector<std::uint8_t> pixels, int width, int height, TimePoint now, std::uint64_t id = 0);

    // The newest frame numbered above `after`, waiting up to `timeout` for one;
    // null when none came (or the encoder is closing).
    std::shared_ptr<const Frame> newer(std::uint64_t after, std::chrono::milliseconds timeout) const;
    std::shared_ptr<const Frame> latest() const;
    // Frames made and pictures found unchanged, so far.
    std::uint64_t framesMade() const;
    std::uint64_t unchangedPictures() const;
    // Blocks until the worker has dealt with what was handed in (tests, benches).
    void drain() const;
    // Told on the worker thread of each new frame's number once it is the
    // latest; null for none. Once this returns, the listener it replaced is
    // not running and is never called again.
    void setPublished(std::function<void(std::uint64_t)> listener);

    // JPEG of an ARGB32 picture ("" for an empty or invalid one).
    static std::string encodeJpeg(const std::uint8_t* pixels, int width, int height, int quality);

private:
    void work();
    // Whether a picture would be taken at `now` (the lock held).
    bool takes(TimePoint now) const;

    const std::chrono::steady_clock::duration period_;
    const int quality_;

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    mutable std::condition_variable published_;
    bool stopping_ = false;
    bool busy_ = false;            // the worker is comparing or encoding a picture
    std::size_t prepareBytes_ = 0; // a buffer of this size to make ahead
    bool preparing_ = false;       // the worker is making it
    bool haveLast_ = false;
    bool soon_ = false;      // hurried: the next picture is taken at once
    TimePoint slot_{};       // the slot the last picture taken counts for
    TimePoint hurryUntil_{}; // slots are half as long until then

    // A buffer and the picture it holds: its size and id (0: none known).
    struct Picture {
        std::vector<std::uint8_t> pixels;
        int width = 0, height = 0;
        std::uint64_t id = 0;
        void swap(Picture& other) { std::swap(*this, other); }
        bool empty() const { return pixels.empty(); }
    };

    Picture pending_;
    bool havePending_ = false;
    Picture previous_;
    Picture spare_;
    std::uint64_t lastId_ = 0;

    std::shared_ptr<const Frame> latest_;
    std::uint64_t made_ = 0;
    std::uint64_t unchanged_ = 0;

    std::mutex listenerMutex_; // held while the listener runs
    std::function<void(std::uint64_t)> listener_;

    std::thread worker_;
};

} // namespace view
