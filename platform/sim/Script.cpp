/*
 * Builds a session's step list, either through the chained builder calls or from text, which goes
 * through those same calls so that both routes meet the same checks. Parsing cuts the text into
 * rows, splits each into words and turns it into one builder call. Helpers and builders report bad
 * input by throwing; the parser catches that and returns an empty optional with a message carrying
 * the row number. Loading a file adds only the reading and the path in front of that message.
 */
#include "sim/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sim/FrameText.h"
#include "sim/ShiftJis.h"

namespace sim {

namespace {

// A day of simulated time is far more than any session needs.
constexpr double LONGEST_TIME = 86400.0;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The words are views into the caller's buffer, so they last only as long as that text does. Blank
// input gives an empty list.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        s = trim(s);
        if (s.empty()) return out;
        std::size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) return out;
        s.remove_prefix(end);
    }
}

// The whole word must be consumed, so "1.5s" is refused although a number starts it. "-1", "inf"
// and "nan" do parse here; toMicros turns them away.
double seconds(std::string_view word) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || ptr != word.data() + word.size())
        throw std::invalid_argument("\"" + std::string(word) + "\" is not a number of seconds");
    return value;
}

// An unsigned from_chars takes no minus sign, so "-1" fails here instead of wrapping to a huge
// length. "0" passes and is refused by longLine.
std::size_t count(std::string_view word) {
    std::size_t value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || ptr != word.data() + word.size())
        throw std::invalid_argument("\"" + std::string(word) + "\" is not a byte count");
    return value;
}

uint8_t hexByte(std::string_view word) {
    auto value = word.size() == 2 ? FrameText::parseHex(word) : std::nullopt;
    if (!value) throw std::invalid_argument("\"" + std::string(word) + "\" is not a hexadecimal byte");
    return static_cast<uint8_t>(*value);
}

// The keyword is w[0] and isn't counted. The list must not be empty, or the unsigned size() - 1
// would wrap.
void expectArguments(const std::vector<std::string_view>& w, std::size_t least, std::size_t most) {
    if (w.size() - 1 < least || w.size() - 1 > most)
        throw std::invalid_argument("wrong number of arguments for \"" + std::string(w[0]) + "\"");
}

// Needs a text with at least one word, since w[0] is read unchecked; parse skips blank rows before
// calling.
void parseStep(Script& script, std::string_view text) {
    std::vector<std::string_view> w = words(text);
    std::string_view keyword = w[0];
    if (keyword == "line") {
        // The text after "line " as it stands, inner and trailing blanks kept.
        std::string_view rest = text.substr(text.find("line") + 4);
        // Exactly one separator goes: "line  a " sends " a ". A bare "line" gives a reading line
        // with empty text.
        if (!rest.empty()) rest.remove_prefix(1);
        script.line(rest);
    } else if (keyword == "wait") {
        expectArguments(w, 1, 1);
        script.wait(seconds(w[1]));
    } else if (keyword == "drop") {
        expectArguments(w, 0, 1);
        if (w.size() == 1)
            script.drop();
        else
            script.drop(seconds(w[1]));
    } else if (keyword == "stall") {
        expectArguments(w, 1, 1);
        script.stall(seconds(w[1]));
    } else if (keyword == "garbage") {
        if (w.size() < 2) throw std::invalid_argument("\"garbage\" needs at least one byte");
        std::vector<uint8_t> bytes;
        for (std::size_t i = 1; i < w.size(); ++i) bytes.push_back(hexByte(w[i]));
        script.garbage(std::move(bytes));
    } else if (keyword == "longline") {
        expectArguments(w, 1, 1);
        script.longLine(count(w[1]));
    } else if (keyword == "repeat" || keyword == "once") {
        expectArguments(w, 0, 0);
        script.ending(keyword == "once" ? Script::Ending::Once : Script::Ending::Repeat);
    } else if (keyword == "fault") {
        if (w.size() < 2) throw std::invalid_argument("\"fault\" needs the name of a fault switch");
        script.fault(std::vector<std::string>(w.begin() + 1, w.end()));
    } else {
        throw std::invalid_argument("unknown step \"" + std::string(keyword) + "\"");
    }
}

} // namespace

