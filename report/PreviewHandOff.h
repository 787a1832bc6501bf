#pragma once
// The meeting point of a worker thread that waits for a template preview and
// the main thread that renders it: the picture path, a done flag and a
// condition, under one mutex.
//
//   worker:  auto h = std::make_shared<PreviewHandOff>();
//            post a task holding h to the main thread;
//            PreviewHandOff::Outcome o = h->wait(&path);
//   main:    ... h->finish(fullPath);   // "" when no picture was made
//   stop:    h->cancel();               // server stopping, app in background
//
// The first of finish() and cancel() decides; later calls change nothing, so
// a save that completes after a cancel is harmless.

#include <condition_variable>
#include <mutex>
#include <string>

namespace btframework {

class PreviewHandOff {
public:
    enum class Outcome { Saved, NoPicture, Cancelled };

    // The main thread's report: the saved picture's full path, or "".
    void finish(const std::string& path);
    // Ends the wait with Cancelled unless it was finished already.
    void cancel();
    // Blocks until finish() or cancel(); *path gets the picture path on Saved.
    Outcome wait(std::string* path);
    bool isDone();

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done = false;
    bool cancelled_ = false;
    std::string path;
};

} // namespace btframework
