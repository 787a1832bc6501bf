#pragma once
// The instrument side of a Bluetooth LE link, for the simulated host.
//
// An Instrument receives the bytes the app writes (in any split), cuts them
// into frames of its framing, answers the hand-shake and goodbye, streams
// reading lines from its Script while in data mode, and queues what it sends
// for the app to read. Time is simulated: nothing happens between advance()
// calls except in reply to onWrite().
//
// Hand-shake, both framings; the instrument answers every command it hears
// with a frame that repeats it:
//   length framing  "10" open, "B1" data mode, "B2" stop streaming, "11" close
//   short framing   "Z1" open, "B1" data mode, "B2" stop streaming, "Z2" close
// "B1" starts (or resumes) streaming in any mode, "B2" pauses it; the app sends
// the pair also when it goes to the background and back. Every other command
// goes to onCommand(), which by default echoes it (payload and all).
// A new connection starts idle with empty buffers; a link that goes down
// loses what was queued, and the script pauses until the next "B1". Whether a
// new connection starts the session again, and whether it repeats, its
// Script's ending says.
//
// The app counts as connected only at the poll after the "B1" reply arrives,
// and drops lines that come before; scripts therefore usually begin with a
// short wait (a real instrument starts a measurement when its user presses a
// key, not at once).
//
// Fault switches: dropLink/restoreLink, stall, setReplyDelay,
// setCorruptChecksums, injectGarbage, sendOversizedLine, setMaxBytesPerRead,
// ignoreCommand. They are also reachable from a Script (drop, stall, garbage,
// longline, and "fault" for the switches that setFault names).
//
// Writing a model simulator: derive from LengthFramedInstrument or
// ShortFramedInstrument (or from Instrument with a Framing) and
//   - override onCommand(command, data) to answer the model's settings or
//     memory commands: call sendFrame(payload) with the reply's payload
//     (command code + data; the framing, checksum and any reply delay are
//     added here), sendFrame several times for a multi-frame answer, or do
//     nothing to stay silent;
//   - override wantsToStream() when the instrument sends lines outside data
//     mode (the default streams in Mode::Data only);
//   - call sendLine(utf8) to send a reading line of its own making;
//   - give the Bluetooth name key the model registry looks for.
// Everything runs on the caller's thread; an Instrument is not thread-safe.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "host/Peripheral.h"
#include "sim/FrameReader.h"
#include "sim/Script.h"

namespace sim {

class Instrument : public simhost::Peripheral {
public:
    enum class Framing { Length, Short };
    enum class Mode { Idle, Command, Data };
    // Default length of sendOversizedLine: more than the app's 1,024-byte buffer.
    static constexpr std::size_t OVERSIZED_LINE = 1100;

    ~Instrument() override;

    // simhost::Peripheral
    std::string bluetoothName() const override;
    std::string address() const override;
    void onConnected() override;
    void onDisconnected() override;
    void onWrite(const std::vector<uint8_t>& bytes) override;
    std::vector<uint8_t> read(std::size_t maxBytes) override;
    void advance(double seconds) override;
    // A drop lasts at least until the host has asked here once.
    bool linkDropped() const override;
    // Whether a drop lasts, without counting as the host's asking.
    bool dropping() const { return dropped_; }

    const std::string& nameKey() const { return nameKey_; }
    const std::string& serial() const { return serial_; }
    Framing framing() const { return framing_; }
    Mode mode() const { return mode_; }
    bool linkUp() const { return linkUp_; }
    // Simulated time since creation, in seconds.
    double now() const { return static_cast<double>(nowMicros_) / 1e6; }

    // Replaces the script; playback starts from its first step.
    void setScript(Script script);
    const Script& script() const { return script_; }
    // Index of the next step to play.
    std::size_t scriptPosition() const { return step_; }
    // The last step has played and the session does not start again.
    bool scriptFinished() const { return step_ >= script_.steps().size() && waitLeft_ == 0; }

    // The session's next reading goes out now: the steps up to it play at
    // once, waits skipped (at most one pass; the lines that only open or
    // close a measurement go too but do not count). False when the
    // instrument is not streaming or its session has no reading left (one
    // played once).
    bool measureNow();
    // The text of the reading measureNow would send, else the session's
    // first; "" for a session without readings. A model's line format as its
    // simulator writes it, for a person to change and send with sendLine.
    virtual std::string nextReading() const;
    // Whether the line only opens or closes a measurement ("KEY,START",
    // "KEY,END", "KEY,START,VOLT").
    static bool isMarker(const std::string& line);

    // The text of the last reading line sent ("" before the first).
    const std::string& lastLine() const { return lastLine_; }

