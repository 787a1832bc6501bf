#pragma once
// The record display of OVKQ112BT: a record drawn as a copy of the
// instrument's screen on the installation testers' face (InstallationFace:
// 640 x 480, display units of 2 pixels from the top left, the helpers and
// the animation state). One builder per Function draws the whole face, from
// its title plate on; the measuring screen rebuilds it every frame from the
// latest reading, the data-details screen once with a time step of 0.
//
// Record fields (split at ","): 0 date, 1 time, 2 latitude, 3 longitude,
// 4 and 5 comments, 6 serial, 7 Function, 8 Status, 9 on the values. The
// value fields per Function:
//   VOLTS     9 L-PE V, 10 Hz, 11 L-N V, 12 N-PE V   (EV/VOLTS: L1-PE, Hz, L2(N)-PE, L1-L2(N))
//   PHASE     9 mode, 10 rotation, 11 L1-L2 V, 12 Hz, 13 L2-L3 V, 14 L3-L1 V
//   EARTH     9 Ω, 10 mode; E-CHECK: 11 V, 12 Hz, 13-15 wiring, 16-17 comparator;
//             else 11 buzzer, 12 comparator "judgement:text", 13 live V
//   CONT      9 Ω, 10 zero adjust, 11 buzzer, 12 comparator, 13 live V
//   INSU      9 MΩ, 10 output V, 11 time, 12 1 min, 13 DAR, 14 PI, 15 range,
//             16 buzzer, 17 comparator, 18 live V (standby)
//   SPD       9 DC V, 10 AC V, 11 live V
//   LOOP      9 Ω, 10 PFC/PSC (a trailing "k" for kA), 11 PSC, 12 L-N Ω, 13 noise,
//             14 V, 15 Hz, 16-18 wiring, 19 limit "judgement;limit" or "OFF",
//             20 protective device, 21 two texts, 22 mode, 23 pulse
//   RCD       9-14 trip times / currents with their units, 15 V, 16 Hz, 17-19
//             wiring, 20 "-" column, 21 test mode, 22 IΔn, 23 phase, 24 warning
//   EV/CPLT   9 Vtop, 10 Vbase, 11 duty, 12 Hz, 13 max current, 14 CP state
//   EV/LOCK   9 lock Ω, 10 lock result, 11 unlock Ω, 12 unlock result, 13 warning
// A field the record does not have reads as the empty text.

#include <string>
#include <vector>

#include "models/InstallationFace.h"

namespace engine {
class Node;
} // namespace engine

class OVKQ112BTDisplay {
public:
    OVKQ112BTDisplay();

    // The 648 x 488 frame with the record's face (empty for fewer than 8
    // fields or an unknown Function); never null unless the engine fails.
    engine::Node* create(const std::string& record, float timeStep);

    InstallationFace& face() { return face_; }

    // The control-pilot waveform in display units (drawn with radius 3).
    struct Segment {
        float x1, y1, x2, y2;
        bool operator==(const Segment&) const = default;
    };
    static std::vector<Segment> pilotWaveform(const std::vector<std::string>& fields);
    // The pilot voltage of a text ("<2.0" 0, ">15.0" 15, ">-2.0" 0,
    // "<-15.0" -15, else its leading number) and its waveform level.
    static double pilotVoltage(const std::string& text);
    static int waveformLevel(double volts);
    // The trip value rule of the RCD face: the value without its unit, and
    // the time unit ("ms" or " s").
    static std::string tripValue(const std::string& field, std::string& timeUnit);

    using Fields = std::vector<std::string>;

private:
    static const InstallationFace::BuilderRow<OVKQ112BTDisplay> BUILDERS[];

    void voltsDisplay(engine::Node* face, const Fields& f, float dt);
    void evVoltsDisplay(engine::Node* face, const Fields& f, float dt);
    void phaseDisplay(engine::Node* face, const Fields& f, float dt);
    void earthDisplay(engine::Node* face, const Fields& f, float dt);
    void contDisplay(engine::Node* face, const Fields& f, float dt);
    void insuDisplay(engine::Node* face, const Fields& f, float dt);
    void spdDisplay(engine::Node* face, const Fields& f, float dt);
    void loopHighDisplay(engine::Node* face, const Fields& f, float dt);
    void loopAttDisplay(engine::Node* face, const Fields& f, float dt);
    void rcdDisplay(engine::Node* face, const Fields& f, float dt);
    void rcdAutoDisplay(engine::Node* face, const Fields& f, float dt);
    void cpltDisplay(engine::Node* face, const Fields& f, float dt);
    void lockDisplay(engine::Node* face, const Fields& f, float dt);

    // Shared pieces of the builders.
    void liveWarning(engine::Node* face, const Fields& f, std::size_t field, float dt);
    void statusTail(engine::Node* face, const Fields& f, int type, float x, float dt);
    void rcdStatus(engine::Node* face, const Fields& f, bool testModeKey, float tailX, float dt);

    InstallationFace face_;
};
