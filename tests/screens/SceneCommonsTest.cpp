// The shared screen pieces: orientation, the 16:9 clamp, the three areas,
// the data-set row, the toast and opening a stored data set.
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ScreenFlowFixture.h"
#include "core/BTData.h"
#include "core/LocalizedString.h"
#include "core/WriteFailureNotice.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "screens/SceneNewData.h"
#include "screens/ScreenWidgets.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

using namespace btframework;

namespace {

using engine::Size;
using engine::Vec2;

// Builds data sets on disk for the row and opening tests, and reads back the label texts a row
// shows, so expectations are about visible strings instead of the row's inner structure.
class SceneCommonsTest : public screentest::ScreenFlowTest {
protected:
    // Writes the content under root()/id and wraps it in a BTData. root() is joined to the id
    // without a separator, so it must already end in one.
    BTData* dataFile(const std::string& id, const std::string& name, const std::string& file,
                     const std::string& content) {
        std::filesystem::create_directories(root() + id);
        // Binary mode keeps each \r\n as written, so byte sizes match the literal. The temporary
        // stream is closed at the end of this statement, so the content is on disk before
        // BTData::create runs.
        std::ofstream(root() + id + "/" + file, std::ios::binary) << content;
        std::string i = id, n = name, f = file, r = root();
        return BTData::create(i, n, f, r);
    }
    static std::vector<std::string> texts(engine::Node* row) {
        std::vector<std::string> out;
        for (engine::Label* label : findAll<engine::Label>(row)) out.push_back(label->getString());
        return out;
    }
    static bool has(const std::vector<std::string>& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
};

TEST_F(SceneCommonsTest, OrientationAndTheSixteenToNineClamp) {
    launch();
    view()->setFrameSize(900, 900);
    view()->setDesignResolutionSize(900, 900, engine::ResolutionPolicy::NO_BORDER);
    EXPECT_FALSE(SceneCommons::isPortrait()) << "a square counts as landscape";
    // One unit narrower than the square is enough to flip the result, which pins the test to a
    // strict width < height.
    view()->setFrameSize(899, 900);
    view()->setDesignResolutionSize(899, 900, engine::ResolutionPolicy::NO_BORDER);
    EXPECT_TRUE(SceneCommons::isPortrait());

    // The longer side is cut to 16/9 of the shorter and half the surplus is added to the origin.
    // For 800x300 the width becomes 300 * 16 / 9 = 533.333, the surplus is 266.667, and x moves
    // from 10 to 10 + 133.333 = 143.333. A size already at 16:9, such as 450x800, keeps its
    // origin.
    const struct {
        Size in;
        Vec2 origin;
        Size out;
        Vec2 moved;
    } cases[] = {
        {{1600, 900}, {0, 0}, {1600, 900}, {0, 0}},
        {{2000, 900}, {0, 0}, {1600, 900}, {200, 0}},
        {{480, 1000}, {0, 0}, {480, 853.333f}, {0, 73.333f}},
        {{450, 800}, {15, 0}, {450, 800}, {15, 0}},
        {{800, 300}, {10, 20}, {533.333f, 300}, {143.333f, 20}},
    };
    for (const auto& c : cases) {
        // adjustAspect changes both arguments in place, so each case works on copies and the table
        // keeps the input for the failure message.
        Size size = c.in;
        Vec2 origin = c.origin;
        SceneCommons::adjustAspect(size, origin);
        EXPECT_NEAR(size.width, c.out.width, 0.01) << c.in.width << "x" << c.in.height;
        EXPECT_NEAR(size.height, c.out.height, 0.01);
        EXPECT_NEAR(origin.x, c.moved.x, 0.01);
        EXPECT_NEAR(origin.y, c.moved.y, 0.01);
    }
}

TEST_F(SceneCommonsTest, ThreeAreasFollowTheOrientation) {
    launch();
    const SceneCommons::Areas p = SceneCommons::areas();
    const float s = p.s;
    EXPECT_TRUE(p.portrait);
    EXPECT_NEAR(p.header.height, 64 * s, 0.01);
    EXPECT_NEAR(p.footer.height, 96 * s, 0.01);
    // Contents take what header and footer leave: 64 + 96 = 160 units of s.
    EXPECT_NEAR(p.contents.height, p.size.height - 160 * s, 0.01);
    EXPECT_NEAR(p.footerCentre.y, p.origin.y + 48 * s, 0.01);
    // The lower edge of the contents must meet the top of the footer, and the next check puts the
    // header's upper edge at the top of the visible area; together they rule out gaps and
    // overlaps.
    EXPECT_NEAR(p.contentsCentre.y - p.contents.height / 2, p.origin.y + 96 * s, 0.01);
    EXPECT_NEAR(p.headerCentre.y + p.header.height / 2, p.origin.y + p.size.height, 0.01);

    shell->applicationScreenSizeChanged(1920, 1080);
    const SceneCommons::Areas l = SceneCommons::areas();
    EXPECT_FALSE(l.portrait);
    // s was read in portrait and is used again here, so the test also requires the type scale to
    // survive the rotation. The landscape header shrinks to 48, and 48 + 96 = 144 comes off the
    // contents.
    EXPECT_NEAR(l.header.height, 48 * s, 0.01);
    EXPECT_NEAR(l.contents.height, l.size.height - 144 * s, 0.01);
}

TEST_F(SceneCommonsTest, PlateTextsSizesAndKilobytes) {
    EXPECT_EQ(SceneCommons::plateText("RIRO103VU"), "RIRO103VU");
    EXPECT_EQ(SceneCommons::plateText("OVKQ103BT"), "Q103BT");
    EXPECT_EQ(SceneCommons::plateText("XOVKQ1"), "XOVKQ1") << "only a leading OVK goes";
    EXPECT_EQ(SceneCommons::plateText("OVK"), "");
    // The size falls with the length of the text: 38 * 4 / 6, written as 152 / 6, is about 25.33.
    EXPECT_FLOAT_EQ(SceneCommons::plateTitleSize("Q103BT", 38), 152.0f / 6);
    EXPECT_FLOAT_EQ(SceneCommons::plateTitleSize("", 38), 38) << "no division by an empty text";
    // Sizes round up to whole kilobytes, so one byte already counts as 1 and 1025 bytes as 2,
    // while an empty file stays at 0.
    const long cases[][2] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {1048576, 1024}};
    for (const auto& c : cases) EXPECT_EQ(SceneCommons::kilobytes(c[0]), c[1]) << c[0];
}

// The delete question names one item in the singular, more in the plural;
// a language without a singular form keeps its one text.
TEST_F(SceneCommonsTest, DeleteQuestionCountsOneItemInTheSingular) {
    // The expected strings are literal English, so the check depends on the English text table
    // being the one in use.
    EXPECT_EQ(ScreenWidgets::countText("scene.deleteconfirm", 1), "Delete the 1 selected item?");
    EXPECT_EQ(ScreenWidgets::countText("scene.deleteconfirm", 3), "Delete the 3 selected items?");
    EXPECT_EQ(ScreenWidgets::countText("scene.nrecords", 1),
              ScreenWidgets::formatCount(SceneCommons::text("scene.nrecords"), 1));
}

TEST_F(SceneCommonsTest, DataSetRowsShowPlateNameCommentCountAndSize) {
    launch();
    const float s = AppShell::getDeviceTypeScale();
    BTData* plain = dataFile("Q102", "OVKQ102RBT", "Room1_editor.json.csv",
                             "OVKQ102RBT,2310452,C4\r\nFileComment,\r\nNo,Date,Time\r\n1,2024/03/05,07:08:09\r\n"
                             "2,2024/03/05,07:08:10\r\n");
    // The height passed in is 0 because the row sets its own: 96 * s in portrait, 48 * s in
    // landscape. Only the width of the argument matters to these checks.
    engine::ui::Button* row = SceneCommons::Portrait_createBTDataListViewRow(plain, "plate_b.png", Size(450, 0), s);
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->getContentSize().height, 96 * s, 0.01);
    // The row comes back without a parent; adding it to a list is left to the caller.
    EXPECT_EQ(row->getParent(), nullptr);
    auto* plateText = dynamic_cast<engine::ui::Button*>(row->getChildByTag(-10));
    ASSERT_NE(plateText, nullptr);
    EXPECT_EQ(plateText->getTitleText(), "Q102RBT");
    // "Q102RBT" has seven characters once the prefix is gone, hence the factor 4 / 7 on the base
    // size of 38 * s.
    EXPECT_FLOAT_EQ(plateText->getTitleFontSize(), 38 * s * 4 / 7);
    {
        // Drawn, the title keeps clear of the plate's rounded ends.
        engine::Label* title = plateText->getTitleRenderer();
        // Measures a separate label made with the title's own font file and rendering size, so the
        // width compared is that of the text as drawn and not of the button around it.
        engine::Label* drawn =
            engine::Label::createWithTTF(title->getString(), title->getFontFile(), title->getRenderingFontSize());
        ASSERT_NE(drawn, nullptr);
        // The plate is 100 units wide and PLATE_TEXT_INSET is kept free at both ends; the 0.01
        // absorbs float rounding.
        EXPECT_LE(drawn->getContentSize().width, (100 - 2 * SceneCommons::PLATE_TEXT_INSET) * s + 0.01f);
    }
    ASSERT_NE(row->getChildByTag(-11), nullptr);
    EXPECT_EQ(plateText->getPosition(), row->getChildByTag(-11)->getPosition());
    std::vector<std::string> shown = texts(row);
    EXPECT_TRUE(has(shown, "Room1.csv")) << "the first \"_editor.json\" is cut out";
    EXPECT_TRUE(has(shown, "2" + std::string(LocalizedString::getString("scene.nrecords"))));
    long size = 0;
    // The size is read back from the file, so the expected text follows the content above. The
    // first output is not needed and is passed as null.
    plain->getFileInfo(nullptr, &size);
    EXPECT_TRUE(has(shown, std::to_string((size + 1023) / 1024) + " KB"));

