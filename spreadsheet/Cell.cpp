/*
 * Draws one cell of a sheet: a grid sprite, a background over it and the text as a picture made in
 * a render texture. Changes are bracketed by beginUpdating and endUpdating, and the outermost end
 * calls redraw, which tells the sheet what area to draw again and rebuilds the parts. Long level
 * text runs over empty neighbours, so a cell that becomes empty or full also has the nearest
 * running cells redrawn. Texts are cut to what the sheet can show before a label is made, and
 * pictures to the part inside the sheet.
 */
#include "spreadsheet/Cell.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "core/AppShell.h"
#include "core/StringUtils.h"
#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/ShownText.h"

namespace spreadsheet {

using engine::Vec2;

// Font correction shared by the cells; negative until the first redrawParts has measured the font.
float Cell::_cor = -1.0f;

namespace {

// Pictures are drawn enlarged by TEXT_SCALE and shown at this scale, while the placing code
// divides by TEXT_SCALE. The two have to stay each other's inverse, or texts would be placed for a
// size they do not have.
constexpr float SHOWN_SCALE = 0.6666667f;
constexpr float UNFORMATTED_FONT_SIZE = 11.0f; // a cell without a format carries size 0
constexpr float PI = 3.14159265358979f;
// A label shrinks in whole points down to this size.
constexpr float SMALLEST_SHRUNK_SIZE = 1.0f;

// Draws a node (placed in its own coordinates from (0, 0)) into a new render
// texture of the given size, truncated to whole units; null when too small.
// With `from`, the picture holds the part of the node from that point on.
engine::RenderTexture* picture(engine::Node* content, float width, float height, const Vec2& from = Vec2()) {
    auto* rt = engine::RenderTexture::create(static_cast<int>(width), static_cast<int>(height));
    if (!rt) return nullptr;
    const Vec2 at = content->getPosition();
    // Moves the content so that the point from falls on the texture's origin; the old position is
    // put back after drawing.
    content->setPosition(at - from);
    rt->beginWithClear(0, 0, 0, 0);
    rt->draw(content);
    rt->end();
    content->setPosition(at);
    return rt;
}

// Anchored and placed at its lower-left corner, because picture draws from (0, 0) and a centred
// label would lose its left and lower parts.
engine::Label* makeLabel(const std::string& text, float size, engine::TextHAlignment h, engine::TextVAlignment v,
                         const engine::Color3B& colour) {
    auto* label = engine::Label::createWithTTF(text, Cell::FONT, size, engine::Size(), h, v);
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    return label;
}

// The characters of a text, one UTF-8 sequence each (length from the lead byte).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // A lead byte of 0xC3 takes 2 bytes, one of 0xE2 takes 3. substr stops at the end of the
        // text, so a sequence cut short gives what is left of it.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// The device's scale times that of the node and its parents up to the root: how large one unit of
// the node comes out.
float totalScale(const engine::Node* node) {
    float s = AppShell::getDeviceTypeScale();
    for (const engine::Node* n = node; n; n = n->getParent()) s *= n->getScale();
    return s;
}

// Finds the child by name or makes it, so repeated redraws reuse the same sprites. The colour is
// applied when the sprite is made, not on later calls. The cast relies on these names being given
// to sprites alone.
engine::Sprite* plainSprite(engine::Node* parent, const char* name, int z, const engine::Color3B& colour) {
    auto* sprite = static_cast<engine::Sprite*>(parent->getChildByName(name));
    if (sprite) return sprite;
    sprite = engine::Sprite::create();
    sprite->setColor(colour);
    parent->addChild(sprite, z, name);
    return sprite;
}

} // namespace

Cell* Cell::create() {
    return engine::createWith<Cell>([](Cell& cell) { return cell.init(); });
}

bool Cell::init() {
    if (!Node::init()) return false;
    // The cell's position is its top-left corner; sheetWindow counts on this.
    setAnchorPoint(Vec2(0, 1));
    return true;
}

void Cell::beginUpdating() { ++_updateCount; }

// Calls nest: when setText runs inside a caller's own beginUpdating, its endUpdating brings the
// count from 2 to 1 and draws nothing until the caller's end. An end without a begin is ignored.
void Cell::endUpdating() {
    if (_updateCount < 1) return;
    if (--_updateCount == 0) redraw();
}

void Cell::setReadOnly(bool readOnly) {
    _readOnly = readOnly;
    if (!readOnly) {
        _tickedText.clear();
        return;
    }
    // The text has to be set before this call, since the box is looked for in it. From then on the
    // cell is a check box, and _tickedText is its text with the first unticked mark replaced.
    const std::size_t at = _text.find(UNTICKED);
    if (at == std::string::npos) return;
    _tickedText = _text;
    _tickedText.replace(at, std::char_traits<char>::length(UNTICKED), TICKED);
    _checkBox = true;
}

void Cell::setText(const std::string& text) {
    beginUpdating();
    // A check box keeps its _text and takes from the new text just whether it is ticked: the exact
    // _tickedText ticks it, anything else unticks it.
    if (_checkBox)
        _ticked = text == _tickedText;
    else
        _text = text;
    _textChanged = true;
    _contentSet = true;
    endUpdating();
}

// Needs _cor to be measured, which redrawParts does before it makes a text.
float Cell::labelSize() const { return (_fontSize > 0 ? _fontSize : UNFORMATTED_FONT_SIZE) * _cor * TEXT_SCALE; }

engine::Rect Cell::drawnBox() const {
    engine::Rect box = getBoundingBox();
    if (const engine::Node* text = getChildByName("text")) {
        // The text picture may reach past the cell (a long or turned text).
        const engine::Rect t = text->getBoundingBox();
        // The picture's box is in the cell's coordinates, so the cell's lower-left corner is
        // added. A cell from x 100 to 150 with a picture from -10 to 80 gives a box from 90 to
        // 180.
        const float x0 = std::min(box.getMinX(), box.getMinX() + t.getMinX());
        const float y0 = std::min(box.getMinY(), box.getMinY() + t.getMinY());
        const float x1 = std::max(box.getMaxX(), box.getMinX() + t.getMaxX());
        const float y1 = std::max(box.getMaxY(), box.getMinY() + t.getMaxY());
        box = engine::Rect(x0, y0, x1 - x0, y1 - y0);
    }
    return box;
}

// The drawn area is reported before and after the rebuild, because the old text may have reached
// further than the new one and its remains have to go too. Neighbours matter when the cell changes
// between empty and full, as that opens or closes the room their texts run over.
void Cell::redraw() {
    auto* sheet = dynamic_cast<Sheet*>(getParent());
    if (sheet) sheet->invalidateDrawing(drawnBox());
    const bool wasEmpty = drawnEmpty_;
    redrawParts();
    if (sheet) sheet->invalidateDrawing(drawnBox());
    if (sheet && wasEmpty != drawnEmpty_) redrawRunningNeighbours();
}

// The width free for a running text on one side, step 1 to the right and -1 to the left. Empty
// neighbours of 40 and 60 before a full one give 100. A missing, hidden or full cell ends the
// room.
float Cell::runRoom(int step) const {
    // Past the sheet's last cell the row is empty: no end to the room.
    constexpr float OPEN = std::numeric_limits<float>::max();
    const auto* sheet = dynamic_cast<const Sheet*>(getParent());
    if (!sheet) return OPEN;
    const float left = getPositionX(), right = left + getContentSize().width;
    float room = 0;
    for (int c = getColumn() + step; c >= 0 && c < sheet->getCols(); c += step) {
        const Cell* next = sheet->getCell(getRow(), c);
        if (!next) return room;
        const float nextLeft = next->getPositionX(), nextRight = nextLeft + next->getContentSize().width;
        // A cell from x 0 to 120 merged over columns of 40 meets the cell at 40 to 80 first; that
        // one ends before 120, so it is passed over before its visibility is tested and adds no
        // room.
        if (step > 0 ? nextRight <= right : nextLeft >= left) continue; // under this cell's own merge
        if (!next->isVisible() || !next->getShownText().empty()) return room;
        room += next->getContentSize().width;
    }
    return OPEN;
}

// Looks past empty cells to the nearest full one on either side and redraws it if its text runs
// over. That cell was full and stays full, so its own redraw goes no further along the row. Needs
// a parent sheet, which redraw has checked.
void Cell::redrawRunningNeighbours() {
    auto* sheet = dynamic_cast<Sheet*>(getParent());
    for (int step : {-1, 1}) {
        for (int c = getColumn() + step; c >= 0 && c < sheet->getCols(); c += step) {
            Cell* next = sheet->getCell(getRow(), c);
            if (!next || !next->isVisible()) break;
            if (next->getShownText().empty()) continue;
            if (next->runsOver_ && next->_updateCount == 0) {
                // Without this redrawParts would keep the old picture, as the neighbour's own text
                // has not changed.
                next->_textChanged = true;
                next->redraw();
            }
            break;
        }
    }
}

// The sprites follow the cell's size and scale on each call; the text is rebuilt just when
// _textChanged is set.
void Cell::redrawParts() {
    const engine::Size size = getContentSize();
    const float W = size.width, H = size.height;
    auto* director = engine::Director::getInstance();
    const float contentScale = director->getContentScaleFactor() > 0 ? director->getContentScaleFactor() : 1.0f;
    const float s = totalScale(this);
    // One screen pixel in the cell's units: at a total scale of 2 and a content scale of 1 it is
    // 0.5, so the grid line stays one pixel thick.
    const float p = s > 0 ? 1.0f / (s * contentScale) : 1.0f;

    auto* grid = plainSprite(this, "grid", 0, engine::Color3B(240, 240, 240));
    grid->setTextureRect(engine::Rect(0, 0, W, H));
    grid->setPosition(Vec2(W / 2, H / 2));
    auto* bg = plainSprite(this, "bg", 1, engine::Color3B::white());
    bg->setAnchorPoint(Vec2(0, 0));
    bg->setTextureRect(engine::Rect(0, 0, std::max(0.0f, W - p), std::max(0.0f, H - p)));
    // The background leaves one pixel free at the left and top, where the grid sprite shows as the
    // cell's lines. In a read-only cell it is hidden, and the grid's light grey fills the cell.
    bg->setPosition(Vec2(p, 0));
    bg->setVisible(!_readOnly);

    // Measured once, before any text is made: the factor that brings the height of an M label at
    // size 10 to 17. A height of 20 gives 0.85; if the label cannot be made, 1 is used.
    if (_cor < 0) {
        auto* m = engine::Label::createWithTTF("M", FONT, 10);
        const float h = m ? m->getContentSize().height : 0;
        _cor = h > 0 ? 17.0f / h : 1.0f;
    }
    if (!_textChanged) return;
    if (auto* old = getChildByName("text")) removeChild(old);
    const std::string& t = getShownText();
    drawnEmpty_ = t.empty();
    // Cleared here because makeTextPicture alone sets it, and an empty or vertical text does not
    // get there.
    runsOver_ = false;
    if (!t.empty()) {
        // Rotation 255 stands for upright characters stacked in columns, not for an angle.
        engine::Node* text = _rotation == 255 ? makeVerticalPicture(t, W, H) : makeTextPicture(t, W, H);
        if (text) addChild(text, 2, "text");
    }
    _textChanged = false;
}

// The sheet with its margin m, seen from the cell's lower-left corner. In a sheet 1000 wide, a
// cell at x 200 gets a window from -200 - m to 800 + m. Without a parent sheet window is left
// untouched.
bool Cell::sheetWindow(engine::Rect& window) const {
    const auto* sheet = dynamic_cast<const Sheet*>(getParent());
    if (!sheet) return false;
    // The cell's lower-left corner in the sheet, from its top-left anchor.
    const Vec2 corner = getPosition() - Vec2(0, getContentSize().height);
    const engine::Size size = sheet->getContentSize();
    const float m = Sheet::LAYER_MARGIN;
    window = engine::Rect(-corner.x - m, -corner.y - m, size.width + 2 * m, size.height + 2 * m);
    return true;
}

engine::Node* Cell::makeVerticalPicture(const std::string& whole, float W, float H) {
    const engine::Color3B colour = _checkBox ? engine::Color3B(0, 0, 255) : engine::Color3B(0, 0, 0);
    // Columns at least as wide as a character's advance, rows as high as the
    // font size, across the sheet: the left-aligned picture shows its last
    // columns past the cell, the right-aligned one its first.
    engine::Rect sheet;
    const float F = labelSize();
    // The lines become columns from right to left, so the side to keep is the mirror of _hAlign: 0
    // is passed as 2. Here the sheet's width limits the number of lines and its height their
    // length.
    const std::string t =
        sheetWindow(sheet)
            ? ShownText::cut(whole, ShownText::charactersWithin(TEXT_SCALE * sheet.size.width, F),
                             ShownText::keepOf(2 - _hAlign), ShownText::linesWithin(TEXT_SCALE * sheet.size.height, F),
                             ShownText::keepOf(_vAlign))
            : whole;
    std::vector<std::string> lines;
    btframework::StringUtils::split(t, "\n", lines);
    auto* holder = engine::Node::create();
    std::vector<engine::Label*> columns;
    float pw = 0, ph = 0;
    for (const std::string& line : lines) {
        std::string column;
        // The line "AB" becomes "A", a line break and "B", so an ordinary centred label stacks the
        // characters.
        for (const std::string& ch : characters(line)) column += (column.empty() ? "" : "\n") + ch;
        auto* label =
            makeLabel(column, labelSize(), engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER, colour);
        if (!label) return nullptr;
        columns.push_back(label);
        pw += label->getContentSize().width;
        ph = std::max(ph, label->getContentSize().height);
    }
    // Places the columns from the right edge inward: with widths 10 and 20 the first line's column
    // stands at x 20 and the second's at 0.
    float used = 0;
    for (engine::Label* label : columns) {
        const engine::Size c = label->getContentSize();
        used += c.width;
        const float bottom = _vAlign == 0 ? ph - c.height : _vAlign == 1 ? (ph - c.height) / 2 : 0;
        label->setPosition(Vec2(pw - used, bottom));
        holder->addChild(label);
    }
    auto* rt = picture(holder, pw, ph);
    if (!rt) return nullptr;
    rt->setScale(SHOWN_SCALE);
    // Cut to whole units as picture does, so the placing uses the texture's true size. The
    // position is the picture's middle, hence the halves below.
    const float dw = static_cast<int>(pw) / TEXT_SCALE, dh = static_cast<int>(ph) / TEXT_SCALE;
    const float x = _hAlign == 1 ? W / 2 : _hAlign == 2 ? W - dw / 2 : dw / 2;
    const float y = _vAlign == 1 ? H / 2 : _vAlign == 2 ? dh / 2 : H - dh / 2;
    rt->setPosition(Vec2(x, y));
    return rt;
}

engine::Node* Cell::makeTextPicture(const std::string& whole, float W, float H) {
    const engine::Color3B colour = _checkBox ? engine::Color3B(0, 0, 255) : engine::Color3B(0, 0, 0);
    // Up to 90 the text turns anticlockwise by that angle; above, it turns clockwise by what
    // exceeds 90, so 135 becomes -45.
    const int a = _rotation <= 90 ? _rotation : 90 - _rotation;
    auto h = static_cast<engine::TextHAlignment>(_hAlign);
    // The lines of a turned text run up or down the cell, so _vAlign decides which end of them
    // lines up. Turned anticlockwise, a line ends at the top, so top alignment becomes right
    // alignment; turned clockwise it is the reverse.
    if (a > 0)
        h = _vAlign == 0   ? engine::TextHAlignment::RIGHT
            : _vAlign == 1 ? engine::TextHAlignment::CENTER
                           : engine::TextHAlignment::LEFT;
    else if (a < 0)
        h = _vAlign == 0   ? engine::TextHAlignment::LEFT
            : _vAlign == 1 ? engine::TextHAlignment::CENTER
                           : engine::TextHAlignment::RIGHT;
    // What the sheet can show of the label at its natural size: a turned
    // label, across the sheet's diagonal either way.
    engine::Rect sheet;
    // When this is false the window stays an empty default box, so the tests against it further
    // down count just together with inSheet.
    const bool inSheet = sheetWindow(sheet);
    const float F = labelSize();
    std::string t = whole;
    if (inSheet) {
        const float diagonal = std::hypot(sheet.size.width, sheet.size.height);
        const float across = a == 0 ? sheet.size.width : diagonal, down = a == 0 ? sheet.size.height : diagonal;
        t = ShownText::cut(whole, ShownText::linesWithin(TEXT_SCALE * down, F), ShownText::keepOf(_vAlign),
                           ShownText::charactersWithin(TEXT_SCALE * across, F), ShownText::keepOf(int(h)));
    }
    auto* label = makeLabel(t, labelSize(), h, static_cast<engine::TextVAlignment>(_vAlign), colour);
    if (!label) return nullptr;
    // Wrapping and shrinking apply to level text that is too wide; a text that fits, or is turned,
    // keeps its natural size.
    const bool fitted = a == 0 && label->getContentSize().width > TEXT_SCALE * W && (_shrink || _wrap);
    if (fitted) {
        // Shrunk into the cell's box, 1 pt at the least: what the box shows
        // (wrapped, the lines of a long line follow one another down the box).
        if (inSheet) {
            const std::size_t lines = ShownText::linesWithin(TEXT_SCALE * H, SMALLEST_SHRUNK_SIZE);
            const std::size_t characters = ShownText::charactersWithin(TEXT_SCALE * W, SMALLEST_SHRUNK_SIZE);
            const std::string boxed =
                ShownText::cut(t, lines, ShownText::keepOf(_vAlign), _wrap ? lines * characters : characters,
                               ShownText::keepOf(_wrap ? _vAlign : _hAlign));
            if (boxed.size() != t.size()) {
                t = boxed;
                if (_wrap) label->setString(t);
            }
        }
        // The spaces keep a shrunk line a little off the cell's sides.
        if (!_wrap) label->setString(" " + t + " ");
        // First the width alone is fixed, with the height left free, so that wrapped lines can
        // follow on. The height is limited afterwards if the result is too tall, and the label
        // then shrinks to the whole box.
        label->setDimensions(TEXT_SCALE * W, 0);
        label->enableWrap(_wrap);
        label->setOverflow(engine::Label::Overflow::SHRINK);
        if (label->getContentSize().height > TEXT_SCALE * H) label->setDimensions(TEXT_SCALE * W, TEXT_SCALE * H);
    }
    float w = label->getContentSize().width;
    const float lh = label->getContentSize().height;
    if (a == 0 && !fitted) {
        // A level text wider than its cell runs over the empty neighbours
        // on the side(s) it grows to and is cut at the first full one.
        const float own = _hAlign == 1 ? W : W - 1;
        runsOver_ = w > TEXT_SCALE * own;
        if (runsOver_) {
            // A centred text grows equally both ways, so the narrower side counts twice: a cell of
            // 50 with 20 and 60 beside it has 50 + 40 = 90. With no full cell in the way the room
            // is so large that the test below fails and nothing is cut.
            const float room = _hAlign == 0   ? own + runRoom(1)
                               : _hAlign == 2 ? own + runRoom(-1)
                                              : own + 2 * std::min(runRoom(-1), runRoom(1));
            if (w > TEXT_SCALE * room) {
                const float shown = TEXT_SCALE * room;
                // Shifts the label so that the picture, which starts at 0, holds the right part of
                // it. With w 300 and 180 shown, a right-aligned label moves to -120 and shows its
                // end, a centred one to -60 and shows its middle.
                label->setPositionX(_hAlign == 0 ? 0 : _hAlign == 2 ? shown - w : (shown - w) / 2);
                w = shown;
            }
        }
    }
    const float rad = std::abs(a) * PI / 180.0f;
    // The displayed box of the (turned) picture.
    const float pw = static_cast<int>(w) / TEXT_SCALE, ph = static_cast<int>(lh) / TEXT_SCALE;
    // The upright box around the turned picture: 100 x 20 at 90 degrees becomes 20 x 100, at 45
    // degrees about 85 x 85.
    const float bw = pw * std::cos(rad) + ph * std::sin(rad), bh = ph * std::cos(rad) + pw * std::sin(rad);
    // Left and right texts stand 1 unit in from the cell's side, which is why own above is W - 1
    // for them.
    const float x = _hAlign == 1 ? W / 2 : _hAlign == 2 ? W - bw / 2 - 1 : bw / 2 + 1;
    const float y = _vAlign == 1 ? H / 2 : _vAlign == 2 ? bh / 2 : H - bh / 2;
    // An unturned picture holds only the part of the label inside the sheet.
    const engine::Rect box(x - pw / 2, y - ph / 2, pw, ph);
    const bool inside = box.getMinX() >= sheet.getMinX() && box.getMaxX() <= sheet.getMaxX() &&
                        box.getMinY() >= sheet.getMinY() && box.getMaxY() <= sheet.getMaxY();
    if (a == 0 && inSheet && !inside) {
        const float x0 = std::max(box.getMinX(), sheet.getMinX()), x1 = std::min(box.getMaxX(), sheet.getMaxX());
        const float y0 = std::max(box.getMinY(), sheet.getMinY()), y1 = std::min(box.getMaxY(), sheet.getMaxY());
        // Nothing of the text lies in the sheet: null, and redrawParts adds no picture.
        if (x1 <= x0 || y1 <= y0) return nullptr;
        // In whole pixels of the label's picture, from its lower-left corner.
        const float px0 = std::floor((x0 - box.getMinX()) * TEXT_SCALE);
        // Rounded down at the start and up at the end, so a pixel that is partly inside the sheet
        // is kept.
        const float py0 = std::floor((y0 - box.getMinY()) * TEXT_SCALE);
        const float px1 = std::ceil((x1 - box.getMinX()) * TEXT_SCALE);
        const float py1 = std::ceil((y1 - box.getMinY()) * TEXT_SCALE);
        // The shift by the start point comes on top of the one a cut running text already has.
        auto* rt = picture(label, px1 - px0, py1 - py0, Vec2(px0, py0));
        if (!rt) return nullptr;
        rt->setScale(SHOWN_SCALE);
        // The middle of the kept part, turned back from label pixels into the cell's units, so it
        // stands where it would in the whole picture.
        rt->setPosition(
            Vec2(box.getMinX() + (px0 + px1) / 2 / TEXT_SCALE, box.getMinY() + (py0 + py1) / 2 / TEXT_SCALE));
        return rt;
    }
    auto* rt = picture(label, w, lh);
    if (!rt) return nullptr;
    rt->setScale(SHOWN_SCALE);
    // Engine rotation is clockwise for positive degrees.
    if (a != 0) rt->setRotation(a > 0 ? -std::abs(a) : std::abs(a));
    // The middle of the upright box; the picture turns about this point, so one position serves
    // level and turned texts.
    rt->setPosition(Vec2(x, y));
    return rt;
}

} // namespace spreadsheet
