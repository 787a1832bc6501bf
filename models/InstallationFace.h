#pragma once
// The instrument face of the installation testers (OVKQ112BT, OVKQ113BT): a
// 640 x 480 copy of the instrument's screen rebuilt from one record on every
// frame, and the drawing helpers and animation state that every face shares.
// What differs between the two models is data: the Traits below, and each
// model's own builders (which Function shows what).
//
// Coordinates. Builders place everything in display units of 2 pixels, x
// from the face's left edge (0 to 320) and y from its top edge (0 to 240).
// A point (x, y) is the face point (2x, 480 - 2y) in engine coordinates
// (origin lower left); sizes double the same way, and so does a text's size.
// Pictures, plates and boxes are placed by their top-left corner, texts by
// their left edge and vertical middle:
//
//     text(face, "L-PE", BLACK, 4, 127, 24)   // label at font 48, left x 8 px,
//                                             // middle 480 - 254 = 226 px
//
// Nodes are named so that tests and callers can read a face: pictures by
// their path, boxes "box", lines "line", F-key plates "fkey1" to "fkey4",
// the title plate "funcname"; labels carry their text.
//
// Animation state lives here, not in the nodes, since the face is rebuilt
// from nothing on every frame; it lasts as long as its model object. The
// clock advances only by the time steps given to advance(); a step of 0 (a
// layout pass, the data-details screen) shows every animation in its
// current frame. Every animation makes at most one step per call.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "models/InstallationLineConverter.h"

namespace engine {
class Label;
class Node;
class Sprite;
namespace ui {
class Layout;
} // namespace ui
} // namespace engine

class InstallationFace {
public:
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 480;
    static constexpr float FRAME_MARGIN = 4;
    static constexpr const char* FONT = "fonts/mplus-1m-medium.ttf";
    static constexpr const char* FKEY_PICTURE = "Q113/fkey.png";

    static constexpr engine::Color3B BLACK{0, 0, 0};
    static constexpr engine::Color4F BLACK_LINE{0, 0, 0, 1};
    static constexpr engine::Color3B WHITE{255, 255, 255};
    static constexpr engine::Color3B YELLOW{255, 255, 0};
    static constexpr engine::Color3B VALUE_BOX{218, 218, 170};
    static constexpr engine::Color3B PASS_COLOUR{109, 182, 170};
    static constexpr engine::Color3B FAIL_COLOUR{218, 36, 0};
    static constexpr engine::Color3B WARN_COLOUR{255, 182, 0};

    // How an F-key plate centres its text: by the text's measured width, or
    // by its byte count at 8 units a character ("Ω" counted once).
    enum class KeyCentring { MEASURED_WIDTH, BYTE_COUNT };
    struct Traits {
        KeyCentring keyCentring;
        // The loop face draws the noise mark once more when the noise level
        // changes (before the measuring part draws it again).
        bool noiseMarkOnChange = true;
    };

    // Kinds of measuring mark: 1 slow blink, 2 even blink, 3 wait animation;
    // RESET clears the state; any other value draws nothing.
    enum MeasType : int { MEAS_RESET = -1, MEAS_SLOW_BLINK = 1, MEAS_EVEN_BLINK = 2, MEAS_WAIT = 3 };

    explicit InstallationFace(const Traits& traits) : traits_(traits) {}

    // --- Frame ------------------------------------------------------------------
    // Adds the time step to the clock; then the 648 x 488 frame with the empty
    // 640 x 480 face at (4, 4) in it. `face` receives the inner layout.
    engine::ui::Layout* createFrame(float timeStep, engine::ui::Layout*& face);
    double clock() const { return clock_; }
    // A model's face: the frame, and the builder of the first row whose
    // Function (field 7) the record holds exactly, called with the face,
    // the fields and the time step; a record of fewer than 8 fields or with
    // another Function leaves the face empty.
    template <class Owner>
    struct BuilderRow {
        const char* function;
        void (Owner::*builder)(engine::Node*, const std::vector<std::string>&, float);
    };
    template <class Owner, std::size_t N>
    engine::Node* build(Owner& owner, const BuilderRow<Owner> (&rows)[N], const std::string& record, float timeStep);

