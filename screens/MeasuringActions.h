#pragma once
// What the measuring screen's record list, footer, control panel and
// record-delete bars ask of the screen that holds them. The screen fills it
// in when it builds them; the parts keep a copy and call it from their
// buttons.
//
//   rebuild(&selection, false)  a fresh screen on the running transaction,
//                               keeping the selection, without a transition
//   rebuild(nullptr, true)      dropping the selection, through a 0.5 s fade
//   openDetails(i)              the data details of record i
//   switchBuzzer(pair)          the buzzer setting (one button of the pair, or null)
//
// The screen keeps its one-leave rule: once it has asked for another screen,
// these do nothing.

#include <functional>
#include <vector>

namespace engine {
class Node;
} // namespace engine

namespace btframework {

class BTContext;

struct MeasuringActions {
    BTContext* context = nullptr;
    // The screen's record-delete selection (record numbers from 0).
    std::vector<unsigned int>* selection = nullptr;
    std::function<void(const std::vector<unsigned int>* keep, bool fade)> rebuild;
    std::function<void(int record)> openDetails;
    std::function<void(engine::Node* buzzerButton)> switchBuzzer;
};

} // namespace btframework
