/*
 * Pins down the Base64 coder: exact text when encoding, leniency about missing fill and white
 * space when decoding, and an empty result for malformed text.
 */
#include "host/Base64.h"

#include <gtest/gtest.h>

using simhost::Base64;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesWithFill) {
    EXPECT_EQ(Base64::encode(bytes("")), "");
    EXPECT_EQ(Base64::encode(bytes("f")), "Zg==");
    EXPECT_EQ(Base64::encode(bytes("fo")), "Zm8=");
    EXPECT_EQ(Base64::encode(bytes("foo")), "Zm9v");
    EXPECT_EQ(Base64::encode(bytes("foobar")), "Zm9vYmFy");
    // The bits split into 62, 63 and 60, so this short input reaches both '+' and '/'.
    EXPECT_EQ(Base64::encode(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, DecodesStandardTextWithOrWithoutFillAndLineBreaks) {
    struct Case {
        const char* text;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zg", "f"},
        {"Zm8", "fo"},
        {"Zm9v\r\nYmFy\n", "foobar"},
        {" Zm9 vYmFy ", "foobar"},
    };
    for (const Case& c : cases) {
        auto r = Base64::decode(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(std::string(r->begin(), r->end()), c.out) << c.text;
    }
}

TEST(Base64, RejectsTextOutsideTheAlphabetOrWithMisplacedFill) {
    // A lone last character carries 6 bits, too few for a byte. Fill may be left out whole but not
    // in part, and '-' and '_' of the URL alphabet are refused.
    for (const char* text : {"Z", "Zm9vY", "Zg=", "Z===", "====", "=Zg=", "Zg==Zg==", "Zm9v$", "Zm-v", "Zm_v"})
        EXPECT_FALSE(Base64::decode(text)) << text;
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<uint8_t> all(256 * 3 + 1);
    // 7 shares no factor with 256, so any 256 values in a row include every byte.
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
    // Lengths 769, 768 and 767 leave remainders 1, 0 and 2 by 3, covering each kind of fill.
    for (std::size_t n : {all.size(), all.size() - 1, all.size() - 2}) {
        std::vector<uint8_t> in(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Base64::decode(Base64::encode(in)), in);
    }
}

} // namespace
