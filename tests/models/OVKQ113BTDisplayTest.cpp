// The instrument face of OVKQ113BT: the frame, each Function's face read
// back as the pictures it lights and the texts it shows (with their places
// in grid units), the byte-count placements of Q113 (F-keys, type marks,
// "No 3-phase system"), the animations driven by the face clock, and the
// faces as pictures at phone and tablet densities.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FaceItems.h"
#include "ModelTestFixture.h"
#include "models/OVKQ113BT.h"
#include "models/OVKQ113BTDisplay.h"

namespace {

using namespace facetest;
using Face = InstallationFace;

// A record: the common head, the Function, then fields 8 (Status) on.
std::string record(const std::string& function, const std::string& rest) {
    return "2026/12/27,10:11:12,35.5,139.25,,,Q13001," + function + "," + rest;
}

// An RCD-family record of 29 fields, empty but for the given ones.
std::string rcd(const std::string& function, std::initializer_list<std::pair<int, const char*>> set) {
    std::vector<std::string> f(29);
    f[7] = function;
    for (const auto& [i, text] : set) f[static_cast<std::size_t>(i)] = text;
    std::string out = "2026/12/27,10:11:12,35.5,139.25,,,Q13001";
    for (std::size_t i = 7; i < f.size(); ++i) out += "," + f[i];
    return out;
}

class OVKQ113BTDisplayTest : public modeltest::ModelTest {
protected:
    std::vector<Item> face(const std::string& rec, float dt = 0) { return itemsOf(display.create(rec, dt)); }
    OVKQ113BTDisplay display;
};

// Every text of the RCD AUTO table keeps clear of its neighbour, with the
// widest values: captions before the 0° values, units before the 180° ones.
TEST_F(OVKQ113BTDisplayTest, RcdAutoTextsKeepClearOfTheirNeighbours) {
    for (const char* type : {"TYPE EV", "TYPE A"}) {
        const std::string rec = rcd("RCD AUTO", {{9, "999ms"},
                                                 {10, ">1s"},
                                                 {11, "999ms"},
                                                 {12, ">999ms"},
                                                 {13, "999ms"},
                                                 {14, "999ms"},
                                                 {15, "999ms"},
                                                 {16, "999ms"},
                                                 {26, type}});
        const auto crowded = facetest::crowdedTexts(display.create(rec, 0), 62, 200, 1);
        EXPECT_TRUE(crowded.empty()) << type << ": " << ::testing::PrintToString(crowded);
    }
}

TEST_F(OVKQ113BTDisplayTest, FrameIsEmptyWithoutAFunctionItKnows) {
    for (const std::string& rec : {std::string("a,b,c,d,e,f,g"), record("VOLTS ", "MEAS,230"),
                                   record("volts", "MEAS,230"), record("LOOP", "MEAS"), std::string()}) {
        EXPECT_EQ(checkFrame(display.create(rec, 0.25f)), 0u) << rec;
    }
    EXPECT_DOUBLE_EQ(display.face().clock(), 1.25);

    auto* model = OVKQ113BT::create();
    ASSERT_NE(model, nullptr);
    auto items = itemsOf(model->createDisplay(record("VOLTS", "STBY,230,50.0,229,1"), false, 0));
    EXPECT_TRUE(holds(items, "VOLTS"));
    EXPECT_TRUE(holds(items, "230"));
}

// Each Function's face: what a record lights, and what it must not show.
TEST_F(OVKQ113BTDisplayTest, EachFunctionShowsItsFace) {
    struct Case {
        const char* name;
        std::string rec;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {"volts",
         record("VOLTS", "STBY,230,50.0,229,1"),
         {"VOLTS", "L-PE", " V", "230", "Hz", "50.0", "N-PE", "1"},
         {}},
        {"phase 9 fields",
         record("PHASE", "STBY"),
         {"PHASE ROTATION", "L1-L2", "L2-L3", "L3-L1", "Hz"},
         {"Q113/phase_normal.png"}},
        {"phase normal",
         record("PHASE", "STBY,1.2.3,400,50.0,401,402"),
         {"Q113/phase_normal.png", "1.2.3", "400", "50.0", "402"},
         {"Q113/phase_reverse.png"}},
        {"earth standby",
         record("EARTH", "STBY,12.5,2W,231"),
         {"EARTH", " Ω", "12.5", "fkey1", "2W", "231", "Q113/live.png"},
         {}},
        {"earth standby no live", record("EARTH", "STBY,12.5,2W,"), {"fkey1"}, {"Q113/live.png", "V"}},
        {"cont pass",
         record("CONT", "STBY,0.05,0.02,ON,PASS:2.0,200,"),
         {"CONTINUITY", "Q113/good.png", "NULL 0.02", "Q113/bzr_on.png", " <2Ω", "PASS", "200", "fkey4"},
         {"PASS:2.0", "Q113/bzr_off.png"}},
        {"cont buzzer 'ON '",
         record("CONT", "STBY,0.05,0.02,ON ,FAI"),
         {"Q113/bzr_off.png", "FAI"},
         {" <2Ω", "Q113/ng.png", "Q113/good.png"}},
        {"insu measuring",
         record("INSU", "MEAS,>2000,1020,0:30,,,,1000V,FAIL:1.0,"),
         {"INSULATION", "standard/bar_scale2000.png", "Q113/ng.png", "Q113/worning1.png", "1020", "1000V", "FAIL",
          "Q113/time.png", "DAR", "PI", "1min"},
         {"standard/bar_l01.png", "Q113/live.png"}},
        {"spd still",
         record("SPD", "MEAS,600,480"),
         {"SPD(Varistor)", "standard/bar_scale_spd.png", "standard/bar_l24.png", "DC", "600", "480", "AC", "1000V"},
         {"Q113/wait_000.png"}},
        {"loop high",
         record("LOOP HIGH", "STBY,0.32,1.23k,,,,230,50.0,LIVE,LIVE,,WARN;0.5,B16,x,L-PE TN:x"),
         {"LOOP HIGH", "Q113/ex.png", "1.23", "k", "PFC", "L-PE", "TN", "WARN", "Q113/wiring_live.png"},
         {"PSC", "1.23k"}},
        {"loop att 3W",
         record("LOOP ATT", "STBY,0.40,1.2k,0.9k,0.35,2,230,50.0,,,NG,PASS;0.3,B16,x,L-L 3W,P1"),
         {"LOOP ATT", "L-N", "PSC", "0.35", "0.9", "L-L 3W", "P1", "Q113/noise2.png", "Q113/wiring_ng.png"},
         {"Q113/wait_000.png"}},
        {"rcd",
         rcd("RCD", {{8, "STBY"},
                     {9, "25ms"},
                     {18, "230"},
                     {19, "50.0"},
                     {23, "50V"},
                     {24, "X1"},
                     {25, "30mA"},
                     {26, "TYPE B"},
                     {27, "0°"},
                     {28, "1"}}),
         {"RCD", "25", "ms", "230", "50.0", "X1", "30mA", "TYPE B", "Q113/type_b.png", " 0°", "N-PE HiΩ",
          "Q113/warn.png", "50V"},
         {"Q113/smark.png", "Q113/hourglass0.png", "Q113/hourglass1.png", "sec"}},
        {"rcd ramp", rcd("RCD RAMP", {{9, "23mA"}, {24, "RAMP"}}), {"23", "mA", "Q113/ramp.png", " "}, {"RAMP"}},
        {"rcd Uc", rcd("RCD Uc", {{9, "12.3V"}}), {"12.3", " V"}, {"fkey3", "fkey4"}},
        {"rcd Hi ohm", rcd("RCD", {{9, "Hi ohm"}}), {"Hi ohm"}, {"ms", " s"}},
        {"rcd auto ev",
         rcd("RCD AUTO", {{11, "10ms"},
                          {12, "300ms"},
                          {13, "20ms"},
                          {14, "21ms"},
                          {15, "5ms"},
                          {16, "6ms"},
                          {25, "30mA"},
                          {26, "TYPE EV"}}),
         {"  0°(+)", "180°(-)", "AC30mA", "x1/2", " x1", " x5", "300", "Q113/type_ev.png", "TYPE EV"},
         {"DC6mA", "30mA", "fkey2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectShows(face(c.rec), c.shown, c.hidden);
    }
}

// Where Q113 places by byte count and by its own tables (grid units).
TEST_F(OVKQ113BTDisplayTest, ItemsStandWhereTheFaceHasThem) {
    struct Case {
        const char* name;
        std::string rec;
        std::string what;
        float x, y;
    } cases[] = {
        // F-key text: (80 - 8n) / 2 + 80 (k - 1), "Ω" counted once.
        {"fkey 0.05Ω", record("CONT", "STBY,1,0.05Ω"), "NULL 0.05Ω", 0, 230},
        {"fkey 4", record("CONT", "STBY,1,0,OFF,PASS,200"), "200", 268, 230},
        {"type B-S picture", rcd("RCD", {{26, "TYPE B-S"}}), "Q113/type_b.png", 214, 224},
        {"type B-S mark", rcd("RCD", {{26, "TYPE B-S"}}), "Q113/smark.png", 225, 224},
        {"type B-S text", rcd("RCD", {{26, "TYPE B-S"}}), "TYPE B", 164, 230},
        {"type AC", rcd("RCD", {{26, "TYPE AC"}}), "Q113/type_ac.png", 222, 224},
        {"type AC text", rcd("RCD", {{26, "TYPE AC"}}), "TYPE AC", 166, 230},
        {"type A-S mark", rcd("RCD", {{26, "TYPE A-S"}}), "Q113/smark.png", 225, 224},
        {"hourglass", rcd("RCD", {{17, "3"}, {26, "TYPE A-S"}}), "Q113/hourglass1.png", 4, 193},
        {"wait text", rcd("RCD", {{17, "3"}, {26, "TYPE A-S"}}), "3", 32, 207},
        {"UL long", rcd("RCD", {{23, "UL 50.0V"}}), "UL 50.0V", 228, 70},
        {"UL long mark", rcd("RCD", {{23, "UL 50.0V"}}), "Q113/warn.png", 210, 62},
        {"UL short", rcd("RCD", {{23, "50V"}}), "50V", 252, 70},
        {"auto ev row", rcd("RCD AUTO", {{9, "5ms"}, {10, ">1s"}, {11, "1"}, {12, "2"}, {26, "TYPE EV"}}), "x1/2", 4,
         128},
        {"auto dc over", rcd("RCD AUTO", {{9, "5ms"}, {10, ">1s"}, {26, "TYPE EV"}}), " >1", 116, 95},
        {"no 3-phase", record("PHASE", "STBY,No 3-phase system"), "No 3-phase system", 58, 114},
        {"loop limit", record("LOOP HIGH", "STBY,1,2,,,,230,50,,,,PASS;0.5,B16,TN"), "PASS", 64, 56},
        {"loop setting", record("LOOP HIGH", "STBY,1,2,,,,230,50,,,,PASS;0.5,B16,TN"), "B16", 292, 48},
        {"wiring ng", record("LOOP HIGH", "STBY,1,2,,,,230,50,LIVE ,,NG"), "Q113/wiring_ng.png", 300, 203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = face(c.rec);
        const Item* item = find(items, c.what);
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(item->x, c.x);
        EXPECT_FLOAT_EQ(item->y, c.y);
    }
    // "LIVE " is not LIVE: both wiring lamps of that record are off.
    const auto items = face(record("LOOP HIGH", "STBY,1,2,,,,230,50,LIVE ,,NG"));
    EXPECT_FALSE(holds(items, "Q113/wiring_live.png"));
    int size = 0;
    EXPECT_EQ(OVKQ113BTDisplay::noPhaseSystemX(17, size), 58);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(OVKQ113BTDisplay::noPhaseSystemX(20, size), 80);
    EXPECT_EQ(size, 16);
}

TEST_F(OVKQ113BTDisplayTest, MeasuringMarkStepsByTheFaceClock) {
    const std::string earth = record("EARTH", "MEAS,12.5,2W,");
    // A still face of a measuring record draws no mark and leaves it reset.
    EXPECT_FALSE(holds(face(earth, 0), "Q113/meas1.png"));
    EXPECT_EQ(display.face().measLastType(), Face::MEAS_RESET);
    // Type 1 at 1/60 s: meas1 until 0.25 s have passed, then meas0 for 0.5 s.
    std::vector<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        const auto items = face(earth, 1.0f / 60);
        seen.push_back(holds(items, "Q113/meas1.png") ? "1" : holds(items, "Q113/meas0.png") ? "0" : "-");
    }
    EXPECT_EQ(seen[0], "1");
    EXPECT_EQ(seen[14], "1");
    EXPECT_EQ(seen[16], "0");
    EXPECT_EQ(seen[44], "0");
    EXPECT_EQ(seen[47], "1");
    // Switching to type 3 starts at the first wait frame.
    EXPECT_TRUE(holds(face(rcd("RCD", {{8, "MEAS"}}), 1.0f / 60), "Q113/wait_000.png"));
    EXPECT_EQ(display.face().measLastType(), Face::MEAS_WAIT);
    // Another Status resets it; the next test starts again at frame 0.
    EXPECT_FALSE(holds(face(rcd("RCD", {{8, "STBY"}}), 0.2f), "Q113/wait_001.png"));
    EXPECT_EQ(display.face().measLastType(), Face::MEAS_RESET);
    EXPECT_TRUE(holds(face(rcd("RCD AUTO", {{8, "MEAS"}}), 0.2f), "Q113/wait_000.png"));
    const auto autoFace = face(rcd("RCD AUTO", {{8, "MEAS"}}), 0.01f);
    const Item* mark = find(autoFace, "Q113/wait_000.png");
    ASSERT_NE(mark, nullptr);
    EXPECT_FLOAT_EQ(mark->x, 208);
    // An SPD face shows its values only while no live measurement runs.
    const auto spd = face(record("SPD", "MEAS,600,480"), 0.01f);
    EXPECT_TRUE(holds(spd, "Q113/wait_000.png"));
    EXPECT_FALSE(holds(spd, "600"));
}

TEST_F(OVKQ113BTDisplayTest, LiveWarningShowsItsBoxAfterThreeQuartersOfASecond) {
    const std::string live = record("CONT", "STBY,0.05,0.02,ON,PASS,200,231");
    auto boxes = [](const std::vector<Item>& items) {
        int n = 0;
        for (const auto& i : items) n += i.what == "box" && i.colour == Face::YELLOW;
        return n;
    };
    auto first = face(live, 0.1f);
    EXPECT_TRUE(holds(first, "Q113/live.png"));
    EXPECT_EQ(boxes(first), 0);
    EXPECT_EQ(boxes(face(live, 0.6f)), 0); // 0.6 s since the start
    EXPECT_EQ(boxes(face(live, 0.2f)), 1); // 0.8 s: shown
    EXPECT_EQ(boxes(face(live, 0.1f)), 1);
    EXPECT_EQ(boxes(face(live, 0.2f)), 0); // hidden again after 0.25 s
    EXPECT_EQ(boxes(face(live, 0)), 0);    // a still face never shows it
    // A face without a live voltage clears the warning: it restarts hidden.
    face(record("CONT", "STBY,0.05,0.02,ON,PASS,200,"), 0.1f);
    EXPECT_FALSE(display.face().warningRunning());
    EXPECT_EQ(boxes(face(live, 0.8f)), 0);
}

TEST_F(OVKQ113BTDisplayTest, LoopNoiseWaitCountsDownByTheNoiseLevel) {
    auto loopAtt = [](const char* noise) {
        return record("LOOP ATT", std::string("MEAS,0.40,1.2k,,,") + noise + ",230,50.0,,,,PASS;0.3,B16,x,L-PE");
    };
    auto whites = [](const std::vector<Item>& items) {
        int n = 0;
        for (const auto& i : items) n += i.what == "box" && i.colour == Face::WHITE;
        return n;
    };
    auto items = face(loopAtt("2"), 0.01f);
    EXPECT_TRUE(holds(items, "Q113/wait_000.png"));
    EXPECT_EQ(whites(items), 7);
    EXPECT_TRUE(holds(items, "Q113/noise2.png"));
    items = face(loopAtt("2"), 1.0f);
    EXPECT_TRUE(holds(items, "Q113/wait_001.png"));
    EXPECT_EQ(whites(items), 6);
    // 2 to 3 keeps counting from the first appearance (3 s in: step 2 at 1.5 s).
    items = face(loopAtt("3"), 2.0f);
    EXPECT_TRUE(holds(items, "Q113/wait_002.png"));
    // Back to no noise and to 2 again starts at step 0.
    items = face(loopAtt(""), 0.01f);
    EXPECT_TRUE(holds(items, "Q113/wait_000.png")); // the eight-frame animation
    EXPECT_EQ(whites(items), 0);
    items = face(loopAtt("2"), 0.01f);
    EXPECT_EQ(whites(items), 7);
    // A stored record (dt 0) shows the noise mark without its box.
    items = face(loopAtt("2"), 0);
    EXPECT_TRUE(holds(items, "Q113/noise2.png"));
    EXPECT_FALSE(holds(items, "Q113/wait_000.png"));
}

TEST_F(OVKQ113BTDisplayTest, PhaseDiscTurnsOnceIn1Point2Seconds) {
    auto angleOf = [&](const std::string& rec, float dt) {
        engine::Node* frame = display.create(rec, dt);
        for (auto* child : frame->getChildByName("face")->getChildren())
            if (child->getName().rfind("Q113/phase_", 0) == 0) return child->getRotation();
        return -1.0f;
    };
    const std::string normal = record("PHASE", "STBY,1.2.3,400,50.0,401,402");
    EXPECT_FLOAT_EQ(angleOf(normal, 0), 0); // a still face does not turn it
    EXPECT_FLOAT_EQ(angleOf(normal, 0.3f), 0);
    EXPECT_FLOAT_EQ(angleOf(normal, 0.3f), 90); // drawn before it advances
    EXPECT_FLOAT_EQ(angleOf(record("PHASE", "STBY,3.2.1"), 0.6f), 180);
    EXPECT_FLOAT_EQ(angleOf(normal, 0), 0); // reverse turned it back
}

// The faces as pictures (build artefacts artifacts/q113-<name>.png), and the
// same face at phone and tablet densities: the value panel stands in its
// judgement's colour at its place on every screen.
struct Sample {
    const char* name;
    std::string rec;
};
const Sample SAMPLES[] = {
    {"volts", record("VOLTS", "STBY,230,50.0,229,1")},
    {"phase", record("PHASE", "STBY,1.2.3,400,50.0,401,402")},
    {"earth", record("EARTH", "STBY,12.5,2W,231")},
    {"cont", record("CONT", "STBY,0.05,0.02,ON,PASS:2.0,200,")},
    {"insu", record("INSU", "STBY,120,510,1:00,130,1.5,1.2,500V,PASS:1.0,")},
    {"spd", record("SPD", "STBY,512,480")},
    {"loop-high", record("LOOP HIGH", "STBY,0.32,1.23k,,,,230,50.0,LIVE,LIVE,,PASS;0.5,B16,TN,L-PE TN:x")},
    {"loop-att", record("LOOP ATT", "STBY,0.40,1.2k,0.9k,0.35,2,230,50.0,LIVE,,NG,FAIL;0.3,B16,x,L-L 3W,P1")},
    {"rcd", rcd("RCD", {{9, "25ms"},
                        {17, "3"},
                        {18, "230"},
                        {19, "50.0"},
                        {20, "LIVE"},
                        {21, "LIVE"},
                        {23, "50V"},
                        {24, "X1"},
                        {25, "30mA"},
                        {26, "TYPE B-S"},
                        {27, "0°"},
                        {28, "1"}})},
    {"rcd-auto", rcd("RCD AUTO", {{9, "5ms"},
                                  {10, ">1s"},
                                  {11, "10ms"},
                                  {12, "300ms"},
                                  {13, "20ms"},
                                  {14, "21ms"},
                                  {15, "5ms"},
                                  {16, "6ms"},
                                  {18, "230"},
                                  {19, "50.0"},
                                  {24, "AUTO"},
                                  {26, "TYPE EV"}})},
};

// One case per face, so that no case runs long under the sanitizers.
class OVKQ113BTFacePictureTest : public OVKQ113BTDisplayTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OVKQ113BTFacePictureTest, FaceRendersAsAPicture) {
    const auto& s = SAMPLES[GetParam()];
    EXPECT_TRUE(writeScreenshot(display.create(s.rec, 0), std::string("q113-") + s.name + ".png", 0.94f, 0.94f, 0.9f));
}

INSTANTIATE_TEST_SUITE_P(Faces, OVKQ113BTFacePictureTest, ::testing::Range<std::size_t>(0, std::size(SAMPLES)),
                         [](const auto& info) { return asTestName(SAMPLES[info.param].name); });

class OVKQ113BTFaceScaleTest : public OVKQ113BTDisplayTest,
                               public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
protected:
    void TearDown() override {
        useScaleOne();
        OVKQ113BTDisplayTest::TearDown();
    }
};

// Each face at phone and tablet density, shrunk to the 1x picture's size, is
// the same picture (structural similarity); the continuity face's pass panel
// stands in its colour right of the value on every screen. One case per face
// and screen (two renders each), so that no case runs long under the sanitizers.
TEST_P(OVKQ113BTFaceScaleTest, FaceIsTheSamePictureAtTheScreensDensity) {
    const auto [i, k] = GetParam();
    const Sample& sample = SAMPLES[i];
    const Screen& screen = SCREENS[k];
    // The 1x artefact is written once, by the first screen's case.
    const Picture reference =
        renderFrame(display.create(sample.rec, 0), k == 0 ? std::string("q113-") + sample.name + "-1x.png" : "");
    const float scale = useScreen(screen);
    const Picture big =
        renderFrame(display.create(sample.rec, 0), std::string("q113-") + sample.name + "-" + screen.name + ".png");
    ASSERT_EQ(big.width, static_cast<int>(648 * scale + 0.5f));
    const Picture small = PictureCompare::resized(big, reference.width, reference.height);
    EXPECT_GT(PictureCompare::similarity(small, reference), 0.92);
    if (std::string(sample.name) == "cont") {
        // Face pixels (420, 200) from the top; the frame adds 4.
        const std::uint8_t* px = big.at(static_cast<int>((4 + 420) * scale), static_cast<int>((4 + 200) * scale));
        EXPECT_NEAR(px[0], 109, 6);
        EXPECT_NEAR(px[1], 182, 6);
        EXPECT_NEAR(px[2], 170, 6);
    }
}

// The RCD AUTO table's texts keep a gap of ink from their neighbours at the
// screens' density: a caption before its 0° value ("DC6mA" touched the "8"),
// a 0° unit before the 180° value ("ms" touched "9" and "14").
class OVKQ113BTFaceGapTest : public OVKQ113BTDisplayTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void TearDown() override {
        useScaleOne();
        OVKQ113BTDisplayTest::TearDown();
    }
};

