// The runner's touch scripts and the simulators' line scripts: any text parses
// or is refused with a message naming its line; what parses has only steps
// within the formats' limits, and every touch step's phases are well formed
// (a touch that starts also ends, moves stay within the step's bounds).
// The first byte picks the format (even: touch script, odd: line script).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/TouchScript.h"
#include "sim/Script.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "scripts: %s\n", what);
    std::abort();
}

void checkTouchScript(std::string_view text) {
    std::string error;
    const auto script = TouchScript::parse(text, &error);
    if (!script) {
        if (error.empty()) fail("a refused touch script without a message");
        return;
    }
    for (const TouchScript::Step& step : script->steps()) {
        if (!std::isfinite(step.x) || !std::isfinite(step.y) || !std::isfinite(step.seconds) || step.seconds < 0)
            fail("a touch step with a value out of range");
        if (step.kind == TouchScript::Step::Kind::Pause && step.seconds > TouchScript::MOST_PAUSE)
            fail("a pause over the limit");
        if ((step.kind == TouchScript::Step::Kind::Drag || step.kind == TouchScript::Step::Kind::Pinch) &&
            (step.steps < 1 || step.steps > TouchScript::MOST_MOVES))
            fail("moves out of range");
        const auto phases = TouchScript::phasesOf(step);
        if (phases.empty()) continue;
        if (phases.front().code != engine::EventTouch::EventCode::BEGAN ||
            phases.back().code != engine::EventTouch::EventCode::ENDED)
            fail("a touch that does not begin and end");
        for (const auto& phase : phases) {
            if (phase.points.empty()) fail("a touch phase without points");
        }
    }
}

void checkLineScript(std::string_view text) {
    std::string error;
    const auto script = sim::Script::parse(text, &error);
    if (!script) {
        if (error.empty()) fail("a refused line script without a message");
        return;
    }
    for (const sim::Script::Step& step : script->steps()) {
        switch (step.kind) {
        case sim::Script::Step::Kind::Wait:
        case sim::Script::Step::Kind::Stall:
            if (step.micros < 0) fail("a negative wait");
            break;
        case sim::Script::Step::Kind::Drop:
            if (step.micros < 0 && step.micros != sim::Script::FOREVER) fail("a negative drop");
            break;
        case sim::Script::Step::Kind::LongLine:
            if (step.length == 0) fail("a long line of no bytes");
            break;
        case sim::Script::Step::Kind::Fault:
            if (step.words.empty() || step.words.front().empty()) fail("a fault without a name");
            break;
        default: break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        checkTouchScript(text);
    } else {
        checkLineScript(text);
    }
    return 0;
}
