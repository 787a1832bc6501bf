/*
 * Builds and reads the variant behind a bridge value. The getters ask for one alternative by type
 * and fall back when another is held, so a mismatch does not throw.
 */
#include "bridge/Value.h"

#include <utility>

namespace bridge {

Value::Value(const char* s) {
    // A null pointer must not reach std::string, whose constructor requires a valid one, so it
    // becomes an alternative of its own.
    if (s)
        v_ = std::string(s);
    else
        v_ = Null{};
}

Value Value::nullString() { return Value(static_cast<const char*>(nullptr)); }

bool Value::toBool(bool fallback) const {
    const bool* b = std::get_if<bool>(&v_);
    return b ? *b : fallback;
}

int Value::toInt(int fallback) const {
    const int* i = std::get_if<int>(&v_);
    return i ? *i : fallback;
}

std::string Value::toString() const {
    const std::string* s = std::get_if<std::string>(&v_);
    return s ? *s : std::string();
}

const std::string& Value::stringRef() const {
    // Static, so the reference returned on a mismatch outlives the call.
    static const std::string empty;
    const std::string* s = std::get_if<std::string>(&v_);
    return s ? *s : empty;
}

std::string Value::takeString() {
    std::string* s = std::get_if<std::string>(&v_);
    // exchange() leaves a definite "" behind, where a plain move would leave the old text
    // unspecified.
    return s ? std::exchange(*s, std::string()) : std::string();
}

Bytes* Value::bytes() { return std::get_if<Bytes>(&v_); }

const Bytes* Value::bytes() const { return std::get_if<Bytes>(&v_); }

const char* Value::kindName(Kind kind) {
    switch (kind) {
    case Kind::None: return "none";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::String: return "string";
    case Kind::NullString: return "null string";
    case Kind::Bytes: return "byte array";
    }
    return "?";
}

} // namespace bridge
