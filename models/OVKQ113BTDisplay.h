#pragma once
// The record display of OVKQ113BT: a record drawn as a copy of the
// instrument's screen on the installation testers' face (InstallationFace:
// 640 x 480, grid units of 2 pixels from the top left, the helpers and the
// animation state). One builder per Function draws the whole face; the
// measuring screen rebuilds it every frame from the latest reading, the
// data-details screen once with a time step of 0. Q113 centres its four
// F-key plates by byte count and has its own RCD type marks and hourglass.
//
// Record fields (split at ","): 0 date, 1 time, 2 latitude, 3 longitude,
// 4 and 5 comments, 6 serial, 7 Function, 8 Status, 9 on the values:
//   VOLTS      9 L-PE V, 10 Hz, 11 L-N V, 12 N-PE V
//   PHASE      9 sequence ("1.2.3", "3.2.1", other), 10 L1-L2 V, 11 Hz,
//              12 L2-L3 V, 13 L3-L1 V
//   EARTH      9 Ω, 10 mode, 11 live V
//   CONT       9 Ω, 10 null value, 11 buzzer, 12 judgement "PASS:limit",
//              13 test current, 14 live V
//   INSU       9 MΩ, 10 output V, 11 time, 12 1 min, 13 DAR, 14 PI,
//              15 range, 16 judgement, 17 live V
//   SPD        9 DC V, 10 AC V, 11 live V
//   LOOP       as Q112: 9 Ω, 10/11 currents ("k" for kA), 12 L-N Ω, 13 noise,
//              14 V, 15 Hz, 16-18 wiring, 19 limit, 20-21 settings, 22-23 mode
//   RCD family 9 result (AUTO: 9/10 DC 6 mA, 11-16 x1/2, x1, x5 at 0°/180°),
//              17 selective wait s, 18 V, 19 Hz, 20-22 wiring, 23 UL, 24 mode,
//              25 IΔn, 26 type, 27 phase, 28 N-PE mark
// A field the record does not have reads as the empty text.

#include <string>
#include <vector>

#include "models/InstallationFace.h"

namespace engine {
class Node;
} // namespace engine

class OVKQ113BTDisplay {
public:
    OVKQ113BTDisplay();

    // The 648 x 488 frame with the record's face (empty for fewer than 8
    // fields or an unknown Function); never null unless the engine fails.
    engine::Node* create(const std::string& record, float timeStep);

    InstallationFace& face() { return face_; }

    using Fields = InstallationFace::Fields;

    // The grid x of a "No 3-phase system" text of `length` bytes and its size.
    static int noPhaseSystemX(int length, int& size);

private:
    static const InstallationFace::BuilderRow<OVKQ113BTDisplay> BUILDERS[];

    void voltsDisplay(engine::Node* face, const Fields& f, float dt);
    void phaseDisplay(engine::Node* face, const Fields& f, float dt);
    void earthDisplay(engine::Node* face, const Fields& f, float dt);
    void contDisplay(engine::Node* face, const Fields& f, float dt);
    void insuDisplay(engine::Node* face, const Fields& f, float dt);
    void spdDisplay(engine::Node* face, const Fields& f, float dt);
    void loopHighDisplay(engine::Node* face, const Fields& f, float dt);
    void loopAttDisplay(engine::Node* face, const Fields& f, float dt);
    void rcdDisplay(engine::Node* face, const Fields& f, float dt);
    void rcdAutoDisplay(engine::Node* face, const Fields& f, float dt);

    // Shared pieces of the builders.
    void standby(engine::Node* face, const Fields& f, std::size_t field, bool warning, float dt);
    void rcdSupply(engine::Node* face, const Fields& f);
    void typeMarks(engine::Node* face, const std::string& type);

    InstallationFace face_;
};
