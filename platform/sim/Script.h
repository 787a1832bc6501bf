#pragma once
// A scripted measurement session: the steps an instrument plays once it is in
// data mode. Script time runs only while the instrument streams (link up, data
// mode, not stalled). The session's ending says how it goes on:
//   Repeat (the default)  each new connection plays the session from its
//                         start (after a drop step of the script's own: from
//                         the step after it), and once its last step has
//                         played it plays again from its start, for as long
//                         as the link stays up (a pass that waits for no time
//                         rests REPEAT_REST first, so it never spins);
//   Once                  the session plays once: it survives a lost link and
//                         continues with its next step after the app has
//                         reconnected and shaken hands again, and sends
//                         nothing more after its last step.
//
// Built in code:
//   sim::Script s;
//   s.wait(1).line("RIRO103VU,START").line("RIRO103VU,AUTO,1.234,V").wait(0.5)
//    .line("RIRO103VU,END");
// or read from text, one step per line (UTF-8; "#" starts a comment line,
// blank lines are skipped, leading blanks are allowed):
//   line <text>        a reading line; the text after "line " is sent as it
//                      stands (converted to Shift-JIS, CR LF appended)
//   wait <seconds>     nothing is sent for that long
//   drop [<seconds>]   the link drops, for that long or until restoreLink()
//   stall <seconds>    the instrument sends nothing, not even replies
//   garbage <hex> ...  raw bytes, e.g. "garbage 41 FF 00"
//   longline <bytes>   a line of that many bytes before its CR LF
//   fault <name> [<argument> ...]
//                      sets one of the instrument's fault switches, e.g.
//                      "fault noanswer BA" (see Instrument::setFault); the
//                      instrument that plays the script checks the name
//   repeat | once      the ending, only as the last step (without either the
//                      session repeats)
//
// Bad steps give an error naming the line ("line 3: unknown step \"wiat\"",
// "line 4: \"once\" must be the last step").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Script {
public:
    struct Step {
        enum class Kind { Line, Wait, Drop, Stall, Garbage, LongLine, Fault };
        Kind kind = Kind::Wait;
        std::string text;               // Line: the UTF-8 text
        std::string bytes;              // Line: its Shift-JIS bytes; Garbage: the raw bytes
        int64_t micros = 0;             // Wait, Stall, Drop (FOREVER: until restored)
        std::size_t length = 0;         // LongLine
        std::vector<std::string> words; // Fault: the name, then its arguments
    };
    enum class Ending { Repeat, Once };
    static constexpr int64_t FOREVER = -1;
    // The rest before a pass of a session that waits for no time (microseconds).
    static constexpr int64_t REPEAT_REST = 1000000;

    // Builders; each throws std::invalid_argument for text without a Shift-JIS
    // form, a negative or non-finite time, or a line length of 0.
    Script& line(std::string_view utf8);
    Script& wait(double seconds);
    Script& drop();
    Script& drop(double seconds);
    Script& stall(double seconds);
    Script& garbage(std::vector<uint8_t> bytes);
    Script& longLine(std::size_t length);
    // Throws std::invalid_argument for an empty name.
    Script& fault(std::vector<std::string> words);

    // The ending; the builders may set it at any point.
    Script& repeat() { return ending(Ending::Repeat); }
    Script& once() { return ending(Ending::Once); }
    Script& ending(Ending ending) {
        ending_ = ending;
        return *this;
    }
    Ending ending() const { return ending_; }

    const std::vector<Step>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }
    // The script time one pass waits (its wait steps added up).
    int64_t passMicros() const;

    // Parses the text format above; on failure returns nullopt and, when error
    // is given, a message naming the line.
    static std::optional<Script> parse(std::string_view text, std::string* error = nullptr);
    // Reads and parses a file.
    static std::optional<Script> load(const std::string& path, std::string* error = nullptr);

    // Whole microseconds of a time in seconds; throws std::invalid_argument
    // for a negative, non-finite or absurdly long time.
    static int64_t toMicros(double seconds);

private:
    Script& timed(Step::Kind kind, int64_t micros);

    std::vector<Step> steps_;
    Ending ending_ = Ending::Repeat;
};

} // namespace sim
