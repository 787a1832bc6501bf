#pragma once
// The runner's side of the browser view of the phone: it serves the view
// (view::ViewServer on 127.0.0.1), turns the page's input into what a touch
// script does, and feeds the screen's pictures to the encoder.
//
//   PhoneView phoneView(host, instruments, samplesFolder, uploadFolder);
//   phoneView.start(port, &error);             // "http://127.0.0.1:PORT/"
//   each frame, on the app's thread:
//     for (auto& action : phoneView.takeActions()) ...   // touches and steps
//     ... the frame ...
//     phoneView.afterFrame(status);
//
// Touches reach the view as the script's touch phases (screen pixels, y
// down); a pinch, typed text, the keyboard's keys, rotate, background and
// foreground as the script's steps, so the runner plays both on its one
// road. The rest is done here, on the app's thread too: a picture (uploaded,
// or one of the bundled samples) is handed in by the host as its picker's or
// its camera's answer, as the page chose (see handInPicture); the instruments are taken out of range and back, their
// links dropped or stalled, made to send their next reading or a line the page wrote. Each frame plays at most
// MOST_INPUTS_PER_FRAME of the page's inputs and at most one host event (rotate, background, foreground, a picture), so
// a flood of input is spread over frames and never holds one up.
//
// After each frame the phone's state (screen, instruments) goes to the page
// when it changed (looked at every STATE_PERIOD), and while a page watches, at most FrameEncoder's rate, the
// running scene is drawn at the frame size into one of the encoder's buffers
// (over what that buffer last held: only what changed is laid, ScreenDrawer)
// and handed to its worker, which encodes it off the app's thread.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ScreenDrawer.h"
#include "app/TouchScript.h"
#include "view/FrameEncoder.h"
#include "view/InputQueue.h"
#include "view/ViewServer.h"

namespace sim {
class Instrument;
} // namespace sim
namespace simhost {
class SimulatedHost;
struct HostAction;
} // namespace simhost

class PhoneView {
public:
    // One thing the runner plays: a touch phase or a script step.
    struct Action {
        bool touch = false;
        TouchScript::TouchPhase phase;
        TouchScript::Step step;
    };
    // What the page shows of the phone.
    struct Status {
        int width = 0, height = 0, dpi = 0;
        std::string screen;
        bool background = false;
        bool rotationLocked = false;
    };
    static constexpr int PINCH_MOVES = 10;
    static constexpr std::size_t MOST_INPUTS_PER_FRAME = 32;
    // The state goes to the page at most this often.
    static constexpr std::chrono::milliseconds STATE_PERIOD{100};

    // samplesFolder holds the bundled sample pictures (*.png, *.jpg);
    // uploads are kept in uploadFolder (the runner's is in the app's writable
    // folder), a folder of the view's own: emptied now, made for this user
    // alone, holding the last few uploads, and removed at the end.
    PhoneView(simhost::SimulatedHost& host, std::vector<std::shared_ptr<sim::Instrument>> instruments,
              const std::string& samplesFolder, const std::string& uploadFolder);
    ~PhoneView();
    PhoneView(const PhoneView&) = delete;
    PhoneView& operator=(const PhoneView&) = delete;

    bool start(int port, std::string* error);
    int port() const { return server_.port(); }
    std::string address() const;

    // The page's input since the last call; instrument and picture inputs are
    // carried out here and not returned.
    std::vector<Action> takeActions();
    void afterFrame(const Status& status);
    // Waits until `until` for the next frame, or less when the page's input
    // comes after a quiet spell (a click): true then, and the frame that
    // plays it may start at once; so may the frame after a click (input after
    // a quiet spell, or a finger lifted), which is the one drawn to show what
    // the click did.
    bool awaitInput(std::chrono::steady_clock::time_point until);
    // Whether the frame awaitInput last let start at once is the one that
    // shows a click.
    bool showsClick() const { return showsClick_; }

    // A host action, from any thread: the page shows the last few as the
    // host's answers, and a picture the app asks the picker or the camera
    // for as a request to choose one; the host's answer ends the request.
    void tellHostAction(const simhost::HostAction& action);
    static constexpr std::size_t HOST_LINES = 6;

    // Draws the screen for the page whether one watches or not: the app's
    // first frame, drawn while the server starts (it touches nothing of the
    // server but the frame it publishes), so that a page's first poll finds it.
    bool drawFirstFrame() { return drew_ = drawScreen(); }
    // The buffer of the first frame at that size, made ahead off the app's thread.
    void prepareFirstFrame(int width, int height) { frames_.prepare(width, height); }
    // Whether the last afterFrame drew the screen for the page.
    bool drewLastFrame() const { return drew_; }
    // The last afterFrame's time on the app's thread, without the drawing (ms).
    double lastShareMillis() const { return shareMillis_; }
    const std::vector<std::string>& samples() const { return samples_; }
    // The state text the page gets (tests).
    std::string stateJson(const Status& status) const;

private:
    enum class Source { None, Picker, Camera };
    // A picture of the page answers the app's open request when it comes
    // from the source the app asked (or the app asked none: the host's picker
    // used on its own, which the measuring screen takes); one for the other
    // source waits until the app asks that one.
    void handInPicture(const view::ViewInput& input);
    // Hands the picture in through the host; one the engine's decoder cannot
    // open (broken, or larger than the app takes) still goes, as a phone's
    // host would send it, and the page is told.
    void deliverPicture(const std::string& path);
    sim::Instrument* instrument(const std::string& address) const;
    // The touches the app has down.
    static std::size_t touchesDown();
    // Draws the running scene into one of the encoder's buffers and hands it over.
    bool drawScreen();

    simhost::SimulatedHost& host_;
    std::vector<std::shared_ptr<sim::Instrument>> instruments_;
    std::map<std::string, bool> inRange_;
    std::vector<std::string> samples_;
    std::string uploadFolder_;
    bool drew_ = false;
    double drawMillis_ = 0;
    double shareMillis_ = 0;
    std::chrono::steady_clock::time_point stateAt_{};
    // Input after this long without any hurries the frames (FrameEncoder::hurry)
    // and the loop (awaitInput).
    static constexpr std::chrono::milliseconds QUIET{100};
    std::chrono::steady_clock::time_point inputAt_{};
    bool clicked_ = false;    // the last frame played a click
    bool skipDraw_ = false;   // this frame played a click: the next one is drawn
    bool showsClick_ = false; // the next frame is the one drawn for a click

    mutable std::mutex hostMutex_; // guards what follows
    std::deque<std::string> hostLines_;
    unsigned pictureAsks_ = 0;
    bool askedCamera_ = false;
    Source asking_ = Source::None; // the app's request not answered yet
    std::string waiting_;          // the page's picture for the other source
    Source waitingFor_ = Source::None;
    unsigned unopened_ = 0; // pictures handed in that the app cannot open

    ScreenDrawer drawer_;
    view::FrameEncoder frames_;
    view::InputQueue input_;
    view::ViewServer server_;
};
