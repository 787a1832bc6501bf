/*
 * Checks how command payloads are wrapped into two kinds of checksummed frames, and how frames are
 * cut out of a raw byte stream. Each frame lies between STX (02) and ETX (03). The encoders return
 * the whole frame, while the decoders take only the content between the two marks, which is also
 * what the reader hands out. The reader checks no checksum; that is left to the decoders.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/FrameReader.h"
#include "sim/LengthFrame.h"
#include "sim/ShortFrame.h"

namespace {

std::string framed(const std::string& content) { return "\x02" + content + "\x03"; }

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(LengthFrame, EncodesTheHandShakeFramesByteForByte) {
    // Class "0", length 07, payload "10", checksum F8. The length is 2 + 5 = 7, and the character
    // codes 48 + 48 + 55 + 49 + 48 add up to 248, or F8. For B1 the sum is 10A hex, of which the
    // low byte 0A is kept.
    EXPECT_EQ(sim::LengthFrame::encode("10"), framed("00710F8"));
    EXPECT_EQ(sim::LengthFrame::encode("B1"), framed("007B10A"));
    EXPECT_EQ(sim::LengthFrame::encode("B2"), framed("007B20B"));
    EXPECT_EQ(sim::LengthFrame::encode("11"), framed("00711F9"));
}

TEST(LengthFrame, LengthCountsTheCharactersBetweenStxAndEtx) {
    struct Case {
        std::size_t payload;
        std::string head; // class and length digits
    };
    // Class "0" has two length digits and adds 5 to the payload; class "1" has four and adds 7. So
    // 250 + 5 = 255 just fits as FF, and one more character needs the longer head: 251 + 7 = 258,
    // or 0102.
    const Case cases[] = {
        {100, "069"},   // 100 + 5
        {250, "0FF"},   // the longest payload class "0" can count
        {251, "10102"}, // 251 + 7, class "1"
        {300, "10133"},
    };
    for (const Case& c : cases) {
        std::string payload = "BA" + std::string(c.payload - 2, '7');
        std::string frame = sim::LengthFrame::encode(payload);
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(frame.substr(1, c.head.size()), c.head);
        // Skips the class digit and reads the rest as hex; the 2 taken off the frame size are STX
        // and ETX.
        EXPECT_EQ(frame.size() - 2, std::stoul(c.head.substr(1), nullptr, 16));
        EXPECT_EQ(sim::LengthFrame::decode(frame.substr(1, frame.size() - 2)), payload);
    }
}

TEST(LengthFrame, RejectsAPayloadTooLongForTheLengthField) {
    // MAX_PAYLOAD itself is still allowed, and one character more throws.
    EXPECT_THROW(sim::LengthFrame::encode(std::string(sim::LengthFrame::MAX_PAYLOAD + 1, 'X')), std::length_error);
    EXPECT_NO_THROW(sim::LengthFrame::encode(std::string(sim::LengthFrame::MAX_PAYLOAD, 'X')));
}

TEST(LengthFrame, DecodeRejectsCorruptContent) {
    // Where a checksum is fixed up, the sum alone would pass, so that entry tests the rule it
    // names.
    const char* corrupt[] = {
        "00710F9", // checksum off by one
        "00810F9", // length says 8, content has 7 (checksum fixed up)
        "20710FA", // unknown class
        "00710",   // checksum missing
        "006XF6",  // a one-character command (length and checksum fit)
        "",
    };
    EXPECT_EQ(sim::LengthFrame::decode("00710F8"), "10");
    // Lower-case hex digits are accepted in the checksum.
    EXPECT_EQ(sim::LengthFrame::decode("00710f8"), "10");
    for (const char* content : corrupt) {
        SCOPED_TRACE(content);
        EXPECT_EQ(sim::LengthFrame::decode(content), std::nullopt);
    }
}

TEST(ShortFrame, EncodesTheHandShakeFramesByteForByte) {
    // No class or length here: the checksum is the sum of the payload's codes, 90 + 49 = 139, or
    // 8B.
    EXPECT_EQ(sim::ShortFrame::encode("Z1"), framed("Z18B"));
    EXPECT_EQ(sim::ShortFrame::encode("B1"), framed("B173"));
    EXPECT_EQ(sim::ShortFrame::encode("B2"), framed("B274"));
    EXPECT_EQ(sim::ShortFrame::encode("Z2"), framed("Z28C"));
}

TEST(ShortFrame, DecodeChecksTheSum) {
    EXPECT_EQ(sim::ShortFrame::decode("Z18B"), "Z1");
    EXPECT_EQ(sim::ShortFrame::decode("Z18C"), std::nullopt);
    EXPECT_EQ(sim::ShortFrame::decode("Z8B"), std::nullopt);
    EXPECT_EQ(sim::ShortFrame::decode("Z1"), std::nullopt);
}

TEST(FrameReader, CutsFramesFromAnySplitAndSkipsNoise) {
    std::string stream = "xy" + framed("00710F8") + "\r\n" + framed("007B10A") + "z";
    // One reader takes all pieces of a stream, so it must keep a half-read frame between calls.
    // Size 1 splits at every byte, and 100 gives the whole stream at once, with two frames from a
    // single feed().
    for (std::size_t piece : {1u, 2u, 3u, 5u, 100u}) {
        sim::FrameReader reader;
        std::vector<std::string> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            auto frames = reader.feed(bytes(stream.substr(at, piece)));
            got.insert(got.end(), frames.begin(), frames.end());
        }
        SCOPED_TRACE(piece);
        EXPECT_EQ(got, (std::vector<std::string>{"00710F8", "007B10A"}));
    }
}

TEST(FrameReader, NewStxRestartsAnUnfinishedFrame) {
    sim::FrameReader reader;
    // The literals are kept apart because a hex escape takes in all hex digits that follow:
    // "\x02007" would be one character. The second STX throws the first "007" away.
    auto frames = reader.feed(bytes("\x02"
                                    "007"
                                    "\x02"
                                    "00711F9"
                                    "\x03"));
    EXPECT_EQ(frames, (std::vector<std::string>{"00711F9"}));
}

TEST(FrameReader, DropsAFrameThatNeverEnds) {
    sim::FrameReader reader;
    // Ten characters over the limit. The ETX at the end must not produce a frame, and the same
    // reader has to find the next good one.
    std::vector<uint8_t> huge(sim::FrameReader::MAX_CONTENT + 10, 'A');
    huge.insert(huge.begin(), 0x02);
    huge.push_back(0x03);
    EXPECT_TRUE(reader.feed(huge).empty());
    EXPECT_EQ(reader.feed(bytes(framed("Z18B"))), (std::vector<std::string>{"Z18B"}));
}

} // namespace
