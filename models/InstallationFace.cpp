/*
 * Draws a tester's display as a tree of labels, sprites and lines, built anew for each record.
 * createFrame comes first: it advances clock_, which times the animations, and supplies the face
 * node that the drawing helpers add to. Positions are given in display units from the upper left
 * and converted to pixels by px and py. The face functions combine the helpers for one measuring
 * function and leave out values the record is too short to hold. Animation frame, warning blink,
 * noise timing and disc angle live in the object, because the nodes themselves do not outlast a
 * redraw.
 */
#include "models/InstallationFace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/StringUtils.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/MeterModel.h"

using engine::Label;
using engine::Node;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using engine::ui::Layout;

namespace {

// Display units to face pixels (origin lower left).
float px(float x) { return 2 * x; }
// Flips the axis: y = 0 is the top edge of the face, and y = 86 lies 172 pixels below it.
float py(float y) { return InstallationFace::HEIGHT - 2 * y; }

const engine::Color4F& BLACK_LINE = InstallationFace::BLACK_LINE;

// Pictures and hold times of the measuring marks, by type.
struct MeasFrames {
    int type;
    std::vector<const char*> pictures;
    // Needs as many entries as `pictures`, since drawMeasuring indexes both with the same frame
    // number.
    std::vector<double> holds; // per frame
};
const MeasFrames MEAS_FRAMES[] = {
    {InstallationFace::MEAS_SLOW_BLINK, {"Q113/meas1.png", "Q113/meas0.png"}, {0.25, 0.5}},
    {InstallationFace::MEAS_EVEN_BLINK, {"Q113/meas1.png", "Q113/meas0.png"}, {0.25, 0.25}},
    {InstallationFace::MEAS_WAIT,
     {"Q113/wait_000.png", "Q113/wait_001.png", "Q113/wait_002.png", "Q113/wait_003.png", "Q113/wait_004.png",
      "Q113/wait_005.png", "Q113/wait_006.png", "Q113/wait_007.png"},
     {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}},
};

const MeasFrames* measFramesOf(int type) {
    for (const auto& f : MEAS_FRAMES)
        if (f.type == type) return &f;
    return nullptr;
}

// Warning blink: the lamp is off 0.75 s, then lit 0.25 s.
constexpr double WARNING_DARK = 0.75;
constexpr double WARNING_LIT = 0.25;

// Squares that cover the wait dial's steps still to come, relative to (0, 86).
struct Square {
    // Both corners are inclusive: {11, 13, 18, 20} covers 8 by 8 units, which is why
    // redrawMesuring adds 1 to the differences.
    float x1, y1, x2, y2;
};
// The order carries meaning: redrawMesuring covers the first entries of the table, so the last
// square is uncovered first and the first one last.
const Square WAIT_SQUARES[7] = {{11, 13, 18, 20}, {6, 26, 13, 33},  {11, 39, 18, 46}, {26, 46, 33, 53},
                                {40, 39, 47, 46}, {45, 26, 52, 33}, {40, 13, 47, 20}};
constexpr float WAIT_TOP = 86;

const char* const NOISE_PICTURES[] = {"Q113/noise1.png", "Q113/noise2.png", "Q113/noise3.png"};

// Insulation thresholds k = 0 to 40 (single precision).
const float INSULATION_THRESHOLDS[InstallationFace::INSULATION_LEVELS] = {
    0.0195f, 0.0295f, 0.0395f, 0.0495f, 0.0595f, 0.0695f, 0.0795f, 0.0895f, 0.0995f, 0.1495f, 0.1995f,
    0.2995f, 0.3995f, 0.4995f, 0.5995f, 0.6995f, 0.7995f, 0.8995f, 0.9995f, 1.4995f, 1.9995f, 2.995f,
    3.995f,  4.995f,  5.995f,  6.995f,  7.995f,  8.995f,  9.995f,  14.995f, 19.995f, 29.95f,  39.95f,
    49.95f,  59.95f,  69.95f,  79.95f,  89.95f,  99.95f,  149.95f, 199.95f};

// Bytes of a text with one "Ω" counted as one character.
int keyCharacters(const std::string& text) {
    // "0.4Ω" with a two-byte "Ω" has 5 bytes and counts as 4 characters. One byte is taken off
    // however many times the sign occurs.
    int n = static_cast<int>(text.size());
    if (text.size() >= 2 && text.find(MeterModel::OMEGA) != std::string::npos) --n;
    return n;
}

const std::string& at(const InstallationFace::Fields& f, std::size_t i) { return MeterModel::field(f, i); }
bool has(const std::string& text, const char* part) { return MeterModel::contains(text, part); }
using enum InstallationLineConverter::Field;
using enum InstallationLineConverter::SharedField;

// A text placed by its byte count at 8 units a character: never left of 0.
float byteX(float x) { return std::max(0.0f, x); }

// The current of a loop field up to its first "k"; a "k" is drawn over the
// blank of the " A" unit so that it reads kA.
void kiloCurrent(Node* face, const std::string& field, float y) {
    // "1.2kA" draws "1.2" in the value place and the "k" at x 128, where leftRow has put the unit.
    // Without a "k" the whole field is drawn, as substr then runs to the end. The row must have
    // been given " A" as its unit and the same y.
    const auto k = field.find('k');
    InstallationFace::text(face, field.substr(0, k), InstallationFace::BLACK, 56, y - 3, 24);
    if (k != std::string::npos) InstallationFace::text(face, "k", InstallationFace::BLACK, 128, y, 16);
}

// judge returns the first word it finds, so the order decides for a text holding more than one.
const InstallationFace::Judgement JUDGEMENTS[] = {
    {"PASS", InstallationFace::PASS_COLOUR, "Q113/good.png"},
    {"FAIL", InstallationFace::FAIL_COLOUR, "Q113/ng.png"},
    {"WARN", InstallationFace::WARN_COLOUR, "Q113/ex.png"},
};

} // namespace

