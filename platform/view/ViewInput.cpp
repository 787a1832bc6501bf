/*
 * Turns one line of text into a ViewInput, or into nothing if a part of it is wrong. parse()
 * handles type and send on the raw line, because their text may contain spaces, and splits the
 * other verbs into words whose number must match exactly. The number readers accept a word only
 * when it is used up to its last character, so 12x is not read as 12.
 */
#include "view/ViewInput.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace view {

namespace {

// The words are views into the line, so they last no longer than its text. Two spaces in a row
// give an empty word, and an empty line gives one empty word, so the caller can read w[0] without
// a test.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        out.push_back(line.substr(start, end - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return out;
}

std::optional<double> number(std::string_view text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Refuses trailing characters and also inf, nan and overflow such as 1e999, so callers can
    // compare ranges directly.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> integer(std::string_view text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow ends here too, as from_chars then reports an error. A leading minus is accepted, so
    // callers test for negative values themselves.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<float> coordinate(std::string_view text) {
    const auto value = number(text);
    // The bound is checked as a double, before narrowing to float.
    if (!value || std::fabs(*value) > ViewInput::MOST_COORDINATE) return std::nullopt;
    return float(*value);
}

// An instrument's address as the simulated radio gives it: letters, digits, ':' '-' '_' '.'.
bool isAddress(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (const char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':' ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::optional<ViewInput> touch(const std::vector<std::string_view>& w) {
    static constexpr std::pair<std::string_view, ViewInput::Phase> PHASES[] = {
        {"began", ViewInput::Phase::Began},
        {"moved", ViewInput::Phase::Moved},
        {"ended", ViewInput::Phase::Ended},
        {"cancelled", ViewInput::Phase::Cancelled}};
    // The verb counts as a word: "touch began 0 10 20" has five.
    if (w.size() != 5) return std::nullopt;
    ViewInput in;
    in.kind = ViewInput::Kind::Touch;
    bool known = false;
    for (const auto& [name, phase] : PHASES) {
        if (w[1] == name) {
            in.phase = phase;
            known = true;
        }
    }
    const auto id = integer(w[2]);
    const auto x = coordinate(w[3]), y = coordinate(w[4]);
    if (!known || !id || *id < 0 || *id >= ViewInput::MOST_TOUCHES || !x || !y) return std::nullopt;
    in.id = *id;
    in.x = *x;
    in.y = *y;
    return in;
}

} // namespace

std::optional<ViewInput> ViewInput::parse(std::string_view line) {
    // Bounds the work for every verb before the line is split or copied.
    if (line.size() > MOST_TEXT + 16) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ViewInput in;
    // Text after the one separating space is kept whole, further spaces included.
    if (line.substr(0, 5) == "type ") {
        in.kind = Kind::Type;
        in.text = std::string(line.substr(5));
        if (in.text.empty() || in.text.size() > MOST_TEXT) return std::nullopt;
        return in;
    }
    const auto w = words(line);
    const std::string_view verb = w[0];
    if (line.substr(0, 5) == "send ") {
        // The address, then the line as it stands.
        const std::string_view rest = line.substr(5);
        const std::size_t space = rest.find(' ');
        if (space == std::string_view::npos || !isAddress(rest.substr(0, space))) return std::nullopt;
        in.kind = Kind::Send;
        // "send AA:01 x y" gives the text "AA:01" and the line "x y".
        in.text = std::string(rest.substr(0, space));
        in.line = std::string(rest.substr(space + 1));
        if (in.line.empty() || in.line.size() > MOST_LINE) return std::nullopt;
        // Read as unsigned char so that bytes from 0x80 up, as in UTF-8 text, do not turn negative
        // and get refused as control characters.
        for (const unsigned char c : in.line)
            if (c < 0x20 || c == 0x7F) return std::nullopt;
        return in;
    }
    static constexpr std::pair<std::string_view, Kind> BARE[] = {
        {"delete", Kind::Delete},         {"return", Kind::Return},         {"rotate", Kind::Rotate},
        {"background", Kind::Background}, {"foreground", Kind::Foreground}, {"control", Kind::Control}};
    for (const auto& [name, kind] : BARE) {
        if (verb != name) continue;
        // A bare verb with anything after it is refused, even a trailing space, which makes a
        // second, empty word.
        if (w.size() != 1) return std::nullopt;
        in.kind = kind;
        return in;
    }
    if (verb == "touch") return touch(w);
    if (verb == "pinch") {
        if (w.size() != 5) return std::nullopt;
        const auto x = coordinate(w[1]), y = coordinate(w[2]), from = coordinate(w[3]), to = coordinate(w[4]);
        if (!x || !y || !from || !to || *from <= 0 || *to <= 0) return std::nullopt;
        in.kind = Kind::Pinch;
        in.x = *x;
        in.y = *y;
        in.from = *from;
        in.to = *to;
        return in;
    }
    if (verb == "sample") {
        if (w.size() != 3 || (w[1] != "picker" && w[1] != "camera")) return std::nullopt;
        const auto n = integer(w[2]);
        if (!n || *n < 0 || *n >= MOST_SAMPLE) return std::nullopt;
        in.kind = Kind::Picture;
        in.camera = w[1] == "camera";
        in.sample = *n;
        return in;
    }
    if (verb == "range" || verb == "drop" || verb == "stall" || verb == "measure") {
        // drop and measure take just an address; range and stall take one more word, so w[2]
        // exists where it is read below.
        const std::size_t size = verb == "drop" || verb == "measure" ? 2 : 3;
        if (w.size() != size || !isAddress(w[1])) return std::nullopt;
        in.text = std::string(w[1]);
        if (verb == "drop") {
            in.kind = Kind::Drop;
        } else if (verb == "measure") {
            in.kind = Kind::Measure;
        } else if (verb == "range") {
            if (w[2] != "in" && w[2] != "out") return std::nullopt;
            in.kind = Kind::Range;
            in.inRange = w[2] == "in";
        } else {
            const auto seconds = number(w[2]);
            if (!seconds || *seconds <= 0 || *seconds > MOST_STALL) return std::nullopt;
            in.kind = Kind::Stall;
            in.seconds = *seconds;
        }
        return in;
    }
    return std::nullopt;
}

} // namespace view
