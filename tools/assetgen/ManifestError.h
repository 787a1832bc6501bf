#pragma once
// An error in the manifest, tied to the line that caused it.

#include <stdexcept>
#include <string>

namespace assetgen {

class ManifestError : public std::runtime_error {
public:
    ManifestError(int line, const std::string& message);
    // The 1-based manifest line, or 0 when the error belongs to no line.
    int line() const { return line_; }
    // The message without the line number.
    const std::string& message() const { return message_; }

private:
    int line_;
    std::string message_;
};

} // namespace assetgen
