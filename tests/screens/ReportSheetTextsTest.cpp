// What a person reads on the report sheet with installation tester Q112
// linked, on the phone (1080 x 1920 and 1920 x 1080 at 420 dpi) and on the
// tablet (2048 x 1536 and 1536 x 2048 at 320 dpi), in English and Japanese,
// read off the pictures (support/TextInk.h): the measurement window's texts
// at 9 dp or more and clear of each other, whatever the Function; the
// plate's title row with room about the "reading" badge; and readings in
// neighbouring cells that do not run into each other. Pictures in
// artifacts/sheet-texts/.
#include <filesystem>
#include <memory>
#include <string>

#include "ReportSheetWindowFixture.h"
#include "core/ModelDelegate.h"
#include "core/StringUtils.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "screens/SheetControlPanel.h"
#include "sim/OVKQ112BTSimulator.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"
#include "support/PictureCompare.h"
#include "support/ScreenFrames.h"
#include "support/TextInk.h"

namespace screentest {
namespace {

using testsupport::TextInk;

constexpr const char* SERIAL = "2212001";
constexpr const char* ADDRESS = "C4:7F:51:12:B0:01";

// A record of the Function with the fields from 8 (Status) on.
std::string record(const std::string& function, std::initializer_list<const char*> fromStatus) {
    std::string r = std::string("2024/03/05,07:08:09,35.5,139.25,,,") + SERIAL + "," + function;
    for (const char* f : fromStatus) r += std::string(",") + f;
    return r;
}

// One record of every window the tester shows.
const std::vector<std::string>& records() {
    static const std::vector<std::string> all = {
        record("VOLTS", {"MEAS", "230.1", "50.0", "229.8", "0.4"}),
        record("EV/VOLTS", {"MEAS", "400", "50", "401", "399"}),
        record("PHASE", {"MEAS", "M", "1.2.3", "400", "50", "401", "399"}),
        record("EARTH", {"MEAS", "12.5", "E-CHECK", "", "", ""}),
        record("EV/EARTH", {"MEAS", "12.5", "E-CHECK", "", "", ""}),
        record("CONT", {"MEAS", "0.52", "", "", "", ""}),
        record("INSU", {"MEAS", "52.4", "", "", "60.1", "1.25", "2.5", "500V"}),
        record("EV/INSU", {"MEAS", "52.4", "", "", "60.1", "1.25", "2.5", "250V"}),
        record("SPD", {"MEAS", "600", "0.5"}),
        record("ELB", {"MEAS", "25ms", "", "", "", "", "", "", "", "", "", "", "", "x1"}),
        record("EV/CPLT", {"MEAS", "12.0", "-12.0", "53", "1000", "32", "B"}),
        record("EV/LOCK", {"MEAS", "0.12", "", "0.15"}),
    };
    return all;
}

class ReportSheetTextsTest : public ReportSheetWindowTest,
                             public ::testing::WithParamInterface<testsupport::FrameAndLanguage> {
protected:
    std::string shotName(const std::string& what) const {
        return "sheet-texts/" + testsupport::caseName(GetParam()) + "-" + what + ".png";
    }
    // A new report of the last built-in form linked to the tester, on the
    // frame and in the language of the case.
    SceneSpreadSheet* open() {
        host->addPeripheral(std::make_shared<sim::OVKQ112BTSimulator>(SERIAL, ADDRESS));
        testsupport::useLanguageOf(GetParam());
        const testsupport::ScreenFrame& f = testsupport::frameOf(GetParam());
        launch(engine::Rect(0, 0, f.width, f.height), f.dpi);
        settled<btframework::SceneNewData>();
        return openLinkedReport("OVKQ112BT", SERIAL, ADDRESS);
    }
    // Shows the record in the window and waits until the plate stands still.
    engine::Node* show(SceneSpreadSheet* screen, const std::string& latest) {
        btframework::BTContext::getInstance()->latest = latest;
        engine::Node* plate = nullptr;
        waitFor([&] {
            plate = findByName(screen, "measWindow");
            return plate && plate->getNumberOfRunningActions() == 0;
        });
        run(0.2);
        return plate;
    }
    static std::string functionOf(const std::string& r) {
        std::vector<std::string> fields;
        btframework::StringUtils::split(r, ",", fields);
        std::string name = fields.size() > 7 ? fields[7] : "?";
        for (char& c : name)
            if (c == '/' || c == ' ') c = '_';
        return name;
    }
    // Keeps a picture of the node's part of the screen (and a margin).
    void saveShot(const std::string& what, const engine::Node* node, int margin = 16) {
        std::error_code ec;
        std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts/sheet-texts", ec);
        engine::Image* image = engine::Renderer::renderRunningScene();
        ASSERT_NE(image, nullptr);
        const engine::Size size = node->getContentSize();
        const engine::Vec2 a = view()->designToScreen(node->convertToWorldSpace(engine::Vec2(0, 0)));
        const engine::Vec2 b = view()->designToScreen(node->convertToWorldSpace(engine::Vec2(size.width, size.height)));
        const int x0 = std::max(0, int(std::min(a.x, b.x)) - margin);
        const int y0 = std::max(0, int(std::min(a.y, b.y)) - margin);
        const int x1 = std::min(image->getWidth(), int(std::max(a.x, b.x)) + margin);
        const int y1 = std::min(image->getHeight(), int(std::max(a.y, b.y)) + margin);
        EXPECT_TRUE(PictureCompare::save(PictureCompare::crop(*image, x0, y0, x1 - x0, y1 - y0),
                                         METER_ASSET_DIR "/../artifacts/" + shotName(what)));
        image->release();
    }
};

// Every text of every window is drawn with glyphs of 9 dp or more, and no
// text's ink touches another's: a caption too long for its place takes its
// shorter form instead of shrinking.
TEST_P(ReportSheetTextsTest, WindowTextsAreLegibleAndClearOfEachOther) {
    SceneSpreadSheet* screen = open();
    ASSERT_NE(screen, nullptr);
    for (bool withUnit : {true, false}) {
        screen->getPanel()->setWithUnit(withUnit);
        for (const std::string& r : records()) {
            SCOPED_TRACE(functionOf(r) + (withUnit ? " with unit" : " without unit"));
            engine::Node* plate = show(screen, r);
            ASSERT_NE(plate, nullptr);
            const std::vector<TextInk> inks = TextInk::read(plate);
            EXPECT_GE(inks.size(), 3u);
            for (const TextInk& t : inks) EXPECT_TRUE(t.legible()) << t.describe();
            for (std::size_t a = 0; a < inks.size(); ++a)
                for (std::size_t b = a + 1; b < inks.size(); ++b)
                    EXPECT_FALSE(inks[a].overlaps(inks[b])) << inks[a].describe() << " / " << inks[b].describe();
            if (withUnit) saveShot("window-" + functionOf(r), plate);
        }
    }
}

// A node's box on the picture (pixels, top-left origin).
struct PixelBox {
    float x0, y0, x1, y1;
};
PixelBox pixelBox(const engine::GLView* view, const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = view->designToScreen(node->convertToWorldSpace(engine::Vec2(0, 0)));
    const engine::Vec2 b = view->designToScreen(node->convertToWorldSpace(engine::Vec2(size.width, size.height)));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The title row: the badge's word has room inside its frame, the hint
// begins clear of the badge, and the badge stands clear of the plates of
// the window under it.
TEST_P(ReportSheetTextsTest, TheTitleRowLeavesRoomAboutTheBadge) {
    SceneSpreadSheet* screen = open();
    ASSERT_NE(screen, nullptr);
    const float dp = float(testsupport::frameOf(GetParam()).dpi) / 160;
    for (const std::string& r : records()) {
        SCOPED_TRACE(functionOf(r));
        engine::Node* plate = show(screen, r);
        ASSERT_NE(plate, nullptr);
        engine::Node* layout = findByName(plate, "measWindowLayout");
        ASSERT_NE(layout, nullptr);
        engine::Node* selimg = layout->getChildByName("selimg");
        auto* disc = layout->getChildByNameAs<engine::Label>("labelDisc");
        ASSERT_TRUE(selimg && disc && !selimg->getChildren().empty());
        const PixelBox frame = pixelBox(view(), selimg);
        const std::vector<TextInk> word = TextInk::read(selimg), hint = TextInk::read(disc);
        ASSERT_EQ(word.size(), 1u);
        ASSERT_EQ(hint.size(), 1u);
        const TextInk& w = word.front();
        EXPECT_GE((w.x0 - frame.x0) / dp, 4) << "room left of " << w.describe();
        EXPECT_GE((frame.x1 - w.x1) / dp, 4) << "room right of " << w.describe();
        EXPECT_GE((w.y0 - frame.y0) / dp, 1) << "room above " << w.describe();
        EXPECT_GE((frame.y1 - w.y1) / dp, 1) << "room below " << w.describe();
        EXPECT_GE((hint.front().x0 - frame.x1) / dp, 3) << "the hint after the badge: " << hint.front().describe();
        for (engine::Node* row : layout->getChildren()) {
            if (!row->isVisible() || row == selimg) continue;
            for (engine::Node* widget : row->getChildren()) {
                if (!widget->isVisible() || !widget->getName().ends_with("Button")) continue;
                const PixelBox p = pixelBox(view(), widget);
                if (p.x1 <= frame.x0 || p.x0 >= frame.x1) continue;
                EXPECT_GE((p.y0 - frame.y1) / dp, 2) << "the badge above " << widget->getName();
            }
        }
        if (r == records().front() || functionOf(r) == "PHASE") saveShot("title-" + functionOf(r), plate);
    }
}

// A reading entered into A2 stops at a B2 that holds a text and runs on
// over B2 once B2 is emptied, as a spreadsheet shows it.
TEST_P(ReportSheetTextsTest, AReadingRunsOverItsNeighbourOnlyWhileTheNeighbourIsEmpty) {
    SceneSpreadSheet* screen = open();
    ASSERT_NE(screen, nullptr);
    btframework::SheetControlPanel* panel = screen->getPanel();
    panel->setDirectionConfig(btframework::SheetControlPanel::DIRECTION_OFF);
    panel->setAutoConfig(btframework::SheetControlPanel::AUTO_OFF);
    panel->setWithUnit(true);
    engine::Node* plate = show(screen, records().front());
    ASSERT_NE(plate, nullptr);
    engine::Node* reading = findByName(plate, "lpevButton");
    ASSERT_NE(reading, nullptr);
    spreadsheet::Sheet* sheet = screen->getSheetView()->getSheet();
    spreadsheet::Cell* a2 = sheet->getCell(1, 0);
    spreadsheet::Cell* b2 = sheet->getCell(1, 1);
    ASSERT_TRUE(a2 && b2 && a2->isEditable() && b2->isEditable());
    for (spreadsheet::Cell* cell : {b2, a2}) {
        sheet->setCursor(cell->getRow(), cell->getColumn());
        tap(reading);
        run(0.2);
        ASSERT_EQ(cell->_text, "230.1V");
    }
    run(0.2);
    saveShot("cells-full", b2, 160);
    const PixelBox b = pixelBox(view(), b2);
    const TextInk first = TextInk::of(a2->getChildByName("text")), second = TextInk::of(b2->getChildByName("text"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_FALSE(first.overlaps(second)) << first.describe() << " / " << second.describe();
    EXPECT_LE(first.x1, b.x0 + 1) << "A2's reading stops where B2 begins: " << first.describe();

    // B2 emptied: A2's reading runs on over it.
    b2->setText("");
    run(0.2);
    saveShot("cells-emptied", b2, 160);
    const TextInk alone = TextInk::of(a2->getChildByName("text"));
    EXPECT_GT(alone.x1, b.x0 + 2) << "A2's reading runs over the empty B2: " << alone.describe();
}

INSTANTIATE_TEST_SUITE_P(Frames, ReportSheetTextsTest, testsupport::framesAndLanguages(),
                         testsupport::frameAndLanguageName);

} // namespace
} // namespace screentest