// --- Frame --------------------------------------------------------------------------

Layout* InstallationFace::createFrame(float timeStep, Layout*& face) {
    // The clock moves on before anything is created, so time passes even when a layout cannot be
    // made. `face` may come back null; the basic drawing helpers then do nothing.
    clock_ += timeStep;
    auto* frame = Layout::create();
    face = Layout::create();
    if (!frame || !face) return frame;
    frame->setContentSize(Size(WIDTH + 2 * FRAME_MARGIN, HEIGHT + 2 * FRAME_MARGIN));
    face->setContentSize(Size(WIDTH, HEIGHT));
    face->setPosition(Vec2(FRAME_MARGIN, FRAME_MARGIN));
    face->setName("face");
    frame->addChild(face);
    return frame;
}

Node* InstallationFace::frameFor(const std::string& record, float timeStep, Fields& f, Node*& face) {
    btframework::StringUtils::split(record, ",", f);
    Layout* inner = nullptr;
    Node* frame = createFrame(timeStep, inner);
    // A record that ends before the function field gets a null face. The caller still receives the
    // frame, with its inner layout left empty.
    face = f.size() > FUNCTION ? inner : nullptr;
    return frame;
}

// --- Drawing helpers ----------------------------------------------------------------

Label* InstallationFace::text(Node* face, const std::string& text, const engine::Color3B& colour, float x, float y,
                              float size) {
    // Labels are placed by their centre, so half the width is added to make x the left edge; y
    // stays the vertical middle of the text. The size is in display units, hence the doubling.
    if (!face) return nullptr;
    auto* label = Label::createWithTTF(text, FONT, 2 * size);
    if (!label) return nullptr;
    label->setTextColor(engine::Color4B(colour));
    label->setPosition(px(x) + label->getContentSize().width / 2, py(y));
    face->addChild(label);
    return label;
}

// Here x and y mean the upper left corner of the picture, unlike text(), whose y is the middle of
// the line. The picture keeps its own pixel size.
Sprite* InstallationFace::icon(Node* face, const std::string& path, float x, float y) {
    if (!face) return nullptr;
    auto* sprite = Sprite::create(path);
    if (!sprite) return nullptr;
    const Size s = sprite->getContentSize();
    sprite->setPosition(px(x) + s.width / 2, py(y) - s.height / 2);
    sprite->setName(path);
    face->addChild(sprite);
    return sprite;
}

// The end points are display units, but the radius goes to the draw node as it stands, without
// doubling.
void InstallationFace::line(Node* face, const engine::Color4F& colour, float x1, float y1, float x2, float y2,
                            float radius) {
    if (!face) return;
    auto* node = engine::DrawNode::create();
    if (!node) return;
    node->drawSegment(Vec2(px(x1), py(y1)), Vec2(px(x2), py(y2)), radius, colour);
    node->setName("line");
    face->addChild(node);
}

// x and y are the upper left corner. The rectangle measures 2w by 2h pixels, so its centre lies w
// and h pixels from that corner.
void InstallationFace::box(Node* face, float x, float y, float w, float h, const engine::Color3B& colour) {
    if (!face) return;
    auto* sprite = Sprite::create();
    if (!sprite) return;
    sprite->setTextureRect(engine::Rect(0, 0, 2 * w, 2 * h));
    sprite->setColor(colour);
    sprite->setPosition(px(x) + w, py(y) - h);
    sprite->setName("box");
    face->addChild(sprite);
}

Label* InstallationFace::centredText(Node* face, const std::string& text, const engine::Color3B& colour, float left,
                                     float span, float y, float size, bool whole) {
    // Drawn at `left` first, because the width is known once the label exists; then it is moved.
    Label* label = InstallationFace::text(face, text, colour, left, y, size);
    if (!label) return nullptr;
    const float width = label->getContentSize().width;
    // A label 98 pixels wide takes 49 units. In a span of 80 from 0 it starts at (80 - 49) / 2 =
    // 15.5, or at 15 when `whole` is set. A text wider than the span hangs over equally on both
    // sides.
    float x = left + (span - width / 2) / 2;
    if (whole) x = std::trunc(x);
    label->setPosition(px(x) + width / 2, py(y));
    return label;
}