    // --- Drawing helpers (display units) ----------------------------------------
    static engine::Label* text(engine::Node* face, const std::string& text, const engine::Color3B& colour, float x,
                               float y, float size);
    static engine::Sprite* icon(engine::Node* face, const std::string& path, float x, float y);
    // A segment of the given radius in pixels (the stroke is twice as wide).
    static void line(engine::Node* face, const engine::Color4F& colour, float x1, float y1, float x2, float y2,
                     float radius = 1);
    // A filled rectangle: top-left (x, y), size w x h.
    static void box(engine::Node* face, float x, float y, float w, float h, const engine::Color3B& colour);
    // Width in display units of a text drawn at `size` (half its pixel width).
    static float textWidth(const std::string& text, float size);
    // A text centred in the span [left, left + span] by its own width, the
    // label made once and measured where it stands; `whole` rounds the left
    // edge toward zero to a whole display unit.
    static engine::Label* centredText(engine::Node* face, const std::string& text, const engine::Color3B& colour,
                                      float left, float span, float y, float size, bool whole);
    // Keeps a text clear of the neighbour that starts at `limit` (display
    // units), TEXT_GAP before it (about a blank of a size 16 text, so that
    // the two read apart; at 1 the glyphs nearly met): a caption that would
    // run into it is shrunk where it stands (shrink), a unit is moved left;
    // one already clear is left as it is.
    static constexpr float TEXT_GAP = 3;
    static void keepLeftOf(engine::Label* label, float limit, bool shrink);
    // A text in brackets on the line y: "(" at x, the text right after it and
    // ")" right after the text, ending by `limit` (display units). A text
    // too wide is shrunk to fit; one that would shrink below
    // TWO_LINE_SIZE goes on two lines of that size, split at the blank or
    // before the "(" nearest its middle, "(" before the first and ")" after
    // the second.
    static constexpr float TWO_LINE_SIZE = 12;
    static void bracketedText(engine::Node* face, const std::string& text, const engine::Color3B& colour, float x,
                              float y, float size, float limit);

    // The title plate at the top-left corner: 160 x 40 pixels, the text
    // shrunk to fit in its middle.
    static void drawFuncname(engine::Node* face, const std::string& text);
    // F-key plate k (1 to 4) of 80 x 20 units along the bottom edge, text at
    // y 230 in size 16, centred by the traits' rule.
    void drawFKey(engine::Node* face, int k, const std::string& text) const;
    // "L-PE", " L-N" and the four wiring pictures along the bottom.
    static void drawWiringIndicator(engine::Node* face, const std::string& lpe, const std::string& ln,
                                    const std::string& wiring);

    // --- Common elements --------------------------------------------------------
    static void valueBox(engine::Node* face, const engine::Color3B& colour = VALUE_BOX) {
        box(face, 56, 86, 208, 56, colour);
    }
    static void unitLabel(engine::Node* face, const std::string& unit) { text(face, unit, BLACK, 239, 127, 24); }
    static void mainValue(engine::Node* face, const std::string& value) { text(face, value, BLACK, 56, 114, 60); }
    // The readout rows right of the value box: line, unit, value (a null
    // value draws only the line and unit).
    static void upperReadout(engine::Node* face, const std::string& unit, const std::string* value);
    static void lowerReadout(engine::Node* face, const std::string& unit, const std::string* value);
    // A left-hand row: line from (4, y + 7) to (155, y + 7), caption at
    // (4, y), unit at (128, y) in size 16 (value, when given, at (56, y - 3)
    // in size 24).
    static void leftRow(engine::Node* face, float y, const std::string& caption, const std::string& unit,
                        const std::string* value);
    // A comparator field "judgement:text": the second part at (textX, 210),
    // "Q113/check.png" at (checkX, 203) when the first part is "PASS".
    static void comparator(engine::Node* face, const std::string& field, float textX, float checkX);
    static void buzzerMark(engine::Node* face, const std::string& buzzer, float x);

    // --- Bar graphs -------------------------------------------------------------
    static constexpr float BAR_SCALE = 32.0f / 41.0f;
    static constexpr float BAR_TOP = 30;
    static constexpr int INSULATION_LEVELS = 41;
    // A scale or level picture of the bar graph, scaled and put at its place.
    static void barPicture(engine::Node* face, const std::string& path);
    // "standard/bar_l%02d.png" for a level (1 to 42).
    static std::string barLevelPicture(int level);
    // The bar reading of a value text: trimmed; over-range (holds ">") gives
    // `overRange`, empty gives `empty`, else its leading number (0 for none).
    static double barValue(const std::string& text, double empty, double overRange);
    // Level of an insulation value (in the scale's units): 42 - k for the
    // first threshold k above it; 0 (no level) at or beyond the last. The
    // value is single precision as the thresholds are, so a reading of
    // exactly a threshold's text is at that threshold, not below it.
    static int insulationLevel(float value);
    // The level of a value text on the scale of its range ("1000V" and
    // "500V" in tens of the text's MΩ).
    static int insulationLevel(const std::string& value, const std::string& range);
    // Level of a surge-protector voltage: the greatest n in 1..41 with value
    // >= 25 n - 0.5; 0 below 24.5.
    static int spdLevel(double value);

    // The insulation bar on field 9 (value) and the range ("1000V" and
    // "500V" read a tenth on the 2000 and 1000 scales); the surge-protector
    // bar on field 9 (over-range adds the OL mark).
    static void insulationBar(engine::Node* face, const std::string& value, const std::string& range);
    static void spdBar(engine::Node* face, const std::string& value);