TEST_P(OVKQ113BTFaceGapTest, RcdAutoTextsKeepAGapOfInk) {
    const Screen& screen = SCREENS[GetParam()];
    const float scale = useScreen(screen);
    for (const char* type : {"TYPE EV", "TYPE A"}) {
        const std::string rec = rcd("RCD AUTO", {{9, "8ms"},
                                                 {10, "9ms"},
                                                 {11, "8ms"},
                                                 {12, "14ms"},
                                                 {13, "999ms"},
                                                 {14, "9ms"},
                                                 {15, ">999ms"},
                                                 {16, "14ms"},
                                                 {26, type}});
        const std::string file = std::string("q113-rcd-auto-gaps-") + (type[5] == 'E' ? "ev-" : "a-") + screen.name;
        engine::Node* frame = display.create(rec, 0);
        const Picture picture = renderFrame(frame, file + ".png");
        const auto crowded = crowdedInk(frame, picture, scale, 62, 200, 3);
        EXPECT_TRUE(crowded.empty()) << type << ": " << ::testing::PrintToString(crowded);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OVKQ113BTFaceGapTest, ::testing::Range<std::size_t>(0, std::size(SCREENS)),
                         [](const auto& info) { return asTestName(SCREENS[info.param].name); });

INSTANTIATE_TEST_SUITE_P(Faces, OVKQ113BTFaceScaleTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(SAMPLES)),
                                            ::testing::Range<std::size_t>(0, std::size(SCREENS))),
                         [](const auto& info) {
                             return faceOnScreenName(SAMPLES[std::get<0>(info.param)].name,
                                                     SCREENS[std::get<1>(info.param)]);
                         });

} // namespace

