// Pictures of the report sheet screen with the insulation tester linked and
// its reading on the live plate, on the phone (1080 x 1920 at 420 dpi) and on
// a tablet (2048 x 1536), each held upright and turned. The screen locks
// landscape, so every picture is wider than high. Each is checked where it
// must show something: the header bar, the plate's dark face and the
// reading's ink on its value button, clear of the AUTO mark; then the phrase editor opened from the
// panel's text tab, which must fit the screen. Kept as build artefacts.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ScreenFlowFixture.h"
#include "core/BTContext.h"
#include "core/BTDevice.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/ui/ListView.h"
#include "report/FormPhraseEditor.h"
#include "report/FormPhraseImporter.h"
#include "report/ReportManager.h"
#include "screens/DeviceListView.h"
#include "screens/SceneNewData.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/SheetControlPanel.h"
#include "sim/RIRO103VUSimulator.h"
#include "spreadsheet/SpreadSheetView.h"
#include "support/PictureCompare.h"
#include "support/PlateInk.h"

namespace {

using btframework::SceneSpreadSheet;

// Channels are plain ints from 0 to 255, so near can subtract two of them and take the absolute
// value without a byte wrapping round.
struct Rgb {
    int r, g, b;
};

// One screen to test. The name goes into both PNG file names and, with its hyphens replaced, into
// the test's name, so it must be unique in CASES. Width and height are pixels as the device is
// held, not as the picture comes out.
struct Case {
    const char* name;
    float width, height;
    int dpi;
};

class ReportSheetScreenshotTest : public screentest::ScreenFlowTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override {
        if (auto* screen = running<SceneSpreadSheet>()) waitFor([&] { return !screen->getBuilder().isBusy(); });
        engine::safeRelease(image);
        image = nullptr;
        director()->reset();
        ScreenFlowTest::TearDown();
    }
    Rgb pixel(const engine::Node* node, float fx, float fy) const {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 p =
            view()->designToScreen(node->convertToWorldSpace(engine::Vec2(size.width * fx, size.height * fy)));
        const int x = std::clamp(static_cast<int>(p.x), 0, image->getWidth() - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, image->getHeight() - 1);
        const unsigned char* px = image->getData() + (static_cast<std::size_t>(y) * image->getWidth() + x) * 4;
        return {px[0], px[1], px[2]};
    }
    static bool near(Rgb a, Rgb b, int tolerance = 12) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    double inkOn(const engine::Node* node) const {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 a = view()->designToScreen(node->convertToWorldSpace(engine::Vec2(0, 0)));
        const engine::Vec2 b = view()->designToScreen(node->convertToWorldSpace(engine::Vec2(size.width, size.height)));
        const int x0 = static_cast<int>(std::min(a.x, b.x)), y0 = static_cast<int>(std::min(a.y, b.y));
        return PictureCompare::inkShare(PictureCompare::crop(*image, x0, y0, static_cast<int>(std::abs(b.x - a.x)),
                                                             static_cast<int>(std::abs(b.y - a.y))));
    }

    // A node's box in screen pixels.
    PixelBox screenBox(const engine::Node* node) const {
        const engine::Rect box = worldBox(node);
        const engine::Vec2 a = view()->designToScreen(engine::Vec2(box.getMinX(), box.getMinY()));
        const engine::Vec2 b = view()->designToScreen(engine::Vec2(box.getMaxX(), box.getMaxY()));
        PixelBox out;
        out.add(static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)));
        out.add(static_cast<int>(std::max(a.x, b.x)), static_cast<int>(std::max(a.y, b.y)));
        return out;
    }

    // The app launched on the case's screen, its new-data screen shown.
    bool launchAt(const Case& c) {
        director()->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, c.width, c.height)));
        director()->setScreenDpi(c.dpi);
        btframework::installScreens();
        shell = std::make_unique<AppShell>();
        return shell->applicationDidFinishLaunching() &&
               runUntil([] { return running<btframework::SceneNewData>() && !director()->isInTransition(); }, 3);
    }

    // Renders the running scene into `image` and keeps it as
    // artifacts/<prefix><case>.png; false when nothing was rendered.
    bool shoot(const std::string& prefix) {
        engine::safeRelease(image);
        image = engine::Renderer::renderRunningScene();
        if (!image) return false;
        EXPECT_TRUE(image->saveToPNG(METER_ASSET_DIR "/../artifacts/" + prefix + GetParam().name + ".png", false));
        return true;
    }

    // A node's box in world coordinates.
    static engine::Rect worldBox(const engine::Node* node) {
        // Converting both corners takes in the scale of the node and its parents, so boxes of
        // nodes from different parents can be compared directly.
        const engine::Size size = node->getContentSize();
        const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }

    // The picture that pixel and inkOn read, owned by the test. It is null until the first
    // rendering and is replaced once the phrase editor is open.
    engine::Image* image = nullptr;
};

