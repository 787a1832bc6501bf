// What a person reads on the measuring screen of a stored earth-tester data
// set and on the screens it opens, on the phone (1080 x 1920 and 1920 x 1080
// at 420 dpi) and on the tablet (2048 x 1536 and 1536 x 2048 at 320 dpi), in
// English and Japanese, read off the pictures (support/TextInk.h): the
// records' Function texts and the column editor's titles drawn at 9 dp or
// more, clear of each other; the action menu and the open-data screen's
// texts 8 dp or more off the screen's edges. Pictures in
// artifacts/measuring-texts/.
#include <filesystem>
#include <string>
#include <vector>

#include "StoredDataFixture.h"
#include "core/BTContext.h"
#include "screens/MeasuringControlPanel.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneMeasuring.h"
#include "support/ScreenFrames.h"
#include "support/TextInk.h"
#include "widgets/ColumnEditor.h"
#include "widgets/ModalMenu.h"

namespace screentest {
namespace {

using btframework::MeasuringDataList;
using btframework::SceneMeasuring;
using testsupport::TextInk;

constexpr const char* EARTH_HEADER =
    "No,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC,Earth voltage";

class MeasuringTextsTest : public StoredDataTest, public ::testing::WithParamInterface<testsupport::FrameAndLanguage> {
protected:
    std::string shotName(const std::string& what) const {
        return "measuring-texts/" + testsupport::caseName(GetParam()) + "-" + what + ".png";
    }
    void launchCase() {
        testsupport::useLanguageOf(GetParam());
        const testsupport::ScreenFrame& f = testsupport::frameOf(GetParam());
        launch(engine::Rect(0, 0, f.width, f.height), f.dpi);
    }
    // The measuring screen of a stored earth-tester data set of every range,
    // its rows built.
    SceneMeasuring* openEarthData() {
        storeFile("Q105", "OVKQ105DLBT", "earth.csv",
                  {"2026/01/05,10:00:00,20Ω,12.34,Ω,35.681236,139.767125,,,2104718,,OFF",
                   "2026/01/05,10:00:10,200Ω,123.4,Ω,35.681236,139.767125,,,2104718,,OFF",
                   "2026/01/05,10:00:20,2000Ω,1.234,kΩ,35.681236,139.767125,,,2104718,,ON",
                   "2026/01/05,10:00:30,VOLT,+4.5,V,35.681236,139.767125,,,2104718,DC,ON"},
                  "", 0, EARTH_HEADER);
        launchCase();
        SceneRecentData* recent = settled<SceneRecentData>(3);
        frame();
        if (!recent || recent->getRecentList().empty()) return nullptr;
        director()->replaceScene(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE));
        SceneMeasuring* screen = settled<SceneMeasuring>();
        auto lists = screen ? findAll<MeasuringDataList>(screen) : std::vector<MeasuringDataList*>{};
        if (lists.empty()) return nullptr;
        while (!lists.front()->drawDataList()) {}
        run(0.6);
        return screen;
    }
    static btframework::MeasuringControlPanel* panelOf(SceneMeasuring* screen) {
        auto panels = findAll<btframework::MeasuringControlPanel>(screen);
        return panels.empty() ? nullptr : panels.front();
    }
    void saveShot(const std::string& what) {
        std::error_code ec;
        std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts/measuring-texts", ec);
        EXPECT_TRUE(screenshot(shotName(what)));
    }
    static void expectLegibleAndApart(const std::vector<TextInk>& inks) {
        for (const TextInk& t : inks) EXPECT_TRUE(t.legible()) << t.describe();
        expectApart(inks);
    }
    static void expectApart(const std::vector<TextInk>& inks) {
        for (std::size_t a = 0; a < inks.size(); ++a)
            for (std::size_t b = a + 1; b < inks.size(); ++b)
                EXPECT_FALSE(inks[a].overlaps(inks[b])) << inks[a].describe() << " / " << inks[b].describe();
    }
    static void expectOffTheEdges(const std::vector<TextInk>& inks) {
        for (const TextInk& t : inks)
            if (!t.cut) EXPECT_TRUE(t.clearOfEdges(TextInk::EDGE_DP)) << t.describe() << ", " << t.edgeDistanceDp();
    }
};

// The list's Function texts ("Earth resistance" over "20Ω") and its column
// headings keep a legible size: a caption too long for its column takes its
// shorter form. No text of the list runs into another.
TEST_P(MeasuringTextsTest, TheRecordsFunctionTextsAndHeadingsAreLegible) {
    SceneMeasuring* screen = openEarthData();
    ASSERT_NE(screen, nullptr);
    saveShot("records");
    MeasuringDataList* list = findAll<MeasuringDataList>(screen).front();
    const std::vector<TextInk> inks = TextInk::read(list);
    std::vector<TextInk> captions;
    for (const TextInk& t : inks) {
        const bool function = t.text.find('\n') != std::string::npos &&
                              (t.text.ends_with("Ω") || t.text.ends_with("DC")) && !t.text.starts_with("20");
        if (function) captions.push_back(t);
    }
    EXPECT_EQ(captions.size(), 4u) << "the Function texts of the four records are drawn";
    engine::Node* header = findByTag(list, MeasuringDataList::TAG_COLUMN_HEADER);
    ASSERT_NE(header, nullptr);
    const std::vector<TextInk> headings = TextInk::read(header);
    EXPECT_GE(headings.size(), 4u);
    captions.insert(captions.end(), headings.begin(), headings.end());
    for (const TextInk& t : captions) EXPECT_TRUE(t.legible()) << t.describe();
    expectApart(inks);
}

// The column editor's titles ("ファンクション" among them) keep a legible size.
TEST_P(MeasuringTextsTest, TheColumnEditorsTitlesAreLegible) {
    SceneMeasuring* screen = openEarthData();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(panelOf(screen), nullptr);
    panelOf(screen)->openColumnEditor();
    run(0.6);
    auto editors = findAll<btframework::ColumnEditor>(screen);
    ASSERT_EQ(editors.size(), 1u);
    saveShot("column-editor");
    const std::vector<TextInk> inks = TextInk::read(editors.front());
    EXPECT_GE(inks.size(), 5u);
    expectLegibleAndApart(inks);
    expectOffTheEdges(inks);
}

// The action menu's title, entries and close button keep off the screen's edges.
TEST_P(MeasuringTextsTest, TheMenuKeepsOffTheScreensEdges) {
    SceneMeasuring* screen = openEarthData();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(panelOf(screen), nullptr);
    panelOf(screen)->openMenu();
    run(0.7); // faded in
    auto menus = findAll<btframework::ModalMenu>(screen);
    ASSERT_EQ(menus.size(), 1u);
    saveShot("menu");
    const std::vector<TextInk> inks = TextInk::read(menus.front());
    EXPECT_GE(inks.size(), 4u);
    expectOffTheEdges(inks);
}

// The open-data screen's header: the folder line keeps off the screen's
// edges and clear of the title.
TEST_P(MeasuringTextsTest, TheOpenDataScreensFolderLineKeepsOffTheEdges) {
    launchCase();
    settled<SceneRecentData>(3);
    btframework::SceneOpenData* screen = show<btframework::SceneOpenData>(btframework::SceneOpenData::create(""));
    ASSERT_NE(screen, nullptr);
    run(0.3);
    saveShot("open-data");
    const engine::Label* folder = nullptr;
    for (const engine::Label* label : findAll<engine::Label>(screen))
        if (label->getString().find("/Documents/OVK-BT/") != std::string::npos) folder = label;
    ASSERT_NE(folder, nullptr) << "the folder line";
    const TextInk line = TextInk::of(const_cast<engine::Label*>(folder));
    ASSERT_FALSE(line.empty());
    EXPECT_FALSE(line.cut) << line.describe();
    expectOffTheEdges({line});
    const std::vector<TextInk> inks = TextInk::read(folder->getParent());
    EXPECT_GE(inks.size(), 3u);
    expectApart(inks);
}

INSTANTIATE_TEST_SUITE_P(Frames, MeasuringTextsTest, testsupport::framesAndLanguages(),
                         testsupport::frameAndLanguageName);

} // namespace
} // namespace screentest
