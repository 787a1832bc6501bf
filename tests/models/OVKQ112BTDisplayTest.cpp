// The record display of the installation tester OVKQ112BT: the frame, each
// Function's face read back as the pictures it lights and the texts it
// shows (with their places in display units), the animations driven by the
// display clock, and the pure rules (bar levels, pilot waveform, trip value).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "FaceItems.h"
#include "ModelTestFixture.h"
#include "core/AppShell.h"
#include "core/LocalizedString.h"
#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "models/InstallationFace.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTDisplay.h"
#include "support/PictureCompare.h"

namespace {

using Face = InstallationFace;

using namespace facetest;

// A record of the Function with its values from field 8 (the Status) on.
std::string record(const std::string& function, const std::string& rest) {
    // The rest begins with the Status, so a leading comma, as in ",230", leaves the Status empty
    // and puts 230 in field 9.
    return "2024/03/05,07:08:09,35.5,139.25,,,Q1234," + function + "," + rest;
}

// One display lives through a test, and its clock, measuring mark, lamp blink, disc angle and
// noise wait carry over from call to call. The animation tests depend on that. A time step of 0,
// the default of face(), draws a still picture.
class OVKQ112BTDisplayTest : public modeltest::ModelTest {
protected:
    std::vector<Item> face(const std::string& rec, float dt = 0) { return itemsOf(display.create(rec, dt)); }
    // The face's nodes after one frame at dt, repeated `frames` times.
    std::vector<Item> after(const std::string& rec, int frames, float dt) {
        // Only the last frame's items are returned. The calls before it serve to move the
        // animation on by dt.
        std::vector<Item> items;
        for (int i = 0; i < frames; ++i) items = face(rec, dt);
        return items;
    }
    OVKQ112BTDisplay display;
};

TEST_F(OVKQ112BTDisplayTest, FrameIsEmptyForShortRecordsAndUnknownFunctions) {
    // "VOLTS " with its blank and the bare LOOP are near misses: a Function must match as a whole,
    // so neither gets a face.
    for (const std::string& rec : {std::string("a,b,c,d,e,f,g"), record("SAVE", "MEAS,1"), record("VOLTS ", "MEAS"),
                                   record("LOOP", "MEAS"), std::string()}) {
        engine::Node* frame = display.create(rec, 0.5f);
        ASSERT_NE(frame, nullptr);
        // The frame is the 640 by 480 face with a border of 4 on every side: 640 + 2 * 4 = 648 and
        // 480 + 2 * 4 = 488.
        EXPECT_EQ(frame->getContentSize(), engine::Size(648, 488));
        auto* inner = frame->getChildByName("face");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getContentSize(), engine::Size(640, 480));
        EXPECT_EQ(inner->getPosition(), engine::Vec2(4, 4));
        EXPECT_EQ(inner->getChildrenCount(), 0u) << rec;
    }
    // Five records at 0.5 s make 2.5, although none of them drew anything.
    EXPECT_DOUBLE_EQ(display.face().clock(), 2.5); // the clock advances on every call
}

TEST_F(OVKQ112BTDisplayTest, ModelForwardsItsDisplayToTheFace) {
    auto* model = OVKQ112BT::create();
    ASSERT_NE(model, nullptr);
    auto items = itemsOf(model->createDisplay(record("VOLTS", ",230,V,50.0,Hz,229,V,1,V"), false, 0));
    EXPECT_TRUE(holds(items, "VOLTS"));
    EXPECT_TRUE(holds(items, "230"));
}

