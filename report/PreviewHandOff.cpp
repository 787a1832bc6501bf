#include "report/PreviewHandOff.h"

namespace btframework {

void PreviewHandOff::finish(const std::string& savedPath) {
    {
        std::lock_guard<std::mutex> g(mutex);
        if (done) return;
        path = savedPath;
        done = true;
    }
    condition.notify_all();
}

void PreviewHandOff::cancel() {
    {
        std::lock_guard<std::mutex> g(mutex);
        if (done) return;
        cancelled = true;
        done = true;
    }
    condition.notify_all();
}

PreviewHandOff::Outcome PreviewHandOff::wait(std::string* out) {
    std::unique_lock<std::mutex> g(mutex);
    condition.wait(g, [this] { return done; });
    if (cancelled) return Outcome::Cancelled;
    if (path.empty()) return Outcome::NoPicture;
    if (out) *out = path;
    return Outcome::Saved;
}

bool PreviewHandOff::isDone() {
    std::lock_guard<std::mutex> g(mutex);
    return done;
}

} // namespace btframework
