#pragma once
// The runner roads that more than one test plays: their instruments' line
// scripts and touches at screen pixels, and what the drawing roads' phone
// holds before they start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Image.h"

namespace runnertest {

// --- The report road ----------------------------------------------------------
// On a 1080 x 1920 phone with the insulation tester RIRO103VU: the report
// tab, a built-in form, the instrument chosen in the device list, a reading
// entered automatically and one by a tap on the live plate, a typed text.
// The sheet loader and the workbook builder work on threads of their own in
// real time: play the touches through settledAfterWaits().

// One measurement that ends (saved, so entered automatically into the
// active cell), then one that stays open and shows 250 MΩ on the plate.
inline constexpr const char* REPORT_TESTER_LINES = "wait 1\n"
                                                   "line RIRO103VU,START\n"
                                                   "line RIRO103VU,500V,48.7,MOhm\n"
                                                   "wait 0.5\n"
                                                   "line RIRO103VU,500V,125.3,MOhm\n"
                                                   "wait 0.5\n"
                                                   "line RIRO103VU,END\n"
                                                   "wait 1\n"
                                                   "line RIRO103VU,START\n"
                                                   "line RIRO103VU,500V,250,MOhm\n"
                                                   "wait 600\n";

// Portrait until the sheet locks landscape (1920 x 1080 from then on).
inline constexpr const char* REPORT_ENTRY_TOUCHES = "wait 2\n"
                                                    "tap 675 1840\n" // menu bar: reports
                                                    "wait 1\n"
                                                    "tap 214 790\n" // the insulation resistance form
                                                    "wait 3\n"
                                                    "tap 1646 42\n" // "no instrument": the device list
                                                    "wait 2\n"
                                                    "tap 540 230\n" // the tester's row
                                                    // Connected, the sheet comes back and loads; the session
                                                    // starts 1 s after the link, once the sheet is built.
                                                    "wait 0.25\n"
                                                    "wait 0.25\n"
                                                    "wait 0.25\n"
                                                    "wait 0.25\n"
                                                    "wait 7\n" // 125.3 MΩ entered into A2
                                                    "SHOT_PLATE\n"
                                                    "tap 310 1029\n" // the plate's 250 MΩ into B2
                                                    "wait 1\n"
                                                    "tap 604 388\n" // cell B9
                                                    "wait 0.5\n"
                                                    "tap 1861 909\n" // keyboard tool
                                                    "wait 0.5\n"
                                                    "type Kitchen\n"
                                                    "return\n"
                                                    "wait 1\n";

// Then a phrase made in the phrase editor and the instrument's name from
// the text tab, the workbook opened in the spreadsheet app, back to the
// report menu and the report reopened from the recent data.
inline constexpr const char* REPORT_REST_TOUCHES = "tap 1861 409\n" // the text tab
                                                   "wait 1\n"
                                                   "tap 1870 516\n" // the phrase editor
                                                   "wait 1\n"
                                                   "tap 992 236\n" // its new-phrase row
                                                   "wait 0.5\n"
                                                   "type Insulation OK, no fault\n"
                                                   "return\n"
                                                   "wait 0.5\n"
                                                   "tap 1229 889\n" // close
                                                   "wait 1\n"
                                                   "tap 1282 388\n" // cell I9
                                                   "wait 0.5\n"
                                                   "tap 1663 576\n" // the phrase
                                                   "wait 0.5\n"
                                                   "tap 870 262\n" // cell C5, the instrument's row
                                                   "wait 0.5\n"
                                                   "tap 1576 227\n" // the text tab's instrument name
                                                   "wait 4\n" // the export ends: the header's buttons are enabled again
                                                   "tap 496 42\n" // open in the spreadsheet app
                                                   "wait 0.5\n"
                                                   "tap 42 42\n" // back: the report menu
                                                   "wait 3\n"
                                                   "tap 135 1002\n" // menu bar: data (recent data)
                                                   "wait 2\n"
                                                   "tap 738 123\n" // the report's row
                                                   "wait 4\n"
                                                   "SHOT_REOPENED\n"
                                                   "quit\n";

// The touches with a settle step after each wait.
inline std::string settledAfterWaits(const std::string& touches) {
    std::istringstream in(touches);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        out += line + "\n";
        if (line.rfind("wait ", 0) == 0) out += "settle\n";
    }
    return out;
}

// --- The drawing roads --------------------------------------------------------
// On a 1080 x 1920 phone holding one empty drawing (writeEmptyDrawingData,
// the host's picker answering with writePlan's picture), with the insulation
// tester OVKQ104BT playing DRAWING_TESTER_SCRIPT.