// Each Function's face: the pictures and texts a record lights, and what it
// must not show.
TEST_F(OVKQ112BTDisplayTest, EachFunctionShowsItsFace) {
    // The LOOP rows show how a field is split: "1.52k" gives the text 1.52 and a separate k, while
    // "152" gives no k. The current is named PFC for L-PE and PSC for L-N, and "PASS;0.32" shows
    // as PASS.
    struct Case {
        const char* name;
        std::string rec;
        // Insulation faces take their scale from the test voltage: 250V lights the 200 scale, 500V
        // the 1000 one and 1000V the 2000 one. The same 0.5 is level 28 at 250V, but at 1000V it
        // is read as a tenth, 0.05, which is level 38.
        std::vector<std::string> shown;
        // These guard the borderline choices. A motor voltage of 2.0 lights no ">2.0V" while 2.5
        // does, SPD 24.4 lights no first segment while 24.5 does, and a buzzer field of "-" drops
        // the threshold text but leaves its key.
        std::vector<std::string> absent;
    } cases[] = {
        {"volts", record("VOLTS", ",230,50.0,229,1"), {"VOLTS", "L-PE", " V", "230", "50.0", "229", "1", "N-PE"}, {}},
        {"volts without values", record("VOLTS", ""), {"VOLTS", "L-PE", "Hz", "L-N", "N-PE", "box", "line"}, {"230"}},
        {"ev volts", record("EV/VOLTS", ",400,50.0,231,232"), {"EV/VOLTS", "L1-PE", "L2(N)-PE", "L1-L2(N)", "231"}, {}},
        {"phase normal",
         record("PHASE", ",NORMAL,1.2.3,400,50.0,401,402"),
         {"PHASE", "Q113/phase_normal.png", "L1-L2", "L2-L3", "L3-L1", "402"},
         {"Q113/phase_reverse.png"}},
        {"phase motor over 2 V",
         record("PHASE", ",MOTOR,3.2.1,0.5,50.0,2.5,1.0"),
         {"MOTOR", "Q113/phase_reverse.png", ">2.0V", "Q113/ex.png", "50.0"},
         {"L1-L2"}},
        {"phase motor at 2 V", record("PHASE", ",MOTOR,,0.5,50.0,1.0,2.0"), {"MOTOR", "Hz"}, {">2.0V", "Q113/ex.png"}},
        {"earth buzzer and pass",
         record("EARTH", "HOLD,12.5,2W,ON,PASS:10.0"),
         {"EARTH", " Ω", "12.5", "fkey2", "Q113/bzr_on.png", "10.0", "Q113/check.png", "fkey1", "2W"},
         {"Q113/live.png"}},
        {"earth buzzer dash", record("EARTH", "HOLD,12.5,2W,-,PASS:10.0"), {"fkey2"}, {"Q113/bzr_on.png", "10.0"}},
        {"earth e-check",
         record("EARTH", "HOLD,0.85,E-CHECK,230,50.0,LIVE,,NG,8.0,PASS"),
         {"E-CHECK", "230", "50.0", "8.0", "Q113/check.png", "Q113/wiring_live.png", "Q113/wiring_ng.png", "L-PE"},
         {"fkey2", "Q113/bzr_on.png"}},
        {"ev earth plates",
         record("EV/EARTH", "HOLD,12.5,3W,OFF,FAIL:10.0"),
         {"EV/EARTH", "fkey3", "Q113/bzr_off.png", "fkey2"},
         {"Q113/check.png", "fkey1"}},
        {"cont",
         record("CONT", "HOLD,0.05,ON,OFF,FAIL:0.50"),
         {"CONT", "0.05", "0ADJ ON", "Q113/bzr_off.png", "0.50"},
         {"Q113/check.png"}},
        {"cont no buzzer", record("CONT", "HOLD,0.05,ON,,PASS:1.0"), {"0ADJ ON"}, {"fkey2", "Q113/check.png", "1.0"}},
        {"insu measuring",
         record("INSU", "MEAS,0.5,510,0:30,,,,250V,ON,PASS:"),
         {"INSU", "Q113/worning1.png", "510", "standard/bar_scale200.png", "standard/bar_l28.png", "250V",
          "Q113/check.png", "Q113/time.png", "0:30"},
         {"Q113/live.png"}},
        {"ev insu range 1000",
         record("EV/INSU", "HOLD,0.5,,1:00,2.0,1.5,1.2,1000V,-,PASS:"),
         {"EV/INSU", "standard/bar_scale2000.png", "standard/bar_l38.png", "fkey3", "1.5", "1.2"},
         {"Q113/bzr_on.png", "Q113/check.png", "Q113/worning1.png"}},
        {"insu over range",
         record("INSU", "HOLD,>2000,,,,,,500V,ON,"),
         {"standard/bar_scale1000.png"},
         {"standard/bar_l02.png"}},
        {"spd",
         record("SPD", "HOLD,24.5,230"),
         {"SPD", "standard/bar_scale_spd.png", "standard/bar_l01.png", "DC", "24.5", "230", "1000V", "AC"},
         {}},
        {"spd over range", record("SPD", "HOLD,>1000"), {"standard/bar_spd_ol.png", "standard/bar_l41.png"}, {}},
        {"spd below first level", record("SPD", "HOLD,24.4"), {"DC"}, {"standard/bar_l01.png"}},
        {"spd live", record("SPD", "STBY,0,,230"), {"230", "Q113/live.png"}, {"DC"}},
        {"loop high pass",
         record("LOOP HIGH", "HOLD,0.32,1.52k,,,-,230,50.0,LIVE,LIVE,,PASS;0.32,B16,TN  30mA,L-PE 3W:TN"),
         {"LOOP HIGH", "Q113/good.png", "0.32", "PFC", "1.52", "k", "PASS", "B16", "TN  30mA", "L-PE", "3W"},
         {"PSC"}},
        {"loop high psc",
         record("LOOP HIGH", "HOLD,0.32,152,,,-,230,50.0,,,,OFF,B16,x,L-N"),
         {"PSC", "L-N", "152"},
         {"k", "3W", "fkey2", "OFF"}},
        {"loop att 3w",
         record("LOOP ATT", "HOLD,0.40,1.2k,0.9k,0.35,-,230,50.0,,,,FAIL;0.3,B16,x,L-L 3W,P1"),
         {"LOOP ATT", "Q113/ng.png", "PFC", "PSC", "L-N", "0.35", "1.2", "0.9", "L-L 3W", "P1"},
         {}},
        {"loop att 2w",
         record("LOOP ATT", "HOLD,0.40,1.2k,0.9k,0.35,-,230,50.0,,,,WARN;0.3,B16,x,L-PE,P1"),
         {"Q113/ex.png"},
         {"PSC", "0.35"}},
        {"rcd",
         record("ELB", "HOLD,25ms,,,,,,230,50.0,LIVE,LIVE,,-,X1,30mA,0°,"),
         {"RCD", "25", "ms", "230", "50.0", "X1", "30mA", "0°", "-"},
         {"Q113/warn.png"}},
        {"rcd ramp",
         record("ELB RAMP", "HOLD,15mA,,,,,,230,50.0,,,,LONGTEXT,RAMP,30mA,0°,1"),
         {"15", "mA", "Q113/ramp.png", " ", "N-PE HiΩ", "Q113/warn.png", "LONGTEXT"},
         {"RAMP"}},
        {"rcd hi ohm", record("ELB", "HOLD,Hi ohm"), {"Hi ohm"}, {"ms"}},
        {"rcd auto",
         record("ELB AUTO", "HOLD,23ms,24ms,11ms,12ms,18mA,19mA,230,50.0,,,,-,AUTO,30mA,0°/180°,"),
         {"  0°", "180°", "x1/2", " x1", "Ramp", "23", "24", "11", "12", "18", "19", "AUTO"},
         {}},
        {"ev rcd auto",
         record("EV/ELB", "HOLD,20ms,21ms,,,17mA,,230,50.0,,,,-,AUTO,30mA,0/180°,"),
         {"EV/RCD", " x1", "Ramp", "20", "21", "17"},
         {"AUTO", "fkey1"}},
        {"cplt",
         record("EV/CPLT", "HOLD,12.0,-12.0,53,1000,16,B"),
         {"EV/CP", "Vtop", "Vbase", "DUTY", "％", "Hz", "B", "Q113/cplt_b.png", "(", ")", "CP STATE"},
         {"---"}},
        {"cplt no state",
         record("EV/CPLT", "HOLD,12.0,-12.0,53,DC,16,AB"),
         {"---", "DC"},
         {"Hz", "(", "Q113/cplt_b.png"}},
        {"lock",
         record("EV/LOCK", "HOLD,0.5,PASS,1.2,FAIL"),
         {"EV/LOCK", "0.5", "1.2", "Q113/check.png", "Q113/ng.png"},
         {"Q113/good.png"}},
        {"lock empty", record("EV/LOCK", "HOLD,,PASS,,"), {" ---.-"}, {"Q113/good.png", "Q113/ng.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The time step is 0, so a record with the Status MEAS is drawn still here. The moving
        // marks have their own tests below.
        const auto items = face(c.rec);
        for (const auto& s : c.shown) EXPECT_TRUE(holds(items, s)) << s;
        for (const auto& a : c.absent) EXPECT_FALSE(holds(items, a)) << a;
    }
}

TEST_F(OVKQ112BTDisplayTest, ItemsStandWhereTheFaceHasThem) {
    // Places count from the face's upper left corner, where the function name stands, down to the
    // keys at y 220. One unit is two pixels of the 640 by 480 face. The same threshold stands 8
    // units further left on the EARTH key than on the CONT one, 121 against 129, and its tick
    // moves with it.
    struct Case {
        std::string rec;
        std::string what;
        float x, y;
    } cases[] = {
        {record("VOLTS", ",230"), "L-PE", 4, 127},
        {record("VOLTS", ",230"), "230", 56, 114},
        {record("VOLTS", ",230"), "box", 56, 86},
        {record("VOLTS", ",230"), "funcname", 0, 0},
        {record("CONT", "HOLD,0.05,ON,OFF,PASS:0.50"), "Q113/bzr_off.png", 110, 220},
        {record("CONT", "HOLD,0.05,ON,OFF,PASS:0.50"), "0.50", 129, 210},
        {record("CONT", "HOLD,0.05,ON,OFF,PASS:0.50"), "Q113/check.png", 112, 203},
        {record("EARTH", "HOLD,1,2W,ON,PASS:0.50"), "0.50", 121, 210},
        {record("EARTH", "HOLD,1,2W,ON,PASS:0.50"), "Q113/check.png", 104, 203},
        {record("CONT", "HOLD,0.05,ON,,"), "fkey1", 0, 220},
        {record("INSU", "HOLD,1,,,,,,250V"), "fkey2", 80, 220},
        {record("INSU", "HOLD,1,,,,,,250V"), "standard/bar_scale200.png", 0, 30},
        {record("LOOP HIGH", "HOLD,1,2,,,,,,,,,PASS;0.32"), "PASS", 64, 56},
        {record("LOOP HIGH", "HOLD,1,2,,,,,,,,,PASS;0.32,B16"), "B16", 292, 48},
        {record("ELB", "HOLD,25ms,,,,,,230,50.0,,,,1234567"), "1234567", 228, 70},
        {record("ELB", "HOLD,25ms,,,,,,230,50.0,,,,1234567"), "Q113/warn.png", 210, 62},
        {record("ELB AUTO", "HOLD,23ms,,11ms,,18mA,,,,,,,,,,180°"), "180°", 66, 70},
        {record("EV/CPLT", "HOLD,,,,,,C"), ")", 179, 191},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rec + " / " + c.what);
        const auto items = face(c.rec);
        const Item* item = find(items, c.what);
        // A missing item ends the test here, because its place would otherwise be read through a
        // null pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(item->x, c.x, 0.01);
        EXPECT_NEAR(item->y, c.y, 0.01);
    }
}

TEST_F(OVKQ112BTDisplayTest, FunctionKeyTextIsCentredByItsMeasuredWidth) {
    const auto items = face(record("EARTH", "HOLD,1,2W,ON"));
    // The empty buzzer plate's label stands at the plate's middle.
    const auto empty =
        std::find_if(items.begin(), items.end(), [](const Item& i) { return i.label && i.what.empty(); });
    ASSERT_NE(empty, items.end());
    // The second key starts at 80 and is 80 wide. A text without width, centred on it, starts at
    // 80 + 80 / 2 = 120.
    EXPECT_NEAR(empty->x, 120, 0.01);
    const Item* mode = find(items, "2W");
    ASSERT_NE(mode, nullptr);
    // The first key starts at 0, so its text begins after half of the room the text leaves in the
    // 80 units.
    EXPECT_NEAR(mode->x, (80 - Face::textWidth("2W", 16)) / 2, 0.01);
    EXPECT_NEAR(mode->y, 230, 0.01);
}

TEST_F(OVKQ112BTDisplayTest, JudgementsAndRotationColourTheValueBox) {
    // The main value box is found by its place, 56, 86, because other parts of a face carry the
    // same name. The colour 1, 2, 3 reports that no such box was there.
    auto boxColour = [this](const std::string& rec) {
        const auto items = face(rec);
        for (const auto& i : items)
            if (i.what == "box" && i.x == 56 && i.y == 86) return i.colour;
        return engine::Color3B(1, 2, 3);
    };
    // The judgement is field 19. PASS is looked for before FAIL, so a text holding both is
    // coloured as passed.
    EXPECT_EQ(boxColour(record("LOOP HIGH", "HOLD,1,2,,,,,,,,,FAIL PASS;1")), Face::PASS_COLOUR); // PASS first
    EXPECT_EQ(boxColour(record("LOOP HIGH", "HOLD,1,2,,,,,,,,,FAIL;1")), Face::FAIL_COLOUR);
    EXPECT_EQ(boxColour(record("LOOP HIGH", "HOLD,1,2,,,,,,,,,OFF")), Face::VALUE_BOX);
    EXPECT_EQ(boxColour(record("LOOP HIGH", "HOLD,1,2,,,,,,,,,WAR")), Face::VALUE_BOX); // under 4 bytes
    // For PHASE the rotation decides: 1.2.3 colours as a pass and 3.2.1 as a fail, while a text
    // that is neither leaves the plain box.
    EXPECT_EQ(boxColour(record("PHASE", ",NORMAL,1.2.3")), Face::PASS_COLOUR);
    EXPECT_EQ(boxColour(record("PHASE", ",NORMAL,3.2.1")), Face::FAIL_COLOUR);
    EXPECT_EQ(boxColour(record("PHASE", ",NORMAL,ERR")), Face::VALUE_BOX);
}

TEST_F(OVKQ112BTDisplayTest, PhaseDiscTurnsOnceIn1Point2SecondsWhileAnimated) {
    const std::string normal = record("PHASE", ",NORMAL,1.2.3");
    face(normal, 1.0f / 60);
    // One turn in 1.2 s is 300 degrees a second, so a frame of 1/60 s moves the disc by 5.
    EXPECT_NEAR(display.face().phaseAngle(), 5, 1e-3);
    face(normal, 1.0f / 60);
    EXPECT_NEAR(display.face().phaseAngle(), 10, 1e-3);
    face(normal, 0); // a still face keeps the angle
    EXPECT_NEAR(display.face().phaseAngle(), 10, 1e-3);
    // The reversed order turns the disc back from the angle it was left at: 10 - 5 = 5.
    face(record("PHASE", ",NORMAL,3.2.1"), 1.0f / 60);
    EXPECT_NEAR(display.face().phaseAngle(), 5, 1e-3);
}

TEST_F(OVKQ112BTDisplayTest, MeasuringMarkStepsByTheDisplayClock) {
    // Type 3 (earth check measuring): one frame further per call 0.15 s apart.
    const std::string check = record("EARTH", "MEAS,0.85,E-CHECK");
    std::vector<std::string> seen;
    // The first call shows frame 0 because a new type starts the mark afresh. The next seven step
    // through 001 to 007 and the ninth is back at 000, so the mark has eight frames.
    for (int i = 0; i < 9; ++i) {
        const auto names = namesOf(face(check, 0.15f));
        const auto wait = std::find_if(names.begin(), names.end(),
                                       [](const std::string& n) { return n.rfind("Q113/wait_", 0) == 0; });
        seen.push_back(wait == names.end() ? "" : *wait);
    }
    EXPECT_EQ(seen.front(), "Q113/wait_000.png");
    EXPECT_EQ(seen[1], "Q113/wait_001.png");
    EXPECT_EQ(seen[7], "Q113/wait_007.png");
    EXPECT_EQ(seen[8], "Q113/wait_000.png");

    // Type 1: meas1 for 0.25 s, then meas0 for 0.5 s (frames 0.09 s apart).
    const std::string cont = record("CONT", "MEAS,0.05,ON,ON,");
    // These calls fall at 0, 0.09 and 0.18 s, still within the 0.25 s of meas1. The next one, at
    // 0.27 s, switches.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(holds(face(cont, 0.09f), "Q113/meas1.png")) << i; // new type: frame 0
    // The sixth of these calls comes 0.45 s after the switch, still short of 0.5 s.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(holds(face(cont, 0.09f), "Q113/meas0.png")) << i; // from 0.27 s
    EXPECT_TRUE(holds(face(cont, 0.09f), "Q113/meas1.png"));                                  // 0.54 s later

    // A still face resets the mark and draws none.
    EXPECT_FALSE(holds(face(cont, 0), "Q113/meas1.png"));
    // After the reset the next animated face counts as a new type and begins at frame 0 again.
    EXPECT_EQ(display.face().measLastType(), Face::MEAS_RESET);
}

TEST_F(OVKQ112BTDisplayTest, SurgeProtectorMeasuringShowsTheMarkInPlaceOfItsReadings) {
    // The readings are present in the record, so their absence from the face comes from the Status
    // MEAS and not from empty fields.
    const std::string measuring = record("SPD", "MEAS,512,230,12");
    auto items = face(measuring, 0.1f);
    for (const char* shown : {"SPD", "standard/bar_scale_spd.png", "V", "AC", "1000V", "Q113/wait_000.png"})
        EXPECT_TRUE(holds(items, shown)) << shown;
    for (const char* absent : {"DC", "512", "230"}) EXPECT_FALSE(holds(items, absent)) << absent;
    // Still (the data-details screen): the readings, no mark.
    items = face(measuring, 0);
    // The record is the same as above and only the time step differs, so it is the step of 0 that
    // brings the readings back.
    EXPECT_TRUE(holds(items, "DC"));
    EXPECT_TRUE(holds(items, "512"));
    EXPECT_FALSE(holds(items, "Q113/wait_000.png"));
    EXPECT_EQ(display.face().measLastType(), Face::MEAS_RESET);
}

TEST_F(OVKQ112BTDisplayTest, LiveWarningLightsItsLampAfterThreeQuartersOfASecond) {
    // The last field, 231, is the live voltage that starts the blink.
    const std::string live = record("EARTH", "STBY,12.5,2W,ON,,231");
    // Several items are named box, and the yellow colour is what tells the lamp from the others.
    auto lamp = [](const std::vector<Item>& items) {
        for (const auto& i : items)
            if (i.what == "box" && i.colour == Face::YELLOW) return true;
        return false;
    };
    const float dt = 1.0f / 60;
    auto first = face(live, dt);
    EXPECT_TRUE(holds(first, "Q113/live.png"));
    EXPECT_TRUE(holds(first, "231"));
    EXPECT_FALSE(lamp(first));
    // The limit of 100 frames ends the loop even if the lamp stays dark, and the comparison below
    // then fails. At 1/60 s a frame, 0.75 s is 45 frames. The tolerance of one and a half frames
    // allows for rounding in the summed steps.
    int dark = 1; // frames before the lamp, the first one included
    while (dark < 100 && !lamp(face(live, dt))) ++dark;
    EXPECT_NEAR(dark * dt, 0.75, 1.5 * dt);
    // The frame that ended the loop above was already lit and counts as the first one here. 0.25 s
    // is 15 frames.
    int lit = 1;
    while (lit < 100 && lamp(face(live, dt))) ++lit;
    EXPECT_NEAR(lit * dt, 0.25, 1.5 * dt);
    // The data-details screen (time step 0) never shows the lamp.
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(lamp(face(live, 0)));
    // Without a live voltage the blink is cleared.
    face(record("EARTH", "STBY,12.5,2W,ON,,"), dt);
    // An empty voltage field ends the blink itself, not just the drawing of the lamp.
    EXPECT_FALSE(display.face().warningRunning());
}

TEST_F(OVKQ112BTDisplayTest, LoopWaitDialCountsDownTheNoiseWait) {
    // The last field, 13, is the noise level: 2 here, and 0 in the record that ends the wait.
    const std::string noisy = record("LOOP ATT", "MEAS,0.40,1.2k,0.9k,0.35,2");
    auto items = face(noisy, 0.1f);
    EXPECT_EQ(display.face().noise().type, 2);
    EXPECT_TRUE(holds(items, "Q113/noise2.png"));
    // Level 2: a step every second; the dial is at step 2 with five squares.
    items = after(noisy, 26, 0.1f); // 2.6 s after the start
    // The 26 calls add 2.6 s to the start made by the first one. At one step a second two steps
    // have passed, hence picture 002.
    EXPECT_TRUE(holds(items, "Q113/wait_002.png"));
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const Item& i) { return i.what == "box" && i.colour == Face::WHITE; }),
              5);
    // A record without noise ends the wait; the measuring mark returns.
    items = face(record("LOOP ATT", "MEAS,0.40,1.2k,0.9k,0.35,0"), 0.1f);
    EXPECT_EQ(display.face().noise().type, 0);
    EXPECT_TRUE(holds(items, "Q113/wait_000.png"));
}

