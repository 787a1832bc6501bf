/*
 * Carries a browser page's input to the app and the app's state and picture back to the page,
 * frame by frame. In each frame takeActions drains the input queue, carries out instrument and
 * picture inputs itself and returns touches and steps for the caller to play; afterFrame then
 * publishes the state and draws; awaitInput decides when the next frame starts. A click is handed
 * from one to the next through clicked_, skipDraw_ and showsClick_, so the calls must keep that
 * order. Host actions come in through tellHostAction from other threads too, so the picture
 * request and the host lines are shared under hostMutex_.
 */
#include "app/PhoneView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/ui/EditBox.h"
#include "host/SimulatedHost.h"
#include "sim/Instrument.h"

namespace {

namespace fs = std::filesystem;

// The folder emptied of what an earlier run left, and made for this user
// alone; "" when it cannot be.
std::string freshFolder(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    // create_directories also returns false when the folder already exists, so one that could not
    // be removed above gives "" as well, and uploads never mix with old files.
    if (!fs::create_directories(folder, ec) || ec) return {};
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return ec ? std::string() : folder;
}

// The inputs after which a frame takes no more: the host's events.
bool endsFrame(const view::ViewInput& input) {
    using Kind = view::ViewInput::Kind;
    return input.kind == Kind::Rotate || input.kind == Kind::Background || input.kind == Kind::Foreground ||
           input.kind == Kind::Picture;
}

std::vector<std::string> picturesIn(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // With an error_code a missing folder gives an empty range instead of throwing, so there are
    // then simply no samples. The extension test is case-sensitive: "a.PNG" is passed over.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file(ec) && (ext == ".png" || ext == ".jpg")) found.push_back(entry.path().string());
    }
    // Directory order is unspecified. The page names a sample by its index in this list, which
    // stateJson sends in the same order, so the list must not be reordered later.
    std::sort(found.begin(), found.end());
    return found;
}

// "floor-plan.png" -> "floor plan"
std::string sampleName(const std::string& path) {
    std::string name = fs::path(path).stem().string();
    std::replace(name.begin(), name.end(), '-', ' ');
    return name;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

const char* flag(bool on) { return on ? "true" : "false"; }

engine::EventTouch::EventCode codeOf(view::ViewInput::Phase phase) {
    using Phase = view::ViewInput::Phase;
    using Code = engine::EventTouch::EventCode;
    switch (phase) {
    case Phase::Began: return Code::BEGAN;
    case Phase::Moved: return Code::MOVED;
    case Phase::Ended: return Code::ENDED;
    case Phase::Cancelled: return Code::CANCELLED;
    }
    // Reached only by a value outside the enumeration, which is treated as a cancelled touch.
    return Code::CANCELLED;
}

} // namespace

// server_ is built from frames_, input_ and uploadFolder_. The class declares these before it, so
// they exist by then and are destroyed after it; keep that order of declaration. The body reads
// instruments_ because the parameter has been moved from.
PhoneView::PhoneView(simhost::SimulatedHost& host, std::vector<std::shared_ptr<sim::Instrument>> instruments,
                     const std::string& samplesFolder, const std::string& uploadFolder)
    : host_(host), instruments_(std::move(instruments)), samples_(picturesIn(samplesFolder)),
      uploadFolder_(freshFolder(uploadFolder)), server_(frames_, input_, uploadFolder_) {
    for (const auto& instrument : instruments_) inRange_[instrument->address()] = true;
}

PhoneView::~PhoneView() {
    // The server stops before its upload folder is removed. The removal takes an error_code so
    // that a failure does not throw out of the destructor.
    server_.stop();
    std::error_code ec;
    if (!uploadFolder_.empty()) fs::remove_all(uploadFolder_, ec);
}

bool PhoneView::start(int port, std::string* error) { return server_.start(port, error); }

// Ask after start: with port 0 the server picks a free port, which only port() can tell.
std::string PhoneView::address() const {
    return "http://" + std::string(view::ViewServer::LOOPBACK) + ":" + std::to_string(port()) + "/";
}

