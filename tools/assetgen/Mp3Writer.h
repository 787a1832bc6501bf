#pragma once
// Writes a silent MPEG-1 Layer III stream: valid frame headers whose side
// information and main data are all zero, which decoders play as silence.
// It stands in where the app needs an MP3 file that players accept.

#include <cstdint>
#include <vector>

namespace assetgen {

class Mp3Writer {
public:
    struct Settings {
        int frames = 10;
        int sampleRate = 44100; // 32000, 44100 or 48000
        int bitrate = 128;      // kbit/s, one of the MPEG-1 Layer III rates
        bool mono = true;
    };

    static constexpr int SAMPLES_PER_FRAME = 1152;

    // Throws std::invalid_argument for a rate the format does not have.
    static std::vector<std::uint8_t> silence(const Settings& settings);
    // Bytes in one frame with or without the padding byte.
    static int frameLength(int bitrate, int sampleRate, bool padding);
    static bool isValidBitrate(int bitrate);
    static bool isValidSampleRate(int sampleRate);
};

} // namespace assetgen
