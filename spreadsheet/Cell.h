#pragma once
// One cell of a report sheet: a node anchored at its top-left corner, found
// in its sheet by the tag row * 256 + column (both from 0).
//
// Children, made at the first redraw:
//   "grid" (z 0)  untextured sprite (240, 240, 240) covering the cell;
//   "bg"   (z 1)  white untextured sprite, (W - p) x (H - p) at (p, 0), shown
//                 only when the cell is editable, so an editable cell has a
//                 grey line p wide along its left and top edges;
//   "text" (z 2)  render texture holding the text, drawn at 1.5 times its
//                 size and shown at 2/3, remade only when the text changed.
// p is one screen pixel in the cell's units, so redraws follow the zoom.
//
// Text placement (W x H the cell, a the angle, "displayed" = size / 1.5):
//   rotation 0..90 turns counter-clockwise by it, 91..180 clockwise by
//   rotation - 90; 255 stacks the characters of each line in a column, the
//   first line at the right. Left and right text keeps one unit from the
//   cell's side; top and bottom text touches the edge. A level text wider
//   than its cell (neither shrunk nor wrapped) runs over the neighbours of
//   its row only while they are empty, as a spreadsheet shows it: it is cut
//   at the first neighbour that holds a text (or is covered by a merge), and
//   runs on again when that neighbour is emptied.
// A cell lays out and draws the part of its text the sheet can show
// (ShownText), and an unturned text picture holds only the part of the text
// inside the sheet, so a long text costs what it shows.
//
// Changes are bracketed by beginUpdating() / endUpdating(); the outermost
// endUpdating() redraws once. The sheet and the report screen read and write
// the members directly.

#include <string>

#include "engine/Node.h"

namespace spreadsheet {

class Cell : public engine::Node {
public:
    static constexpr const char* FONT = "fonts/mplus-1c-medium.ttf";
    static constexpr float TEXT_SCALE = 1.5f;               // texts are drawn at 1.5x and shown at 2/3
    static constexpr const char* UNTICKED = "\xE2\x98\x90"; // ☐
    static constexpr const char* TICKED = "\xE2\x98\x91";   // ☑

    static Cell* create();
    bool init() override;

    void beginUpdating();
    void endUpdating();
    // Read-only cells whose text holds "☐" become check boxes.
    void setReadOnly(bool readOnly);
    // The one way to set a cell's text from outside the building steps: a
    // check box takes it as ticked when it equals the ticked form.
    void setText(const std::string& text);
    void redraw();

    int getRow() const { return getTag() / 256; }
    int getColumn() const { return getTag() % 256; }
    bool isEditable() const { return !_readOnly; }
    // The text as shown and stored: the ticked form for a ticked check box.
    const std::string& getShownText() const { return _checkBox && _ticked ? _tickedText : _text; }

    // The font-size correction: 17 / the height of "M" at size 10, measured
    // at the first redraw of any cell (-1 until then).
    static float _cor;

    bool _readOnly = false;
    bool _textChanged = true;
    bool _contentSet = false;
    bool _checkBox = false;
    bool _ticked = false;
    int _updateCount = 0;
    float _fontSize = 11.0f;
    int _hAlign = 0; // 0 left, 1 centre, 2 right
    int _vAlign = 2; // 0 top, 1 centre, 2 bottom
    std::string _text;
    std::string _tickedText;
    int _rotation = 0; // 0..180, 255 vertical
    bool _shrink = false;
    bool _wrap = false;

private:
    void redrawParts();
    // The rectangle of the parent's space the cell and its text cover.
    engine::Rect drawnBox() const;
    // The sheet's kept layer in the cell's space (false outside a sheet):
    // nothing of the text outside it is ever seen, so it is neither laid out
    // nor drawn (ShownText).
    bool sheetWindow(engine::Rect& window) const;
    // The text picture, or null when the font cannot be loaded or nothing of
    // the text lies in the sheet.
    engine::Node* makeTextPicture(const std::string& text, float width, float height);
    engine::Node* makeVerticalPicture(const std::string& text, float width, float height);
    float labelSize() const;
    // How far the text may run past the cell's right (step 1) or left (-1)
    // side: the widths of the empty neighbours up to the first that is not
    // (no end past the sheet's last cell).
    float runRoom(int step) const;
    // Redraws the nearest cell with a text on each side of the row whose
    // text runs past its own cell (this one's text came or went).
    void redrawRunningNeighbours();

    bool drawnEmpty_ = true; // the text last drawn was empty
    bool runsOver_ = false;  // the text last drawn was wider than its cell
};

} // namespace spreadsheet
