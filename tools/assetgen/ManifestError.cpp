/*
 * Puts the line number into what() only when it is above 0.
 */
#include "tools/assetgen/ManifestError.h"

namespace assetgen {

ManifestError::ManifestError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message), line_(line),
      message_(message) {}

} // namespace assetgen
