/*
 * Runs a two-state machine over the bytes, whose state stays in the object between calls, so a
 * frame may begin in one write and end in another.
 */
#include "sim/FrameReader.h"

#include "sim/FrameText.h"

namespace sim {

std::vector<std::string> FrameReader::feed(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> frames;
    for (uint8_t byte : bytes) {
        char c = static_cast<char>(byte);
        if (c == FrameText::STX) {
            partial_.clear();
            inFrame_ = true;
        } else if (!inFrame_) {
            // Noise between frames.
        } else if (c == FrameText::ETX) {
            frames.push_back(std::move(partial_));
            partial_.clear();
            inFrame_ = false;
        } else if (partial_.size() >= MAX_CONTENT) {
            // Content of exactly MAX_CONTENT still passes if ETX comes next; one more byte drops
            // it, and the rest counts as noise until an STX.
            reset();
        } else {
            partial_ += c;
        }
    }
    return frames;
}

void FrameReader::reset() {
    partial_.clear();
    inFrame_ = false;
}

} // namespace sim
