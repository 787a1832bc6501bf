// Drawing roads replayed in the runner by touches at screen pixels, both
// from an empty drawing opened from the recent list (the way into drawing
// mode from the lists):
//   - the measuring road, with the insulation tester's simulator: edit (a
//     picture from the picker, three boxes), save, choose the tester in the
//     drawing-mode device list, three measurements fill the boxes in order,
//     comment one, colour one, empty one in delete mode, export the view to
//     the gallery, leave for the recent list it came from, and reopen it
//     there; then the data CSV, both drawing files and the gallery;
//   - the editor road: an item of each kind, freehand strokes with the
//     eraser, a second view added and deleted, save, reopen in the editor
//     and save again; then the editor file;
//   - the two-view road: two views saved, the second view's box coloured
//     and the phone turned at once, coloured again and turned at once, Back
//     to the recent list; then the colours;
//   - a drawing of two views written as the editor saves it, reopened and
//     saved twice without a change; then the original pictures' bytes;
// and new drawings from each of the three starts (the measuring screen's
// picture, the drawing menu's Picture, a template), each saved, and after a
// restart reopened from the recent list as drawings (the measuring screen's
// one on the tester's data set too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingEditorFileItem.h"
#include "drawing/DrawingFile.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "support/AppReset.h"
#include "support/SimulatedPhone.h"
#include "support/TempFolder.h"
#include "tests/app/RunnerFiles.h"
#include "tests/app/RunnerRoads.h"

namespace {

namespace fs = std::filesystem;
using runnertest::DataHome;
using runnertest::DRAWING_EDITOR_TOUCHES;
using runnertest::DRAWING_MEASURE_TOUCHES;
using runnertest::DRAWING_OPEN_EDITOR;
using runnertest::DRAWING_OPEN_WITH_A_BOX;
using runnertest::DRAWING_REST_TOUCHES;
using runnertest::DRAWING_TESTER_SCRIPT;
using runnertest::lines;
using runnertest::text;

const std::string TOUCHES = DRAWING_OPEN_WITH_A_BOX + DRAWING_MEASURE_TOUCHES + DRAWING_REST_TOUCHES;

const std::string EDITOR_TOUCHES = DRAWING_OPEN_WITH_A_BOX + DRAWING_EDITOR_TOUCHES;

class DrawingRunnerTest : public ::testing::Test {
protected:
    // Each road starts as a fresh process would.
    void SetUp() override { testsupport::resetAppState(); }
    void TearDown() override { testsupport::resetAppState(); }

    void writeEmptyDrawingData() { runnertest::writeEmptyDrawingData(folder); }
    void writePlan() { runnertest::writePlan(planFile); }

    // The drawing of two views of the plan, one empty box on the first and
    // two on the second, in both files, as the editor saves it.
    void writeTwoViews() {
        writeEmptyDrawingData();
        writePlan();
        // The files encode their pictures through the host, as in the app.
        testsupport::SimulatedPhone phone;
        drawing::DrawingFile* shown = drawing::DrawingFile::create(folder + "start.json");
        drawing::DrawingEditorFile* edited = drawing::DrawingEditorFile::create(folder + "start_editor.json", "");
        const std::vector<std::vector<float>> boxes = {{200}, {200, 500}};
        for (const std::vector<float>& xs : boxes) {
            drawing::DrawingFileItem* view = drawing::DrawingFileItem::create();
            drawing::DrawingEditorFileItem* editorView = drawing::DrawingEditorFileItem::create();
            view->editedImage = planFile;
            editorView->originalImage = planFile;
            int z = 1;
            for (float x : xs) {
                view->addMeas(x, 200, z, 80, 32, -1, {});
                editorView->addMeas(x, 200, z, 80, 32, -1, {});
                ++z;
            }
            shown->addItem(view);
            edited->addItem(editorView);
        }
        ASSERT_TRUE(shown->save());
        ASSERT_TRUE(edited->save());
        testsupport::resetAppState();
    }