TEST_P(ReportSheetScreenshotTest, LivePlateShowsTheTestersReading) {
    const Case& c = GetParam();
    sim::Script script;
    script.wait(0.5).line("RIRO103VU,START").line("RIRO103VU,500V,250,MOhm").wait(600);
    host->addPeripheral(std::make_shared<sim::RIRO103VUSimulator>("2300001", "02:00:00:00:00:09", script));
    ASSERT_TRUE(launchAt(c));

    // The insulation form (template 3), then the tester chosen in the device list.
    SceneSpreadSheet* screen = SceneSpreadSheet::createWithTemplateData(3, -5);
    ASSERT_NE(screen, nullptr);
    director()->replaceScene(screen);
    ASSERT_TRUE(waitFor([&] { return screen->getSheetView()->getSheet() && !screen->getChildByName("busy"); }));
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    tap(findByName(screen, "dev0"));
    auto listShown = [] { return !findAll<btframework::DeviceListView>(director()->getRunningScene()).empty(); };
    ASSERT_TRUE(runUntil([&] { return listShown() && !director()->isInTransition(); }, 3));
    auto* devices = findAll<btframework::DeviceListView>(director()->getRunningScene()).front();
    ASSERT_TRUE(runUntil([&] { return devices->getDeviceCount() > 0; }, 5));
    engine::Node* row = nullptr;
    for (engine::ui::Widget* item : devices->getListView()->getItems())
        if (!row && item->getTag() >= 0) row = item;
    tap(row);
    screen = nullptr;
    // The shown value button of the plate's window.
    auto shownValue = [](engine::Node* plate) -> engine::Label* {
        for (auto* label : findAll<engine::Label>(plate)) {
            if (label->getName() != "value") continue;
            bool shown = true;
            for (engine::Node* n = label; n && n != plate; n = n->getParent()) shown = shown && n->isVisible();
            if (shown) return label;
        }
        return nullptr;
    };
    engine::Node* plate = nullptr;
    const bool shown = waitFor([&] {
        screen = running<SceneSpreadSheet>();
        if (!screen || director()->isInTransition()) return false;
        if (!screen->getSheetView()->getSheet() || screen->getChildByName("busy")) return false;
        plate = findByName(screen, "measWindow");
        engine::Label* value = plate ? shownValue(plate) : nullptr;
        return value && value->getString() == "250MΩ" && plate->getNumberOfRunningActions() == 0;
    });
    if (!shown) {
        std::string seen = screen ? "sheet screen" : "other screen";
        if (plate)
            for (auto* label : findAll<engine::Label>(plate))
                seen += " [" + label->getName() + ":" + label->getString() + "]";
        FAIL() << seen;
    }
    run(0.5);

    ASSERT_TRUE(shoot("report-sheet-plate-"));
    EXPECT_GT(image->getWidth(), image->getHeight()) << "landscape only";

    engine::Node* header = findByName(screen, "header");
    ASSERT_NE(header, nullptr);
    const Rgb bar = pixel(header, 0.15f, 0.5f);
    EXPECT_TRUE(near(bar, {39, 49, 66})) << "header bar: " << bar.r << "," << bar.g << "," << bar.b;
    const Rgb face = pixel(plate, 0.9f, 0.9f);
    EXPECT_LT(face.r + face.g + face.b, 3 * 110) << "the plate's dark face";
    // The plate is opaque: left of its up button its face has its own colour,
    // whatever the sheet or the background under it.
    for (float fy : {0.25f, 0.5f, 0.75f}) {
        const Rgb at = pixel(plate, 6 / plate->getContentSize().width, fy);
        EXPECT_TRUE(near(at, {27, 36, 49}, 4)) << "plate face at " << fy << ": " << at.r << "," << at.g << "," << at.b;
    }
    engine::Node* value = shownValue(plate);
    ASSERT_NE(value, nullptr);
    EXPECT_GT(inkOn(value), 0.02) << "the reading is drawn";
    // The AUTO mark at the value button's lower right covers no foot of the
    // reading ("250MΩ" read "250MO").
    engine::Node* valueButton = value->getParent();
    engine::Node* autoMark = valueButton->getChildByName("auto");
    ASSERT_NE(autoMark, nullptr);
    EXPECT_TRUE(autoMark->isVisible()) << "the sheet enters readings itself";
    const PlateInk ink =
        PlateInk::of(PictureCompare::crop(*image, 0, 0, image->getWidth(), image->getHeight()), screenBox(valueButton));
    ASSERT_FALSE(ink.mark.empty());
    ASSERT_FALSE(ink.text.empty());
    EXPECT_FALSE(ink.text.reaches(ink.mark, 1))
        << "text to " << ink.text.x1 << "," << ink.text.y1 << ", mark from " << ink.mark.x0 << "," << ink.mark.y0;
    // The plate stands at the lower left of the sheet area, inside the screen.
    const engine::Vec2 corner = plate->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Size visible = director()->getVisibleSize();
    EXPECT_LT(corner.x, visible.width / 4);
    EXPECT_LT(corner.y, visible.height / 4);

    // The header: the report's name stays inside the file-information
    // button (no text in the gap before the setup button), and the link
    // button of a connecting instrument turns its icon.
    auto* info = dynamic_cast<engine::ui::Widget*>(findByName(header, "fileinfo"));
    engine::Node* setup = findByName(header, "devsetup");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(setup, nullptr);
    const engine::Rect infoBox = worldBox(info), setupBox = worldBox(setup);
    EXPECT_LT(infoBox.getMaxX(), setupBox.getMinX()) << "the button stops before the setup button";
    for (const char* line : {"name", "comment"}) {
        auto* label = dynamic_cast<engine::Label*>(info->getChildByName(line));
        if (!label) continue;
        EXPECT_LE(worldBox(label).getMaxX(), infoBox.getMaxX() - 28 * info->getScaleX()) << line;
    }
    const engine::Vec2 gapLow = view()->designToScreen(engine::Vec2(infoBox.getMaxX() + 1, infoBox.getMidY() - 8));
    const engine::Vec2 gapHigh = view()->designToScreen(engine::Vec2(setupBox.getMinX() - 1, infoBox.getMidY() + 8));
    const int gapX = static_cast<int>(std::min(gapLow.x, gapHigh.x)),
              gapY = static_cast<int>(std::min(gapLow.y, gapHigh.y));
    EXPECT_LT(PictureCompare::inkShare(PictureCompare::crop(
                  *image, gapX, gapY, std::max(1, static_cast<int>(std::abs(gapHigh.x - gapLow.x))),
                  static_cast<int>(std::abs(gapHigh.y - gapLow.y)))),
              0.01)
        << "no text between the name's button and the setup button";
    engine::Node* connecting = findByName(header, "dev2");
    ASSERT_NE(connecting, nullptr);
    engine::Node* icon = connecting->getChildByName("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(icon->getNumberOfRunningActions(), 0) << "the connecting icon turns";

    // The plate's title row: class name, the "reading" badge, the hint, side by side.
    engine::Node* layout = findByName(plate, "measWindowLayout");
    ASSERT_NE(layout, nullptr);
    engine::Node* title = layout->getChildByName("labelTitle");
    engine::Node* selimg = layout->getChildByName("selimg");
    engine::Node* disc = layout->getChildByName("labelDisc");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(selimg, nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_LE(worldBox(title).getMaxX(), worldBox(selimg).getMinX() + 0.5f);
    EXPECT_LE(worldBox(selimg).getMaxX(), worldBox(disc).getMinX() + 0.5f);
    EXPECT_LE(worldBox(disc).getMaxX(), worldBox(plate).getMaxX());
    EXPECT_GT(inkOn(selimg), 0.02) << "the badge is drawn";

    // The closed panel's strip holds both zoom buttons inside the screen.
    btframework::SheetControlPanel* strip = screen->getPanel();
    for (int tag : {btframework::SheetControlPanel::TOOL_ZOOM_OUT, btframework::SheetControlPanel::TOOL_ZOOM_IN}) {
        engine::Node* zoom = findByTag(strip, tag);
        ASSERT_NE(zoom, nullptr);
        EXPECT_LE(worldBox(zoom).getMaxX(), director()->getVisibleOrigin().x + visible.width) << tag;
    }

    // The text tab with its phrase editor's button, then the editor, which
    // fits the screen at every size.
    btframework::ReportManager::getInstance()->createPhrase(1, "Insulation OK");
    btframework::SheetControlPanel* panel = screen->getPanel();
    panel->loadPhrases();
    tap(findByTag(panel, btframework::SheetControlPanel::TAB_TEXT | btframework::SheetControlPanel::TAG_TAB_BIT));
    run(0.4);
    engine::Node* editButton = findByName(panel->getContent(), "phraseEditor");
    ASSERT_NE(editButton, nullptr);
    tap(editButton);
    run(0.5);
    auto editors = findAll<btframework::FormPhraseEditor>(screen);
    ASSERT_EQ(editors.size(), 1u);
    ASSERT_TRUE(shoot("report-phrase-editor-"));
    engine::Node* editorPanel = editors.front()->getChildByName("bg");
    ASSERT_NE(editorPanel, nullptr);
    const engine::Vec2 low = editorPanel->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Size size = editorPanel->getContentSize();
    const engine::Vec2 high = editorPanel->convertToWorldSpace(engine::Vec2(size.width, size.height));
    const engine::Vec2 origin = director()->getVisibleOrigin();
    EXPECT_GE(low.x, origin.x);
    EXPECT_GE(low.y, origin.y);
    EXPECT_LE(high.x, origin.x + visible.width);
    EXPECT_LE(high.y, origin.y + visible.height);
    auto* list = dynamic_cast<engine::ui::ListView*>(editorPanel->getChildByName("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_GT(inkOn(list->getItems().at(0)), 0.02) << "the phrase's row is drawn";

    // The editor's load button: the importer, with no phrase file saved yet,
    // says how files come there.
    tap(findByTag(editors.front(), btframework::FormPhraseEditor::TAG_LOAD));
    run(0.5);
    auto importers = findAll<btframework::FormPhraseImporter>(screen);
    ASSERT_EQ(importers.size(), 1u);
    ASSERT_TRUE(shoot("report-phrase-importer-"));
    EXPECT_TRUE(importers.front()->getList()->getItems().empty());
    engine::Node* hint = findByName(importers.front(), btframework::FormPhraseImporter::HINT_NAME);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_GT(inkOn(hint), 0.01) << "the hint is drawn";
}

// A form of two sheets: the footer's tabs and, at their right, the sheets
// button, tinted blue (its picture and its title's dots).
TEST_P(ReportSheetScreenshotTest, TheSheetsButtonIsTintedBlue) {
    const Case& c = GetParam();
    ASSERT_TRUE(launchAt(c));
    SceneSpreadSheet* screen = SceneSpreadSheet::createWithTemplateData(1, -5); // two sheets
    ASSERT_NE(screen, nullptr);
    director()->replaceScene(screen);
    ASSERT_TRUE(waitFor([&] { return screen->getSheetView()->getSheet() && !screen->getChildByName("busy"); }));
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    run(0.5);
    ASSERT_TRUE(shoot("report-sheet-footer-"));
    engine::Node* sheets = findByName(screen, "sheets");
    ASSERT_NE(sheets, nullptr);
    // Its title's dots blue, none white (the face lets the footer show through).
    bool blueDots = false, whiteDots = false;
    for (float fx = 0.1f; fx <= 0.9f; fx += 0.01f)
        for (float fy = 0.2f; fy <= 0.8f; fy += 0.02f) {
            const Rgb t = pixel(sheets, fx, fy);
            blueDots = blueDots || (t.b > 180 && t.r < 110 && t.g < 160);
            whiteDots = whiteDots || (t.r > 250 && t.g > 250 && t.b > 250);
        }
    EXPECT_TRUE(blueDots) << "the title's dots in blue";
    EXPECT_FALSE(whiteDots) << "no white dots";
}

// Each device comes in both orientations. The upright ones matter too, as the test demands a
// picture wider than high from them as well.
const Case CASES[] = {
    {"phone", 1080, 1920, 420},
    {"phone-turned", 1920, 1080, 420},
    {"tablet", 2048, 1536, 320},
    {"tablet-upright", 1536, 2048, 320},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ReportSheetScreenshotTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "phone-turned" runs as "phone_turned", while its PNG
                             // files keep the hyphen.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

} // namespace