TEST_F(OVKQ112BTDisplayTest, RcdAutoRowsNeedBothCellsAndKeepTheirPlaces) {
    // The readings come in pairs, 0° before 180°, for x1/2, x1 and Ramp. The first pair lacks its
    // second cell, so its caption and its 23 are both left out.
    const auto items = face(record("ELB AUTO", "HOLD,23ms,,11ms,12ms,Hi ohm,19mA,,,,,,,AUTO,30mA,0°/180°"));
    EXPECT_FALSE(holds(items, "x1/2")); // its 180° cell is empty
    EXPECT_FALSE(holds(items, "23"));
    const Item* x1 = find(items, " x1");
    ASSERT_NE(x1, nullptr);
    // The x1 row keeps its own height on the face and does not move up into the gap of the row
    // left out above it.
    EXPECT_NEAR(x1->y, 128, 0.01); // row position 2
    EXPECT_TRUE(holds(items, "Hi ohm"));
    // "Hi ohm" is a text in place of a current and takes no unit, so only the 19 brings an mA.
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.what == "mA"; }), 1);
    // The phase field is 180° alone, so the 0° reading of 20 is not shown.
    EXPECT_FALSE(holds(face(record("EV/ELB", "HOLD,20ms,21ms,,,17mA,,,,,,,,AUTO,30mA,180°")), "20"));
}