    // Runs the touches on a phone holding one empty drawing, with the
    // tester in range; what the runner said. Screenshots named in the
    // touches go to the artefacts as "runner-drawing-<name>".
    std::string runRoad(std::string touches, const std::vector<std::string>& shotNames, bool fresh = true,
                        const char* testerScript = DRAWING_TESTER_SCRIPT) {
        const bool wasQuiet = engine::Log::isQuiet();
        engine::Log::setQuiet(true);
        if (fresh) writeEmptyDrawingData();
        writePlan();

        RunnerOptions o;
        o.assetsDir = METER_ASSET_DIR;
        o.documentsDir = dir.path() + "docs";
        o.writableDir = dir.path() + "writable/";
        o.pictureFile = planFile;
        o.fast = true;
        o.port = 0;
        std::ofstream(dir.path() + "tester.txt") << testerScript;
        o.instruments = {{"OVKQ104BT", "OVKQ104BT", "2209376", dir.path() + "tester.txt"}};
        const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts";
        fs::create_directories(shots);
        runnertest::placeScreenshots(touches, shotNames, (shots / "runner-drawing-").string());
        o.scriptFile = dir.path() + "touches.txt";
        std::ofstream(o.scriptFile) << touches;

        std::ostringstream out, err;
        Runner runner(o, out, err);
        EXPECT_EQ(runner.run(), 0) << err.str();
        engine::Log::setQuiet(wasQuiet);
        return out.str();
    }

    testsupport::TempFolder dir;
    DataHome home{dir.path() + "home"};
    const std::string folder = dir.path() + "docs/OVK-BT/drawing/";
    const std::string planFile = dir.path() + "plan.png";
};

TEST_F(DrawingRunnerTest, ADrawingIsEditedMeasuredIntoColouredExportedAndReopenedInTheRunner) {
    const std::string said = runRoad(TOUCHES, {"edited.png", "measured.png", "reopened.png"});
    // Opened from the recent list, edited, measured into: back to the recent list.
    const size_t edited = said.find("screen SceneDrawingEditor");
    ASSERT_NE(edited, std::string::npos) << said;
    EXPECT_NE(said.find("screen SceneRecentData", edited), std::string::npos) << said;
    EXPECT_EQ(said.find("screen SceneDrawingMenu"), std::string::npos) << said;
    EXPECT_NE(said.find("connected to OVKQ104BT-2209376"), std::string::npos);

    // The CSV: the tester's line, a record per box in box order, the
    // comment on the first, the second emptied in place.
    const std::vector<std::string> csv = lines(folder + "start.csv");
    ASSERT_EQ(csv.size(), 6u) << text(folder + "start.csv");
    EXPECT_EQ(csv[0].rfind("OVKQ104BT,#2209376,", 0), 0u) << csv[0];
    EXPECT_EQ(csv[3].rfind("'1-1,OVKQ104BT,", 0), 0u) << csv[3];
    EXPECT_NE(csv[3].find(",500V, 105.3,MΩ,"), std::string::npos) << csv[3];
    EXPECT_NE(csv[3].find(",Board A,"), std::string::npos) << csv[3];
    EXPECT_EQ(csv[4], "'1-2,");
    EXPECT_EQ(csv[5].rfind("'1-3,OVKQ104BT,", 0), 0u) << csv[5];
    EXPECT_NE(csv[5].find(",CONT,  0.52,Ω,"), std::string::npos) << csv[5];

    // The drawing file: three boxes linked to records 0, 1, 2, the first
    // in the chosen blue (0068B7), as in the editor file.
    const std::string drawing = text(folder + "start.json");
    const std::string editor = text(folder + "start_editor.json");
    EXPECT_NE(drawing.find("\"no\":0"), std::string::npos);
    EXPECT_NE(drawing.find("\"no\":1"), std::string::npos);
    EXPECT_NE(drawing.find("\"no\":2"), std::string::npos);
    const std::string blue = "\"fontColor\":{\"r\":0,\"g\":104,\"b\":183}";
    EXPECT_NE(drawing.find(blue), std::string::npos);
    EXPECT_NE(editor.find(blue), std::string::npos);

    // The exported view in the gallery.
    const fs::path gallery = dir.path() + "home/meterapp/Gallery";
    std::vector<fs::path> exported;
    if (fs::is_directory(gallery))
        for (const auto& entry : fs::directory_iterator(gallery)) exported.push_back(entry.path());
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].extension(), ".jpg");
    EXPECT_GT(fs::file_size(exported[0]), 1000u);
    EXPECT_NE(said.find("runner-drawing-reopened.png"), std::string::npos) << said;

    // No other data set was made.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".csv" && entry.path().filename() != "start.csv")
            others.push_back(entry.path().string());
    EXPECT_TRUE(others.empty());
}