// Three measurements once the link is up, each closed by its END.
inline constexpr const char* DRAWING_TESTER_SCRIPT = R"(wait 4
line OVKQ104BT,START
line OVKQ104BT,500V,01,03, 105.3,MΩ
wait 1
line OVKQ104BT,END
wait 2
line OVKQ104BT,START
line OVKQ104BT,1000V,02,01,  2.31,GΩ
wait 1
line OVKQ104BT,END
wait 2
line OVKQ104BT,START
line OVKQ104BT,CONT,01,02,  0.52,Ω
wait 1
line OVKQ104BT,END
wait 600
)";

// Every drawing road begins alike, on 1080 x 1920: the Data tab, the
// drawing's row, the display's editor button (the editor locks landscape:
// 1920 x 1080 from then on).
inline constexpr const char* DRAWING_OPEN_EDITOR = R"(wait 3
tap 134 1846
wait 1
tap 540 191
wait 2
tap 37 148
wait 2
)";

// Then the editor's add-view button, the picker's Picture, and a tap on the
// picture (the box tab is open).
inline const std::string DRAWING_OPEN_WITH_A_BOX = std::string(DRAWING_OPEN_EDITOR) + R"(tap 120 45
wait 1
tap 814 538
wait 2
tap 400 400
wait 0.5
)";

// Then two more boxes, Save; the display's instrument button, the
// tester's row (three measurements fill the boxes); the first record's
// Comment 1 cell, "Board A", the editor's OK; the text-colour button, the
// blue cell, OK.
inline constexpr const char* DRAWING_MEASURE_TOUCHES = R"(tap 800 400
wait 0.5
tap 1200 400
wait 0.5
tap 1865 49
wait 3
screenshot edited.png
tap 1646 41
wait 2
tap 791 227
wait 16
screenshot measured.png
tap 1667 290
wait 1
type Board A
tap 791 611
wait 1
tap 923 881
wait 1
tap 902 477
tap 844 819
wait 1
)";

// Then the delete button, the second row, Delete, Yes; the export button,
// the message's OK; Back (to the recent list the drawing was opened from,
// still in landscape) and its row again.
inline constexpr const char* DRAWING_REST_TOUCHES = R"(tap 1549 123
wait 1.5
tap 251 287
wait 0.5
tap 1784 1002
wait 1
tap 824 599
wait 1.5
tap 923 181
wait 1
tap 959 575
wait 0.5
tap 44 42
wait 3
tap 791 123
wait 2
screenshot reopened.png
quit
)";

// The editor road, after DRAWING_OPEN_WITH_A_BOX: the text tab,
// a tap, "Panel 3", OK; the shape tab and a tap (a line); the stamp tab and a
// tap (a text stamp); the pen tab and a tap, two strokes, the eraser and a
// stroke across both, OK; add a view, Picture, the box tab, a box; delete the
// view, Yes; Save; in the display the editor button; Save again.
inline constexpr const char* DRAWING_EDITOR_TOUCHES = R"(tap 1862 377
wait 1
tap 600 600
wait 1.5
type Panel 3
tap 791 611
wait 1
tap 1862 488
wait 0.5
tap 400 750
wait 0.5
tap 1862 607
wait 0.5
tap 900 750
wait 0.5
tap 1862 722
wait 0.5
tap 1100 600
wait 1
drag 300 400 1200 600 12
wait 0.3
drag 400 700 1500 300 12
wait 0.3
tap 1398 63
wait 0.3
drag 750 250 750 800 12
wait 0.3
tap 484 1019
wait 1
tap 187 45
wait 1
tap 814 538
wait 2
tap 1862 260
wait 0.5
tap 600 500
wait 0.5
tap 1743 41
wait 1
tap 824 599
wait 1
tap 1865 49
wait 3
tap 37 121
wait 2
screenshot editor-reopened.png
tap 1865 49
wait 3
quit
)";

// Runs with XDG_DATA_HOME pointed at a folder, so the host's gallery lies there.
class DataHome {
public:
    explicit DataHome(const std::string& dir) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~DataHome() {
        if (old_)
            setenv("XDG_DATA_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    std::optional<std::string> old_;
};

// The drawing's data set "start.csv" in the folder, without records.
inline void writeEmptyDrawingData(const std::string& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "start.csv", std::ios::binary)
        << "drawing,#0000001,\r\nFileComment,\r\n"
           "No,Model,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,\r\n";
}

// A 4:3 plan with a pattern, as the picker's answer.
inline void writePlan(const std::string& file) {
    const int w = 800, h = 600;
    std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::size_t x = (i / 4) % w, y = (i / 4) / w;
        rgba[i] = (x / 40 + y / 40) % 2 ? 230 : 200, rgba[i + 1] = 230, rgba[i + 2] = 240, rgba[i + 3] = 255;
    }
    engine::Image plan;
    plan.initWithRawData(rgba.data(), w, h);
    EXPECT_TRUE(plan.saveToPNG(file, true));
}

} // namespace runnertest