    // Sends a reading line (UTF-8 text, sent in Shift-JIS with CR LF) now.
    // False when the instrument is not streaming or the text has no
    // Shift-JIS form.
    bool sendLine(const std::string& utf8);

    // Fault switches.
    // The link drops now (linkDropped() true) for that long; with no time,
    // until restoreLink().
    void dropLink();
    void dropLink(double seconds);
    void restoreLink();
    // Nothing can be read for that long: replies and lines wait, the script
    // pauses. Commands received meanwhile are answered when it ends.
    void stall(double seconds);
    bool stalled() const { return stallUntil_ > nowMicros_; }
    // Every reply frame leaves that long after its command arrived; reading
    // lines are not held back.
    void setReplyDelay(double seconds);
    // Outgoing frames carry a checksum one above the right one.
    void setCorruptChecksums(bool on) { corruptChecksums_ = on; }
    // Raw bytes go out now, behind what is already queued.
    void injectGarbage(const std::vector<uint8_t>& bytes);
    // A line of length bytes (the name key, "," and digits) then CR LF, sent
    // while the link is up whatever the mode.
    void sendOversizedLine(std::size_t length = OVERSIZED_LINE);
    // At most n bytes per read(); 0 lifts the limit.
    void setMaxBytesPerRead(std::size_t n) { maxPerRead_ = n; }
    // The instrument does not hear this command (no reply, no effect).
    void ignoreCommand(const std::string& command) { ignored_.insert(command); }
    void clearIgnoredCommands() { ignored_.clear(); }
    // A fault switch by the words of a script's "fault" step:
    //   noanswer CODE   ignoreCommand(CODE)
    //   clear           clearIgnoredCommands()
    // A model simulator adds its own names. With apply false it only checks.
    // False (nothing changed) for a name it lacks or the wrong arguments.
    virtual bool setFault(const std::vector<std::string>& words, bool apply = true);

    // What the app sent: the payload (command + data) of every good frame
    // received, in order (ignored commands too), and the number of frames
    // rejected as corrupt.
    const std::vector<std::string>& receivedPayloads() const { return received_; }
    std::size_t rejectedFrames() const { return rejected_; }
    // Bytes waiting for the app's reads (delayed replies not counted).
    std::size_t pendingBytes() const;

protected:
    Instrument(Framing framing, std::string nameKey, std::string serial, std::string address);

    // A command other than the hand-shake's, with its data (the payload after
    // the two-character code). The default echoes the payload.
    virtual void onCommand(const std::string& command, const std::string& data);
    // Whether lines may be sent in the current mode; the base adds the link
    // and stall conditions.
    virtual bool wantsToStream() const { return mode_ == Mode::Data; }

    // Sends a frame of this instrument's framing with the given payload,
    // after the reply delay.
    void sendFrame(const std::string& payload);
    void setMode(Mode mode) { mode_ = mode; }
    bool streaming() const { return linkUp_ && !dropped_ && !stalled() && wantsToStream(); }

private:
    struct Chunk {
        int64_t due;
        uint64_t seq;
        std::string bytes;
    };

    void handlePayload(const std::string& payload);
    void queueBytes(std::string bytes, int64_t delayMicros);
    void releaseDue();
    void startDrop(int64_t micros);
    void takeDownLink();
    // Brings everything up to the current time: link and stall ends, due
    // output, script steps.
    void settle();
    void playScript();
    void playStep(const Script::Step& step);
    // At the end of a pass: starts the next one when the session repeats.
    bool startNextPass();
    int64_t nextEventAfterNow(int64_t limit) const;

    Framing framing_;
    std::string nameKey_;
    std::string serial_;
    std::string address_;

    Mode mode_ = Mode::Idle;
    bool linkUp_ = false;
    int64_t nowMicros_ = 0;

    FrameReader reader_;
    std::deque<Chunk> pending_; // sorted by (due, seq)
    uint64_t nextSeq_ = 0;
    std::deque<uint8_t> ready_;

    Script script_;
    std::size_t step_ = 0;
    int64_t waitLeft_ = 0;
    bool resumeAfterDrop_ = false; // the script's own drop step took the link

    bool dropped_ = false;
    int64_t dropUntil_ = 0; // Script::FOREVER: until restoreLink()
    mutable bool dropSeen_ = false;
    int64_t stallUntil_ = 0;
    int64_t replyDelay_ = 0;
    bool corruptChecksums_ = false;
    std::size_t maxPerRead_ = 0;
    std::set<std::string> ignored_;

    std::vector<std::string> received_;
    std::size_t rejected_ = 0;
    std::string lastLine_;
};

} // namespace sim
