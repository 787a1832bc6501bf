// Frames of both link protocols.
#include <gtest/gtest.h>

#include <string>

#include "core/BTFrame.h"

using btframework::BTFrame;

namespace {

// Checks the two frame layouts, which both run from STX to ETX with a two-digit checksum at the
// end; one also puts three length digits before the payload. The helpers expect success and return
// the finished frame for comparison, while refusals are tested on BTFrame directly.
std::string lengthFrame(const std::string& payload) {
    std::string out;
    EXPECT_TRUE(BTFrame::lengthFrame(payload.data(), static_cast<int>(payload.size()), out)) << payload;
    return out;
}

std::string shortFrame(const std::string& chars) {
    std::string out;
    EXPECT_TRUE(BTFrame::shortFrame(chars.data(), static_cast<int>(chars.size()), out)) << chars;
    return out;
}

TEST(BTFrame, LengthFramesCarryLengthAndChecksum) {
    const struct {
        std::string payload;
        // The characters between STX and ETX. The checksum adds the codes of the length digits and
        // payload and keeps the low byte: for "BM", 30+30+37+42+4D is 126 in hex, written as 26.
        std::string between;
    } cases[] = {
        {"10", "00710F8"}, {"B1", "007B10A"}, {"B2", "007B20B"},
        {"11", "00711F9"}, {"BM", "007BM26"}, {"BA01", "009BA01" + BTFrame::checksum("009BA01", 7)},
    };
    for (const auto& c : cases) EXPECT_EQ(lengthFrame(c.payload), "\x02" + c.between + "\x03");
    // The nine bytes of "B2".
    EXPECT_EQ(lengthFrame("B2"), std::string("\x02"
                                             "007B20B"
                                             "\x03"));
    EXPECT_EQ(lengthFrame("B2").size(), 9u);
}

TEST(BTFrame, HundredCharacterPayloadHasLength69) {
    std::string frame = lengthFrame(std::string(100, 'A'));
    // The length is hexadecimal and includes its own three digits and the checksum: 100 + 3 + 2 =
    // 105, or 0x69.
    EXPECT_EQ(frame.substr(0, 4), "\x02"
                                  "069");
    EXPECT_EQ(frame.size(), 107u);
}

TEST(BTFrame, PayloadsBeyondTheFrameBufferAreRefused) {
    std::string out = "stale";
    // Framing adds 7 bytes here and 4 in a short frame, so 121 and 124 characters just fill 128.
    EXPECT_TRUE(BTFrame::lengthFrame(std::string(121, 'A').data(), 121, out));
    EXPECT_EQ(out.size(), 128u);
    EXPECT_FALSE(BTFrame::lengthFrame(std::string(122, 'A').data(), 122, out));
    // A refusal also empties out, which still held the previous frame.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(BTFrame::shortFrame(std::string(124, 'A').data(), 124, out));
    EXPECT_EQ(out.size(), 128u);
    EXPECT_FALSE(BTFrame::shortFrame(std::string(125, 'A').data(), 125, out));
    EXPECT_FALSE(BTFrame::lengthFrame(nullptr, 3, out));
    EXPECT_FALSE(BTFrame::lengthFrame("AB", -1, out));
}

TEST(BTFrame, ShortFramesCarryChecksumOnly) {
    // Without length digits the sum covers the payload alone: 0x5A + 0x31 = 0x8B.
    EXPECT_EQ(shortFrame("Z1"), std::string("\x02"
                                            "Z18B"
                                            "\x03"));
    EXPECT_EQ(shortFrame("B1"), std::string("\x02"
                                            "B173"
                                            "\x03"));
    EXPECT_EQ(shortFrame("B2"), std::string("\x02"
                                            "B274"
                                            "\x03"));
    EXPECT_EQ(shortFrame("Z2"), std::string("\x02"
                                            "Z28C"
                                            "\x03"));
}

} // namespace