std::vector<PhoneView::Action> PhoneView::takeActions() {
    using Kind = view::ViewInput::Kind;
    using StepKind = TouchScript::Step::Kind;
    std::vector<Action> actions;
    // The reference points into the vector's last element and holds only until the next append, so
    // a case fills its step before anything else is added.
    const auto step = [&](StepKind kind) -> TouchScript::Step& {
        actions.emplace_back();
        actions.back().step.kind = kind;
        return actions.back().step;
    };
    // Picture and instrument inputs take effect inside this loop, while touches and steps are only
    // collected. The former therefore happen before the caller plays any action of the same batch.
    for (const view::ViewInput& in : input_.take(MOST_INPUTS_PER_FRAME, &endsFrame)) {
        switch (in.kind) {
        case Kind::Touch: {
            Action action;
            action.touch = true;
            action.phase.code = codeOf(in.phase);
            action.phase.points = {{in.id, in.x, in.y}};
            actions.push_back(std::move(action));
            break;
        }
        case Kind::Pinch: {
            TouchScript::Step& s = step(StepKind::Pinch);
            s.x = in.x;
            s.y = in.y;
            s.startDistance = in.from;
            s.endDistance = in.to;
            s.steps = PINCH_MOVES;
            break;
        }
        case Kind::Type: step(StepKind::Type).text = in.text; break;
        // For a Delete step, steps is the count given to EditBox::deleteBackward, so each input
        // deletes one character backward.
        case Kind::Delete: step(StepKind::Delete).steps = 1; break;
        case Kind::Return: step(StepKind::Return); break;
        case Kind::Rotate: step(StepKind::Rotate); break;
        case Kind::Background: step(StepKind::Background); break;
        case Kind::Foreground: step(StepKind::Foreground); break;
        case Kind::Picture: handInPicture(in); break;
        case Kind::Range:
            // An unknown address stops before the host is asked, and inRange_ changes only when
            // the host accepts, so the page is not shown a range that was refused.
            if (instrument(in.text) && host_.setInRange(in.text, in.inRange)) inRange_[in.text] = in.inRange;
            break;
        case Kind::Drop:
            if (auto* found = instrument(in.text)) found->dropLink(0);
            break;
        case Kind::Stall:
            if (auto* found = instrument(in.text)) found->stall(in.seconds);
            break;
        case Kind::Measure:
            if (auto* found = instrument(in.text)) found->measureNow();
            break;
        case Kind::Send:
            if (auto* found = instrument(in.text)) found->sendLine(in.line);
            break;
        case Kind::Control: break; // the server's own
        }
    }
    std::string waiting;
    {
        std::lock_guard<std::mutex> lock(hostMutex_);
        // Delivers a picture kept by handInPicture once the app asks for its source. With the
        // picker asked, a camera picture waits; after showCameraUI both fields read Camera and the
        // next call takes it. The path is swapped out under the lock and delivered after it,
        // because deliverPicture may lock the same mutex.
        if (waitingFor_ != Source::None && waitingFor_ == asking_) {
            waiting.swap(waiting_);
            waitingFor_ = asking_ = Source::None;
        }
    }
    if (!waiting.empty()) deliverPicture(waiting);
    // A click (input after a quiet spell, or a finger lifted): what it does
    // goes to the page in the next frames rather than in the encoder's next
    // slots.
    if (!actions.empty()) {
        const auto now = std::chrono::steady_clock::now();
        const bool lifted = std::any_of(actions.begin(), actions.end(), [](const Action& a) {
            return a.touch && a.phase.code == engine::EventTouch::EventCode::ENDED;
        });
        // With QUIET at 100 ms, a finger put down 250 ms after the last input counts as a click,
        // moves 16 ms apart do not, and lifting the finger does again. Only returned actions set
        // inputAt_, so dropping a link or handing in a picture does not end a quiet spell.
        if (now - inputAt_ >= QUIET || lifted) {
            frames_.hurry(now);
            clicked_ = true;
            skipDraw_ = true;
        }
        inputAt_ = now;
    }
    return actions;
}