TEST_F(DrawingRunnerTest, AnItemOfEachKindSurvivesSavingAndReopeningInTheEditor) {
    const std::string said = runRoad(EDITOR_TOUCHES, {"editor-reopened.png"});
    EXPECT_NE(said.find("runner-drawing-editor-reopened.png"), std::string::npos) << said;

    // One view (the second was deleted), its items as placed, after a save,
    // a reopen and a second save.
    const std::string editor = text(folder + "start_editor.json");
    ASSERT_FALSE(editor.empty()) << said;
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = editor.find(part); at != std::string::npos; at = editor.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("\"originalImage\""), 1u) << "one view";
    EXPECT_EQ(count("\"fontSize\""), 3u) << "a box, a text and a text stamp";
    EXPECT_NE(editor.find("\"text\":\"Panel 3\""), std::string::npos);
    EXPECT_NE(editor.find("\"text\":\"\u5165\""), std::string::npos) << "the first stamp word";
    EXPECT_NE(editor.find("\"type\":\"shape.line\""), std::string::npos);
    const size_t freehand = editor.find("\"freehand\":[{");
    ASSERT_NE(freehand, std::string::npos) << "the strokes";
    const size_t data = editor.find("\"ImageData\":\"", freehand);
    ASSERT_NE(data, std::string::npos);
    EXPECT_GT(editor.find('"', data + 13) - (data + 13), 1000u) << "the strokes' picture is stored";

    // The data set has the one box's record.
    EXPECT_EQ(lines(folder + "start.csv").size(), 4u);
}

// The two-view road: from the recent list (portrait) the display's editor
// button; a view (the picker's Picture) with a box; a second view with two
// boxes; Save. In the display (landscape) the view button 2, the text-colour
// button, the blue cell, OK and at once a turn; in portrait the text-colour
// button, the green cell, OK and at once a turn back; Back.
const std::string TWO_VIEWS = DRAWING_OPEN_WITH_A_BOX + R"(tap 187 45
wait 1
tap 814 538
wait 2
tap 400 400
wait 0.5
tap 900 400
wait 0.5
tap 1865 49
wait 3
tap 164 131
wait 1
tap 923 881
wait 1
tap 902 477
tap 844 819
rotate
wait 2
tap 1042 897
wait 1
tap 367 1013
tap 423 1240
rotate
wait 2
screenshot turned.png
tap 44 42
wait 3
quit
)";

// Reopened from the recent list, the editor saves it unchanged, twice.
const std::string SAVED_TWICE = std::string(DRAWING_OPEN_EDITOR) + R"(tap 1865 49
wait 3
tap 37 121
wait 2
tap 1865 49
wait 3
quit
)";

// The "originalImage" texts of an editor file, view by view.
std::vector<std::string> originals(const std::string& editor) {
    std::vector<std::string> out;
    const std::string key = "\"originalImage\":\"";
    for (size_t at = editor.find(key); at != std::string::npos; at = editor.find(key, at + 1)) {
        const size_t from = at + key.size();
        out.push_back(editor.substr(from, editor.find('"', from) - from));
    }
    return out;
}

TEST_F(DrawingRunnerTest, TurningTheDisplayKeepsItsViewAndColours) {
    const std::string said = runRoad(TWO_VIEWS, {"turned.png"});
    const size_t display = said.find("screen SceneDrawingDisplay");
    ASSERT_NE(display, std::string::npos) << said;
    EXPECT_NE(said.find("screen SceneRecentData", display), std::string::npos) << "Back goes where it came from";
    EXPECT_EQ(said.find("screen SceneDrawingMenu"), std::string::npos) << said;

    // Both colours were chosen for the second view's first box, each just
    // before a turn: the last one stands there in both files, nothing
    // landed in the first view.
    for (const char* name : {"start.json", "start_editor.json"}) {
        SCOPED_TRACE(name);
        const std::string file = text(folder + name);
        const std::string green = "\"fontColor\":{\"r\":0,\"g\":153,\"b\":68}";
        const std::string black = "\"fontColor\":{\"r\":0,\"g\":0,\"b\":0}";
        std::vector<std::string> colours;
        for (size_t at = file.find("\"fontColor\""); at != std::string::npos; at = file.find("\"fontColor\"", at + 1))
            colours.push_back(file.substr(at, file.find('}', at) + 1 - at));
        ASSERT_EQ(colours.size(), 3u) << file.size();
        EXPECT_EQ(colours[0], black) << "view 1's box";
        EXPECT_EQ(colours[1], green) << "view 2's first box";
        EXPECT_EQ(colours[2], black) << "view 2's second box";
    }
}

