#pragma once
// A plain placeholder preview of a converted sheet: a white page with the
// grid lines of its bordered cells (merged ranges drawn as one box) and the
// first merged range shaded as the title bar, at most 480 pixels across. It
// stands in until previews are rendered from the sheet itself.

#include <string>

#include "report/SheetData.h"

namespace formgen {

class PreviewPainter {
public:
    static constexpr int MAX_WIDTH = 480;
    // Writes the picture as PNG; false when cairo cannot.
    static bool paint(const btframework::SheetData& sheet, const std::string& path);
};

} // namespace formgen
