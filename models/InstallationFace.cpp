#include "models/InstallationFace.h"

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
float py(float y) { return InstallationFace::HEIGHT - 2 * y; }

const engine::Color4F BLACK_LINE{0, 0, 0, 1};

// Pictures and hold times of the measuring marks, by type.
struct MeasFrames {
    int type;
    std::vector<const char*> pictures;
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
    float x1, y1, x2, y2;
};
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
    int n = static_cast<int>(text.size());
    if (text.size() >= 2 && text.find(MeterModel::OMEGA) != std::string::npos) --n;
    return n;
}

} // namespace

// --- Frame --------------------------------------------------------------------------

Layout* InstallationFace::createFrame(float timeStep, Layout*& face) {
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

// --- Drawing helpers ----------------------------------------------------------------

Label* InstallationFace::text(Node* face, const std::string& text, const engine::Color3B& colour, float x, float y,
                              float size) {
    if (!face) return nullptr;
    auto* label = Label::createWithTTF(text, FONT, 2 * size);
    if (!label) return nullptr;
    label->setTextColor(engine::Color4B(colour));
    label->setPosition(px(x) + label->getContentSize().width / 2, py(y));
    face->addChild(label);
    return label;
}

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

void InstallationFace::line(Node* face, const engine::Color4F& colour, float x1, float y1, float x2, float y2,
                            float radius) {
    if (!face) return;
    auto* node = engine::DrawNode::create();
    if (!node) return;
    node->drawSegment(Vec2(px(x1), py(y1)), Vec2(px(x2), py(y2)), radius, colour);
    node->setName("line");
    face->addChild(node);
}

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

float InstallationFace::textWidth(const std::string& text, float size) {
    auto* label = Label::createWithTTF(text, FONT, 2 * size);
    return label ? label->getContentSize().width / 2 : 0.0f;
}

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
    float x = left + 40;
    if (traits_.keyCentring == KeyCentring::MEASURED_WIDTH)
        x = left + (80 - textWidth(label, 16)) / 2;
    else
        x = static_cast<float>((80 - 8 * keyCharacters(label)) / 2) + left;
    text(face, label, BLACK, x, 230, 16);
}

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
    line(face, BLACK_LINE, 215, 165, 315, 165);
    text(face, unit, BLACK, 288, 158, 16);
    if (value) text(face, *value, BLACK, 215, 155, 24);
}

void InstallationFace::lowerReadout(Node* face, const std::string& unit, const std::string* value) {
    line(face, BLACK_LINE, 215, 191, 315, 191);
    text(face, unit, BLACK, 288, 184, 16);
    if (value) text(face, *value, BLACK, 215, 181, 24);
}

void InstallationFace::leftRow(Node* face, float y, const std::string& caption, const std::string& unit,
                               const std::string* value) {
    line(face, BLACK_LINE, 4, y + 7, 155, y + 7);
    text(face, caption, BLACK, 4, y, 16);
    text(face, unit, BLACK, 128, y, 16);
    if (value) text(face, *value, BLACK, 56, y - 3, 24);
}

void InstallationFace::comparator(Node* face, const std::string& field, float textX, float checkX) {
    std::vector<std::string> parts;
    btframework::StringUtils::split(field, ":", parts);
    if (parts.size() >= 2) text(face, parts[1], BLACK, textX, 210, 16);
    if (parts[0] == "PASS") icon(face, "Q113/check.png", checkX, 203);
}

void InstallationFace::buzzerMark(Node* face, const std::string& buzzer, float x) {
    icon(face, buzzer == "OFF" ? "Q113/bzr_off.png" : "Q113/bzr_on.png", x, 220);
}

// --- Bar graphs ---------------------------------------------------------------------

void InstallationFace::barPicture(Node* face, const std::string& path) {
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

double InstallationFace::barValue(const std::string& text, double empty, double overRange) {
    const std::string t = MeterModel::trimmed(text);
    if (t.find('>') != std::string::npos) return overRange;
    if (t.empty()) return empty;
    return MeterModel::leadingNumber(t);
}

int InstallationFace::insulationLevel(double value) {
    for (int k = 0; k < INSULATION_LEVELS; ++k)
        if (value < static_cast<double>(INSULATION_THRESHOLDS[k])) return 42 - k;
    return 0;
}

int InstallationFace::spdLevel(double value) {
    for (int n = 41; n >= 1; --n)
        if (value >= 25.0 * n - 0.5) return n;
    return 0;
}

// --- Animations ---------------------------------------------------------------------

void InstallationFace::drawMeasuring(Node* face, int type, float x, float y) {
    if (type == MEAS_RESET) {
        measType_ = MEAS_RESET;
        measFrame_ = 0;
        measTime_ = 0;
        return;
    }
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
    if (warnPhase_ && !noLamp) box(face, 245, 174, 60, 28, YELLOW);
}

void InstallationFace::drawNoise(Node* face, int level) const {
    if (level == 0) return;
    icon(face, NOISE_PICTURES[level == 1 ? 0 : level == 2 ? 1 : 2], 161, 143);
    if (noise_.blinkPhase) box(face, 164, 165, 44, 24, YELLOW);
}

void InstallationFace::redrawMesuring(Node* face) const {
    const int t = noise_.type;
    const std::uint64_t k = (t >= 1 && t <= 3) ? noise_.waitMs / (static_cast<std::uint64_t>(t) * 500) : 0;
    char path[32];
    std::snprintf(path, sizeof path, "Q113/wait_%03d.png", k <= 7 ? static_cast<int>(k) : 0);
    icon(face, path, 0, WAIT_TOP);
    const int squares = k <= 6 ? 7 - static_cast<int>(k) : 0;
    for (int i = 0; i < squares; ++i) {
        const Square& s = WAIT_SQUARES[i];
        box(face, s.x1, s.y1 + WAIT_TOP, s.x2 - s.x1 + 1, s.y2 - s.y1 + 1, WHITE);
    }
}