// Each frame makes only what it shows: the keys' texts are measured on the
// labels that show them, not on throw-away ones.
TEST_F(OVKQ112BTDisplayTest, AFrameMakesNoObjectItDoesNotShow) {
    auto& pool = engine::AutoreleasePool::getInstance();
    for (const std::string& rec : {record("EARTH", "HOLD,12.5,2W"), record("PHASE", "HOLD,,,,,,,,1.2.3"),
                                   record("ELB", "HOLD,23ms,,,,,,,,,,,,x1,30mA,0°,,")}) {
        // This first call fills the caches, so that loading does not count in the difference taken
        // below.
        display.create(rec, 0); // pictures and fonts are loaded once
        // The pool is not drained between the two readings of its size, so its growth is the
        // number of objects one create() made.
        const std::size_t before = pool.size();
        engine::Node* root = display.create(rec, 0);
        ASSERT_NE(root, nullptr);
        // Growth and tree size must be equal: a label made just to measure a text would sit in the
        // pool without being in the tree.
        EXPECT_EQ(pool.size() - before, modeltest::treeSize(root)) << rec;
    }
}

// The RCD AUTO table's captions keep clear of the 0° values and its units
// of the 180° ones, with the widest values.
TEST_F(OVKQ112BTDisplayTest, RcdAutoTextsKeepClearOfTheirNeighbours) {
    // Three-digit readings fill the cells to their widest. The second record writes its phases as
    // "0/180°", without the first degree sign, a form that also brings up both columns.
    for (const std::string& rec :
         {record("ELB AUTO", "HOLD,999ms,999ms,999ms,999ms,999mA,999mA,,,,,,,AUTO,30mA,0°/180°"),
          record("EV/ELB", "HOLD,999ms,999ms,,,999mA,,,,,,,,AUTO,30mA,0/180°")}) {
        const auto crowded = facetest::crowdedTexts(display.create(rec, 0), 62, 200, 1);
        EXPECT_TRUE(crowded.empty()) << rec << ": " << ::testing::PrintToString(crowded);
    }
}

