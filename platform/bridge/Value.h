#pragma once
// One argument or result crossing the native bridge: nothing (a void result),
// a boolean, a 32-bit int, a UTF-8 string, a null string or a byte array.
// A byte array passed as an argument is the host's to fill (as "read" does),
// so callers pass arguments by non-const reference and read them back after.
// toString() turns a null string (and anything that is not a string) into "".

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace bridge {

using Bytes = std::vector<uint8_t>;

class Value {
public:
    enum class Kind { None, Bool, Int, String, NullString, Bytes };

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(i) {}
    Value(std::string s) : v_(std::move(s)) {}
    // A null pointer is the host's null string.
    Value(const char* s);
    Value(Bytes bytes) : v_(std::move(bytes)) {}

    static Value none() { return Value(); }
    static Value nullString();

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isString() const { return kind() == Kind::String; }
    bool isNullString() const { return kind() == Kind::NullString; }
    bool isBytes() const { return kind() == Kind::Bytes; }

    // The held value, or the fallback when the value is of another kind.
    bool toBool(bool fallback = false) const;
    int toInt(int fallback = 0) const;
    // The held text; "" for a null string or any other kind.
    std::string toString() const;
    // The same without a copy (for large texts); valid while the value lives.
    const std::string& stringRef() const;
    // Moves the held text out (the value is left holding ""); "" for any other kind.
    std::string takeString();
    // The held byte array, or null when the value is of another kind.
    Bytes* bytes();
    const Bytes* bytes() const;

    bool operator==(const Value& other) const = default;

    static const char* kindName(Kind kind);

private:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    // The order matches Kind.
    std::variant<std::monostate, bool, int, std::string, Null, Bytes> v_;
};

} // namespace bridge
