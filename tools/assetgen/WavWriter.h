#pragma once
// Writes a sine tone as a RIFF WAVE file of 16-bit PCM, mono.

#include <cstdint>
#include <vector>

namespace assetgen {

class WavWriter {
public:
    struct Tone {
        double frequency = 2000; // Hz
        double durationMs = 80;
        int sampleRate = 22050;
        double volume = 0.5; // 0..1 of full scale
        double fadeMs = 5;   // fade in and out, so the tone starts and stops without a click
    };

    static std::vector<std::uint8_t> sine(const Tone& tone);
    static constexpr int HEADER_SIZE = 44;
};

} // namespace assetgen
