// Preview box, scale and crop; the preview task's save and report; and the
// built-in forms drawn as previews and as sheets on the phone's and the
// tablet's screens (kept in ${build}/artifacts/).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>

#include "core/AppShell.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Screenshot.h"
#include "report/ReportFixture.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SheetPreview.h"
#include "spreadsheet/SpreadSheetView.h"
#include "support/EngineReset.h"

namespace sheettest {
namespace {

using engine::Size;
using spreadsheet::SheetPreview;

TEST(SheetPreviewFrame, BoxScaleAndCropAsWorkedOut) {
    struct Case {
        const char* what;
        Size sheet, visible, box;
        float factor;
        Size picture;
        float y; // of the sheet's centre in the picture
    } cases[] = {
        {"wide sheet larger than the box", {2000, 1500}, {1200, 675}, {800, 450}, 0.4f, {800, 600}, 300},
        {"tall sheet: the top is kept", {300, 1200}, {1200, 675}, {450, 800}, 1.5f, {450, 800}, -100},
        {"smaller than the box: own size", {300, 200}, {1200, 675}, {800, 450}, 1.0f, {300, 200}, 100},
        {"square counts as wide", {900, 900}, {1200, 675}, {800, 450}, 0.8888889f, {800, 800}, 400},
    };
    for (const Case& c : cases) {
        const auto f = SheetPreview::frame(c.sheet, c.visible);
        EXPECT_EQ(f.box, c.box) << c.what;
        EXPECT_NEAR(f.factor, c.factor, 1e-5) << c.what;
        EXPECT_NEAR(f.picture.width, c.picture.width, 1e-3) << c.what;
        EXPECT_NEAR(f.picture.height, c.picture.height, 1e-3) << c.what;
        EXPECT_NEAR(f.position.x, c.picture.width / 2, 1e-3) << c.what;
        EXPECT_NEAR(f.position.y, c.y, 1e-3) << c.what;
    }
}

class SheetPreviewTest : public reporttest::ReportFixture {
protected:
    void TearDown() override {
        // The sheet views' loaders read the store once: let them end before it goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(spreadsheet::SpreadSheetView::LOAD_DELAY_MS +
                                                              spreadsheet::SpreadSheetView::HAND_BACK_DELAY_MS + 300));
        engine::Director::getInstance()->getScheduler()->clearMainThreadQueue();
        ReportFixture::TearDown();
        testsupport::resetEngineState();
        AppShell::scale = 1.0f;
    }
    static std::string form(int n) {
        return readFile(std::string(METER_ASSET_DIR) + "/forms/form" + std::to_string(n) + ".xlsx.json");
    }
    static std::string artefacts() {
        const std::string dir = METER_ASSET_DIR "/../artifacts";
        std::filesystem::create_directories(dir);
        return dir + "/";
    }
    // A screen as the app sets it up: design 480 x 800 turned to the frame,
    // fill-and-crop, the resource set of the shorter side.
    void screen(float w, float h) {
        auto* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, w, h)));
        director->getOpenGLView()->setDesignResolutionSize(w < h ? 480 : 800, w < h ? 800 : 480,
                                                           engine::ResolutionPolicy::NO_BORDER);
        const auto& set = AppShell::resourceSetFor(std::min(w, h));
        director->setContentScaleFactor(set.size / 480.0f);
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(METER_ASSET_DIR) + "/" + set.folder, METER_ASSET_DIR});
    }
    static engine::Image* load(const std::string& path) {
        auto* image = new engine::Image();
        EXPECT_TRUE(image->initWithImageFile(path)) << path;
        return image;
    }
    // Dark pixels along the picture's middle row and column: the table's lines.
    static int darkAlongMiddle(const engine::Image& image) {
        int dark = 0;
        std::uint8_t r, g, b, a;
        for (int x = 0; x < image.getWidth(); ++x) {
            image.getPixel(x, image.getHeight() / 2, r, g, b, a);
            dark += r < 160 && g < 160 && a > 200;
        }
        for (int y = 0; y < image.getHeight(); ++y) {
            image.getPixel(image.getWidth() / 2, y, r, g, b, a);
            dark += r < 160 && g < 160 && a > 200;
        }
        return dark;
    }
};