TEST_F(DrawingRunnerTest, UnchangedSavesKeepThePictures) {
    // Two views as the editor saves them, reopened and saved twice without
    // a change: the original pictures keep their bytes.
    writeTwoViews();
    const std::vector<std::string> before = originals(text(folder + "start_editor.json"));
    ASSERT_EQ(before.size(), 2u);
    EXPECT_GT(before[0].size(), 1000u);
    const std::string again = runRoad(SAVED_TWICE, {}, false);
    size_t saves = 0;
    for (size_t at = again.find("start_editor.json"); at != std::string::npos;
         at = again.find("start_editor.json", at + 1))
        ++saves;
    EXPECT_GE(saves, 2u) << again;
    const std::vector<std::string> after = originals(text(folder + "start_editor.json"));
    ASSERT_EQ(after.size(), before.size());
    for (size_t v = 0; v < after.size(); ++v)
        EXPECT_TRUE(after[v] == before[v]) << "view " << v + 1 << "'s original picture was encoded anew ("
                                           << before[v].size() << " -> " << after[v].size() << " characters)";
}

// A drawing of one view with one box whose data set holds two more records
// past it (left there as the editor leaves records past the last box).
// From the recent list the display's editor button, Save unchanged; in the
// display the first record's Comment 1, "Board A", OK.
const std::string COMMENTED_PAST_THE_BOXES = std::string(DRAWING_OPEN_EDITOR) + R"(tap 1865 49
wait 3
tap 1667 290
wait 1
type Board A
tap 791 611
wait 1
quit
)";

TEST_F(DrawingRunnerTest, RecordsPastTheBoxesStayInTheDataFile) {
    writeTwoViews();
    drawing::DrawingFile* shown = nullptr;
    {
        testsupport::SimulatedPhone phone;
        shown = drawing::DrawingFile::create(folder + "start.json");
        ASSERT_TRUE(shown->load(drawing::DrawingFile::Pictures::AS_TEXT));
        shown->items.erase(1); // one view of one box
        ASSERT_TRUE(shown->save());
        drawing::DrawingEditorFile* edited = drawing::DrawingEditorFile::create(folder + "start_editor.json", "");
        ASSERT_TRUE(edited->load(drawing::DrawingEditorFile::Pictures::AS_TEXT));
        edited->items.erase(1);
        ASSERT_TRUE(edited->save());
    }
    testsupport::resetAppState();
    const std::string head =
        "OVKQ104BT,#2209376,\r\nFileComment,\r\n"
        "No,Model,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,\r\n";
    std::ofstream(folder + "start.csv", std::ios::binary)
        << head << "'1-1,OVKQ104BT,2024/03/05,07:08:09,500V,105.3,MΩ,-,-,,,2209376\r\n"
        << "2,OVKQ104BT,2024/03/05,07:09:09,500V,48.7,MΩ,-,-,Old,,2209376\r\n"
        << "3,OVKQ104BT,2024/03/05,07:10:09,1000V,2.31,GΩ,-,-,,,2209376\r\n";

    const std::string said = runRoad(COMMENTED_PAST_THE_BOXES, {}, false);
    ASSERT_NE(said.find("screen SceneDrawingDisplay"), std::string::npos) << said;
    const std::vector<std::string> csv = lines(folder + "start.csv");
    ASSERT_EQ(csv.size(), 6u) << text(folder + "start.csv");
    EXPECT_EQ(csv[3].rfind("'1-1,OVKQ104BT,", 0), 0u) << csv[3];
    EXPECT_NE(csv[3].find(",Board A,"), std::string::npos) << csv[3];
    EXPECT_EQ(csv[4], "2,OVKQ104BT,2024/03/05,07:09:09,500V,48.7,MΩ,-,-,Old,,2209376");
    EXPECT_EQ(csv[5], "3,OVKQ104BT,2024/03/05,07:10:09,1000V,2.31,GΩ,-,-,,,2209376");
}

