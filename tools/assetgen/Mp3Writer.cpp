/*
 * Builds a run of MP3 frames in memory. The two rates are looked up as table indexes, which serve
 * both as the validity check and as header bits. Each frame is then a four-byte header followed by
 * zeros. Padding depends only on the frame's position, so no state passes between frames or calls.
 */
#include "tools/assetgen/Mp3Writer.h"

#include <array>
#include <stdexcept>

namespace assetgen {

namespace {

// Bit-rate indexes 1..14 of MPEG-1 Layer III, in kbit/s.
constexpr std::array<int, 15> BITRATES = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// Sample-rate indexes 0..2 of MPEG-1.
constexpr std::array<int, 3> SAMPLE_RATES = {44100, 48000, 32000};

int bitrateIndex(int bitrate) {
    // Starts at 1 because entry 0 is no usable rate; a bit rate of 0 therefore yields -1.
    for (std::size_t i = 1; i < BITRATES.size(); ++i) {
        if (BITRATES[i] == bitrate) return static_cast<int>(i);
    }
    return -1;
}

int sampleRateIndex(int rate) {
    for (std::size_t i = 0; i < SAMPLE_RATES.size(); ++i) {
        if (SAMPLE_RATES[i] == rate) return static_cast<int>(i);
    }
    return -1;
}

} // namespace

bool Mp3Writer::isValidBitrate(int bitrate) { return bitrateIndex(bitrate) > 0; }
bool Mp3Writer::isValidSampleRate(int sampleRate) { return sampleRateIndex(sampleRate) >= 0; }

int Mp3Writer::frameLength(int bitrate, int sampleRate, bool padding) {
    // 144 is 1152 samples divided by 8 bits. For 128 kbit/s at 44100 Hz, 18432000 / 44100 rounds
    // down to 417, or 418 with padding.
    return 144 * bitrate * 1000 / sampleRate + (padding ? 1 : 0);
}

std::vector<std::uint8_t> Mp3Writer::silence(const Settings& s) {
    const int rateIndex = bitrateIndex(s.bitrate);
    const int freqIndex = sampleRateIndex(s.sampleRate);
    if (rateIndex <= 0)
        throw std::invalid_argument("MPEG-1 Layer III has no bit rate of " + std::to_string(s.bitrate) + " kbit/s");
    if (freqIndex < 0)
        throw std::invalid_argument("MPEG-1 has no sample rate of " + std::to_string(s.sampleRate) + " Hz");
    if (s.frames < 1) throw std::invalid_argument("an MP3 stream needs at least one frame");

    // Padding bytes keep the average frame length at 144 * bitrate / rate exactly.
    const long long perFrameTimesRate = 144LL * s.bitrate * 1000;
    std::vector<std::uint8_t> out;
    for (int k = 0; k < s.frames; ++k) {
        const long long before = perFrameTimesRate * k / s.sampleRate;
        const long long after = perFrameTimesRate * (k + 1) / s.sampleRate;
        // A frame is padded when the rounded-down running total grows by more than the unpadded
        // length. At 128 kbit/s and 44100 Hz the totals run 417, 835, 1253, so frame 0 has 417
        // bytes and frame 1 has 418.
        const bool padding = after - before > perFrameTimesRate / s.sampleRate;
        const int length = frameLength(s.bitrate, s.sampleRate, padding);
        out.push_back(0xFF);
        out.push_back(0xFB); // sync, MPEG-1, Layer III, no CRC
        // 128 kbit/s has index 9 and 44100 Hz index 0, giving 0x90, or 0x92 with padding.
        out.push_back(static_cast<std::uint8_t>(rateIndex << 4 | freqIndex << 2 | (padding ? 0x02 : 0)));
        out.push_back(s.mono ? 0xC4 : 0x04); // channel mode, original
        // Side information (17 bytes mono, 32 stereo) and main data: all zero.
        out.insert(out.end(), static_cast<std::size_t>(length - 4), 0);
    }
    return out;
}

} // namespace assetgen
