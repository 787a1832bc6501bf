/*
 * Builds a complete WAV file in memory: a 44-byte header, then the samples of a sine wave with a
 * linear fade at both ends. The sample count is worked out first because the header holds sizes
 * that depend on it.
 */
#include "tools/assetgen/WavWriter.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Low byte first, as WAV needs; bits above the lowest 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> WavWriter::sine(const Tone& tone) {
    constexpr int CHANNELS = 1;
    constexpr int BYTES_PER_SAMPLE = 2;
    // The default 80 ms at 22050 Hz gives 1764 samples, hence 3528 data bytes.
    const auto samples = static_cast<std::uint32_t>(std::lround(tone.durationMs * tone.sampleRate / 1000.0));
    const std::uint32_t dataBytes = samples * CHANNELS * BYTES_PER_SAMPLE;

    std::vector<std::uint8_t> out;
    out.reserve(HEADER_SIZE + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the data.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16); // size of the PCM format block
    put16(out, 1);  // PCM
    put16(out, CHANNELS);
    put32(out, tone.sampleRate);
    put32(out, tone.sampleRate * CHANNELS * BYTES_PER_SAMPLE);
    put16(out, CHANNELS * BYTES_PER_SAMPLE);
    put16(out, BYTES_PER_SAMPLE * 8);
    putTag(out, "data");
    put32(out, dataBytes);

    // At least 1, so that a fade of 0 doesn't divide by zero below.
    const double fadeSamples = std::max(1.0, tone.fadeMs * tone.sampleRate / 1000.0);
    const double twoPi = 2 * 3.14159265358979323846;
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Distance to the nearer end, so the first and last samples are silent.
        const double fromEdge = std::min<double>(i, samples - 1 - i);
        const double envelope = std::min(1.0, fromEdge / fadeSamples);
        const double value = std::sin(twoPi * tone.frequency * i / tone.sampleRate) * tone.volume * envelope;
        // Clamping before scaling keeps a volume above 1 from overflowing 16 bits.
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
        put16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

} // namespace assetgen
