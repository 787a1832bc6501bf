#pragma once
// One grid cell of a converted template sheet, as the layout JSON carries it.
// Texts start empty, numbers at 0, flags false.

#include <string>

namespace btframework {

struct CellData {
    int r = 0;                                                               // row, from 1
    int c = 0;                                                               // column, from 1
    float fontSize = 0.0f;                                                   // points; 0 for a cell without a format
    std::string fontColor;                                                   // never filled by the conversion
    std::string horizontalAlignment;                                         // "left", "center", "right" or ""
    std::string verticalAlignment;                                           // "top", "center", "bottom" or ""
    std::string leftColor, rightColor, topColor, bottomColor, diagonalColor; // never filled
    std::string leftStyle, rightStyle, topStyle, bottomStyle, diagonalStyle; // border style names or ""
    std::string diagonalDirection;                                           // "up", "down", "both" or ""
    std::string text;
    int rotation = 0;
    bool shrink = false;
    bool wrap = false;
};

} // namespace btframework
