/*
 * Adds and checks the checksum around a payload: encode appends the digits of its sum, and decode,
 * given content without STX and ETX, recomputes that sum and compares.
 */
#include "sim/ShortFrame.h"

#include "sim/FrameText.h"

namespace sim {

std::string ShortFrame::encode(std::string_view payload) {
    std::string frame(1, FrameText::STX);
    frame += payload;
    frame += FrameText::hex(FrameText::sum(payload));
    frame += FrameText::ETX;
    return frame;
}

std::optional<std::string> ShortFrame::decode(std::string_view content) {
    // Two command characters plus two digits; this also keeps size() - 2 below from wrapping.
    if (content.size() < 4) return std::nullopt;
    std::string_view covered = content.substr(0, content.size() - 2);
    auto checksum = FrameText::parseHex(content.substr(content.size() - 2));
    if (!checksum || *checksum != FrameText::sum(covered)) return std::nullopt;
    return std::string(covered);
}

} // namespace sim