TEST_F(OVKQ112BTDisplayTest, EarthModeWithoutTextShowsTheInstrumentsWord) {
    // A mode from the instrument that the text tables lack stays readable.
    EXPECT_TRUE(holds(face(record("EARTH", "HOLD,12.5,9W")), "9W"));
}

// A reading of exactly a threshold's text is at that threshold: one segment
// fewer than just below it, on each of the three scales.
TEST(OVKQ112BTDisplayRules, InsulationReadingsAtEveryThresholdText) {
    // The thresholds are kept as text because decimals such as 0.0195 have no exact binary form.
    // What counts is that the text is read as being on the threshold and not just under it.
    const char* const thresholds[] = {
        "0.0195", "0.0295", "0.0395", "0.0495", "0.0595", "0.0695", "0.0795", "0.0895", "0.0995", "0.1495", "0.1995",
        "0.2995", "0.3995", "0.4995", "0.5995", "0.6995", "0.7995", "0.8995", "0.9995", "1.4995", "1.9995", "2.995",
        "3.995",  "4.995",  "5.995",  "6.995",  "7.995",  "8.995",  "9.995",  "14.995", "19.995", "29.95",  "39.95",
        "49.95",  "59.95",  "69.95",  "79.95",  "89.95",  "99.95",  "149.95", "199.95"};
    for (int k = 0; k < 41; ++k) {
        const std::string t = thresholds[k];
        // The level falls by one per threshold: index 0 gives 41 and index 39 gives 2. The last
        // threshold goes straight to 0, so none of these texts gives level 1.
        const int expected = k == 40 ? 0 : 41 - k;
        EXPECT_EQ(Face::insulationLevel(t, "250V"), expected) << t << " MΩ";
    }
    // The 1000 and 2000 MΩ scales read tens of the same thresholds.
    struct Tens {
        const char* text;
        int level;
    } tens[] = {{"299.5", 10}, {"499.5", 8}, {"999.5", 3}, {"1499.5", 2}, {"1999.5", 0}, {"1499.4", 3}};
    // 299.5 is read as 29.95, which has index 31 above, hence 41 - 31 = 10. 1499.4 becomes 149.94,
    // just short of 149.95, and so keeps level 3 where 1499.5 gives 2.
    for (const Tens& c : tens) {
        EXPECT_EQ(Face::insulationLevel(c.text, "500V"), c.level) << c.text << " MΩ at 500 V";
        EXPECT_EQ(Face::insulationLevel(c.text, "1000V"), c.level) << c.text << " MΩ at 1000 V";
    }
    // An empty test voltage leaves the reading undivided, so 0.0194 is under the first threshold
    // and gives the full 42 segments. A reading marked ">" is over range and gives none.
    EXPECT_EQ(Face::insulationLevel("0.0194", ""), 42);
    EXPECT_EQ(Face::insulationLevel(">2000", "1000V"), 0);
}