// The three starts of a new drawing on the runner's host (it queues its
// writes, as the app's does), the tester in range but silent. The measuring
// screen (the tester's row on the new-data screen) and the host's picture:
// the editor; Back, nothing saved, is the measuring screen again; the
// picture again, a box, Save: the display. Back to the drawing menu, its
// Picture, a box, Save; Back, the menu's Template, the template's row, a
// second box, Save; Back. Between the saves real time passes, so that the
// recent list orders them by their files' times.
// A box, Save, real time passing, and Back from the display.
constexpr const char* BOX_SAVE_BACK = R"(tap 400 400
wait 1
tap 1865 49
wait 3
pause 1.1
tap 44 42
wait 4
)";
const std::string THREE_STARTS = std::string(R"(wait 3
tap 120 226
wait 6
picture PLAN
wait 3
tap 44 42
wait 3
screenshot measuring-again.png
picture PLAN
wait 3
)") + BOX_SAVE_BACK + R"(tap 133 278
wait 3
)" + BOX_SAVE_BACK + R"(tap 633 278
wait 3
tap 527 124
wait 3
tap 800 400
wait 1
tap 1865 49
wait 3
tap 44 42
wait 4
quit
)";

// After the restart, from the recent list (portrait), newest first: the
// template's drawing, the picture's drawing and the tester's data set drawn
// on from the measuring screen, each opened and left by Back.
constexpr const char* REOPEN_THREE = R"(wait 3
tap 134 1846
wait 2
tap 540 191
wait 3
screenshot reopened-template.png
tap 44 69
wait 3
tap 540 353
wait 3
screenshot reopened-picture.png
tap 44 69
wait 3
tap 540 515
wait 3
screenshot reopened-drawn.png
tap 44 69
wait 3
quit
)";

constexpr const char* SILENT_TESTER = "wait 600\n";