// Works in pixels on the label as drawn, scale included. With its left edge at 100, a width of 250
// and the right bound at 300, shrinking scales by 200 / 250 = 0.8 and keeps the left edge. Without
// it the label keeps its size and moves, so that its left edge ends at 50.
void InstallationFace::keepLeftOf(Label* label, float limit, bool shrink) {
    if (!label) return;
    const float width = label->getContentSize().width * label->getScale();
    const float left = label->getPositionX() - width / 2;
    const float right = px(limit - TEXT_GAP);
    if (left + width <= right) return;
    // When the label starts at or beyond the bound there is no width left to shrink into, so it is
    // moved instead.
    if (shrink && right > left) {
        label->setScale(label->getScale() * (right - left) / width);
        label->setPositionX((left + right) / 2);
    } else {
        label->setPositionX(right - width / 2);
    }
}

namespace {

// A label's width in display units, as drawn.
float widthOf(const Label* label) { return label ? label->getContentSize().width * label->getScale() / 2 : 0.0f; }

// Places a label by its left edge (display units), keeping its line.
void placeLeft(Label* label, float x) { label->setPositionX(px(x) + widthOf(label)); }

// Shrinks a label to `width` display units where it is wider, by its left edge x.
void fitFrom(Label* label, float x, float width) {
    // A width of zero or less leaves the scale alone, since it would make the label vanish or
    // flip.
    if (widthOf(label) > width && width > 0) label->setScale(label->getScale() * width / widthOf(label));
    placeLeft(label, x);
}

// Where a text splits into two lines: at the blank or before the "(" that
// leaves the longer line shortest, counting a character of three or more
// bytes (a full-width one) twice; npos without one.
std::size_t lineBreak(const std::string& text) {
    // Running totals, one entry more than there are bytes, so that the width of a stretch is a
    // difference of two entries. For "LOOP HIGH (L-PE)" the blank at 4 leaves 4 and 11 cells, the
    // blank at 9 leaves 9 and 6, and the bracket at 10 leaves 10 and 6; the result is 9.
    std::vector<std::size_t> cells{0}; // cells before each byte
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // In UTF-8 a byte from 0xE0 up leads a character of three or more bytes and counts 2.
        // Continuation bytes count 0, so a character is counted once, at its lead byte.
        const int lead = c >= 0xE0 ? 2 : (c & 0xC0) == 0x80 ? 0 : 1;
        cells.push_back(cells.back() + lead);
    }
    // Starting from the full width means that a break has to make the longer line shorter. On a
    // tie the earlier break stays.
    std::size_t best = std::string::npos, bestLonger = cells.back();
    // Begins at 1 so that a leading "(" does not give an empty first line.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '(') continue;
        // A blank is swallowed by the break, while a "(" opens the second line.
        const std::size_t second = cells.back() - cells[text[i] == ' ' ? i + 1 : i];
        const std::size_t longer = std::max(cells[i], second);
        if (longer < bestLonger) {
            best = i;
            bestLonger = longer;
        }
    }
    return best;
}

} // namespace

// Draws "(", the text and ")" so that they end by `limit` where there is room. Three cases arise:
// the text fits, it is shrunk on one line, or it is split into two smaller lines with "(" on the
// first and ")" on the second.
void InstallationFace::bracketedText(Node* face, const std::string& text, const engine::Color3B& colour, float x,
                                     float y, float size, float limit) {
    Label* open = InstallationFace::text(face, "(", colour, x, y, size);
    Label* body = InstallationFace::text(face, text, colour, x + widthOf(open), y, size);
    if (!open || !body) return;
    const float bracket = widthOf(open); // ")" is as wide
    float left = x + bracket;
    // Room for the text alone, with the closing bracket's width already set aside.
    const float room = limit - left - bracket;
    float closeY = y, closeSize = size;
    const std::size_t split = lineBreak(text);
    // The width at the smaller size is estimated in proportion. A text that would fit on one line
    // at that size is not split, but shrunk by the fitFrom call near the end.
    if (widthOf(body) * TWO_LINE_SIZE / size > room && split != std::string::npos) {
        // Two lines of the smaller size.
        const float half = TWO_LINE_SIZE / 2;
        open->setFontSize(2 * TWO_LINE_SIZE);
        open->setPositionY(py(y - half));
        placeLeft(open, x);
        // The bracket has become narrower with its new font size, so the left edge must be taken
        // again before the lines are fitted.
        left = x + widthOf(open);
        body->setString(text.substr(0, split));
        body->setFontSize(2 * TWO_LINE_SIZE);
        body->setPositionY(py(y - half));
        fitFrom(body, left, limit - left - widthOf(open));
        const std::size_t rest = text[split] == ' ' ? split + 1 : split;
        // From here `body` is the second line, so the final fit and the closing bracket refer to
        // it; the first line was fitted above.
        body = InstallationFace::text(face, text.substr(rest), colour, left, y + half, TWO_LINE_SIZE);
        if (!body) return;
        closeY = y + half;
        closeSize = TWO_LINE_SIZE;
    }
    fitFrom(body, left, limit - left - widthOf(open));
    InstallationFace::text(face, ")", colour, left + widthOf(body), closeY, closeSize);
}