TEST(OVKQ112BTDisplayRules, BarLevels) {
    // The two bars run in opposite ways: the insulation level falls as the value grows and the SPD
    // level rises. So 10000, the value used for over range, empties one and fills the other to 41.
    // The SPD rows fit one segment for 25 V, entered half a volt early: 24.5 gives 1 and 1024.5
    // gives 41.
    struct Case {
        double value;
        int insulation, spd;
    } cases[] = {{0, 42, 0},     {0.0194, 42, 0}, {0.02, 41, 0},  {0.5, 28, 0},   {0.05, 38, 0},
                 {149.95, 2, 6}, {199.94, 2, 8},  {199.95, 0, 8}, {10000, 0, 41}, {24.4, 11, 0},
                 {24.5, 11, 1},  {1000, 0, 40},   {1024.5, 0, 41}};
    for (const auto& c : cases) {
        EXPECT_EQ(Face::insulationLevel(c.value), c.insulation) << c.value;
        EXPECT_EQ(Face::spdLevel(c.value), c.spd) << c.value;
    }
    // The second argument is the value for an empty text and the third the one for a text marked
    // ">", whose surrounding blanks do no harm. A text without a number gives 0, not the value for
    // empty.
    EXPECT_EQ(Face::barValue(" >2000 ", 1, 10000), 10000);
    EXPECT_EQ(Face::barValue("", 7, 10000), 7);
    EXPECT_EQ(Face::barValue("OL", 7, 10000), 0); // no number reads 0, never throws
    EXPECT_EQ(Face::barValue("---.-", 7, 10000), 0);
    // The level is padded to two digits, as in the names of the segment pictures.
    EXPECT_EQ(Face::barLevelPicture(2), "standard/bar_l02.png");
}

TEST(OVKQ112BTDisplayRules, PilotWaveform) {
    using S = OVKQ112BTDisplay::Segment;
    // The fields are built by hand. The seven empty ones put the Function at 7 and the upper
    // voltage at 9, as in a whole record.
    auto wave = [](const std::string& vtop, const std::string& vbase, const std::string& duty, const std::string& hz) {
        return OVKQ112BTDisplay::pilotWaveform({"", "", "", "", "", "", "", "EV/CPLT", "HOLD", vtop, vbase, duty, hz});
    };
    // The wave runs from x 191 to 311 with a period of 60 and its first rise at 211. The middle is
    // y 87, so 12 V stands 40 above it at 47 and -12 V 40 below it at 127. A duty of 53 is drawn
    // as half: 30 high, 30 low. The level parts come first and the upright edges after them, and
    // the last low part is cut off at 311.
    EXPECT_EQ(wave("12.0", "-12.0", "53", "1000"), (std::vector<S>{{191, 127, 211, 127},
                                                                   {211, 47, 241, 47},
                                                                   {241, 127, 271, 127},
                                                                   {271, 47, 301, 47},
                                                                   {301, 127, 311, 127},
                                                                   {211, 47, 211, 127},
                                                                   {241, 47, 241, 127},
                                                                   {271, 47, 271, 127},
                                                                   {301, 47, 301, 127}}));
    EXPECT_EQ(wave("12.0", "-12.0", "60.05", "1000").size(), 7u); // R 45, one long high part, three edges
    // A duty just under 40 gives the short high part of 15, from 211 to 226, beside the 30 and 45
    // of the checks above.
    EXPECT_EQ(wave("12.0", "-12.0", "39.9", "1000")[1], (S{211, 47, 226, 47}));
    // ">15.0" is read as 15, which stands 50 above the middle at 37. The -20 of the next line goes
    // no further than 50 below it, at 137.
    EXPECT_EQ(wave(">15.0", "<-15.0", "50", "")[1].y1, 37);
    EXPECT_EQ(wave("20", "-20", "50", "")[0].y1, 137);
    EXPECT_EQ(wave("<2.0", "<2.0", "50", "").size(), 5u); // level 87 both: no edges
    // With DC there is no wave: one line at the upper voltage crosses the whole width, and the
    // unreadable lower voltage does not matter. With a frequency both voltages are needed, so the
    // next check draws nothing.
    EXPECT_EQ(wave("12.0", "---.-", "50", "DC"), (std::vector<S>{{191, 47, 311, 47}}));
    EXPECT_TRUE(wave("12.0", "---.-", "50", "1000").empty());
    EXPECT_TRUE(wave("OL", "", "", "").empty());
    // The level is limited before it becomes an integer, since C++ leaves the conversion of a
    // double outside the range of int undefined.
    EXPECT_EQ(OVKQ112BTDisplay::waveformLevel(1e300), -1000000); // no overflow on absurd readings
}

TEST(OVKQ112BTDisplayRules, TripValueDropsTheUnit) {
    struct Case {
        const char* field;
        const char* value;
        const char* unit;
    } cases[] = {{"25ms", "25", "ms"}, {"0.5s", "0.5", " s"},      {"15mA", "15", "ms"},
                 {"12V", "12", "ms"},  {"Hi ohm", "Hi ohm", "ms"}, {"", "", "ms"}};
    for (const auto& c : cases) {
        // The unit starts empty for every row, so the "ms" beside an empty field or "Hi ohm" must
        // have been set by the call. The mA and V are cut from the value without becoming the
        // unit, while a plain s does, with a blank before it.
        std::string unit;
        EXPECT_EQ(OVKQ112BTDisplay::tripValue(c.field, unit), c.value) << c.field;
        EXPECT_EQ(unit, c.unit) << c.field;
    }
}

} // namespace

