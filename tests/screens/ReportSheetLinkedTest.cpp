// The report sheet with the insulation tester linked: the instrument is named
// by its class name (not its short model id) in the panel's first fixed
// text, on the link buttons and in the live plate's title, and a tap enters
// that name into the active cell.

#include <memory>

#include "core/BTContext.h"
#include "core/ModelDelegate.h"
#include "engine/Label.h"
#include "screens/ReportSheetWindowFixture.h"
#include "screens/SheetControlPanel.h"
#include "sim/RIRO103VUSimulator.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"

namespace screentest {
namespace {

using btframework::SheetControlPanel;

constexpr const char* SERIAL = "2300001";
constexpr const char* ADDRESS = "02:00:00:00:00:09";

class ReportSheetLinkedTest : public ReportSheetWindowTest {
protected:
    SceneSpreadSheet* openTester() {
        sim::Script script;
        script.wait(0.5).line("RIRO103VU,START").line("RIRO103VU,500V,250,MOhm").wait(600);
        return openLinkedSheet(std::make_shared<sim::RIRO103VUSimulator>(SERIAL, ADDRESS, script), "RIRO103VU", SERIAL,
                               ADDRESS);
    }
    // The text of the first label under a node.
    static std::string labelText(engine::Node* node) {
        auto labels = node ? findAll<engine::Label>(node) : std::vector<engine::Label*>{};
        return labels.empty() ? "<none>" : labels.front()->getString();
    }
};

TEST_F(ReportSheetLinkedTest, TheInstrumentIsNamedByItsClassNameAndThatNameIsEntered) {
    SceneSpreadSheet* screen = openTester();
    ASSERT_NE(screen, nullptr);
    auto* context = btframework::BTContext::getInstance();
    ASSERT_NE(context->model, nullptr);
    ASSERT_NE(context->model->modelID, context->model->modelName) << "the fixture must tell them apart";
    const std::string name = context->model->modelName + "-" + SERIAL;

    SheetControlPanel* panel = screen->getPanel();
    for (const char* link : {"dev1", "dev2", "dev3"}) {
        SCOPED_TRACE(link);
        engine::Node* button = findByName(screen->getChildByName("header"), link);
        ASSERT_NE(button, nullptr);
        bool found = false;
        for (auto* label : findAll<engine::Label>(button)) found = found || label->getString() == name;
        EXPECT_TRUE(found) << "the link button carries " << name;
    }
    ASSERT_TRUE(waitFor([&] {
        engine::Node* plate = findByName(screen, "measWindow");
        return plate && plate->getNumberOfRunningActions() == 0 && findByName(plate, "labelTitle");
    }));
    auto* title = dynamic_cast<engine::Label*>(findByName(screen, "labelTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "RIRO103VU");

    // The text tab's first fixed text, tapped into the active cell.
    panel->setDirectionConfig(SheetControlPanel::DIRECTION_OFF);
    panel->setAutoConfig(SheetControlPanel::AUTO_OFF);
    spreadsheet::Sheet* sheet = screen->getSheetView()->getSheet();
    sheet->setCursor(0, 0);
    spreadsheet::Cell* cell = sheet->getActiveCell();
    ASSERT_NE(cell, nullptr);
    tap(findByTag(panel, SheetControlPanel::TAB_TEXT | SheetControlPanel::TAG_TAB_BIT));
    run(0.3);
    ASSERT_GE(panel->getFixedTexts().size(), 2u);
    EXPECT_EQ(panel->getFixedTexts()[0], "RIRO103VU");
    EXPECT_EQ(panel->getFixedTexts()[1], SERIAL);
    engine::Node* fixed = findByName(panel->getContent(), "RIRO103VU");
    ASSERT_NE(fixed, nullptr);
    tap(fixed);
    run(0.1);
    EXPECT_EQ(cell->_text, "RIRO103VU");
}

} // namespace
} // namespace screentest
