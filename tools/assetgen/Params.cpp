/*
 * Keeps the settings of one line as raw strings and converts them only when a getter asks. Getters
 * reach a value through find(), which notes the key as read, and finish() later compares those
 * notes with the stored keys. So set() comes first, then the getters, and finish() last. Errors
 * leave through fail(), which adds the line and the context.
 */
#include "tools/assetgen/Params.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "tools/assetgen/ManifestError.h"

namespace assetgen {

Params::Params(int line, std::string context) : line_(line), context_(std::move(context)) {}

void Params::set(const std::string& key, const std::string& value) {
    if (key.empty()) fail("a setting has no name before '='");
    // emplace() leaves an existing entry alone and reports false, which is how a duplicate shows.
    if (!values_.emplace(key, value).second) fail("setting '" + key + "' is given twice");
}

// Does not mark the key as read: a key that is only tested here still fails in finish().
bool Params::has(const std::string& key) const { return values_.count(key) != 0; }

const std::string* Params::find(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    // Marked before the value is validated, and only for keys that exist. read_ is mutable so that
    // the const getters can do this.
    read_.insert(key);
    return &it->second;
}

std::optional<double> Params::parseNumber(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a leading minus but no plus, so the plus is skipped by hand. A lone
    // "+" leaves an empty range and is refused.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The end check refuses trailing text such as "12px"; the finite check refuses "inf" and
    // "nan", which from_chars would read.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

double Params::number(const std::string& key, double fallback) const {
    const std::string* value = find(key);
    if (!value) return fallback;
    auto parsed = parseNumber(*value);
    if (!parsed) fail("'" + key + "' must be a number, not '" + *value + "'");
    return *parsed;
}

double Params::requireNumber(const std::string& key) const {
    if (!has(key)) fail("'" + key + "' is required");
    // The 0.0 is never returned, as the key is known to exist here.
    return number(key, 0.0);
}

double Params::number(const std::string& key, double fallback, double low, double high) const {
    const double value = number(key, fallback);
    // The fallback goes through the same check, so a caller's default must itself lie in [low,
    // high].
    if (value < low || value > high) {
        auto show = [](double v) {
            std::string s = std::to_string(v);
            // std::to_string writes six decimals: "256.000000" is cut to "256." and then to "256",
            // while 0.5 stays "0.5".
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        fail("'" + key + "' must lie between " + show(low) + " and " + show(high) + ", not " + show(value));
    }
    return value;
}

int Params::integer(const std::string& key, int fallback, int low, int high) const {
    const double value = number(key, fallback, low, high);
    // "3.0" passes and "2.5" fails. The cast below cannot overflow, since the range check with int
    // bounds has already run.
    if (value != std::floor(value)) fail("'" + key + "' must be a whole number");
    return static_cast<int>(value);
}

Colour Params::colour(const std::string& key, const Colour& fallback) const {
    return optionalColour(key).value_or(fallback);
}

std::optional<Colour> Params::optionalColour(const std::string& key) const {
    const std::string* value = find(key);
    if (!value) return std::nullopt;
    auto parsed = Colour::parse(*value);
    if (!parsed) fail("'" + key + "' must be a colour (#rgb, #rrggbb, #rrggbbaa or none), not '" + *value + "'");
    return parsed;
}

std::string Params::text(const std::string& key, const std::string& fallback) const {
    const std::string* value = find(key);
    return value ? *value : fallback;
}

std::string Params::requireText(const std::string& key) const {
    const std::string* value = find(key);
    // An empty value counts as missing here, whereas text() returns it as it is.
    if (!value || value->empty()) fail("'" + key + "' is required");
    return *value;
}

bool Params::flag(const std::string& key, bool fallback) const {
    const std::string* value = find(key);
    if (!value) return fallback;
    if (*value == "1" || *value == "yes" || *value == "on" || *value == "true") return true;
    if (*value == "0" || *value == "no" || *value == "off" || *value == "false") return false;
    // Words match in lower case only, so "On" ends here. fail() never returns, hence no return
    // statement after it.
    fail("'" + key + "' must be on or off, not '" + *value + "'");
}

std::string Params::choice(const std::string& key, std::initializer_list<const char*> options) const {
    const std::string* value = find(key);
    // The list must not be empty, because its first entry is read whenever the key is absent.
    if (!value) return *options.begin();
    std::string allowed;
    for (const char* option : options) {
        if (*value == option) return *value;
        allowed += allowed.empty() ? option : std::string(", ") + option;
    }
    fail("'" + key + "' must be one of " + allowed + ", not '" + *value + "'");
}

void Params::finish() const {
    for (const auto& [key, value] : values_) {
        // The map is sorted, so with several unread keys the alphabetically first one is reported.
        if (!read_.count(key)) fail("unknown setting '" + key + "'");
    }
}

void Params::fail(const std::string& message) const {
    throw ManifestError(line_, context_.empty() ? message : context_ + ": " + message);
}

} // namespace assetgen
