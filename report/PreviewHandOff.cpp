/*
 * Blocks a waiting thread until another one reports a path or cancels; the outcome is written
 * under the same lock as done, so a waiter that sees done also sees its outcome.
 */
#include "report/PreviewHandOff.h"

namespace btframework {

void PreviewHandOff::finish(const std::string& savedPath) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (done) return;
        path = savedPath;
        done = true;
    }
    condition_.notify_all();
}

void PreviewHandOff::cancel() {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (done) return;
        cancelled_ = true;
        done = true;
    }
    condition_.notify_all();
}

PreviewHandOff::Outcome PreviewHandOff::wait(std::string* out) {
    std::unique_lock<std::mutex> g(mutex_);
    // The predicate covers a finish() that came before the wait, and spurious wake-ups.
    condition_.wait(g, [this] { return done; });
    if (cancelled_) return Outcome::Cancelled;
    if (path.empty()) return Outcome::NoPicture;
    if (out) *out = path;
    return Outcome::Saved;
}

bool PreviewHandOff::isDone() {
    std::lock_guard<std::mutex> g(mutex_);
    return done;
}

} // namespace btframework