// Measures with a label that is not added to the face. Returns 0 when the label cannot be made.
float InstallationFace::textWidth(const std::string& text, float size) {
    auto* label = Label::createWithTTF(text, FONT, 2 * size);
    return label ? label->getContentSize().width / 2 : 0.0f;
}

// Uses pixels directly, not display units: a plate of 160 by 40 in the upper left corner. The
// label is 4 pixels narrower and shrinks, so a long title stays inside the plate.
void InstallationFace::drawFuncname(Node* face, const std::string& text) {
    if (!face) return;
    if (auto* plate = engine::Scale9Sprite::create(FKEY_PICTURE)) {
        plate->setScale9Enabled(true);
        plate->setContentSize(Size(160, 40));
        plate->setPosition(80, HEIGHT - 20);
        plate->setName("funcname");
        face->addChild(plate);
    }
    auto* label = Label::createWithTTF(text, FONT, 32, Size(156, 40), engine::TextHAlignment::CENTER,
                                       engine::TextVAlignment::CENTER);
    if (!label) return;
    label->setOverflow(Label::Overflow::SHRINK);
    label->setTextColor(engine::Color4B(BLACK));
    label->setPosition(80, HEIGHT - 20);
    face->addChild(label);
}

// Keys count from 1 and are 80 units wide, so key 2 starts at 80. A missing plate picture does not
// keep the label from being drawn.
void InstallationFace::drawFKey(Node* face, int k, const std::string& label) const {
    if (!face || k < 1) return;
    const float left = 80.0f * static_cast<float>(k - 1);
    if (auto* plate = engine::Scale9Sprite::create(FKEY_PICTURE)) {
        plate->setScale9Enabled(true);
        plate->setContentSize(Size(160, 40));
        plate->setPosition(px(left) + 80, py(220) - 20);
        plate->setName("fkey" + std::to_string(k));
        face->addChild(plate);
    }
    if (traits_.keyCentring == KeyCentring::MEASURED_WIDTH) {
        centredText(face, label, BLACK, left, 80, 230, 16, false);
    } else {
        // Assumes 8 units a character: "0.4Ω" counts 4, giving (80 - 32) / 2 = 24 from the key's
        // left edge. More than 10 characters make the offset negative, and the label starts left
        // of its key.
        text(face, label, BLACK, static_cast<float>((80 - 8 * keyCharacters(label)) / 2) + left, 230, 16);
    }
}

// A lamp lights on an exact match: "LIVE" for the first two, "NG" for the last. Other texts,
// including the \"\" of a short record, show the unlit picture.
void InstallationFace::drawWiringIndicator(Node* face, const std::string& lpe, const std::string& ln,
                                           const std::string& wiring) {
    text(face, "L-PE", BLACK, 172, 211, 16);
    text(face, " L-N", BLACK, 220, 211, 16);
    icon(face, lpe == "LIVE" ? "Q113/wiring_live.png" : "Q113/wiring_nolive.png", 204, 203);
    icon(face, ln == "LIVE" ? "Q113/wiring_live.png" : "Q113/wiring_nolive.png", 252, 203);
    icon(face, "Q113/wiring_ng_mark.png", 276, 203);
    icon(face, wiring == "NG" ? "Q113/wiring_ng.png" : "Q113/wiring_nolive.png", 300, 203);
}

// --- Common elements ----------------------------------------------------------------

void InstallationFace::upperReadout(Node* face, const std::string& unit, const std::string* value) {
    // The line and unit are drawn even without a value, so the layout stands while a reading is
    // still missing; null marks a field that is not in the record. lowerReadout has the same
    // layout 26 units further down.
    line(face, BLACK_LINE, 215, 165, 315, 165);
    text(face, unit, BLACK, 288, 158, 16);
    if (value) text(face, *value, BLACK, 215, 155, 24);
}

void InstallationFace::lowerReadout(Node* face, const std::string& unit, const std::string* value) {
    line(face, BLACK_LINE, 215, 191, 315, 191);
    text(face, unit, BLACK, 288, 184, 16);
    if (value) text(face, *value, BLACK, 215, 181, 24);
}

// y is the middle of the caption. The larger value text sits 3 units higher and the rule 7 lower;
// callers space rows 26 apart (158, 184, 210). A null value leaves the space free for a caller
// that writes its own.
void InstallationFace::leftRow(Node* face, float y, const std::string& caption, const std::string& unit,
                               const std::string* value) {
    line(face, BLACK_LINE, 4, y + 7, 155, y + 7);
    text(face, caption, BLACK, 4, y, 16);
    text(face, unit, BLACK, 128, y, 16);
    if (value) text(face, *value, BLACK, 56, y - 3, 24);
}