namespace {

// Every picture the Q113 faces name is drawn into all four resource sets.
TEST(OVKQ113BTDisplayAssets, EveryFacePictureExistsAtEveryScale) {
    const char* const pictures[] = {
        "Q113/fkey.png",
        "Q113/meas0.png",
        "Q113/meas1.png",
        "Q113/wait_000.png",
        "Q113/wait_007.png",
        "Q113/live.png",
        "Q113/noise1.png",
        "Q113/noise2.png",
        "Q113/noise3.png",
        "Q113/wiring_live.png",
        "Q113/wiring_nolive.png",
        "Q113/wiring_ng_mark.png",
        "Q113/wiring_ng.png",
        "Q113/phase_normal.png",
        "Q113/phase_reverse.png",
        "Q113/good.png",
        "Q113/ng.png",
        "Q113/ex.png",
        "Q113/bzr_on.png",
        "Q113/bzr_off.png",
        "Q113/time.png",
        "Q113/worning1.png",
        "Q113/warn.png",
        "Q113/ramp.png",
        "Q113/hourglass0.png",
        "Q113/hourglass1.png",
        "Q113/type_ac.png",
        "Q113/type_a.png",
        "Q113/type_b.png",
        "Q113/type_f.png",
        "Q113/type_ev.png",
        "Q113/smark.png",
        "standard/bar_scale200.png",
        "standard/bar_scale1000.png",
        "standard/bar_scale2000.png",
        "standard/bar_scale_spd.png",
        "standard/bar_spd_ol.png",
        "standard/bar_l01.png",
        "standard/bar_l42.png",
    };
    for (const char* folder : {"hdpi", "xhdpi", "xxhdpi", "xxxhdpi"})
        for (const char* picture : pictures)
            EXPECT_TRUE(std::filesystem::exists(std::string(METER_ASSET_DIR) + "/" + folder + "/" + picture))
                << folder << "/" << picture;
}

} // namespace
