/*
 * Turns script text into a list of steps, and a touch step into the phases it is played as.
 * Loading reads a file and passes its text to the parser, which cuts it into lines and hands on
 * each one that is neither blank nor a comment. The helpers report a bad word by throwing
 * std::invalid_argument; the parser catches it, adds the line number and gives up the whole
 * script, so a half-read script never comes out.
 */
#include "app/TouchScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "sim/Script.h"

namespace {

using Kind = TouchScript::Step::Kind;
using Code = engine::EventTouch::EventCode;

// The result is a view into s, so the text behind it must outlive it; text of blanks alone gives
// an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A run of blanks or tabs is one separator: "tap  5 9" gives three words. The words are views into
// s.
std::vector<std::string_view> splitWords(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while ((at = s.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const auto end = s.find_first_of(" \t", at);
        out.push_back(s.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end;
    }
    return out;
}

float coordinate(std::string_view word) {
    float value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so the pointer check is what refuses
    // "12px". It also accepts "inf" and "nan", hence the finite check. Negative and fractional
    // numbers pass.
    if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value))
        throw std::invalid_argument("\"" + std::string(word) + "\" is not a number of pixels");
    return value;
}

// A whole number from 1 to most, of what it counts ("moves", "characters").
int count(std::string_view word, int most, const char* what) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A number too large for int sets ec and is refused like "0" or "12x".
    if (ec != std::errc() || ptr != word.data() + word.size() || value < 1 || value > most)
        throw std::invalid_argument("\"" + std::string(word) + "\" is not a number of " + what + " from 1 to " +
                                    std::to_string(most));
    return value;
}

double waitSeconds(std::string_view word) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || ptr != word.data() + word.size())
        throw std::invalid_argument("\"" + std::string(word) + "\" is not a number of seconds");
    sim::Script::toMicros(value); // the same bounds as the instruments' scripts
    return value;
}

void expectWords(const std::vector<std::string_view>& w, std::size_t least, std::size_t most, const char* form) {
    // w[0] is the keyword and is not counted as an argument. The list must hold at least that
    // word, or the unsigned subtraction would wrap round.
    if (w.size() - 1 < least || w.size() - 1 > most)
        throw std::invalid_argument("\"" + std::string(w[0]) + "\" wants " + form);
}

// The text after the keyword and one blank, inner blanks kept.
std::string rest(std::string_view line, std::string_view keyword) {
    // The line must begin with the keyword, since its length is simply cut off the front. "type  a
    // b" gives " a b": only the first separator goes.
    std::string_view r = line.substr(keyword.size());
    if (!r.empty()) r.remove_prefix(1);
    return std::string(r);
}

// The line must start with a non-blank character, as the parser's lines do. Then w[0] exists and
// the keyword stands at the very front, which rest() relies on.
TouchScript::Step parseStep(std::string_view line) {
    static const std::map<std::string_view, Kind> bare = {
        {"return", Kind::Return},
        {"background", Kind::Background},
        {"foreground", Kind::Foreground},
        {"rotate", Kind::Rotate},
        {"quit", Kind::Quit},
        {"clear", Kind::Clear},
    };
    const std::vector<std::string_view> w = splitWords(line);
    const std::string_view keyword = w[0];
    TouchScript::Step step;
    if (auto it = bare.find(keyword); it != bare.end()) {
        expectWords(w, 0, 0, "no arguments");
        step.kind = it->second;
    } else if (keyword == "tap") {
        expectWords(w, 2, 2, "X Y");
        step.kind = Kind::Tap;
        step.x = coordinate(w[1]);
        step.y = coordinate(w[2]);
    } else if (keyword == "drag" || keyword == "pinch") {
        // Both: a point, two more numbers (the end point, or the distances), moves.
        const bool drag = keyword == "drag";
        expectWords(w, 4, 5, drag ? "X1 Y1 X2 Y2 [STEPS]" : "X Y D1 D2 [STEPS]");
        step.kind = drag ? Kind::Drag : Kind::Pinch;
        step.x = coordinate(w[1]);
        step.y = coordinate(w[2]);
        // The references pick the fields that the two further numbers fill, so both kinds share
        // the code below. "pinch 500 900 100 300" stores 100 as startDistance and 300 as
        // endDistance, with the default 10 moves.
        float& third = drag ? step.x2 : step.startDistance;
        float& fourth = drag ? step.y2 : step.endDistance;
        third = coordinate(w[3]);
        fourth = coordinate(w[4]);
        // Only distances are held to zero or more; a drag may end at a negative coordinate,
        // outside the screen.
        if (!drag && (third < 0 || fourth < 0)) throw std::invalid_argument("a pinch distance cannot be negative");
        // The keyword and four numbers make five words, so a sixth is the number of moves.
        step.steps = w.size() > 5 ? count(w[5], TouchScript::MOST_MOVES, "moves") : TouchScript::DEFAULT_MOVES;
    } else if (keyword == "type") {
        step.kind = Kind::Type;
        // The text is not trimmed, so blanks at its end are typed too. File names further down are
        // trimmed but may hold blanks inside.
        step.text = rest(line, keyword);
        if (step.text.empty()) throw std::invalid_argument("\"type\" wants the text to type");
    } else if (keyword == "delete") {
        expectWords(w, 0, 1, "[COUNT]");
        step.kind = Kind::Delete;
        step.steps = w.size() > 1 ? count(w[1], TouchScript::MOST_DELETES, "characters") : 1;
    } else if (keyword == "screenshot") {
        step.kind = Kind::Screenshot;
        step.text = std::string(trimmed(rest(line, keyword)));
        if (step.text.empty()) throw std::invalid_argument("\"screenshot\" wants a file name");
    } else if (keyword == "pick") {
        step.kind = Kind::Pick;
        step.text = std::string(trimmed(rest(line, keyword)));
        if (step.text.empty()) throw std::invalid_argument("\"pick\" wants a file name");
    } else if (keyword == "picture") {
        step.kind = Kind::Picture;
        step.text = std::string(trimmed(rest(line, keyword)));
        if (step.text.empty()) throw std::invalid_argument("\"picture\" wants a file name");
    } else if (keyword == "wait") {
        expectWords(w, 1, 1, "SECONDS");
        step.kind = Kind::Wait;
        step.seconds = waitSeconds(w[1]);
    } else if (keyword == "pause") {
        expectWords(w, 1, 1, "SECONDS");
        step.kind = Kind::Pause;
        step.seconds = waitSeconds(w[1]);
        // A wait may be as long as waitSeconds accepts; pause and settle are also held to
        // MOST_PAUSE.
        if (step.seconds > TouchScript::MOST_PAUSE)
            throw std::invalid_argument("a pause of more than " + std::to_string(int(TouchScript::MOST_PAUSE)) + " s");
    } else if (keyword == "settle") {
        expectWords(w, 0, 1, "[SECONDS]");
        step.kind = Kind::Settle;
        step.seconds = w.size() > 1 ? waitSeconds(w[1]) : TouchScript::MOST_PAUSE;
        if (step.seconds > TouchScript::MOST_PAUSE)
            throw std::invalid_argument("a settle of more than " + std::to_string(int(TouchScript::MOST_PAUSE)) + " s");
    } else {
        throw std::invalid_argument("unknown step \"" + std::string(keyword) + "\"");
    }
    return step;
}