    BTData* single = dataFile("Q102", "OVKQ102RBT", "One.csv",
                              "OVKQ102RBT,2310452,C4\r\nFileComment,\r\nNo,Date,Time\r\n1,2024/03/05,07:08:09\r\n");
    EXPECT_TRUE(
        has(texts(SceneCommons::Portrait_createBTDataListViewRow(single, "plate_b.png", Size(450, 0), s)), "1 record"))
        << "one record reads in the singular";

    BTData* mrv2 = dataFile("Q103", "RIRO103VU", "m.mrv2", "HEADER\r\n[DATA]\r\na\r\nb\r\n");
    engine::ui::Button* landscape =
        SceneCommons::Landscape_createBTDataListViewRow(mrv2, "plate_b.png", Size(800, 0), s);
    EXPECT_NEAR(landscape->getContentSize().height, 48 * s, 0.01);
    shown = texts(landscape);
    // Looks for the count word inside every label, so a count joined to other text would be caught
    // too.
    for (const std::string& t : shown) {
        EXPECT_EQ(t.find(LocalizedString::getString("scene.nrecords")), std::string::npos) << "no count for .mrv2";
    }
    bool mark = false;
    for (engine::Sprite* sprite : findAll<engine::Sprite>(landscape)) {
        // findAll also returns nested sprites, so only direct children of the row count, and the
        // one tagged -11 that sits behind the plate title is left out.
        mark |= sprite->getParent() == landscape && sprite->getTag() != -11;
    }
    EXPECT_TRUE(mark) << "the export sign after the name";

