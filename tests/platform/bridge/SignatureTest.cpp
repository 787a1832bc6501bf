/*
 * Checks that signature text is split into argument types and a result type, that the original
 * text is kept, and that anything else gives no signature at all.
 */
#include "bridge/Signature.h"

#include <gtest/gtest.h>

using bridge::Signature;
using T = Signature::Type;

namespace {

TEST(Signature, ParsesTheHostClassesTypes) {
    struct Case {
        const char* text;
        std::vector<T> args;
        T result;
    };
    const Case cases[] = {
        {"()Z", {}, T::Bool},
        {"()V", {}, T::Void},
        {"(I)Ljava/lang/String;", {T::Int}, T::String},
        {"([B)I", {T::ByteArray}, T::Int},
        {"([B)Ljava/lang/String;", {T::ByteArray}, T::String},
        {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {T::String, T::String, T::String}, T::Void},
    };
    for (const Case& c : cases) {
        auto sig = Signature::parse(c.text);
        ASSERT_TRUE(sig) << c.text;
        EXPECT_EQ(sig->arguments(), c.args) << c.text;
        EXPECT_EQ(sig->result(), c.result) << c.text;
        EXPECT_EQ(sig->text(), c.text);
    }
}

// The whole text must match: a missing result, void as an argument, characters after the result,
// arrays of anything but bytes and a class name without its semicolon all fail.
TEST(Signature, RejectsMalformedOrUnknownTypes) {
    for (const char* text : {"", "Z", "()", "(", "(V)V", "()ZZ", "(J)V", "([I)V", "(Ljava/lang/String)V",
                             "(Ljava/lang/Object;)V", "()[Ljava/lang/String;", "(I"}) {
        EXPECT_FALSE(Signature::parse(text)) << text;
    }
}

} // namespace