// "PASS:0.5" draws "0.5" and the check mark. With another first word the text appears without a
// mark, and a field without ":" draws no text.
void InstallationFace::comparator(Node* face, const std::string& field, float textX, float checkX) {
    std::vector<std::string> parts;
    btframework::StringUtils::split(field, ":", parts);
    if (parts.size() >= 2) text(face, parts[1], BLACK, textX, 210, 16);
    if (parts[0] == "PASS") icon(face, "Q113/check.png", checkX, 203);
}

void InstallationFace::buzzerMark(Node* face, const std::string& buzzer, float x) {
    // The on picture is the default: an empty or unknown text also shows it, and "OFF" alone
    // changes it.
    icon(face, buzzer == "OFF" ? "Q113/bzr_off.png" : "Q113/bzr_on.png", x, 220);
}

// --- Bar graphs ---------------------------------------------------------------------

void InstallationFace::barPicture(Node* face, const std::string& path) {
    // Places the picture at the left edge and BAR_TOP after scaling. Scale and level pictures go
    // through here, so they lie on top of one another without offsets of their own.
    if (!face) return;
    auto* sprite = Sprite::create(path);
    if (!sprite) return;
    const Size s = sprite->getContentSize();
    sprite->setScale(BAR_SCALE);
    sprite->setPosition(s.width * BAR_SCALE / 2, py(BAR_TOP) - s.height * BAR_SCALE / 2);
    sprite->setName(path);
    face->addChild(sprite);
}

std::string InstallationFace::barLevelPicture(int level) {
    char path[32];
    std::snprintf(path, sizeof path, "standard/bar_l%02d.png", level);
    return path;
}

// The ">" is looked for first, so "> 1999" counts as over range and is not read as a number. The
// caller chooses what an empty text means, because the two bar graphs need different answers.
double InstallationFace::barValue(const std::string& text, double empty, double overRange) {
    const std::string t = MeterModel::trimmed(text);
    if (t.find('>') != std::string::npos) return overRange;
    if (t.empty()) return empty;
    return MeterModel::leadingNumber(t);
}

int InstallationFace::insulationLevel(float value) {
    // The first threshold above the value decides, so a low value gives a high level. 0.05 is
    // first below 0.0595 at k = 4, giving level 38. From 199.95 up no threshold is left and the
    // result is 0, which stands for no bar.
    for (int k = 0; k < INSULATION_LEVELS; ++k)
        if (value < INSULATION_THRESHOLDS[k]) return 42 - k;
    return 0;
}

int InstallationFace::insulationLevel(const std::string& value, const std::string& range) {
    // Empty and over-range texts become 10000, which stays beyond the last threshold even after
    // the division by 10, so neither draws a bar.
    float v = static_cast<float>(barValue(value, 10000, 10000));
    // The thresholds serve three scales. At "500V" a reading of 5 is looked up as 0.5, which gives
    // k = 14 and level 28.
    if (range == "1000V" || range == "500V") v /= 10;
    return insulationLevel(v);
}

int InstallationFace::spdLevel(double value) {
    // Searching from the top finds the highest step reached. 1000 misses 41 (1024.5) but meets 40
    // (999.5); below 24.5 the level is 0.
    for (int n = 41; n >= 1; --n)
        if (value >= 25.0 * n - 0.5) return n;
    return 0;
}

// --- Animations ---------------------------------------------------------------------

void InstallationFace::drawMeasuring(Node* face, int type, float x, float y) {
    if (type == MEAS_RESET) {
        // Leaves a type that differs from the moving ones, so the next mark starts again at its
        // first frame.
        measType_ = MEAS_RESET;
        measFrame_ = 0;
        measTime_ = 0;
        return;
    }
    // The restart also keeps the index in range: the wait dial reaches frame 7, while the blinks
    // have two frames.
    if (type != measType_) {
        measFrame_ = 0;
        measTime_ = static_cast<float>(clock_);
    }
    measType_ = type;
    const MeasFrames* frames = measFramesOf(type);
    if (!frames) return;
    const auto count = static_cast<int>(frames->pictures.size());
    if (clock_ - measTime_ >= frames->holds[static_cast<std::size_t>(measFrame_)]) {
        measFrame_ = (measFrame_ + 1) % count;
        measTime_ = static_cast<float>(clock_);
    }
    icon(face, frames->pictures[static_cast<std::size_t>(measFrame_)], x, y);
}

// Call it on each redraw with the present state. Clearing `warn` stops the blink, and the next
// warning starts with a full dark phase.
void InstallationFace::updateWarning(Node* face, bool warn, bool noLamp) {
    if (!warn) {
        warnRunning_ = false;
        warnTime_ = 0;
        return;
    }
    if (!warnRunning_) {
        warnRunning_ = true;
        warnPhase_ = false;
        warnTime_ = static_cast<float>(clock_);
    }
    if (clock_ - warnTime_ >= (warnPhase_ ? WARNING_LIT : WARNING_DARK)) {
        warnPhase_ = !warnPhase_;
        warnTime_ = static_cast<float>(clock_);
    }
    icon(face, "Q113/live.png", 216, 168);
    // The yellow box comes after the picture and so lies over it. noLamp hides the box, but the
    // phase keeps running.
    if (warnPhase_ && !noLamp) box(face, 245, 174, 60, 28, YELLOW);
}

