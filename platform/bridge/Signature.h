#pragma once
// A JNI method signature such as "(Ljava/lang/String;[B)I", parsed into the
// kinds of its arguments and result. Only the types the host classes use are
// known: Z (boolean), I (int), Ljava/lang/String; (string), [B (byte array)
// and V (void, result only); any other signature is rejected by parse().
// A string argument or result may be a null string.

#include "bridge/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

class Signature {
public:
    enum class Type { Void, Bool, Int, String, ByteArray };

    static std::optional<Signature> parse(std::string_view text);

    const std::string& text() const { return text_; }
    const std::vector<Type>& arguments() const { return args_; }
    Type result() const { return result_; }

    // True when the values are of the argument types, in number and order.
    bool accepts(const std::vector<Value>& args) const;
    // True when the value may be returned for this signature's result.
    bool allowsResult(const Value& result) const;

    static bool matches(Type type, const Value& value);

private:
    std::string text_;
    std::vector<Type> args_;
    Type result_ = Type::Void;
};

} // namespace bridge
