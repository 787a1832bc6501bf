// The sheet selector over a template's sheet names from the report store.

#include "report/ModalSheetSelector.h"
#include "engine/Label.h"
#include "engine/ui/ListView.h"
#include "report/ReportManager.h"
#include "widgets/DialogFixture.h"

namespace reporttest {
namespace {

using btframework::ModalSheetSelector;
using btframework::ReportManager;

// Shows the sheet selector on a running scene and checks its rows, the mark on the current sheet
// and the index handed to the delegate. A test stores a template, passes its number to open(),
// which adds the selector and lets time run, then taps a row and reads what Picker recorded.
// Picker returns true, and the selector then leaves the scene. The store's single instance is
// dropped before and after each test, so no test works on one opened by another.
class Picker : public btframework::ModalSheetSelectorDelegate {
public:
    bool onModalSheetSelectorClosing(ModalSheetSelector*, int result) override {
        results.push_back(result);
        return true;
    }
    std::vector<int> results;
};

class ModalSheetSelectorTest : public widgetstest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ReportManager::destroyInstance();
        ASSERT_TRUE(ReportManager::getInstance()->isOpen());
    }
    void TearDown() override {
        ReportManager::destroyInstance();
        DialogFixture::TearDown();
    }
    ModalSheetSelector* open(int templateSeq, int current) {
        auto* selector = engine::createAutoreleased<ModalSheetSelector>(templateSeq, current, &picker);
        scene->addChild(selector);
        run(0.6f);
        return selector;
    }
    Picker picker;
};

TEST_F(ModalSheetSelectorTest, NamesInSheetOrderAndTapsReportTheirIndex) {
    const int seq = ReportManager::getInstance()->insertTemplateWithSheetNames(
        "three.xlsx", "[{\"name\":\"Cover\"},{\"name\":\"Data\"},{\"name\":\"Notes\"}]", "", {1}, 1);
    ASSERT_GT(seq, 0);
    ModalSheetSelector* selector = open(seq, 1);
    EXPECT_EQ(selector->getSheetNames(), (std::vector<std::string>{"Cover", "Data", "Notes"}));
    auto* current = buttonTagged(selector, 1);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getTitleRenderer()->getFontFile(), "fonts/mplus-1c-medium.ttf");
    // The medium face marks the current sheet, index 1 here; another row keeps the regular face.
    EXPECT_EQ(buttonTagged(selector, 2)->getTitleRenderer()->getFontFile(), "fonts/mplus-1c-regular.ttf");
    // Three rows and a filler.
    EXPECT_EQ(selector->getList()->getItems().size(), 4u);
    // Indices count from zero in sheet order, so the row for "Notes" reports 2.
    tap(buttonTagged(selector, 2));
    EXPECT_EQ(picker.results, std::vector<int>{2});
    EXPECT_EQ(selector->getParent(), nullptr);
}

TEST_F(ModalSheetSelectorTest, TemplateWithoutSheetsShowsOnlyTheFillerRow) {
    // This test stores no template, so 4242 names none and the list of names stays empty.
    ModalSheetSelector* selector = open(4242, 0);
    EXPECT_TRUE(selector->getSheetNames().empty());
    ASSERT_EQ(selector->getList()->getItems().size(), 1u);
    // The filler row answers a tap too, with -1, which can't be mistaken for index 0, the first
    // sheet.
    tap(selector->getList()->getItems().at(0));
    EXPECT_EQ(picker.results, std::vector<int>{-1});
}

} // namespace
} // namespace reporttest