void InstallationFace::drawNoise(Node* face, int level) const {
    if (level == 0) return;
    // Levels 1 and 2 have their own pictures; the remaining non-zero levels use the third.
    icon(face, NOISE_PICTURES[level == 1 ? 0 : level == 2 ? 1 : 2], 161, 143);
    // Reads the blink phase without changing it; loopNoise does the timing.
    if (noise_.blinkPhase) box(face, 164, 165, 44, 24, YELLOW);
}

// Draws the dial from the waiting time that loopNoise has stored, so that must be updated first.
void InstallationFace::redrawMesuring(Node* face) const {
    const int t = noise_.type;
    // A step lasts 0.5, 1 or 1.5 s for types 1, 2 and 3. The range test also prevents a division
    // by zero for type 0. Type 2 after 3000 ms gives k = 3: picture 3 with 7 - 3 = 4 squares
    // covered.
    const std::uint64_t k = (t >= 1 && t <= 3) ? noise_.waitMs / (static_cast<std::uint64_t>(t) * 500) : 0;
    char path[32];
    // Past step 7 the number falls back to picture 0, and with no squares left to cover the dial
    // shows whole.
    std::snprintf(path, sizeof path, "Q113/wait_%03d.png", k <= 7 ? static_cast<int>(k) : 0);
    icon(face, path, 0, WAIT_TOP);
    const int squares = k <= 6 ? 7 - static_cast<int>(k) : 0;
    for (int i = 0; i < squares; ++i) {
        const Square& s = WAIT_SQUARES[i];
        box(face, s.x1, s.y1 + WAIT_TOP, s.x2 - s.x1 + 1, s.y2 - s.y1 + 1, WHITE);
    }
}

// --- Bar graphs on values ------------------------------------------------------------

void InstallationFace::insulationBar(Node* face, const std::string& value, const std::string& range) {
    barPicture(face, range == "1000V"  ? "standard/bar_scale2000.png"
                     : range == "500V" ? "standard/bar_scale1000.png"
                                       : "standard/bar_scale200.png");
    // Added after the scale, so the bar lies over it. Level 0 adds nothing.
    if (const int level = insulationLevel(value, range)) barPicture(face, barLevelPicture(level));
}

void InstallationFace::spdBar(Node* face, const std::string& value) {
    // An over-range text is still read as 10000 below, so it gets this picture and the top level
    // 41 as well.
    if (has(MeterModel::trimmed(value), ">")) barPicture(face, "standard/bar_spd_ol.png");
    barPicture(face, "standard/bar_scale_spd.png");
    if (const int level = spdLevel(barValue(value, 0, 10000))) barPicture(face, barLevelPicture(level));
}

// --- Faces shared by both models ---------------------------------------------------

const std::string* InstallationFace::valueIf(const Fields& f, std::size_t i) {
    // An empty field that is in the record gives a pointer to \"\", not null. The pointer refers
    // to `f` and is good while that stays unchanged.
    return f.size() > i ? &at(f, i) : nullptr;
}

// Strips the unit from an RCD reading: "1.5s" gives "1.5" with time unit " s", and "12.3ms" gives
// "12.3" with "ms". The time unit is also "ms" for a current or a voltage, where the caller has to
// know what it shows.
std::string InstallationFace::rcdResult(const std::string& field, std::string& timeUnit) {
    std::string value = field;
    timeUnit = "ms";
    auto cut = [&value](const char* unit) {
        const auto p = value.find(unit);
        if (p == std::string::npos) return false;
        value = value.substr(0, p);
        return true;
    };
    // Must come before the cut at "s", which would otherwise match inside "ms" and leave "12.3m".
    cut("ms");
    if (cut("s")) timeUnit = " s";
    cut("mA");
    cut("V");
    return value;
}

// The field positions are parameters, so the caller names where its record holds them. A limit
// text of more than 6 bytes gets a warning mark and starts further left.
void InstallationFace::rcdWarnings(Node* face, const Fields& f, std::size_t nPe, std::size_t ul) {
    if (f.size() > nPe && !at(f, nPe).empty()) {
        icon(face, "Q113/warn.png", 218, 46);
        text(face, "N-PE HiΩ", BLACK, 236, 54, 16);
    }
    if (f.size() > ul) {
        const bool longLimit = at(f, ul).size() > 6;
        if (longLimit) icon(face, "Q113/warn.png", 210, 62);
        text(face, at(f, ul), BLACK, longLimit ? 228 : 252, 70, 16);
    }
}

