// The grid, tags, texts, merges and check boxes of a sheet built from small
// layout descriptions.

#include <gtest/gtest.h>

#include "SheetFixture.h"

namespace sheettest {
namespace {

using spreadsheet::Cell;
using spreadsheet::Sheet;

// Feeds small JSON layouts to the sheet and checks the grid, cell geometry, text flags and redraw
// state that come out. Layout sheets go through build(), which keeps them until TearDown; the
// sheet created by size at the end has to be kept by its own test. Layout styles and refs count
// rows and columns from 1, while getCell() and tags count from 0, so "r":3,"c":2 is getCell(2, 1).
class SheetModelTest : public SheetFixture {};

// The layout's own rows and cols do not open the grid; texts, borders and merge ends do, each
// reaching out separately. In the first case the text gives 6 rows, the border gives 4 columns,
// and the style with only a font size adds nothing.
TEST_F(SheetModelTest, GridSizeComesFromTextsBordersAndMergeEnds) {
    struct Case {
        const char* what;
        std::string json;
        int rows, cols;
    } cases[] = {
        {"texts and borders stop at row 6, column 4 of a 10 x 10 layout",
         layout(
             10, 10, 20, 50,
             R"({"r":6,"c":1,"text":"a"},{"r":2,"c":4,"bottomBorder":{"style":"thin","rgb":""}},{"r":9,"c":9,"fontSize":11})"),
         6, 4},
        {"a merge alone", layout(5, 5, 20, 50, "", R"({"ref":"A1:C2"})"), 2, 3},
        {"a merge end without letters counts as column 1", layout(5, 5, 20, 50, "", R"({"ref":"A1:3"})"), 3, 1},
        {"a merge without a colon does not count", layout(5, 5, 20, 50, "", R"({"ref":"D4"})"), 0, 0},
        {"a huge merge stops at 256 rows", layout(2, 2, 20, 50, "", R"({"ref":"A1:A100000"})"), 256, 1},
        {"a merge beyond column IV stops at 256 columns", layout(2, 2, 20, 50, "", R"({"ref":"A1:ZZZ3"})"), 3, 256},
        {"styles beyond 256 stop there too", layout(1, 1, 20, 50, R"({"r":900,"c":300,"text":"x"})"), 256, 256},
        {"no members at all", "{}", 0, 0},
    };
    for (const Case& c : cases) {
        Sheet* sheet = build(c.json);
        ASSERT_NE(sheet, nullptr) << c.what;
        EXPECT_EQ(sheet->getRows(), c.rows) << c.what;
        EXPECT_EQ(sheet->getCols(), c.cols) << c.what;
        // Places past the layout's listed lines get cells too: the 2 x 2 layout merged to A100000
        // has 256 x 1 = 256.
        EXPECT_EQ(sheet->getCells().size(), static_cast<size_t>(c.rows * c.cols)) << c.what;
    }
}

TEST_F(SheetModelTest, CellsCarryTagsAndRunFromBottomRightToTopLeft) {
    // An empty text still counts, so this one style in the last corner opens the full 3 x 2 grid.
    Sheet* sheet = build(layout(3, 2, 20, 50, R"({"r":3,"c":2,"text":""})"));
    const auto& cells = sheet->getCells();
    ASSERT_EQ(cells.size(), 6u);
    // A tag is row * 256 + column, which stays unique because columns stop at 256; the last cell
    // here has 513.
    EXPECT_EQ(cells.front()->getTag(), 2 * 256 + 1);
    EXPECT_EQ(cells.back()->getTag(), 0);
    EXPECT_EQ(sheet->getChildByTag(256 + 1), sheet->getCell(1, 1));
    // Positions: top-left corners, the first row at the sheet's top edge.
    EXPECT_EQ(sheet->getContentSize(), engine::Size(100, 60));
    EXPECT_EQ(sheet->getCell(0, 0)->getPosition(), engine::Vec2(0, 60));
    // y grows upwards, so the third row's top edge is 60 - 2 * 20 = 20.
    EXPECT_EQ(sheet->getCell(2, 1)->getPosition(), engine::Vec2(50, 20));
    EXPECT_EQ(sheet->getCell(2, 1)->getContentSize(), engine::Size(50, 20));
}

TEST_F(SheetModelTest, SizesTakeDefaultsWhereTheLayoutLacksThem) {
    // A column without a width is 67.04 wide but adds nothing to the total;
    // a height total of 0 takes the width total.
    Sheet* sheet = build(R"({"rows":[{}],"cols":[{"width":30},{}],"styles":[{"r":1,"c":2,"text":""}]})");
    EXPECT_EQ(sheet->getContentSize(), engine::Size(30, 30));
    EXPECT_FLOAT_EQ(sheet->getCell(0, 1)->getContentSize().width, 67.04f);
    // A missing height has no default as the width has: the cell stays 0 high although the sheet
    // takes 30.
    EXPECT_FLOAT_EQ(sheet->getCell(0, 1)->getContentSize().height, 0);
}

TEST_F(SheetModelTest, MergedAnchorGrowsOverTheHiddenBlock) {
    Sheet* sheet = build(layout(2, 3, 20, 50, "", R"({"ref":"A1:C2"})"));
    Cell* anchor = sheet->getCell(0, 0);
    EXPECT_TRUE(anchor->isVisible());
    EXPECT_EQ(anchor->getContentSize(), engine::Size(150, 40));
    EXPECT_EQ(anchor->getPosition(), engine::Vec2(0, 40));
    int hidden = 0;
    for (Cell* cell : sheet->getCells()) hidden += cell->isVisible() ? 0 : 1;
    // Covered cells stay in the list and are only made invisible: 2 x 3 cells less the anchor.
    EXPECT_EQ(hidden, 5);
}

TEST_F(SheetModelTest, OverlappingMergeCountsOnlyStillVisibleCells) {
    // B1:C1 hides C1 and widens B1 to 100; A1:C2 then sums the visible cells
    // of its first row only: A1 and B1.
    Sheet* sheet = build(layout(2, 3, 20, 50, "", R"({"ref":"B1:C1"},{"ref":"A1:C2"})"));
    Cell* anchor = sheet->getCell(0, 0);
    EXPECT_EQ(anchor->getContentSize(), engine::Size(150, 40)); // A1 50 + B1 100 (merged), C1 hidden
    // Merges apply in the order listed, so B1 is hidden only after its widened size was summed.
    // Counting C1 as well would give 200.
    EXPECT_FALSE(sheet->getCell(0, 1)->isVisible());
}

TEST_F(SheetModelTest, TextsDecideWhatCanBeEdited) {
    struct Case {
        const char* what;
        const char* style; // for cell A1
        bool preview;
        bool readOnly, contentSet;
        std::string text;
    } cases[] = {
        {"template text", R"("text":"Name")", false, true, true, "Name"},
        {"empty text", R"("text":"")", false, false, true, ""},
        {"no text", R"("fontSize":11)", false, false, false, ""},
        {"a number for a text", R"("text":12)", false, true, false, ""},
        {"quotes kept as typed", R"("text":"it's \"so\"")", false, true, true, "it's \"so\""},
        {"template text in preview", R"("text":"Name")", true, false, true, "Name"},
        {"diagonal in preview", R"("diagonalBorder":{"style":"thin","rgb":"","direction":"up"})", true, true, false,
         ""},
    };
    for (const Case& c : cases) {
        // The empty text in B1 keeps the grid at 1 x 2, so A1 exists even when its own style opens
        // nothing.
        Sheet* sheet =
            build(layout(1, 2, 20, 50, std::string("{\"r\":1,\"c\":1,") + c.style + R"(},{"r":1,"c":2,"text":""})"),
                  c.preview);
        Cell* cell = sheet->getCell(0, 0);
        ASSERT_NE(cell, nullptr) << c.what;
        // Locking and having contents are separate: a numeric text locks the cell but sets no
        // contents, and an empty text does the reverse. Preview leaves template text unlocked, yet
        // a diagonal border still locks.
        EXPECT_EQ(cell->_readOnly, c.readOnly) << c.what;
        EXPECT_EQ(cell->_contentSet, c.contentSet) << c.what;
        EXPECT_EQ(cell->_text, c.text) << c.what;
    }
}

TEST_F(SheetModelTest, CheckBoxTicksOnlyTheFirstBox) {
    Sheet* sheet = build(layout(1, 1, 20, 50, R"({"r":1,"c":1,"text":"☐ yes ☐ no"})"));
    Cell* box = sheet->getCell(0, 0);
    EXPECT_TRUE(box->_checkBox);
    EXPECT_TRUE(box->_readOnly);
    EXPECT_EQ(box->_tickedText, "☑ yes ☐ no");
    // Setting the ticked form is recognised as a tick: the flag changes and _text keeps the
    // unticked wording. Any other text clears the flag.
    box->setText("☑ yes ☐ no");
    EXPECT_TRUE(box->_ticked);
    EXPECT_EQ(box->_text, "☐ yes ☐ no");
    box->setText("something else");
    EXPECT_FALSE(box->_ticked);
    box->setReadOnly(false);
    EXPECT_TRUE(box->_tickedText.empty());
}

// Capital letters are read in base 26 with A as 1, so AA is 1 * 26 + 1 = 27. Dollar signs and
// small letters are skipped, and a part that is absent stays 0.
TEST_F(SheetModelTest, RefsReadDigitsAsRowsAndLettersAsColumns) {
    struct Case {
        const char* ref;
        int row, column;
    } cases[] = {{"A1", 1, 1}, {"Z9", 9, 26}, {"AA27", 27, 27}, {"$B$2", 2, 2},
                 {"b2", 2, 0}, {"12", 12, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        const Sheet::Ref r = Sheet::parseRef(c.ref);
        EXPECT_EQ(r.row, c.row) << c.ref;
        EXPECT_EQ(r.column, c.column) << c.ref;
    }
}

TEST_F(SheetModelTest, UpdateBracketsRedrawEachCellOnceAtTheOutermostEnd) {
    Sheet* sheet = build(layout(1, 2, 20, 50, R"({"r":1,"c":2,"text":""})"));
    Cell* cell = sheet->getCell(0, 0);
    sheet->beginUpdating();
    sheet->beginUpdating();
    cell->setText("x"); // inside the bracket: no redraw yet
    // The "text" child is made by the redraw, so its absence shows that the redraw is still held
    // back.
    EXPECT_EQ(cell->getChildByName("text"), nullptr);
    sheet->endUpdating();
    EXPECT_EQ(cell->getChildByName("text"), nullptr);
    sheet->endUpdating();
    EXPECT_NE(cell->getChildByName("text"), nullptr);
    EXPECT_FALSE(cell->_textChanged);
    sheet->endUpdating(); // unmatched: nothing happens
    // The extra end must leave the count at 0, or the next begin would start from below zero.
    EXPECT_EQ(cell->_updateCount, 0);
}

TEST_F(SheetModelTest, ProgrammaticBuildingRefusesMoreThan256Lines) {
    // Here too many lines give no sheet at all, whereas a layout is cut off at 256.
    EXPECT_EQ(Sheet::create(257, 1), nullptr);
    Sheet* sheet = Sheet::create(2, 3);
    ASSERT_NE(sheet, nullptr);
    keep(sheet);
    sheet->setCellSize({10, 20, 30}, {5, 7});
    // Texts fill row by row across the 3 columns, so "d" starts the second row; the cells left
    // over need no entry.
    sheet->setCellText({"a", "b", "c", "d"});
    // The merge starts at row 0, column 1 and spans 2 by 2: 20 + 30 = 50 wide and 5 + 7 = 12 high.
    sheet->setMergeCell(spreadsheet::MergeCellInfo{0, 1, 2, 2});
    EXPECT_EQ(sheet->getContentSize(), engine::Size(60, 12));
    EXPECT_EQ(sheet->getCell(1, 0)->_text, "d");
    EXPECT_EQ(sheet->getCell(0, 1)->getContentSize(), engine::Size(50, 12));
    EXPECT_FALSE(sheet->getCell(1, 2)->isVisible());
}

} // namespace
} // namespace sheettest