int64_t Script::toMicros(double seconds) {
    // The finiteness test is needed on its own because NaN compares false with both limits.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > LONGEST_TIME) {
        std::ostringstream message;
        message << "time of " << seconds << " s is not between 0 and " << LONGEST_TIME << " s";
        throw std::invalid_argument(message.str());
    }
    // Rounds to the nearest microsecond: 0.0000006 s becomes 1, where a plain cast would give 0.
    return std::llround(seconds * 1e6);
}

// Conversion comes before anything is stored, so a refused text leaves the steps as they were.
Script& Script::line(std::string_view utf8) {
    auto sjis = ShiftJis::fromUtf8(utf8);
    if (!sjis) throw std::invalid_argument("line text has no Shift-JIS form");
    Step step;
    step.kind = Step::Kind::Line;
    step.text = std::string(utf8);
    step.bytes = std::move(*sjis);
    steps_.push_back(std::move(step));
    return *this;
}

// Stall and drop times stay out, which also keeps the negative FOREVER from lowering the sum. Wait
// 1, stall 2, wait 0.5 gives 1500000.
int64_t Script::passMicros() const {
    int64_t total = 0;
    for (const Step& step : steps_)
        if (step.kind == Step::Kind::Wait) total += step.micros;
    return total;
}

Script& Script::timed(Step::Kind kind, int64_t micros) {
    Step step;
    step.kind = kind;
    step.micros = micros;
    steps_.push_back(std::move(step));
    return *this;
}

Script& Script::wait(double seconds) { return timed(Step::Kind::Wait, toMicros(seconds)); }

// FOREVER goes in directly, since toMicros would refuse a negative time.
Script& Script::drop() { return timed(Step::Kind::Drop, FOREVER); }

Script& Script::drop(double seconds) { return timed(Step::Kind::Drop, toMicros(seconds)); }

Script& Script::stall(double seconds) { return timed(Step::Kind::Stall, toMicros(seconds)); }

Script& Script::garbage(std::vector<uint8_t> bytes) {
    Step step;
    step.kind = Step::Kind::Garbage;
    step.bytes.assign(bytes.begin(), bytes.end());
    steps_.push_back(std::move(step));
    return *this;
}

Script& Script::longLine(std::size_t length) {
    if (length == 0) throw std::invalid_argument("a long line needs at least one byte");
    Step step;
    step.kind = Step::Kind::LongLine;
    step.length = length;
    steps_.push_back(std::move(step));
    return *this;
}

Script& Script::fault(std::vector<std::string> words) {
    if (words.empty() || words[0].empty()) throw std::invalid_argument("a fault step needs a name");
    Step step;
    step.kind = Step::Kind::Fault;
    step.words = std::move(words);
    steps_.push_back(std::move(step));
    return *this;
}

std::optional<Script> Script::parse(std::string_view text, std::string* error) {
    Script script;
    std::size_t lineNo = 0;
    std::string_view endingStep; // the ending's keyword and line, once one was read
    std::size_t endingLine = 0;
    while (!text.empty()) {
        ++lineNo;
        std::size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Removes the CR of a CR LF row end; trim leaves it alone, so it would otherwise become
        // part of a reading line's text.
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        std::string_view bare = trim(row);
        if (bare.empty() || bare.front() == '#') continue;
        // An ending is faulted only when a further step follows, so comments and blank rows may
        // come after it. With "once" on row 2 and "wait 1" on row 4, the message names row 2.
        if (!endingStep.empty()) {
            if (error)
                *error = "line " + std::to_string(endingLine) + ": \"" + std::string(endingStep) +
                         "\" must be the last step";
            return std::nullopt;
        }
        try {
            // Takes the untrimmed row, because trailing blanks belong to a reading line's text.
            parseStep(script, row);
            const std::string_view keyword = words(bare)[0];
            if (keyword == "repeat" || keyword == "once") {
                // The view points into the caller's text, not into the temporary word list, so it
                // stays valid for later rows.
                endingStep = keyword;
                endingLine = lineNo;
            }
        } catch (const std::exception& e) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + e.what();
            return std::nullopt;
        }
    }
    return script;
}

std::optional<Script> Script::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open script \"" + path + "\"";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string message;
    // Parses into a local message so the path can be put in front; the caller's error string is
    // left untouched on success.
    auto script = parse(text.str(), &message);
    if (!script && error) *error = path + ": " + message;
    return script;
}

} // namespace sim