// Looks for a word anywhere in the text; fewer than 4 bytes cannot hold one. The result points
// into the static table, and null means no judgement, for which loopHead falls back to the plain
// box colour.
const InstallationFace::Judgement* InstallationFace::judge(const std::string& text, bool withWarn) {
    if (text.size() < 4) return nullptr;
    for (const auto& j : JUDGEMENTS)
        if ((withWarn || std::string(j.word) != "WARN") && has(text, j.word)) return &j;
    return nullptr;
}

// Captions and rules appear whatever the record holds, and values as far as it reaches.
void InstallationFace::voltsFace(Node* face, const std::string& title, const Fields& f) {
    drawFuncname(face, title);
    valueBox(face);
    text(face, "L-PE", BLACK, 4, 127, 24);
    text(face, " V", BLACK, 239, 127, 24);
    if (f.size() > VOLTS_L_PE) mainValue(face, at(f, VOLTS_L_PE));
    upperReadout(face, "Hz", valueIf(f, VOLTS_HZ));
    leftRow(face, 184, "L-N", "V", valueIf(f, VOLTS_L_N));
    leftRow(face, 210, "N-PE", "V", valueIf(f, VOLTS_N_PE));
}

// Returns the direction, 1 or -1, or 0 when the text names neither order; then nothing is drawn
// and the angle is kept.
int InstallationFace::phaseDisc(Node* face, const std::string& rotation, float dt) {
    const int turn = has(rotation, "1.2.3") ? 1 : has(rotation, "3.2.1") ? -1 : 0;
    if (turn == 0) return 0;
    if (auto* sprite = icon(face, turn > 0 ? "Q113/phase_normal.png" : "Q113/phase_reverse.png", 0, 86))
        sprite->setRotation(phaseAngle_);
    // One turn takes 1.2 s, so a dt of 0.1 adds 30 degrees. The sprite shows the angle from before
    // this step, and a dt of 0 leaves the disc still.
    phaseAngle_ += static_cast<float>(turn) * dt * 360.0f / 1.2f;
    return turn;
}

// DAR and PI share one line in two halves, from 4 and from 96, with values 28 units after their
// captions.
void InstallationFace::insulationRows(Node* face, const Fields& f) {
    leftRow(face, 158, "1min", "MΩ", valueIf(f, INSU_1MIN));
    line(face, BLACK_LINE, 4, 191, 91, 191);
    text(face, "DAR", BLACK, 4, 184, 16);
    if (f.size() > INSU_DAR) text(face, at(f, INSU_DAR), BLACK, 32, 181, 24);
    line(face, BLACK_LINE, 96, 191, 183, 191);
    text(face, "PI", BLACK, 96, 184, 16);
    if (f.size() > INSU_PI) text(face, at(f, INSU_PI), BLACK, 124, 181, 24);
    icon(face, "Q113/time.png", 4, 193);
    line(face, BLACK_LINE, 4, 217, 91, 217);
    if (f.size() > INSU_TIME) text(face, at(f, INSU_TIME), BLACK, 32, 207, 24);
}

// A dt of 0 or a status other than "MEAS" shows no mark and resets the animation, so the next
// measurement starts at its first frame.
void InstallationFace::liveMark(Node* face, const Fields& f, int type, float x, float dt) {
    if (dt > 0 && f.size() > STATUS && at(f, STATUS) == "MEAS")
        drawMeasuring(face, type, x, 86);
    else
        drawMeasuring(face, MEAS_RESET, 0, 0);
}

// Comes first on both loop faces: the value box takes the judgement's colour and must lie under
// the mark and the value.
void InstallationFace::loopHead(Node* face, const Fields& f, const char* title) {
    const Judgement* j = f.size() > LOOP_LIMIT ? judge(at(f, LOOP_LIMIT), true) : nullptr;
    drawFuncname(face, title);
    valueBox(face, j ? j->colour : VALUE_BOX);
    unitLabel(face, " Ω");
    if (j) icon(face, j->mark, 265, 87);
    if (f.size() > LOOP_VALUE) mainValue(face, at(f, LOOP_VALUE));
}

// The limit text (centred on x 80), the protection and the pair (right-aligned).
void InstallationFace::loopTexts(Node* face, const Fields& f) {
    // A lone ";" stands for a limit with no text. Of the rest, the part before the first ";" is
    // drawn, and a field without one draws nothing.
    if (f.size() > LOOP_LIMIT && at(f, LOOP_LIMIT) != ";") {
        std::vector<std::string> parts;
        btframework::StringUtils::split(at(f, LOOP_LIMIT), ";", parts);
        if (parts.size() >= 2)
            text(face, parts[0], BLACK, byteX((160.0f - 8.0f * static_cast<float>(parts[0].size())) / 2), 56, 16);
    }
    // Right-aligned at 316 by 8 units a byte: 10 bytes start at 236. From 40 bytes on byteX holds
    // the start at 0.
    for (const auto& [field, y] : {std::pair{LOOP_PROT, 48.0f}, std::pair{LOOP_PAIR, 64.0f}})
        if (f.size() > field)
            text(face, at(f, field), BLACK, byteX(316.0f - 8.0f * static_cast<float>(at(f, field).size())), y, 16);
}