TEST_F(SheetPreviewTest, TaskSavesThePictureAndReportsItAfterTheFrame) {
    screen(1200, 675);
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(1200, 675,
                                                                              engine::ResolutionPolicy::NO_BORDER);
    engine::Director::getInstance()->setContentScaleFactor(1.0f);
    rapidjson::Document layout;
    layout.Parse(form(1).c_str());
    ASSERT_TRUE(layout.IsArray());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    layout[0].Accept(writer);

    std::string reported = "none";
    SheetPreview::render(text.GetString(), "survey.xlsx.0.png", [&](const std::string& path) { reported = path; });
    EXPECT_EQ(reported, "none"); // the save completes while the engine renders
    engine::Director::getInstance()->mainLoop(1 / 60.0f);
    EXPECT_EQ(reported, writable + "survey.xlsx.0.png");
    engine::Image* picture = load(reported);
    spreadsheet::Sheet* sheet = spreadsheet::Sheet::create(layout[0], true);
    const auto f = SheetPreview::frame(sheet->getContentSize(), Size(1200, 675));
    EXPECT_EQ(picture->getWidth(), static_cast<int>(f.picture.width));
    EXPECT_EQ(picture->getHeight(), static_cast<int>(f.picture.height));
    EXPECT_GT(darkAlongMiddle(*picture), 20);
    picture->release();

    // Not a sheet object: no picture, reported at once.
    reported = "none";
    SheetPreview::render("[1,2]", "bad.0.png", [&](const std::string& path) { reported = path; });
    EXPECT_EQ(reported, "");
}

// The built-in forms on the phone's and the tablet's screens either way up:
// one case per form and screen (its preview and its sheet), so that no case
// runs long under the sanitizers.
struct FormScreen {
    const char* name;
    float w, h;
};
const FormScreen FORM_SCREENS[] = {
    {"phone", 1080, 1920}, {"phone-land", 1920, 1080}, {"tablet", 2048, 1536}, {"tablet-port", 1536, 2048}};

class SheetPreviewFormTest : public SheetPreviewTest,
                             public ::testing::WithParamInterface<std::tuple<int, std::size_t>> {};

TEST_P(SheetPreviewFormTest, BuiltInFormAsPreviewAndSheet) {
    const auto [n, k] = GetParam();
    const FormScreen& s = FORM_SCREENS[k];
    rapidjson::Document layout;
    layout.Parse(form(n).c_str());
    ASSERT_TRUE(layout.IsArray());
    if (k == 0) {
        // The stored preview of the form, as the forms tool drew it (checked once per form).
        engine::Image* stored = load(std::string(METER_ASSET_DIR) + "/form" + std::to_string(n) + ".xlsx.png");
        EXPECT_GT(darkAlongMiddle(*stored), 20);
        stored->release();
    }
    screen(s.w, s.h);
    const std::string tag = "form" + std::to_string(n) + "_" + s.name;
    // The preview at this screen's visible size.
    engine::RenderTexture* rt = SheetPreview::draw(layout[0], engine::Director::getInstance()->getVisibleSize());
    ASSERT_NE(rt, nullptr);
    engine::Image* preview = rt->newImage(true);
    ASSERT_TRUE(preview->saveToPNG(artefacts() + "preview_" + tag + ".png", true));
    EXPECT_GT(darkAlongMiddle(*preview), 20);
    preview->release();

    // The sheet in its view, filling the screen.
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    auto* view = spreadsheet::SpreadSheetView::create(visible, 1, 1, nullptr);
    ASSERT_NE(view, nullptr);
    view->setPosition(engine::Director::getInstance()->getVisibleOrigin());
    scene->addChild(view);
    view->onLoaded(form(n), "");
    ASSERT_NE(view->getSheet(), nullptr);
    view->getSheet()->setCursor(0, 0);
    view->focusToActiveCell(true);
    for (int i = 0; i < 3; ++i) engine::Director::getInstance()->mainLoop(1 / 60.0f);
    const std::string path = artefacts() + "sheet_" + tag + ".png";
    ASSERT_TRUE(engine::Screenshot::capture(path));
    engine::Image* shot = load(path);
    EXPECT_EQ(shot->getWidth(), static_cast<int>(s.w));
    EXPECT_GT(darkAlongMiddle(*shot), 20);
    // The view's grey shows beside the fitted sheet somewhere along the edges.
    int grey = 0;
    std::uint8_t r, g, b, a;
    for (int x = 0; x < shot->getWidth(); ++x)
        for (int y : {1, shot->getHeight() - 2}) {
            shot->getPixel(x, y, r, g, b, a);
            grey += r == 240 && g == 240 && b == 240;
        }
    for (int y = 0; y < shot->getHeight(); ++y)
        for (int x : {1, shot->getWidth() - 2}) {
            shot->getPixel(x, y, r, g, b, a);
            grey += r == 240 && g == 240 && b == 240;
        }
    EXPECT_GT(grey, 100);
    shot->release();
    engine::Director::getInstance()->reset();
}

// "form1_on_phone", "form2_on_tablet_port", ...
INSTANTIATE_TEST_SUITE_P(Forms, SheetPreviewFormTest,
                         ::testing::Combine(::testing::Range(1, 4),
                                            ::testing::Range<std::size_t>(0, std::size(FORM_SCREENS))),
                         [](const auto& info) {
                             std::string screen = FORM_SCREENS[std::get<1>(info.param)].name;
                             std::replace(screen.begin(), screen.end(), '-', '_');
                             return "form" + std::to_string(std::get<0>(info.param)) + "_on_" + screen;
                         });

} // namespace
} // namespace sheettest
