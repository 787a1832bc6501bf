#pragma once
// The key=value settings of one manifest line, read through typed getters.
//
// Every getter validates its value and fails with a ManifestError that names
// the line. finish() fails on keys that no getter asked for, so a misspelt
// setting is reported instead of silently ignored.

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "tools/assetgen/Colour.h"

namespace assetgen {

class Params {
public:
    Params() = default;
    Params(int line, std::string context);

    // Adds a setting; a key given twice is an error.
    void set(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;
    int line() const { return line_; }
    const std::string& context() const { return context_; }

    double number(const std::string& key, double fallback) const;
    double requireNumber(const std::string& key) const;
    // A number that must lie in [low, high].
    double number(const std::string& key, double fallback, double low, double high) const;
    int integer(const std::string& key, int fallback, int low, int high) const;
    Colour colour(const std::string& key, const Colour& fallback) const;
    std::optional<Colour> optionalColour(const std::string& key) const;
    std::string text(const std::string& key, const std::string& fallback) const;
    std::string requireText(const std::string& key) const;
    bool flag(const std::string& key, bool fallback) const;
    // One of the listed words; the first one is the default.
    std::string choice(const std::string& key, std::initializer_list<const char*> options) const;

    // Fails on the first key that was set but never read.
    void finish() const;
    [[noreturn]] void fail(const std::string& message) const;

    static std::optional<double> parseNumber(const std::string& text);

private:
    const std::string* find(const std::string& key) const;

    int line_ = 0;
    std::string context_;
    std::map<std::string, std::string> values_;
    mutable std::set<std::string> read_;
};

} // namespace assetgen