namespace {

// One record per Function that lights much of its face.
struct Sample {
    const char* name;
    std::string rec;
};
// The index of a row is the test parameter, and the pixel check of the scale test expects volts at
// index 0, so new rows belong behind it. The names go into picture files and case names and have
// to differ from each other.
const Sample SAMPLES[] = {
    {"volts", record("VOLTS", "HOLD,230,50.0,229,1")},
    {"ev-volts", record("EV/VOLTS", "HOLD,400,50.0,231,232")},
    {"phase", record("PHASE", "HOLD,NORMAL,1.2.3,400,50.0,401,402")},
    {"earth", record("EARTH", "STBY,12.5,2W,ON,PASS:10.0,231")},
    {"earth-check", record("EARTH", "HOLD,0.85,E-CHECK,230,50.0,LIVE,LIVE,NG,8.0,PASS")},
    {"ev-earth", record("EV/EARTH", "HOLD,12.5,3W,OFF,FAIL:10.0")},
    {"cont", record("CONT", "HOLD,0.05,ON,ON,PASS:0.50")},
    {"insu", record("INSU", "MEAS,0.5,510,0:30,0.6,1.2,1.1,250V,ON,PASS:")},
    {"ev-insu", record("EV/INSU", "STBY,120,,1:00,130,1.5,1.2,1000V,OFF,FAIL:100,230")},
    {"spd", record("SPD", "HOLD,512,230")},
    {"loop-high", record("LOOP HIGH", "HOLD,0.32,1.52k,,,-,230,50.0,LIVE,LIVE,,PASS;0.32,B16,TN  30mA,L-PE 3W:TN")},
    {"loop-att", record("LOOP ATT", "HOLD,0.40,1.2k,0.9k,0.35,2,230,50.0,LIVE,,NG,FAIL;0.3,B16,x,L-L 3W,P1")},
    {"rcd", record("ELB", "HOLD,25ms,,,,,,230,50.0,LIVE,LIVE,,-,X1,30mA,0°,1")},
    {"rcd-ramp", record("ELB RAMP", "HOLD,15mA,,,,,,230,50.0,,,,-,RAMP,30mA,180°,")},
    {"rcd-auto", record("ELB AUTO", "HOLD,23ms,24ms,11ms,12ms,18mA,19mA,230,50.0,,,,-,AUTO,30mA,0°/180°,")},
    {"ev-rcd-auto", record("EV/ELB", "HOLD,20ms,21ms,,,17mA,,230,50.0,,,,-,AUTO,30mA,0°/180°,")},
    {"cplt", record("EV/CPLT", "HOLD,12.0,-12.0,53,1000,16,B")},
    {"lock", record("EV/LOCK", "STBY,0.5,PASS,1.2,PASS,WARN")},
};

// The faces as pictures (build artefacts artifacts/q112-<name>.png), each showing
// more than its background, with the value box's colour where it belongs. One
// case per face, so that no case runs long under the sanitizers.
class OVKQ112BTFacePictureTest : public OVKQ112BTDisplayTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OVKQ112BTFacePictureTest, FaceRendersAsAPicture) {
    const Sample& s = SAMPLES[GetParam()];
    engine::Node* frame = display.create(s.rec, 0);
    EXPECT_TRUE(writeScreenshot(frame, std::string("q112-") + s.name + ".png", 0.94f, 0.94f, 0.9f));
}

// The range follows the size of the table, so a new sample gets its case without a change here.
INSTANTIATE_TEST_SUITE_P(Faces, OVKQ112BTFacePictureTest, ::testing::Range<std::size_t>(0, std::size(SAMPLES)),
                         [](const auto& info) { return asTestName(SAMPLES[info.param].name); });

// The faces at the pixel density of real screens: each screen's resource set
// and content scale (the shorter side picks them, so a screen turned shows
// the same face), the frame drawn at that scale. Each picture, shrunk to the
// 1x picture's size, must be the same picture (structural similarity), and
// the volts face's value box must stand in its colour where it belongs.
// One case per face and screen (two renders each), so that no case runs long
// under the sanitizers.
class OVKQ112BTFaceScaleTest : public OVKQ112BTDisplayTest,
                               public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
protected:
    // The scale goes back to 1 before the base class tears down, or a screen's density would still
    // be set when the next test draws.
    void TearDown() override {
        useScaleOne();
        OVKQ112BTDisplayTest::TearDown();
    }
    // The time step is 0 for both renders, so a difference between them comes from the density and
    // not from an animation that moved on.
    Picture render(const std::string& rec, const std::string& artefact) {
        return renderFrame(display.create(rec, 0), artefact);
    }
};

TEST_P(OVKQ112BTFaceScaleTest, FaceIsTheSamePictureAtTheScreensDensity) {
    const auto [i, k] = GetParam();
    const Sample& sample = SAMPLES[i];
    const Screen& screen = SCREENS[k];
    // The 1x artefact is written once, by the first screen's case.
    const Picture reference = render(sample.rec, k == 0 ? std::string("q112-") + sample.name + "-1x.png" : "");
    // The reference has to be drawn before this line, which changes the density for whatever is
    // drawn after it.
    const float scale = useScreen(screen);
    const Picture big = render(sample.rec, std::string("q112-") + sample.name + "-" + screen.name + ".png");
    // The frame's 648 units times the scale, rounded to the nearest pixel: a scale of 1.5 gives
    // 972. A picture of another width was not drawn at the screen's scale.
    ASSERT_EQ(big.width, static_cast<int>(648 * scale + 0.5f));
    const Picture small = PictureCompare::resized(big, reference.width, reference.height);
    EXPECT_GT(PictureCompare::similarity(small, reference), 0.92);
    if (i == 0) {
        // The value box's middle (display units 160, 114; the frame adds 4 pixels).
        const std::uint8_t* px = big.at(static_cast<int>((4 + 320) * scale), static_cast<int>((4 + 228) * scale));
        EXPECT_NEAR(px[0], 218, 6);
        EXPECT_NEAR(px[1], 218, 6);
        EXPECT_NEAR(px[2], 170, 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, OVKQ112BTFaceScaleTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(SAMPLES)),
                                            ::testing::Range<std::size_t>(0, std::size(SCREENS))),
                         [](const auto& info) {
                             return faceOnScreenName(SAMPLES[std::get<0>(info.param)].name,
                                                     SCREENS[std::get<1>(info.param)]);
                         });