    BTData* drawing = dataFile("report", "OVKQ102RBT", "d.csv", "x\r\n");
    drawing->setDrawing(true);
    engine::ui::Button* drawingRow =
        SceneCommons::Portrait_createBTDataListViewRow(drawing, "plate_b.png", Size(450, 0), s);
    // A drawing shows a fixed localized plate name in place of its model name.
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(drawingRow->getChildByTag(-10))->getTitleText(),
              LocalizedString::getString("scene.recent.platename"));
}

TEST_F(SceneCommonsTest, ASecondToastFadesTheFirstOutAndOnlyOneStaysNamedToast) {
    SceneNewData* screen = launchToNewData<SceneNewData>();
    ASSERT_NE(screen, nullptr);
    SceneCommons::openToast("first");
    run(1);
    // The first toast is 1 s into its 4 s here, so it is still on the screen when the second
    // arrives.
    SceneCommons::openToast("second");
    run(0.05);
    int named = 0;
    // Shortly after the second call the first may still be fading, but it must already have given
    // up the name, or getChildByName could return the wrong one.
    for (engine::Node* child : screen->getChildren()) named += child->getName() == "toast";
    EXPECT_EQ(named, 1);
    run(0.25);
    engine::Node* toast = screen->getChildByName("toast");
    ASSERT_NE(toast, nullptr);
    const float s = AppShell::getDeviceTypeScale();
    const Vec2 origin = director()->getVisibleOrigin();
    EXPECT_NEAR(toast->getPositionX(), origin.x + director()->getVisibleSize().width / 2, 0.5);
    // The content size is unscaled, so half the height is multiplied by s; the toast's lower edge
    // then rests 4 units above the visible origin.
    EXPECT_NEAR(toast->getPositionY(), origin.y + s * toast->getContentSize().height / 2 + 4, 0.5);
    int panels = 0;
    // Counts panels by type, because a fading toast no longer has the name. By now 0.05 + 0.25 =
    // 0.3 s have passed, beyond the 0.2 s fade.
    for (engine::Node* child : screen->getChildren()) panels += dynamic_cast<engine::Scale9Sprite*>(child) != nullptr;
    EXPECT_EQ(panels, 1) << "the first toast is gone 0.2 s after the second began";
    run(4);
    EXPECT_EQ(screen->getChildByName("toast"), nullptr) << "a toast lasts 4 s";
}