bool PhoneView::awaitInput(std::chrono::steady_clock::time_point until) {
    // A click shows in the frame after the one that played it: that one comes at once.
    showsClick_ = std::exchange(clicked_, false);
    // clicked_ was cleared in the exchange, so one click brings only one frame forward.
    if (showsClick_) return true;
    // Input may cut the wait short only after a quiet spell. During a drag the loop sleeps its
    // full time, or every move would start a frame early.
    if (std::chrono::steady_clock::now() - inputAt_ >= QUIET) return input_.waitUntil(until);
    std::this_thread::sleep_until(until);
    return false;
}

void PhoneView::handInPicture(const view::ViewInput& input) {
    std::string path;
    if (input.sample >= 0) {
        // An index past the end leaves the path empty, and the input is dropped below without
        // touching the app's open request.
        if (std::size_t(input.sample) < samples_.size()) path = samples_[std::size_t(input.sample)];
    } else if (!uploadFolder_.empty() && fs::path(input.text).parent_path() == fs::path(uploadFolder_)) {
        path = input.text; // only the server names an uploaded file, always in the view's own folder
    }
    if (path.empty()) return;
    const Source source = input.camera ? Source::Camera : Source::Picker;
    {
        std::lock_guard<std::mutex> lock(hostMutex_);
        // Waits only when the app has asked for the other source; with no open request the picture
        // goes straight in. There is one waiting slot, so a later picture for the other source
        // overwrites the earlier one.
        if (asking_ != Source::None && asking_ != source) {
            waiting_ = path;
            waitingFor_ = source;
            return;
        }
        asking_ = Source::None;
        if (waitingFor_ == source) { // this picture replaces the one waiting for its source
            waiting_.clear();
            waitingFor_ = Source::None;
        }
    }
    deliverPicture(path);
}

void PhoneView::deliverPicture(const std::string& path) {
    // This decode only finds out whether the file opens; the image is thrown away. The lock ends
    // with the block, before the host is called.
    if (!engine::Image().initWithImageFile(path)) {
        std::lock_guard<std::mutex> lock(hostMutex_);
        ++unopened_;
    }
    host_.pickPicture(path);
}

void PhoneView::tellHostAction(const simhost::HostAction& action) {
    // Left out so that they do not push the host's answers out of the few lines kept.
    if (action.method == "log") return; // the app's own log lines
    // Runner::printAction calls this while holding its own output lock. Code that holds hostMutex_
    // must therefore not print through the runner or cause a host action, or the two locks could
    // be taken in opposite orders and deadlock.
    std::lock_guard<std::mutex> lock(hostMutex_);
    hostLines_.push_back(action.toString());
    while (hostLines_.size() > HOST_LINES) hostLines_.pop_front();
    if (action.method == "showImageUI" || action.method == "showCameraUI") {
        ++pictureAsks_;
        askedCamera_ = action.method == "showCameraUI";
        // A new request replaces an open one. A picture already waiting for this source is not
        // delivered here, since this may be a worker thread; the next takeActions does it on the
        // app's thread.
        asking_ = askedCamera_ ? Source::Camera : Source::Picker;
    } else if (action.method == "sendImageData") {
        asking_ = Source::None;
    }
}

std::size_t PhoneView::touchesDown() {
    const engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    return glView ? glView->getActiveTouchCount() : 0;
}

// Null for an unknown address, which callers must check. The pointer stays owned by instruments_
// and is good for the view's lifetime.
sim::Instrument* PhoneView::instrument(const std::string& address) const {
    for (const auto& instrument : instruments_) {
        if (instrument->address() == address) return instrument.get();
    }
    return nullptr;
}

