/*
 * Moves pictures from the app's thread to one worker through pending_, previous_ and spare_, so
 * that encoding costs the app's thread no time. submit() fills pending_; work() takes it, compares
 * it with previous_, encodes it if it differs and publishes it as latest_ for newer() and
 * latest(). The buffer this frees goes to spare_, from which buffer() hands it out again. mutex_
 * guards the shared state but is released while comparing, encoding and calling the listener.
 * wake_ rouses the worker, published_ those waiting for it.
 */
#include "view/FrameEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace view {

namespace {

std::size_t bytesOf(int width, int height) {
    // Widening before the multiplication keeps large sizes from overflowing int; 1080 x 1920 gives
    // 8,294,400. The 0 for an invalid size makes submit() refuse the picture and prepare() ask for
    // nothing.
    return width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) * 4 : 0;
}

// libjpeg reports fatal errors through error_exit; jump back to the encoder.
struct JpegError {
    // Must stay the first member: jpegErrorExit() casts libjpeg's pointer to this manager back to
    // the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this jumps to the setjmp in encodeJpeg(),
// which then yields 1.
extern "C" void jpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

} // namespace

// A perSecond of 0 or less falls back to MOST_PER_SECOND, a period of about 33 ms. The worker
// starts in the initializer list and uses the other members at once, so worker_ has to stay
// declared last.
FrameEncoder::FrameEncoder(int perSecond, int quality)
    : period_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / (perSecond > 0 ? perSecond : MOST_PER_SECOND)))),
      quality_(quality), worker_([this] { work(); }) {}

// The worker finishes a picture it is encoding, but one still pending is dropped, as work() tests
// stopping_ first.
FrameEncoder::~FrameEncoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    published_.notify_all();
    worker_.join();
}

bool FrameEncoder::takes(TimePoint now) const {
    if (stopping_) return false;
    if (soon_) return true; // replaces a picture the worker has not begun
    if (busy_ || havePending_) return false;
    const auto period = now < hurryUntil_ ? period_ / 2 : period_;
    // At 10 pictures a second with slot_ at 0 ms, a picture is due from 75 ms; while hurried, from
    // 37.5 ms.
    return !haveLast_ || now >= slot_ + period - period / 4;
}

bool FrameEncoder::due(TimePoint now) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return takes(now);
}

void FrameEncoder::hurry(TimePoint now) {
    std::lock_guard<std::mutex> lock(mutex_);
    hurryUntil_ = now + HURRY;
    soon_ = true;
}

std::vector<std::uint8_t> FrameEncoder::buffer(int width, int height, std::uint64_t* id) {
    Picture picture;
    std::uint64_t fresh = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Withdraws a request the worker has not begun; one already begun is waited for below, so
        // that its buffer can be used.
        prepareBytes_ = 0;
        published_.wait(lock, [&] { return !preparing_; });
        picture.swap(spare_);
        fresh = ++lastId_;
    }
    const std::size_t size = bytesOf(width, height);
    // Its id holds only for the picture it was handed in with, at this size.
    if (picture.id == 0 || picture.width != width || picture.height != height || picture.pixels.size() != size)
        picture.id = fresh;
    picture.pixels.resize(size);
    if (id) *id = picture.id;
    return std::move(picture.pixels);
}

void FrameEncoder::prepare(int width, int height) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prepareBytes_ = bytesOf(width, height);
    }
    wake_.notify_one();
}

bool FrameEncoder::submit(std::vector<std::uint8_t> pixels, int width, int height, TimePoint now, std::uint64_t id) {
    const std::size_t size = bytesOf(width, height);
    Picture picture{std::move(pixels), width, height, id};
    const bool fits = size != 0 && picture.pixels.size() == size;
    if (!fits) picture.id = 0; // what it holds is not known
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!fits || !takes(now)) {
            // A refused buffer is kept if nothing is spare; otherwise it is freed on return, after
            // the lock is released.
            if (spare_.empty()) spare_.swap(picture);
            return false;
        }
        pending_.swap(picture); // `picture` now holds a picture replaced, or nothing
        if (!picture.empty() && spare_.empty()) spare_.swap(picture);
        havePending_ = true;
        // The next slot, or a fresh cadence from now after a pause or a hurry.
        const auto period = now < hurryUntil_ ? period_ / 2 : period_;
        // At 10 a second with slot_ at 0 ms, a picture at 80 ms counts for slot 100, so the next
        // is due from 175 and earliness does not add up. One at 250 ms is past two periods and
        // sets slot_ to 250.
        slot_ = haveLast_ && !soon_ && now < slot_ + 2 * period ? slot_ + period : now;
        haveLast_ = true;
        soon_ = false;
    }
    wake_.notify_one();
    return true;
}