// A failed write raised while the screen changes is told on the screen that
// stays, once for the run of failures.
TEST_F(SceneCommonsTest, AFailedWriteIsToldOnceOnTheScreenThatStays) {
    using btframework::WriteFailureNotice;
    SceneNewData* screen = launchToNewData<SceneNewData>();
    ASSERT_NE(screen, nullptr);
    screen->retain(); // looked at after it has been replaced
    // The notice state is static and outlives a test, so it is cleared before the first failure
    // and again at the end.
    WriteFailureNotice::reset();
    WriteFailureNotice::failed(WriteFailureNotice::Kind::DATABASE, "database or disk is full");
    engine::Scene* next = engine::Scene::create();
    director()->replaceScene(next);
    // Both failures come before any frame runs: one ahead of the scene change and one while it is
    // pending. They must merge into a single toast on the next scene.
    WriteFailureNotice::failed(WriteFailureNotice::Kind::DATABASE, "database or disk is full");
    run(0.5);
    ASSERT_EQ(director()->getRunningScene(), next);
    // Must come before the release below, which gives up the reference that keeps the replaced
    // screen alive.
    EXPECT_EQ(screen->getChildByName("toast"), nullptr);
    screen->release();
    engine::Node* toast = next->getChildByName("toast");
    ASSERT_NE(toast, nullptr);
    // The panel and the label inside it share the name "toast", so the second lookup starts from
    // the panel.
    auto* label = dynamic_cast<engine::Label*>(toast->getChildByName("toast"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), WriteFailureNotice::text(WriteFailureNotice::Kind::DATABASE));
    int toasts = 0;
    for (engine::Node* child : next->getChildren()) toasts += dynamic_cast<engine::Scale9Sprite*>(child) != nullptr;
    EXPECT_EQ(toasts, 1);
    WriteFailureNotice::reset();
}

TEST_F(SceneCommonsTest, OpeningAStoredDataSetGoesToItsScreenOrSaysTheScreenIsNotAvailable) {
    SceneNewData* screen = launchToNewData<SceneNewData>();
    ASSERT_NE(screen, nullptr);
    BTData* drawing = dataFile("Q102", "OVKQ102RBT", "d.csv", "x\r\n");
    drawing->setDrawing(true);
    int restored = 0;
    // Without its screen a drawing is announced as not available.
    PendingScreens::drawingDisplay = nullptr;
    // restored counts callback runs across all three openings in this test. An unavailable screen
    // gives a message box and leaves no scene change pending.
    SceneCommons::openData(screen, drawing, -1, [&] { ++restored; });
    EXPECT_EQ(findAll<MessageBox>(screen).size(), 1u);
    EXPECT_FALSE(director()->isSceneChangePending());

    BTData* data =
        dataFile("Q102", "OVKQ102RBT", "m.csv", "OVKQ102RBT,2310452,C4:7F:51:02:10:21\r\nFileComment,\r\nNo,Date\r\n");
    SceneCommons::openData(screen, data, -1, [&] { ++restored; });
    // The change is only pending at this point; settled() lets it finish before the measuring
    // screen is used.
    EXPECT_TRUE(director()->isSceneChangePending());
    SceneMeasuring* measuring = settled<SceneMeasuring>();
    ASSERT_NE(measuring, nullptr);
    EXPECT_EQ(BTContext::getInstance()->mode, -1);

    // A second opening while the transaction runs is refused and restores the screen.
    SceneCommons::openData(measuring, data, -1, [&] { ++restored; });
    // The refused opening accounts for the single run, so neither the message box nor the
    // successful opening called the callback. No busy overlay may be left either, as it would stay
    // over a screen that is not changing.
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(findAll<ModalBusy>(measuring).empty());
}

} // namespace

namespace {

// Reads the table straight from the source tree, without a launched app. A file that can't be
// opened yields an empty string and so an empty table, which the test below reports as missing
// keys.
std::map<std::string, std::string> textsOf(const char* file) {
    std::ifstream in(std::string(METER_SOURCE_DIR "/assets/files/localize/") + file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::map<std::string, std::string> table;
    btframework::LocalizedString::parse(content.str(), table);
    return table;
}

TEST(ScreenTextsTest, EveryKeyTheseScreensShowIsInBothTextFiles) {
    const char* const keys[] = {"scene.newdata",
                                "scene.opendata",
                                "scene.xlsx",
                                "scene.back",
                                "scene.unselected",
                                "scene.nrecord",
                                "scene.nrecords",
                                "scene.recent.platename",
                                "scene.recent.platename.report",
                                "scene.opendata.titlename",
                                "scene.notavailable",
                                "devicelist.message1",
                                "devicelist.close",
                                "msgbox.ok"};
    for (const char* file : {"en.strings", "ja.strings"}) {
        const auto table = textsOf(file);
        for (const char* key : keys) {
            auto it = table.find(key);
            // EXPECT lets the loops go on after a failure, so one run lists every missing or empty
            // key with its file.
            EXPECT_TRUE(it != table.end() && !it->second.empty()) << key << " in " << file;
        }
    }
}

} // namespace