std::string PhoneView::stateJson(const Status& status) const {
    std::string json = "{\"screen\":{\"width\":" + std::to_string(status.width) +
                       ",\"height\":" + std::to_string(status.height) + ",\"dpi\":" + std::to_string(status.dpi) +
                       ",\"name\":" + quoted(status.screen) + "},\"background\":" + flag(status.background) +
                       ",\"rotationLocked\":" + flag(status.rotationLocked) +
                       ",\"editing\":" + flag(engine::ui::EditBox::getActive() != nullptr) +
                       ",\"touches\":" + std::to_string(touchesDown()) +
                       ",\"documents\":" + quoted(host_.getDocumentDirectory()) + ",\"samples\":[";
    for (std::size_t i = 0; i < samples_.size(); ++i) json += (i ? "," : "") + quoted(sampleName(samples_[i]));
    {
        // Held only for the fields other threads write; the rest is read on the app's thread.
        std::lock_guard<std::mutex> lock(hostMutex_);
        json += "],\"host\":[";
        for (std::size_t i = 0; i < hostLines_.size(); ++i) json += (i ? "," : "") + quoted(hostLines_[i]);
        json += "],\"pictureAsks\":" + std::to_string(pictureAsks_) + ",\"askedBy\":\"" +
                (askedCamera_ ? "camera" : "picker") + "\",\"asking\":" + flag(asking_ != Source::None) +
                ",\"pictureWaits\":\"" +
                (waitingFor_ == Source::Camera   ? "camera"
                 : waitingFor_ == Source::Picker ? "picker"
                                                 : "") +
                "\",\"unopened\":" + std::to_string(unopened_);
    }
    json += ",\"instruments\":[";
    const bool linked = host_.getStatus() == simhost::BleRadio::Connected;
    // Empty when there is no link, so it matches no instrument's address and all show as not
    // connected.
    const std::string linkedAddress = linked ? host_.linkedAddress() : std::string();
    for (std::size_t i = 0; i < instruments_.size(); ++i) {
        const sim::Instrument& t = *instruments_[i];
        const auto range = inRange_.find(t.address());
        json += std::string(i ? "," : "") + "{\"name\":" + quoted(t.bluetoothName()) +
                ",\"key\":" + quoted(t.nameKey()) + ",\"serial\":" + quoted(t.serial()) +
                ",\"address\":" + quoted(t.address()) +
                ",\"inRange\":" + flag(range != inRange_.end() && range->second) +
                ",\"connected\":" + flag(t.address() == linkedAddress) + ",\"dropped\":" + flag(t.dropping()) +
                ",\"stalled\":" + flag(t.stalled()) + ",\"lastLine\":" + quoted(t.lastLine()) +
                ",\"reading\":" + quoted(t.nextReading()) + "}";
    }
    return json + "]}";
}

void PhoneView::afterFrame(const Status& status) {
    const auto now = std::chrono::steady_clock::now();
    if (now - stateAt_ >= STATE_PERIOD) {
        server_.setState(stateJson(status));
        stateAt_ = now;
    }
    server_.expire(now);
    // Cleared each frame because drawScreen sets it only when it really draws, and the share below
    // subtracts it: 9 ms in all with 7 ms of drawing leaves 2. In the chain that follows, the skip
    // flag comes first so that it is used up even when no page watches, and the drawing comes last
    // because it is the costly part.
    drawMillis_ = 0;
    // The frame that played a click is not drawn: what the click set going
    // (a scene replaced, a layout changed) shows once the next frame, which
    // comes at once, has run, and that one's picture is taken at once.
    drew_ = !std::exchange(skipDraw_, false) && server_.watched(now) && frames_.due(now) && drawScreen();
    shareMillis_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count() - drawMillis_;
}

bool PhoneView::drawScreen() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* glView = director->getOpenGLView();
    if (!glView || !director->getRunningSceneOrTransition()) return false;
    const int width = int(glView->getFrameSize().width), height = int(glView->getFrameSize().height);
    std::uint64_t id = 0;
    // The id goes with the buffer through draw and submit, so the drawer can tell which earlier
    // picture these pixels hold. An empty buffer means no picture this frame.
    std::vector<std::uint8_t> pixels = frames_.buffer(width, height, &id);
    if (pixels.empty()) return false;
    const auto start = std::chrono::steady_clock::now();
    const bool drawn = drawer_.draw(pixels.data(), width, height, id);
    drawMillis_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A failed drawing is not submitted, so the page does not get a half-laid picture.
    return drawn && frames_.submit(std::move(pixels), width, height, std::chrono::steady_clock::now(), id);
}