void InstallationFace::loopHighFace(Node* face, const Fields& f, float dt) {
    loopHead(face, f, "LOOP HIGH");
    // The row gets no value here because kiloCurrent writes it, with the "k" apart from the
    // number.
    leftRow(face, 158, has(at(f, LOOP_MODE), "L-PE") ? "PFC" : "PSC", " A", nullptr);
    if (f.size() > LOOP_PFC) kiloCurrent(face, at(f, LOOP_PFC), 158);
    upperReadout(face, "V", valueIf(f, LOOP_MAINS));
    lowerReadout(face, "Hz", valueIf(f, LOOP_HZ));
    if (f.size() > LOOP_MODE) {
        // Mode plates: the mode before its first blank, and after it up to a ":".
        std::string s = at(f, LOOP_MODE), t;
        // "L-PE 3W:x" gives the plates "L-PE" and "3W". A mode without a blank fills the first
        // plate alone.
        if (const auto p = s.find(' '); p != std::string::npos) {
            t = MeterModel::trimmed(s.substr(p));
            s = MeterModel::trimmed(s.substr(0, p));
        }
        if (const auto q = t.find(':'); q != std::string::npos) t = MeterModel::trimmed(t.substr(0, q));
        drawFKey(face, 1, s);
        if (!t.empty()) drawFKey(face, 2, t);
    }
    loopTexts(face, f);
    liveMark(face, f, MEAS_WAIT, 0, dt);
    drawWiringIndicator(face, at(f, LOOP_L_PE), at(f, LOOP_L_N_WIRING), at(f, LOOP_WIRING));
}

void InstallationFace::loopAttFace(Node* face, const Fields& f, float dt) {
    loopHead(face, f, "LOOP ATT");
    leftRow(face, 158, "PFC", " A", nullptr);
    if (f.size() > LOOP_PFC) kiloCurrent(face, at(f, LOOP_PFC), 158);
    // The lower left rows belong to the three-wire mode; in other modes that area stays free.
    if (has(at(f, LOOP_MODE), "3W")) {
        leftRow(face, 184, "L-N", " Ω", valueIf(f, LOOP_L_N));
        leftRow(face, 210, "PSC", " A", nullptr);
        if (f.size() > LOOP_PSC) kiloCurrent(face, at(f, LOOP_PSC), 210);
    }
    upperReadout(face, "V", valueIf(f, LOOP_MAINS));
    lowerReadout(face, "Hz", valueIf(f, LOOP_HZ));
    if (f.size() > LOOP_MODE) drawFKey(face, 1, at(f, LOOP_MODE));
    if (f.size() > LOOP_PULSE) drawFKey(face, 2, at(f, LOOP_PULSE));
    loopTexts(face, f);
    loopNoise(face, f, dt);
    drawWiringIndicator(face, at(f, LOOP_L_PE), at(f, LOOP_L_N_WIRING), at(f, LOOP_WIRING));
}

// The noise level of the record, then the wait dial while measuring.
void InstallationFace::loopNoise(Node* face, const Fields& f, float dt) {
    NoiseState& n = noise_;
    const double now = clock_;
    const std::string& noise = at(f, LOOP_NOISE);
    const int level = has(noise, "1") ? 1 : has(noise, "2") ? 2 : has(noise, "3") ? 3 : 0;
    if (level != n.type) {
        // The waiting time starts when noise first appears. A change from level 1 to 2 keeps
        // startTime, so the elapsed time carries on and is divided into longer steps.
        if (n.type == 0) {
            n.startTime = static_cast<float>(now);
            n.waitMs = 0;
        }
        n.type = level;
        // The blink starts over with its dark phase at each change of level.
        n.blinkTime = static_cast<float>(now);
        n.blinkPhase = false;
        if (traits_.noiseMarkOnChange) drawNoise(face, level);
    }
    if (dt > 0 && f.size() > STATUS && at(f, STATUS) == "MEAS") {
        if (n.type >= 1 && n.type <= 3) {
            // startTime is a rounded float and may lie slightly after `now`. Without the lower
            // bound a negative value would be cast to an unsigned type.
            const double elapsed = std::max(0.0, now - static_cast<double>(n.startTime));
            // Rounds down to whole half seconds: 1.74 s gives 3.48, cut to 3, hence 1500 ms.
            n.waitMs = static_cast<std::uint64_t>(elapsed * 1000 / 500) * 500;
            redrawMesuring(face);
            if (now - static_cast<double>(n.blinkTime) >= (n.blinkPhase ? 0.25 : 0.75)) {
                n.blinkPhase = !n.blinkPhase;
                n.blinkTime = static_cast<float>(now);
            }
            drawNoise(face, n.type);
        } else {
            drawMeasuring(face, MEAS_WAIT, 0, 86);
        }
    } else {
        // Outside a measurement the noise mark stays visible but without its yellow area, and the
        // wait animation is put back to its start.
        n.blinkPhase = false;
        drawNoise(face, n.type);
        drawMeasuring(face, MEAS_RESET, 0, 0);
    }
}