engine::GLView::TouchPoint point(int id, float x, float y) { return {id, x, y}; }

} // namespace

std::optional<TouchScript> TouchScript::parse(std::string_view text, std::string* error) {
    TouchScript script;
    int number = 0;
    std::size_t start = 0;
    // start == size is still a line: the empty one after a final newline, or the only one of an
    // empty text. Going to size + 1 after the last line ends the loop. An empty text thus gives an
    // empty script, not an error.
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        // Skipped lines are counted too, so that the number in a message matches the line in the
        // file.
        ++number;
        // Files with CRLF line ends would otherwise leave a carriage return at the end of a typed
        // text.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const auto first = raw.find_first_not_of(" \t");
        // "#" opens a comment only as the first non-blank character; "type #5" types "#5".
        if (first == std::string_view::npos || raw[first] == '#') continue;
        try {
            Step step = parseStep(raw.substr(first));
            step.line = number;
            script.steps_.push_back(std::move(step));
        } catch (const std::invalid_argument& e) {
            if (error) *error = "line " + std::to_string(number) + ": " + e.what();
            return std::nullopt;
        }
    }
    return script;
}

std::optional<TouchScript> TouchScript::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open touch script \"" + path + "\"";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string message;
    auto script = parse(text.str(), &message);
    if (!script && error) *error = path + ": " + message;
    return script;
}

// A gesture is a function of t that is sampled once for each phase: down at 0, the moves, up at 1.
// A tap gives two phases and a drag of 10 moves gives twelve.
std::vector<TouchScript::TouchPhase> TouchScript::phasesOf(const Step& step) {
    using Points = std::vector<engine::GLView::TouchPoint>;
    // The touches at t, from 0 (down) to 1 (up).
    std::function<Points(float)> at;
    int moveCount = 0;
    switch (step.kind) {
    case Kind::Tap: at = [&](float) { return Points{point(0, step.x, step.y)}; }; break;
    case Kind::Drag:
        at = [&](float t) {
            return Points{point(0, step.x + (step.x2 - step.x) * t, step.y + (step.y2 - step.y) * t)};
        };
        moveCount = step.steps;
        break;
    case Kind::Pinch:
        at = [&](float t) {
            // Each touch stands half the distance from the centre. With x 500 and distances 100 to
            // 300, t = 0.5 gives a distance of 200 and touches at 400 and 600.
            const float half = (step.startDistance + (step.endDistance - step.startDistance) * t) / 2;
            return Points{point(0, step.x - half, step.y), point(1, step.x + half, step.y)};
        };
        moveCount = step.steps;
        break;
    default: return {};
    }
    std::vector<TouchPhase> phases;
    phases.push_back({Code::BEGAN, at(0)});
    // Counting from 1 puts the last move exactly on the end point, so the touch goes up where it
    // already is. A drag from x 0 to 100 in 4 moves passes 25, 50, 75 and 100, then ends at 100. A
    // tap has no moves and skips the loop, so there is no division by zero.
    for (int i = 1; i <= moveCount; ++i) {
        phases.push_back({Code::MOVED, at(static_cast<float>(i) / static_cast<float>(moveCount))});
    }
    phases.push_back({Code::ENDED, at(1)});
    return phases;
}
