#pragma once
// Cuts the bytes an instrument receives into frames: whatever lies between an
// STX and the next ETX, in any split across writes. Bytes outside a frame are
// noise and dropped; an STX inside a frame starts the frame again; a frame that
// grows beyond MAX_CONTENT without an ETX is dropped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class FrameReader {
public:
    // Longest content accepted between STX and ETX (a class "1" frame's limit).
    static constexpr std::size_t MAX_CONTENT = 0xFFFF;

    // Feeds bytes; returns the content of every frame they complete, in order.
    std::vector<std::string> feed(const std::vector<uint8_t>& bytes);
    // Forgets a partly received frame.
    void reset();

private:
    std::string partial_;
    bool inFrame_ = false;
};

} // namespace sim
