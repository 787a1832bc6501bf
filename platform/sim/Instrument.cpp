/*
 * Simulates the instrument's end of the link as a state machine driven by onWrite() and advance().
 * Written bytes pass through the frame reader and decoder into handlePayload(), which changes the
 * mode or hands the command to onCommand(). Replies and script lines all enter the time-sorted
 * pending_ queue, move to ready_ once due, and leave through read(). settle() brings the state up
 * to the current simulated time and runs after each write and each step of time. Script playback
 * depends on the link, stall and mode conditions in streaming(), so losing any of them pauses the
 * session where it stands.
 */
#include "sim/Instrument.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sim/FrameText.h"
#include "sim/LengthFrame.h"
#include "sim/ShiftJis.h"
#include "sim/ShortFrame.h"

namespace sim {

Instrument::Instrument(Framing framing, std::string nameKey, std::string serial, std::string address)
    : framing_(framing), nameKey_(std::move(nameKey)), serial_(std::move(serial)), address_(std::move(address)) {}

Instrument::~Instrument() = default;

std::string Instrument::bluetoothName() const { return nameKey_ + "-" + serial_; }

std::string Instrument::address() const { return address_; }

bool Instrument::linkDropped() const {
    // Written from a const method, hence mutable: settle() does not end a timed drop until this
    // flag is set.
    dropSeen_ = true;
    return dropped_;
}

void Instrument::onConnected() {
    if (dropped_) return;
    takeDownLink();
    linkUp_ = true;
    // A repeating session starts over on a new connection, except when its own drop step took the
    // link; then it continues with the step after the drop. A session played once always continues
    // from step_.
    if (script_.ending() == Script::Ending::Repeat && !resumeAfterDrop_) {
        step_ = 0;
        waitLeft_ = 0;
    }
    resumeAfterDrop_ = false;
    settle();
}

void Instrument::onDisconnected() { takeDownLink(); }

// Leaves step_ and waitLeft_ alone, so the script can continue after a reconnect with the rest of
// its wait.
void Instrument::takeDownLink() {
    linkUp_ = false;
    mode_ = Mode::Idle;
    reader_.reset();
    pending_.clear();
    ready_.clear();
}

void Instrument::onWrite(const std::vector<uint8_t>& bytes) {
    if (!linkUp_) return;
    for (const std::string& content : reader_.feed(bytes)) {
        auto payload = framing_ == Framing::Length ? LengthFrame::decode(content) : ShortFrame::decode(content);
        if (!payload) {
            ++rejected_;
            continue;
        }
        handlePayload(*payload);
        // An onCommand() override may drop the link; the remaining frames of this write are then
        // not handled.
        if (!linkUp_) break;
    }
    settle();
}

void Instrument::handlePayload(const std::string& payload) {
    received_.push_back(payload);
    std::string command = payload.substr(0, 2);
    if (ignored_.count(command)) return;
    const char* open = framing_ == Framing::Length ? "10" : "Z1";
    const char* close = framing_ == Framing::Length ? "11" : "Z2";
    if (command == open) {
        mode_ = Mode::Command;
    } else if (command == "B1") {
        mode_ = Mode::Data;
    } else if (command == "B2") {
        // A stop received while idle is still echoed below but does not open command mode.
        if (mode_ == Mode::Data) mode_ = Mode::Command;
    } else if (command == close) {
        mode_ = Mode::Idle;
    } else {
        onCommand(command, payload.substr(2));
        return;
    }
    sendFrame(payload);
}

void Instrument::onCommand(const std::string& command, const std::string& data) { sendFrame(command + data); }

void Instrument::sendFrame(const std::string& payload) {
    std::string frame = framing_ == Framing::Length ? LengthFrame::encode(payload) : ShortFrame::encode(payload);
    if (corruptChecksums_) {
        // STX, the covered characters, two checksum digits, ETX.
        std::string_view covered(frame.data() + 1, frame.size() - 4);
        // For "B1" in length framing the frame is STX "007B10A" ETX, 9 characters: covered is
        // "007B1", its sum 0x10A gives "0A", and "0B" is written at index 6. The cast wraps FF to
        // 00, so there are always two digits.
        frame.replace(frame.size() - 3, 2, FrameText::hex(static_cast<uint8_t>(FrameText::sum(covered) + 1)));
    }
    queueBytes(std::move(frame), replyDelay_);
}

bool Instrument::sendLine(const std::string& utf8) {
    if (!streaming()) return false;
    auto sjis = ShiftJis::fromUtf8(utf8);
    if (!sjis) return false;
    queueBytes(*sjis + "\r\n", 0);
    lastLine_ = utf8;
    return true;
}

void Instrument::queueBytes(std::string bytes, int64_t delayMicros) {
    if (!linkUp_ || bytes.empty()) return;
    Chunk chunk{nowMicros_ + delayMicros, nextSeq_++, std::move(bytes)};
    // upper_bound places a chunk behind those with the same due time, keeping the order of
    // sending. A line queued without delay goes ahead of a reply still held back by the reply
    // delay.
    auto at = std::upper_bound(pending_.begin(), pending_.end(), chunk.due,
                               [](int64_t due, const Chunk& c) { return due < c.due; });
    pending_.insert(at, std::move(chunk));
    releaseDue();
}

void Instrument::releaseDue() {
    while (!pending_.empty() && pending_.front().due <= nowMicros_) {
        const std::string& out = pending_.front().bytes;
        ready_.insert(ready_.end(), out.begin(), out.end());
        pending_.pop_front();
    }
}

std::vector<uint8_t> Instrument::read(std::size_t maxBytes) {
    if (!linkUp_ || dropped_ || stalled()) return {};
    std::size_t n = std::min(maxBytes, ready_.size());
    if (maxPerRead_ > 0) n = std::min(n, maxPerRead_);
    std::vector<uint8_t> out(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(n));
    ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::size_t Instrument::pendingBytes() const { return ready_.size(); }

void Instrument::advance(double seconds) {
    // Negative or non-finite steps move no time; one step is at most 31 years.
    constexpr double LONGEST_STEP = 1e9;
    int64_t span = std::isfinite(seconds) && seconds > 0 ? std::llround(std::min(seconds, LONGEST_STEP) * 1e6) : 0;
    int64_t end = nowMicros_ + span;
    settle();
    // Time jumps from event to event, so that each step plays at its own moment even within one
    // long call. The wait is charged before the clock moves, and only while streaming: a 1 s wait
    // after 0.4 s of streaming has 600000 µs left, and a stall or pause leaves that unchanged.
    while (nowMicros_ < end) {
        int64_t next = nextEventAfterNow(end);
        if (streaming() && waitLeft_ > 0) waitLeft_ = std::max<int64_t>(0, waitLeft_ - (next - nowMicros_));
        nowMicros_ = next;
        settle();
    }
}

int64_t Instrument::nextEventAfterNow(int64_t limit) const {
    int64_t next = limit;
    auto consider = [&](int64_t t) {
        // Only times strictly after now count; an event already past would keep advance() from
        // moving on.
        if (t > nowMicros_ && t < next) next = t;
    };
    if (dropped_ && dropUntil_ != Script::FOREVER) consider(dropUntil_);
    consider(stallUntil_);
    if (!pending_.empty()) consider(pending_.front().due);
    if (streaming() && waitLeft_ > 0) consider(nowMicros_ + waitLeft_);
    return next;
}

void Instrument::settle() {
    // A drop ends once its time is up and the host has seen it, so that the
    // host always notices the link went away.
    if (dropped_ && dropUntil_ != Script::FOREVER && nowMicros_ >= dropUntil_ && dropSeen_) dropped_ = false;
    releaseDue();
    playScript();
}

void Instrument::playScript() {
    const auto& steps = script_.steps();
    // Steps play back to back until one sets a wait, stalls, drops the link or ends the session.
    while (waitLeft_ == 0 && streaming()) {
        if (step_ >= steps.size() && !startNextPass()) return;
        if (waitLeft_ == 0) playStep(steps[step_++]);
    }
}

bool Instrument::startNextPass() {
    if (script_.empty() || script_.ending() == Script::Ending::Once) return false;
    step_ = 0;
    // A pass that takes no time gets a rest before it repeats; otherwise playScript() would go
    // round without the clock ever moving.
    if (script_.passMicros() == 0) waitLeft_ = Script::REPEAT_REST;
    return true;
}

void Instrument::playStep(const Script::Step& step) {
    switch (step.kind) {
    case Script::Step::Kind::Line:
        queueBytes(step.bytes + "\r\n", 0);
        lastLine_ = step.text;
        break;
    case Script::Step::Kind::Wait: waitLeft_ = step.micros; break;
    case Script::Step::Kind::Drop:
        startDrop(step.micros);
        resumeAfterDrop_ = true;
        break;
    // Overlapping stalls do not add up, the later end counts: with a stall until 5 s, a 1 s stall
    // at 3 s changes nothing.
    case Script::Step::Kind::Stall: stallUntil_ = std::max(stallUntil_, nowMicros_ + step.micros); break;
    case Script::Step::Kind::Garbage: queueBytes(step.bytes, 0); break;
    case Script::Step::Kind::LongLine: sendOversizedLine(step.length); break;
    case Script::Step::Kind::Fault: setFault(step.words); break;
    }
}

bool Instrument::measureNow() {
    const auto& steps = script_.steps();
    // The bound ends the search in a repeating script without readings. A stall or drop step met
    // on the way ends it too, through streaming().
    for (std::size_t played = 0; played <= steps.size() && streaming(); ++played) {
        if (step_ >= steps.size() && !startNextPass()) return false;
        const Script::Step& step = steps[step_++];
        // Cleared before the step plays, which discards a running wait, the rest between passes
        // and the wait set by the previous step.
        waitLeft_ = 0;
        playStep(step);
        if (step.kind == Script::Step::Kind::Line && !isMarker(step.text)) {
            playScript(); // what follows the reading without a wait goes with it
            return true;
        }
    }
    return false;
}

std::string Instrument::nextReading() const {
    const auto& steps = script_.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The index wraps, so a finished session, with step_ at the end, yields its first reading.
        // Nothing is played or moved.
        const Script::Step& step = steps[(step_ + i) % steps.size()];
        if (step.kind == Script::Step::Kind::Line && !isMarker(step.text)) return step.text;
    }
    return {};
}

// Fields are compared whole, blanks included, and the first is skipped as the name.
// "KEY,START,VOLT" has three fields and is a marker; "KEY,VOLT,END,1.0" has four and counts as a
// reading.
bool Instrument::isMarker(const std::string& line) {
    std::vector<std::string_view> fields;
    std::string_view rest = line;
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
        fields.push_back(rest.substr(0, comma));
    fields.push_back(rest);
    if (fields.size() > 3) return false;
    return std::any_of(fields.begin() + 1, fields.end(), [](std::string_view f) { return f == "START" || f == "END"; });
}

bool Instrument::setFault(const std::vector<std::string>& words, bool apply) {
    if (words.size() == 2 && words[0] == "noanswer") {
        if (apply) ignoreCommand(words[1]);
        return true;
    }
    if (words.size() == 1 && words[0] == "clear") {
        if (apply) clearIgnoredCommands();
        return true;
    }
    return false;
}

void Instrument::setScript(Script script) {
    script_ = std::move(script);
    step_ = 0;
    waitLeft_ = 0;
    resumeAfterDrop_ = false;
    // When streaming, the new script plays at once up to its first wait.
    settle();
}

void Instrument::dropLink() { startDrop(Script::FOREVER); }

void Instrument::dropLink(double seconds) { startDrop(Script::toMicros(seconds)); }

void Instrument::startDrop(int64_t micros) {
    int64_t until = micros == Script::FOREVER ? Script::FOREVER : nowMicros_ + micros;
    // With a drop lasting until 10 s, a 2 s drop at 4 s would end at 6 s, so 10 s stays. FOREVER
    // is tested separately and outlasts every timed drop.
    if (dropped_ && (dropUntil_ == Script::FOREVER || (until != Script::FOREVER && until < dropUntil_)))
        until = dropUntil_; // an earlier, longer drop stands
    dropped_ = true;
    // Must be read before takeDownLink() clears linkUp_.
    dropSeen_ = !linkUp_; // only a link that was up has to be seen going
    dropUntil_ = until;
    takeDownLink();
}

// Only allows connecting again; the link itself comes up in onConnected().
void Instrument::restoreLink() { dropped_ = false; }

void Instrument::stall(double seconds) { stallUntil_ = std::max(stallUntil_, nowMicros_ + Script::toMicros(seconds)); }

void Instrument::setReplyDelay(double seconds) { replyDelay_ = Script::toMicros(seconds); }

void Instrument::injectGarbage(const std::vector<uint8_t>& bytes) {
    queueBytes(std::string(bytes.begin(), bytes.end()), 0);
}

void Instrument::sendOversizedLine(std::size_t length) {
    std::string line = nameKey_ + ",";
    // length excludes the CR LF; one shorter than the name key and comma cuts them off.
    line.resize(length, '9');
    queueBytes(line + "\r\n", 0);
}

} // namespace sim
