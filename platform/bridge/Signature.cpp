/*
 * Turns a JNI signature string into a list of argument kinds plus a result kind, then checks
 * bridge values against them. parse() walks the text with one cursor that readType() advances, and
 * it yields a Signature only when the whole text was understood. accepts() and allowsResult() both
 * rest on matches(), the one place that pairs a type with the kinds of value it admits.
 */
#include "bridge/Signature.h"

namespace bridge {

namespace {

constexpr std::string_view STRING = "Ljava/lang/String;";

// Reads one type at pos and moves past it; false for an unknown type.
bool readType(std::string_view text, std::size_t& pos, Signature::Type& type) {
    if (pos >= text.size()) return false;
    switch (text[pos]) {
    case 'Z':
        type = Signature::Type::Bool;
        ++pos;
        return true;
    case 'I':
        type = Signature::Type::Int;
        ++pos;
        return true;
    case 'V':
        type = Signature::Type::Void;
        ++pos;
        return true;
    case '[':
        if (pos + 1 < text.size() && text[pos + 1] == 'B') {
            type = Signature::Type::ByteArray;
            pos += 2;
            return true;
        }
        return false;
    case 'L':
        // substr() stops at the end of the text, so a truncated class name compares unequal
        // instead of being read past its end.
        if (text.substr(pos, STRING.size()) == STRING) {
            type = Signature::Type::String;
            pos += STRING.size();
            return true;
        }
        return false;
    default: return false;
    }
}

} // namespace

std::optional<Signature> Signature::parse(std::string_view text) {
    if (text.empty() || text.front() != '(') return std::nullopt;
    Signature sig;
    sig.text_ = std::string(text);
    std::size_t pos = 1;
    while (pos < text.size() && text[pos] != ')') {
        Type type;
        // V is readable but refused as an argument: "(V)V" fails while "()V" parses.
        if (!readType(text, pos, type) || type == Type::Void) return std::nullopt;
        sig.args_.push_back(type);
    }
    if (pos >= text.size()) return std::nullopt; // no ')'
    ++pos;
    // The cursor must land exactly on the end: "()I" stops at 3 of 3 characters, while "()II"
    // stops at 3 of 4 and is rejected.
    if (!readType(text, pos, sig.result_) || pos != text.size()) return std::nullopt;
    return sig;
}

bool Signature::matches(Type type, const Value& value) {
    switch (type) {
    case Type::Void: return value.isNone();
    case Type::Bool: return value.isBool();
    case Type::Int: return value.isInt();
    case Type::String: return value.isString() || value.isNullString();
    case Type::ByteArray: return value.isBytes();
    }
    return false;
}

bool Signature::accepts(const std::vector<Value>& args) const {
    if (args.size() != args_.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!matches(args_[i], args[i])) return false;
    }
    return true;
}

// A void signature lets a result of any kind through, where matches() alone would demand none.
bool Signature::allowsResult(const Value& result) const { return result_ == Type::Void || matches(result_, result); }

} // namespace bridge
