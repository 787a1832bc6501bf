// The installation testers' faces on the data-details screen: a stored Q112
// or Q113 data set opened from the recent data shows each record's face, on
// the phone (1080 x 1920 at 420 dpi) and the tablet (2048 x 1536), both
// orientations. Screenshots go to
// ${build}/artifacts/<q112|q113>-details-<screen>.png.
#include "StoredDataFixture.h"
#include "core/BTContext.h"
#include "engine/GLView.h"
#include "engine/ui/PageView.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneMeasuring.h"
#include "screens/ScreenInstall.h"

using namespace btframework;

namespace {

constexpr const char* HEADER = "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";

// A tester's stored data set: a voltage record and an insulation record
// (250 V range, 0.5 MΩ: bar level 28), with what their faces show.
struct Tester {
    const char* prefix;
    const char* modelId;
    const char* modelName;
    std::vector<std::string> records;
    const char* insulationTitle;
};
const Tester TESTERS[] = {
    {"q112",
     "Q112",
     "OVKQ112BT",
     {"2026/01/05,10:00:00,35.5,139.25,,,Q1234,VOLTS,HOLD,230,50.0,229,1",
      "2026/01/05,10:01:00,35.5,139.25,,,Q1234,INSU,HOLD,0.5,,0:30,0.6,1.2,1.1,250V,ON,PASS:"},
     "INSU"},
    {"q113",
     "Q113",
     "OVKQ113BT",
     {"2026/01/05,10:00:00,35.5,139.25,,,Q13001,VOLTS,STBY,230,50.0,229,1",
      "2026/01/05,10:01:00,35.5,139.25,,,Q13001,INSU,STBY,0.5,,0:30,0.6,1.2,1.1,250V,PASS:1.0,"},
     "INSULATION"},
};

class InstallationFaceScreensTest : public screentest::StoredDataTest, public ::testing::WithParamInterface<Tester> {
protected:
    void launchOn(float w, float h, float dpi) {
        director()->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, w, h)));
        director()->setScreenDpi(dpi);
        btframework::installScreens();
        shell = std::make_unique<AppShell>();
        ASSERT_TRUE(shell->applicationDidFinishLaunching());
    }
    // The data-details screen on the record of the stored data set.
    SceneDataDetails* openDetails(float w, float h, float dpi, int index) {
        const Tester& t = GetParam();
        storeFile(t.modelId, t.modelName, "installation.csv", t.records, "", 0, HEADER);
        launchOn(w, h, dpi);
        auto* recent = settled<SceneRecentData>(3);
        frame();
        if (!recent || !recent->getListView() || rows(recent->getListView()).empty()) return nullptr;
        tap(rows(recent->getListView()).at(0));
        if (!settled<SceneMeasuring>()) return nullptr;
        return show<SceneDataDetails>(SceneDataDetails::create(BTContext::getInstance(), index));
    }
    static std::vector<std::string> texts(engine::Node* root) {
        std::vector<std::string> out;
        for (auto* label : findAll<engine::Label>(root)) out.push_back(label->getString());
        return out;
    }
    static bool holds(const std::vector<std::string>& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
};

TEST_P(InstallationFaceScreensTest, DetailsShowTheRecordsFaceOnPhoneAndTablet) {
    struct Screen {
        const char* name;
        float w, h, dpi;
    } screens[] = {{"1080x1920", 1080, 1920, 420},
                   {"1920x1080", 1920, 1080, 420},
                   {"2048x1536", 2048, 1536, 320},
                   {"1536x2048", 1536, 2048, 320}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        SceneDataDetails* details = openDetails(s.w, s.h, s.dpi, 0); // the voltage record
        ASSERT_NE(details, nullptr);
        run(0.3);
        auto* pages = details->getPageView();
        ASSERT_NE(pages, nullptr);
        engine::Node* page = pages->getPage(static_cast<std::size_t>(pages->getCurrentPageIndex()));
        ASSERT_NE(page, nullptr);
        engine::Node* face = findByName(page, "face");
        ASSERT_NE(face, nullptr);
        const auto shown = texts(face);
        for (const char* text : {"VOLTS", "L-PE", "230", "50.0", "229", "N-PE"})
            EXPECT_TRUE(holds(shown, text)) << text;
        EXPECT_NE(findByName(face, "funcname"), nullptr);
        // The face fills a visible share of the screen: its frame is scaled
        // to the details' display area, not left at its own 648 pixels.
        const engine::Rect box = face->getBoundingBox();
        const engine::Vec2 corner = face->getParent()->convertToWorldSpace(box.origin);
        const engine::Vec2 far = face->getParent()->convertToWorldSpace(
            engine::Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
        const float widthOnScreen = far.x - corner.x;
        EXPECT_GT(widthOnScreen, 0.3f * director()->getVisibleSize().width) << widthOnScreen;
        EXPECT_TRUE(screenshot(std::string(GetParam().prefix) + "-details-" + s.name + ".png"));
        // The insulation record's face, with its bar graph from the screen's resource set.
        details = show<SceneDataDetails>(SceneDataDetails::create(BTContext::getInstance(), 1));
        ASSERT_NE(details, nullptr);
        run(0.3);
        pages = details->getPageView();
        engine::Node* insu = findByName(pages->getPage(static_cast<std::size_t>(pages->getCurrentPageIndex())), "face");
        ASSERT_NE(insu, nullptr);
        EXPECT_TRUE(holds(texts(insu), GetParam().insulationTitle));
        EXPECT_NE(findByName(insu, "standard/bar_l28.png"), nullptr);
        TearDown();
        SetUp();
    }
}

INSTANTIATE_TEST_SUITE_P(Testers, InstallationFaceScreensTest, ::testing::ValuesIn(TESTERS),
                         [](const auto& info) { return std::string(info.param.modelId); });

} // namespace