    // --- Faces shared by both models ----------------------------------------------
    // The RCD result rule: the value cut before "ms", then "s" (time unit
    // " s", else "ms"), then "mA", then "V".
    static std::string rcdResult(const std::string& field, std::string& timeUnit);
    using Fields = std::vector<std::string>;
    // Field i of a record that has it, else null.
    static const std::string* valueIf(const Fields& f, std::size_t i);
    // The RCD warnings: the N-PE high-resistance mark (when field nPe holds
    // a text) and the touch-voltage limit of field ul, with a warning mark
    // when it is longer than 6 bytes.
    static void rcdWarnings(engine::Node* face, const Fields& f, std::size_t nPe, std::size_t ul);
    // Judgement of a text: PASS, FAIL and (withWarn) WARN, each with its
    // panel colour and mark; null below 4 bytes or without a word.
    struct Judgement {
        const char* word;
        engine::Color3B colour;
        const char* mark;
    };
    static const Judgement* judge(const std::string& text, bool withWarn);
    // Voltage: L-PE value panel, Hz readout, L-N and N-PE rows (fields 9-12).
    static void voltsFace(engine::Node* face, const std::string& title, const Fields& f);
    // The turning phase disc at (0, 86) for a rotation text holding
    // "1.2.3" (turn 1, clockwise) or "3.2.1" (turn -1): drawn at the kept
    // angle, which then moves one turn per 1.2 s of dt. Returns the turn (0:
    // no disc); panelColour gives the value panel's colour for it.
    int phaseDisc(engine::Node* face, const std::string& rotation, float dt);
    static engine::Color3B panelColour(int turn) { return turn > 0 ? PASS_COLOUR : turn < 0 ? FAIL_COLOUR : VALUE_BOX; }
    // The insulation rows: 1 min (12), DAR (13), PI (14) and the time (11).
    static void insulationRows(engine::Node* face, const Fields& f);
    // The loop faces (fields 9-23) with their measuring mark and noise wait.
    void loopHighFace(engine::Node* face, const Fields& f, float dt);
    void loopAttFace(engine::Node* face, const Fields& f, float dt);
    // The live rule: the measuring mark of `type` at (x, 86) while a live
    // record (dt > 0) is in "MEAS", else the mark's reset.
    void liveMark(engine::Node* face, const Fields& f, int type, float x, float dt);

    // --- Animations ---------------------------------------------------------------
    void drawMeasuring(engine::Node* face, int type, float x, float y);
    // The live-voltage mark at (216, 168) with its lamp lit 0.25 s of every
    // 1.0 s, from 0.75 s after it first shows; noLamp keeps the lamp off.
    // warn false clears the blink and draws nothing.
    void updateWarning(engine::Node* face, bool warn, bool noLamp);
    void clearWarning() { updateWarning(nullptr, false, true); }
    // The loop test's noise mark (level 1 to 3) with its yellow frame while
    // the blink phase is set.
    void drawNoise(engine::Node* face, int level) const;
    // The loop test's wait dial for the noise level and the wait counter.
    void redrawMesuring(engine::Node* face) const;

    // The loop noise state, written by the loop face.
    struct NoiseState {
        int type = 0;
        float startTime = 0;
        std::uint64_t waitMs = 0;
        float blinkTime = 0;
        bool blinkPhase = false;
    };
    NoiseState& noise() { return noise_; }
    // The phase disc angle of the phase face, in degrees.
    float& phaseAngle() { return phaseAngle_; }

    // State, for tests and the builders.
    int measLastType() const { return measType_; }
    int measFrame() const { return measFrame_; }
    bool warningRunning() const { return warnRunning_; }
    bool warningLampPhase() const { return warnPhase_; }

private:
    Traits traits_;
    double clock_ = 0;
    int measType_ = MEAS_RESET;
    int measFrame_ = 0;
    float measTime_ = 0;
    bool warnRunning_ = false;
    float warnTime_ = 0;
    bool warnPhase_ = false;
    NoiseState noise_;
    float phaseAngle_ = 0;

    void loopHead(engine::Node* face, const Fields& f, const char* title);
    void loopTexts(engine::Node* face, const Fields& f);
    void loopNoise(engine::Node* face, const Fields& f, float dt);
    // The record's fields and the frame; face is null when no builder is to
    // draw (fewer than 8 fields).
    engine::Node* frameFor(const std::string& record, float timeStep, Fields& f, engine::Node*& face);
};

template <class Owner, std::size_t N>
engine::Node* InstallationFace::build(Owner& owner, const BuilderRow<Owner> (&rows)[N], const std::string& record,
                                      float timeStep) {
    Fields f;
    engine::Node* face = nullptr;
    engine::Node* frame = frameFor(record, timeStep, f, face);
    if (!face) return frame;
    for (const auto& row : rows) {
        if (f[InstallationLineConverter::FUNCTION] == row.function) {
            (owner.*row.builder)(face, f, timeStep);
            break;
        }
    }
    return frame;
}
