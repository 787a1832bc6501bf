#pragma once
// Wiring tester Q107 (VORI107RE): judges the wiring of a circuit and reports
// two values; its link speaks the short framed protocol and the model never
// sends anything. The display (480 x 704) shows the result panel of the
// function and result, the Value and Value2 in seven-segment digits, the
// noise mark and, while a measurement runs, the measuring mark.

#include <string>
#include <vector>

#include "models/WiringTester.h"

class VORI107RE : public WiringTester {
public:
    static constexpr const char* TAG = "VORI107RE,";

    static VORI107RE* create() { return createModel<VORI107RE>(); }
    VORI107RE();

    // Its tag, line shapes, bodies and fields (WiringTester). The detail
    // panel arms the detail screen's own blink of the next blinking display.
    static const Tables& tables();
    // The record body: a payload of seven or more fields reordered, then the
    // first rule that applies (see the source's top); the drawing body: the
    // function, the result and an empty unit.
    static std::string recordBody(const std::string& payload, const std::vector<std::string>& fields);
    static std::string drawingBody(const std::string& payload, const std::vector<std::string>& fields);

    engine::Node* createDisplay(const std::string& record, bool measuring, bool blink, float frameTime) override;

    // The result picture's name: "result_" + function in lower case + "_" +
    // the code of the Result (none when unknown), + "_hiv" for a Value2 "Hi".
    static std::string resultPictureName(const std::string& function, const std::string& result,
                                         const std::string& value2);
    // The whole text is digits, blanks, ".", ">" or the bytes of "¥".
    static bool isNumberText(const std::string& text);
    // Whether the next blinking display starts its own blink (set by the detail panel).
    static bool detailOpened();
};