// Each of the screens in order in what the runner said.
::testing::AssertionResult screensInOrder(const std::string& said, const std::vector<std::string>& screens) {
    size_t at = 0;
    for (const std::string& screen : screens) {
        at = said.find("screen " + screen + "\n", at);
        if (at == std::string::npos) return ::testing::AssertionFailure() << "no " << screen << " then in:\n" << said;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// The rows a list shows in a screenshot: its cells down the column x, a row
// every `pitch` pixels from y, told from the list's background.
int rowsShown(const engine::Image& shot, int x, int y, int pitch) {
    int rows = 0;
    for (; y < shot.getHeight(); y += pitch, ++rows) {
        uint8_t r, g, b, a;
        shot.getPixel(x, y, r, g, b, a);
        if (std::abs(int(r) - 30) + std::abs(int(g) - 40) + std::abs(int(b) - 56) < 12) break;
    }
    return rows;
}

// Whether the plan's two checker colours both show in the rectangle (the
// display's picture, not an empty display).
bool showsThePlan(const engine::Image& shot, int left, int top, int right, int bottom) {
    int light = 0, dark = 0, samples = 0;
    for (int y = top; y < bottom; y += 7)
        for (int x = left; x < right; x += 7, ++samples) {
            uint8_t r, g, b, a;
            shot.getPixel(x, y, r, g, b, a);
            if (std::abs(int(g) - 230) > 6 || std::abs(int(b) - 240) > 6) continue;
            if (std::abs(int(r) - 230) <= 6) ++light;
            if (std::abs(int(r) - 200) <= 6) ++dark;
        }
    return light > samples / 10 && dark > samples / 10;
}

TEST_F(DrawingRunnerTest, NewDrawingsFromEveryStartAreSavedAndReopenAfterARestart) {
    // A template in the storage root: one view of the plan with a box.
    writePlan();
    const std::string templates = dir.path() + "docs/OVK-BT/template/";
    fs::create_directories(templates);
    {
        testsupport::SimulatedPhone phone;
        drawing::DrawingEditorFile* plate = drawing::DrawingEditorFile::create(templates + "plan_editor.json", "");
        drawing::DrawingEditorFileItem* view = drawing::DrawingEditorFileItem::create();
        view->originalImage = planFile;
        view->addMeas(200, 200, 1, 80, 32, -1, {});
        plate->addItem(view);
        ASSERT_TRUE(plate->save());
    }
    testsupport::resetAppState();
    const std::string plate = text(templates + "plan_editor.json");

    std::string touches = THREE_STARTS;
    for (size_t at = touches.find("PLAN"); at != std::string::npos; at = touches.find("PLAN", at))
        touches.replace(at, 4, planFile);
    const std::string said = runRoad(touches, {"measuring-again.png"}, false, SILENT_TESTER);
    EXPECT_TRUE(screensInOrder(said, {"SceneMeasuring", "SceneDrawingEditor", "SceneMeasuring", "SceneDrawingEditor",
                                      "SceneDrawingDisplay", "SceneDrawingMenu", "SceneDrawingEditor",
                                      "SceneDrawingDisplay", "SceneDrawingMenu", "SceneTemplateData",
                                      "SceneDrawingEditor", "SceneDrawingDisplay", "SceneDrawingMenu"}));

    // Each start left its data set with both drawing files beside it: the
    // tester's (one box), and two new drawings (one box; the template's box
    // and one more). The template is as it was.
    auto dataSets = [](const std::string& folder) {
        std::vector<std::string> out;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".csv") out.push_back(entry.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    auto records = [](const std::string& csv) { return lines(csv).size() - 3; };
    const std::vector<std::string> measured = dataSets(dir.path() + "docs/OVK-BT/Q104/");
    const std::vector<std::string> drawings = dataSets(folder);
    ASSERT_EQ(measured.size(), 1u) << said;
    ASSERT_EQ(drawings.size(), 2u) << said;
    const std::vector<std::pair<std::string, size_t>> saved = {
        {measured[0], 1}, {drawings[0], 1}, {drawings[1], 2}}; // names in the order of their making
    {
        testsupport::SimulatedPhone phone; // the files' loads log through the host
        for (const auto& [csv, boxes] : saved) {
            SCOPED_TRACE(csv);
            EXPECT_EQ(records(csv), boxes);
            const std::string base = csv.substr(0, csv.size() - 4);
            drawing::DrawingEditorFile* editor = drawing::DrawingEditorFile::create(base + "_editor.json", "");
            drawing::DrawingFile* shown = drawing::DrawingFile::create(base + ".json");
            ASSERT_TRUE(editor->load(drawing::DrawingEditorFile::Pictures::AS_TEXT));
            ASSERT_TRUE(shown->load(drawing::DrawingFile::Pictures::AS_TEXT));
            ASSERT_EQ(editor->items.size(), 1u);
            ASSERT_EQ(shown->items.size(), 1u);
            EXPECT_EQ(editor->items[0]->meas.size(), boxes);
            EXPECT_EQ(shown->items[0]->meas.size(), boxes);
        }
    }
    testsupport::resetAppState();
    EXPECT_EQ(text(templates + "plan_editor.json"), plate);

    // Started again on the same folder: each opens from the recent list as
    // the drawing it is, with its picture and a row per box, the tester's
    // data set too, as the display showed it after the save.
    const std::string again = runRoad(
        REOPEN_THREE, {"reopened-template.png", "reopened-picture.png", "reopened-drawn.png"}, false, SILENT_TESTER);
    EXPECT_TRUE(
        screensInOrder(again, {"SceneRecentData", "SceneDrawingDisplay", "SceneRecentData", "SceneDrawingDisplay",
                               "SceneRecentData", "SceneDrawingDisplay", "SceneRecentData"}));
    const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts";
    struct Shown {
        const char* shot;
        int rows;
    };
    for (const Shown& s :
         {Shown{"reopened-template.png", 2}, Shown{"reopened-picture.png", 1}, Shown{"reopened-drawn.png", 1}}) {
        SCOPED_TRACE(s.shot);
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile((shots / (std::string("runner-drawing-") + s.shot)).string()));
        ASSERT_EQ(shot.getWidth(), 1080);
        EXPECT_TRUE(showsThePlan(shot, 20, 300, 1060, 880));
        EXPECT_EQ(rowsShown(shot, 559, 1145, 80), s.rows) << "a row per box";
    }
    for (const auto& [csv, boxes] : saved) EXPECT_EQ(records(csv), boxes) << csv;
}

} // namespace