std::shared_ptr<const FrameEncoder::Frame> FrameEncoder::newer(std::uint64_t after,
                                                               std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    published_.wait_for(lock, timeout, [&] { return stopping_ || (latest_ && latest_->number > after); });
    return latest_ && latest_->number > after ? latest_ : nullptr;
}

std::shared_ptr<const FrameEncoder::Frame> FrameEncoder::latest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return latest_;
}

std::uint64_t FrameEncoder::framesMade() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return made_;
}

std::uint64_t FrameEncoder::unchangedPictures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unchanged_;
}

void FrameEncoder::drain() const {
    std::unique_lock<std::mutex> lock(mutex_);
    published_.wait(lock, [&] { return stopping_ || (!busy_ && !havePending_); });
}

void FrameEncoder::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || havePending_ || prepareBytes_ != 0; });
        if (stopping_) return;
        if (!havePending_) {
            // A buffer made ahead; zeroed, so its pages are mapped here.
            Picture made;
            const std::size_t bytes = std::exchange(prepareBytes_, 0);
            if (!spare_.empty()) continue;
            preparing_ = true;
            lock.unlock();
            made.pixels.resize(bytes);
            lock.lock();
            preparing_ = false;
            // submit() may have filled spare_ while the lock was released.
            if (spare_.empty()) spare_.swap(made);
            published_.notify_all();
            lock.unlock();
            made = Picture(); // not wanted after all: freed outside the lock
            lock.lock();
            continue;
        }
        Picture picture;
        picture.swap(pending_);
        havePending_ = false;
        // Set under the same lock that clears havePending_, so drain() cannot see the worker idle
        // between the two.
        busy_ = true;
        lock.unlock();

        // Only this thread touches previous_.
        const bool same = picture.width == previous_.width && picture.height == previous_.height &&
                          picture.pixels.size() == previous_.pixels.size() &&
                          std::memcmp(picture.pixels.data(), previous_.pixels.data(), picture.pixels.size()) == 0;
        std::shared_ptr<Frame> frame;
        if (!same) {
            frame = std::make_shared<Frame>();
            frame->width = picture.width;
            frame->height = picture.height;
            frame->jpeg = encodeJpeg(picture.pixels.data(), picture.width, picture.height, quality_);
        }
        // previous_ must hold the last picture for the next comparison, so a changed picture takes
        // its place and the older buffer is freed for reuse; an unchanged picture is itself freed.
        Picture freed;
        if (same) {
            freed.swap(picture);
        } else {
            freed.swap(previous_);
            previous_.swap(picture);
        }

        lock.lock();
        std::uint64_t number = 0;
        if (same) {
            // An empty JPEG, as after a libjpeg error, takes no number and leaves latest_ as it
            // was.
            ++unchanged_;
        } else if (!frame->jpeg.empty()) {
            number = frame->number = ++made_;
            latest_ = std::move(frame);
        }
        if (spare_.empty()) spare_.swap(freed);
        // The listener hears of the frame before drain() returns, so whoever
        // waited for the encoder also finds the frame announced.
        if (number != 0) {
            // The listener may call latest(), since mutex_ is free, but not drain() or
            // setPublished(): busy_ is still set and listenerMutex_ is held.
            lock.unlock();
            {
                std::lock_guard<std::mutex> listening(listenerMutex_);
                if (listener_) listener_(number);
            }
            lock.lock();
        }
        busy_ = false;
        published_.notify_all();
    }
}

void FrameEncoder::setPublished(std::function<void(std::uint64_t)> listener) {
    std::lock_guard<std::mutex> listening(listenerMutex_);
    listener_ = std::move(listener);
}

std::string FrameEncoder::encodeJpeg(const std::uint8_t* pixels, int width, int height, int quality) {
    if (!pixels || width < 1 || height < 1) return {};
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // With out null, libjpeg allocates the output and grows it as needed; freeing it is left to
    // the caller, and destroying cinfo does not do it.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    // cairo's ARGB32 words, little-endian: B G R A in memory.
    cinfo.in_color_space = JCS_EXT_BGRX;
    // Derives its settings from in_color_space, so that has to be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_IFAST;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(cinfo.next_scanline) * std::size_t(width) * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string jpeg(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    return jpeg;
}

} // namespace view