// Texts of the faces read apart at the screens' density: the RCD AUTO
// table's captions before their 0° values and 0° units before the 180°
// values keep a gap of ink; the control pilot's state text stands in its
// brackets, ")" after the text it closes ("B(Conne)cted"), before the
// state's picture, and the lines of its texts ("最大" over "充電電流") stand
// clear of each other, in English and Japanese. One case per screen.
class OVKQ112BTFaceGapTest : public OVKQ112BTDisplayTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void TearDown() override {
        // Search paths, language, loaded texts and scale are put back one by one, since a later
        // test would otherwise inherit the last screen and language used here.
        engine::FileUtils::getInstance()->setSearchPaths(searchPaths);
        engine::Application::resetPlatformSettings();
        btframework::LocalizedString::reset();
        useScaleOne();
        OVKQ112BTDisplayTest::TearDown();
    }
    // The texts of the language, loaded from the assets' root, then the screen's density.
    float useLanguageOn(engine::LanguageType language, const Screen& screen) {
        // The loop over languages comes here again after useScreen has chosen a screen's
        // resources, so the paths return to the assets' root before texts are loaded.
        engine::FileUtils::getInstance()->setSearchPaths(searchPaths);
        engine::Application::setCurrentLanguage(language);
        // The returned text is not used. The call makes the texts load for the language just set,
        // while the search paths still lead to the root.
        btframework::LocalizedString::getString("value.cplt.a");
        return useScreen(screen);
    }
    engine::Application app; // the texts follow its language
    // Taken while the fixture is built, before a test switches screens, so it holds the paths to
    // return to.
    const std::vector<std::string> searchPaths = engine::FileUtils::getInstance()->getSearchPaths();
};

TEST_P(OVKQ112BTFaceGapTest, RcdAutoTextsKeepAGapOfInk) {
    const Screen& screen = SCREENS[GetParam()];
    const float scale = useScreen(screen);
    // Short and long readings are mixed, so captions and units are tried beside neighbours of
    // different width.
    for (const std::string& rec : {record("ELB AUTO", "HOLD,8ms,9ms,8ms,14ms,999mA,14mA,,,,,,,AUTO,30mA,0°/180°"),
                                   record("EV/ELB", "HOLD,8ms,14ms,,,8mA,,,,,,,,AUTO,30mA,0/180°")}) {
        engine::Node* frame = display.create(rec, 0);
        const Picture picture = renderFrame(frame, std::string("q112-rcd-auto-gaps-") + screen.name + ".png");
        // The gaps are judged on the drawn pixels and not on the label boxes, which may include
        // empty margins.
        const auto crowded = crowdedInk(frame, picture, scale, 62, 200, 3);
        EXPECT_TRUE(crowded.empty()) << rec << ": " << ::testing::PrintToString(crowded);
    }
}

TEST_P(OVKQ112BTFaceGapTest, ControlPilotBracketClosesAfterItsText) {
    const Screen& screen = SCREENS[GetParam()];
    for (auto language : {engine::LanguageType::ENGLISH, engine::LanguageType::JAPANESE}) {
        const float scale = useLanguageOn(language, screen);
        for (const char* state : {"A", "B", "C", "D"}) {
            SCOPED_TRACE(std::string(state) + (language == engine::LanguageType::JAPANESE ? " ja" : " en"));
            engine::Node* frame =
                display.create(record("EV/CPLT", std::string("HOLD,12.0,-12.0,53,1000,16,") + state), 0);
            const Picture picture = renderFrame(frame, std::string("q112-cplt-") + state +
                                                           (language == engine::LanguageType::JAPANESE ? "-ja-" : "-") +
                                                           screen.name + ".png");
            // "(", the state's text in one or two lines, ")", and the state's picture.
            const std::string text = btframework::LocalizedString::getString(
                (std::string("value.cplt.") + char(std::tolower(*state))).c_str());
            // The nodes are found by what they show, because the face gives a bracket or a line of
            // text no name that this test could ask for.
            engine::Label *open = nullptr, *close = nullptr;
            std::vector<engine::Label*> lines;
            engine::Node* drawing = nullptr;
            for (engine::Node* child : frame->getChildByName("face")->getChildren()) {
                if (child->getName().rfind("Q113/cplt_", 0) == 0) drawing = child;
                auto* label = dynamic_cast<engine::Label*>(child);
                if (!label) continue;
                if (label->getString() == "(") open = label;
                if (label->getString() == ")") close = label;
                // The text may be split over two labels, so a label counts when its string is part
                // of the whole text. The length check keeps out labels of one byte, such as the
                // state's letter, which could also occur in the text.
                if (label->getString().size() > 1 && text.find(label->getString()) != std::string::npos)
                    lines.push_back(label);
            }
            // The pointers and the first line are used below without a further check, so the test
            // ends here if one is missing.
            ASSERT_TRUE(open && close && drawing && !lines.empty());
            // The captions' and the state text's lines stand clear of each other.
            const auto touching = touchingLines(frame, picture, scale);
            EXPECT_TRUE(touching.empty()) << ::testing::PrintToString(touching);
            // The last line: the lowest.
            engine::Label* last = *std::min_element(
                lines.begin(), lines.end(), [](auto* a, auto* b) { return a->getPositionY() < b->getPositionY(); });
            // The engine's y grows upwards, so the smallest one picked the lowest line above. From
            // here the ink counts, as drawn in the picture.
            const InkSpan closing = inkOf(close, picture, scale), ended = inkOf(last, picture, scale);
            const InkSpan plate = inkOf(drawing, picture, scale);
            ASSERT_FALSE(closing.empty() || ended.empty() || plate.empty());
            EXPECT_GT(closing.left, ended.right + 1) << "\")\" after the text it closes";
            EXPECT_NEAR(close->getPositionY(), last->getPositionY(), 1) << "\")\" on the text's last line";
            // The brackets join the list only now, after the last line was chosen, so that the
            // checks on the picture's gap and on the size cover them too.
            lines.push_back(open);
            lines.push_back(close);
            for (engine::Label* label : lines) {
                // The gap is two pixels at scale 1 and grows with the screen's scale.
                EXPECT_LT(inkOf(label, picture, scale).right, plate.left - 2 * scale) << label->getString();
                // The size in display units is doubled to compare it with the font size in face
                // pixels. The label's own scale is multiplied in, so a text shrunk to make room
                // still has to reach the two-line size.
                EXPECT_GE(label->getRenderingFontSize() * label->getScale(), 2 * Face::TWO_LINE_SIZE - 0.01f)
                    << label->getString() << ": legible";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OVKQ112BTFaceGapTest, ::testing::Range<std::size_t>(0, std::size(SCREENS)),
                         [](const auto& info) { return asTestName(SCREENS[info.param].name); });

} // namespace
