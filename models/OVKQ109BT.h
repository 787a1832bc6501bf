#pragma once
// Phase checker Q109 (OVKQ109BT): tests a three-phase (delta) or single-phase
// supply for its phase order and wiring, with up to four values and the ohm
// and clmp indications; its link speaks the short framed protocol and the
// model never sends anything. It has no drawing mode. Its display (480 x
// 720) lays LCD pictures over one another and blinks by a timer of its own,
// driven by the frame time the measuring screen passes.

#include <string>
#include <vector>

#include "models/WiringTester.h"

namespace engine {
class Sprite;
} // namespace engine

class OVKQ109BT : public WiringTester {
public:
    static constexpr const char* TAG = "OVKQ109BT,";
    static constexpr const char* DELTA = "Δ結線";
    static constexpr const char* SINGLE = "単相";
    static constexpr float BLINK_PERIOD = 0.5f;

    // LCD pictures by id ("Q109/lcd/<name>.png"); 30 and 31 have none.
    enum Picture : int {
        SINGLE_PHASE = 0,
        DELTA_WIRING = 1,
        REVERSE = 2,
        CORRECT = 3,
        NG = 4,
        NORMAL_RESULT = 5,
        LETTER_R = 6,
        LETTER_S = 7,
        LETTER_T = 8,
        LETTER_L = 9,
        LETTER_N = 10,
        LETTER_E = 11,
        ABNORMAL = 12,
        REVERSE_CONNECT = 13,
        NO_CONNECT = 14,
        V_CONNECT = 15,
        OHM_MODE = 16,
        V_MODE = 17,
        WARN = 18,
        OHM = 19,
        CLMP = 20,
        LESS1 = 21,
        MORE1 = 22,
        V_WIRING = 29,
        OHM_FRAME = 32,
        CLMP_FRAME = 33,
    };
    static constexpr int LED_NONE = 0, LED_RED = 30, LED_GREEN = 31;

    static OVKQ109BT* create() { return createModel<OVKQ109BT>(); }
    OVKQ109BT();

    // Its tag, line shapes, record body and fields (WiringTester); the record
    // body is the payload and the "," before the location.
    static const Tables& tables();
    static std::string recordBody(const std::string& payload, const std::vector<std::string>& fields);

    // Not a wiring tester for the measuring screen's blink phase: its display
    // blinks by its own timer.
    bool isWiringTester() override { return false; }
    engine::Node* createDisplay(const std::string& record, bool measuring, bool blink, float frameTime) override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    const btframework::DataListColInfo* getDrawingDataListColInfo() override { return nullptr; }
    int getDrawingRecordColumnIndex(unsigned) override { return -1; }
    float getDataListHeight(const std::vector<std::string>& fields, float height) override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoEntry) override;
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;

    // The picture of an id in standard placement (scale 0.5, centre
    // (w/2 - 220, h/2 - 320)); null, after logging "error", for ids without one.
    static engine::Sprite* createSprite(int id);
    // Digits of a value text right-aligned on four cells of 50 in the box.
    static engine::Sprite* createValue(const std::string& text, const engine::Size& box);
    static engine::Sprite* createLed(int code);
    // Advances the blink by at most one step and shows the letters R and T
    // of a reversed connection by the step.
    void manageBlinkTimer(float period, float frameTime, engine::Sprite* r, engine::Sprite* t,
                          const std::string& result);
    // The pair values of the value cell ("" for another wiring kind).
    static std::string pairValuesText(const std::vector<std::string>& fields);
    // Set by the detail panel, cleared by the next list cell.
    static bool detailOpened();

    bool blinkVisible = false;
    float blinkElapsed = 0;
    int blinkStep = 0;

private:
    void applyMeasWindow(const std::string& record, engine::ui::Layout* row, bool withUnit, int hold, bool autoEntry);
    void createTemplateMeasWindow(engine::ui::Layout* window, const btframework::MeasWindowTapCallback& onTap,
                                  const std::string& name);
};
