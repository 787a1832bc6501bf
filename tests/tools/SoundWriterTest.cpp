/*
 * Takes apart, byte by byte, the sound files that WavWriter and Mp3Writer build in memory, with
 * expected values worked out from the format rules and not from the writers. The WAV test reads
 * fixed header offsets and then the samples; the MP3 test walks from frame to frame by computed
 * lengths.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "tools/assetgen/Mp3Writer.h"
#include "tools/assetgen/WavWriter.h"

using assetgen::Mp3Writer;
using assetgen::WavWriter;

namespace {

// The top byte is made unsigned before the shift: it would otherwise be promoted to int, and a
// value of 0x80 or more would reach the sign bit. The caller must make sure that four bytes are
// there.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

TEST(SoundWriterTest, WavHeaderDescribes16BitMonoPcmOfTheToneLength) {
    WavWriter::Tone tone;
    tone.frequency = 1000;
    tone.durationMs = 100;
    tone.sampleRate = 22050;
    tone.volume = 0.5;
    const auto wav = WavWriter::sine(tone);
    // 22050 samples per second for 100 ms.
    const std::uint32_t samples = 2205;
    ASSERT_EQ(wav.size(), WavWriter::HEADER_SIZE + samples * 2);
    EXPECT_EQ(tag(wav, 0), "RIFF");
    // The RIFF size leaves out its own eight-byte chunk header: 44 + 4410 - 8 = 4446.
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(tag(wav, 8), "WAVE");
    EXPECT_EQ(tag(wav, 12), "fmt ");
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le16(wav, 20), 1); // PCM
    EXPECT_EQ(le16(wav, 22), 1); // mono
    EXPECT_EQ(le32(wav, 24), 22050u);
    EXPECT_EQ(le32(wav, 28), 44100u); // bytes per second
    EXPECT_EQ(le16(wav, 32), 2);      // block align
    EXPECT_EQ(le16(wav, 34), 16);     // bits
    EXPECT_EQ(tag(wav, 36), "data");
    EXPECT_EQ(le32(wav, 40), samples * 2);

    int peak = 0;
    // The cast restores the sign that le16 drops: 0xC000 becomes -16384, so troughs count as well
    // as crests.
    for (std::uint32_t i = 0; i < samples; ++i)
        peak = std::max(peak, std::abs(static_cast<std::int16_t>(le16(wav, 44 + i * 2))));
    EXPECT_NEAR(peak, 16384, 200); // half of full scale
    EXPECT_EQ(le16(wav, 44), 0);   // faded in: no click at the start
}

TEST(SoundWriterTest, Mp3IsAChainOfMpeg1Layer3FramesWithZeroedSideInformation) {
    Mp3Writer::Settings settings;
    settings.frames = 20;
    settings.sampleRate = 44100;
    settings.bitrate = 128;
    const auto mp3 = Mp3Writer::silence(settings);

    std::size_t at = 0;
    int frames = 0, padded = 0;
    while (at < mp3.size()) {
        ASSERT_LE(at + 4, mp3.size());
        ASSERT_EQ(mp3[at], 0xFF) << "frame " << frames;
        ASSERT_EQ(mp3[at + 1], 0xFB);         // sync, MPEG-1, Layer III, no CRC
        EXPECT_EQ(mp3[at + 2] >> 4, 9);       // 128 kbit/s
        EXPECT_EQ((mp3[at + 2] >> 2) & 3, 0); // 44100 Hz
        EXPECT_EQ(mp3[at + 3] >> 6, 3);       // mono
        const bool padding = mp3[at + 2] & 0x02;
        padded += padding ? 1 : 0;
        // 417 is 144 * 128000 / 44100 rounded down.
        const int length = 417 + (padding ? 1 : 0);
        for (int i = 4; i < 4 + 17; ++i) ASSERT_EQ(mp3[at + i], 0); // side information
        // A wrong length would land off the next frame's sync bytes and stop the test there.
        at += length;
        ++frames;
    }
    EXPECT_EQ(at, mp3.size());
    EXPECT_EQ(frames, 20);
    // 144 * 128000 / 44100 = 417.96: nearly every frame carries the padding byte.
    EXPECT_EQ(mp3.size(), static_cast<std::size_t>(144LL * 128000 * 20 / 44100));
    // 8359 bytes less 20 * 417 = 8340 leaves 19 padded frames.
    EXPECT_GT(padded, 15);

    settings.sampleRate = 48000;
    EXPECT_EQ(Mp3Writer::silence(settings).size(), 20u * 384); // exact frames, no padding
}

TEST(SoundWriterTest, Mp3RefusesRatesTheFormatDoesNotHave) {
    Mp3Writer::Settings settings;
    settings.bitrate = 100;
    EXPECT_THROW(Mp3Writer::silence(settings), std::invalid_argument);
    // The bit rate is made valid again, so only the sample rate can cause the second throw.
    settings.bitrate = 128;
    settings.sampleRate = 22050; // an MPEG-2 rate
    EXPECT_THROW(Mp3Writer::silence(settings), std::invalid_argument);
}

} // namespace
