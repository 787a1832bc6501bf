#pragma once
// A cell format as this layer reads it from, and writes it into, a workbook's
// styles part: one entry of <cellXfs> with its font, fill, border and
// alignment resolved. The reader fills it from a file; the builder takes it as
// the description of a format to create.
//
// Border style names are the OOXML names in lower case ("thin", "dashdot",
// "mediumdashdotdot" ...); "" is no border. Colours are ARGB hex as the file
// gives them ("FFFF0000"); "" when the file names none or names a theme or
// indexed colour. Alignment values are the OOXML texts as they stand
// ("general", "left", "center", "right", "fill", "justify",
// "centerContinuous", "distributed"; vertically "top", "center", "bottom",
// "justify", "distributed"); "" when the format sets none.

#include <string>

namespace xlsx {

struct Border {
    std::string style; // lower-case style name, "" for none
    std::string rgb;   // ARGB hex, "" for the default colour
    bool operator==(const Border&) const = default;
};

struct CellFormat {
    // Font.
    double fontSize = 11.0;
    bool bold = false;
    std::string fontColor; // ARGB hex or ""

    // Solid fill colour, ARGB hex; "" for no fill.
    std::string fillColor;

    // Number format id (0 = General) and, for a custom id, its format code.
    int numberFormatId = 0;
    std::string numberFormatCode;

    // Alignment (<alignment> of the xf).
    std::string horizontal;
    std::string vertical;
    int textRotation = 0; // 0..180, or 255 for vertical stacked text
    bool wrapText = false;
    bool shrinkToFit = false;

    // Borders (<border> of the xf); diagonalUp / diagonalDown say which
    // diagonals the diagonal border draws.
    Border left, right, top, bottom, diagonal;
    bool diagonalUp = false;
    bool diagonalDown = false;

    // Whether the xf applies its alignment and its border. The reader takes
    // them as spreadsheet programs show the cell: an <alignment> child, a
    // borderId other than 0 (or the attribute applyAlignment / applyBorder
    // "1"); an attribute "0" does not take them away. The builder writes the
    // attributes from what is set.
    bool appliesAlignment = false;
    bool appliesBorder = false;

    // "up", "down", "both" or "" from diagonalUp / diagonalDown.
    std::string diagonalDirection() const {
        if (diagonalUp && diagonalDown) return "both";
        if (diagonalUp) return "up";
        if (diagonalDown) return "down";
        return "";
    }

    bool operator==(const CellFormat&) const = default;
};

} // namespace xlsx
