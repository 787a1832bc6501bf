// The cursor's moves and wrapping, taps, and the report contents written and
// read back.

#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "engine/Touch.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace sheettest {
namespace {

using spreadsheet::Cell;
using spreadsheet::Sheet;

// Drives sheets built from layout JSON and compares the state they end in. grid() turns a size
// into styles JSON for build(); the tests then call setCursor, setNextCell or onTouchEnded and
// compare getCursorTag() with tag(). contents() and read() are opposite directions over the same
// JSON string, which lets a round trip be checked by comparing whole strings. Rows and columns
// count from 1 in the JSON and in readOnly but from 0 in setCursor, getCell and tags, so r 1, c 2
// is getCell(0, 1).
class SheetCursorTest : public SheetFixture {
protected:
    // A rows x cols grid of editable cells; "readOnly" names cells (r, c from 1) given a template text.
    Sheet* grid(int rows, int cols, const std::vector<std::pair<int, int>>& readOnly = {}, const char* extra = "") {
        std::string styles = "{\"r\":" + std::to_string(rows) + ",\"c\":" + std::to_string(cols) + ",\"text\":\"\"}";
        // A pair may name the last cell, which already has an entry with empty text above. The
        // later entry decides: in grid(1, 2, {{1, 2}}) the second cell ends up read-only.
        for (auto [r, c] : readOnly)
            styles += ",{\"r\":" + std::to_string(r) + ",\"c\":" + std::to_string(c) + ",\"text\":\"T\"}";
        // extra is appended to a comma-separated list, so a non-empty value has to start with a
        // comma.
        styles += extra;
        return build(layout(rows, cols, 20, 50, styles));
    }
    // Returns the written JSON and, if count is given, the number writeCellContents reports. The
    // writer fills the local buffer, whose text is copied into the returned string before the
    // buffer goes.
    static std::string contents(const Sheet* sheet, int* count = nullptr) {
        rapidjson::StringBuffer buffer;
        Sheet::Writer writer(buffer);
        const int n = sheet->writeCellContents(writer);
        if (count) *count = n;
        return buffer.GetString();
    }
    // Applies the JSON inside one beginUpdating/endUpdating pair; the parsed document lives until
    // the update has ended.
    static void read(Sheet* sheet, const std::string& json) {
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        sheet->beginUpdating();
        sheet->setCellContents(doc);
        sheet->endUpdating();
    }
    // Row and column from 0 packed into one number: (1, 2) gives 258. Tags are distinct as long as
    // columns stay below 256.
    static int tag(int r, int c) { return r * 256 + c; }
};

TEST_F(SheetCursorTest, NextCellWrapsAroundTheGrid) {
    struct Case {
        const char* what;
        int fromRow, fromCol;
        bool right;
        int toRow, toCol;
    } cases[] = {
        {"right along the row", 0, 0, true, 0, 1},
        {"right from a row's end to the next row", 0, 2, true, 1, 0},
        {"right from the last cell to the first", 1, 2, true, 0, 0},
        {"down the column", 0, 0, false, 1, 0},
        {"down from the column's bottom to the next column's top", 1, 0, false, 0, 1},
        {"down from the last cell to the first", 1, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, so no cursor or direction carries over from the case before.
        Sheet* sheet = grid(2, 3);
        sheet->setCursor(c.fromRow, c.fromCol);
        sheet->setNextCell(c.right);
        EXPECT_EQ(sheet->getCursorTag(), tag(c.toRow, c.toCol)) << c.what;
        EXPECT_EQ(sheet->_nextRight, c.right) << c.what;
    }
}

TEST_F(SheetCursorTest, ReadOnlyAndHiddenCellsAreSkipped) {
    // Row 0 is editable, template, editable; row 1 is template, editable, template. Moving right
    // from (0, 0) therefore skips (0, 1), then wraps past (1, 0) to (1, 1).
    Sheet* sheet = grid(2, 3, {{1, 2}, {2, 1}, {2, 3}});
    sheet->setCursor(0, 0);
    sheet->setNextCell(true);
    EXPECT_EQ(sheet->getCursorTag(), tag(0, 2));
    sheet->setNextCell(true);
    EXPECT_EQ(sheet->getCursorTag(), tag(1, 1));

    // No other editable cell: the cursor stays, only the direction changes.
    Sheet* lone = grid(1, 2, {{1, 2}});
    lone->setCursor(0, 0);
    lone->setNextCell(false);
    EXPECT_EQ(lone->getCursorTag(), 0);
    EXPECT_FALSE(lone->_nextRight);

    // A merged cell is reached once, at its top-left cell.
    Sheet* merged = build(layout(1, 4, 20, 50, R"({"r":1,"c":4,"text":""})", R"({"ref":"B1:C1"})"));
    merged->setCursor(0, 0);
    merged->setNextCell(true);
    EXPECT_EQ(merged->getCursorTag(), tag(0, 1));
    merged->setNextCell(true);
    EXPECT_EQ(merged->getCursorTag(), tag(0, 3));
}

TEST_F(SheetCursorTest, SetCursorOnAReadOnlyCellMovesRightToTheNextEditable) {
    Sheet* sheet = grid(2, 2, {{1, 1}, {1, 2}});
    // Set to down first, so that the check below proves setCursor changed it. Going down from (0,
    // 0) would also reach (1, 0), so the position alone does not tell the direction.
    sheet->_nextRight = false;
    sheet->setCursor(0, 0);
    EXPECT_EQ(sheet->getCursorTag(), tag(1, 0));
    EXPECT_TRUE(sheet->_nextRight);
    EXPECT_EQ(sheet->getActiveCell(), sheet->getCell(1, 0));
}

TEST_F(SheetCursorTest, CursorFramesTheActiveCellAndShowsOneArrow) {
    Sheet* sheet = grid(2, 3, {}, "");
    sheet->setCursor(1, 1);
    auto* cursor = sheet->getChildByName("cursor");
    ASSERT_NE(cursor, nullptr);
    // The frame is drawn at scale k and stands 21 * k outside the cell on each side. Cell (1, 1)
    // has its top-left corner at (50, 20); with a type scale of 1, k is 1/6, the cursor sits at
    // (46.5, 23.5) and is 57 wide.
    const float k = 1.0f / AppShell::getDeviceTypeScale() / 6.0f;
    EXPECT_FLOAT_EQ(cursor->getScale(), k);
    EXPECT_FLOAT_EQ(cursor->getPosition().x, 50 - 21 * k);
    EXPECT_FLOAT_EQ(cursor->getPosition().y, 20 + 21 * k);
    EXPECT_FLOAT_EQ(cursor->getContentSize().width * k, 50 + 42 * k);
    struct Case {
        bool enabled, right, showsRight, showsDown;
    } cases[] = {{true, true, true, false}, {true, false, false, true}, {false, true, false, false}};
    for (const Case& c : cases) {
        sheet->_nextEnabled = c.enabled;
        sheet->_nextRight = c.right;
        // The cursor node was fetched once above, so redrawCursor has to update that node and not
        // replace it.
        sheet->redrawCursor();
        EXPECT_EQ(cursor->getChildByName("next_right")->isVisible(), c.showsRight);
        EXPECT_EQ(cursor->getChildByName("next_down")->isVisible(), c.showsDown);
        // The visible arrow runs exactly one action, and none may be left running once it is
        // hidden.
        EXPECT_EQ(cursor->getChildByName("next_right")->getNumberOfRunningActions(), c.showsRight ? 1u : 0u);
    }
    // A sheet without cells has no active cell and no cursor.
    Sheet* empty = build("{}");
    EXPECT_EQ(empty->getActiveCell(), nullptr);
    empty->setNextCell(true);
    EXPECT_EQ(empty->getChildByName("cursor"), nullptr);
    // Preview sheets draw no cursor.
    EXPECT_EQ(build(layout(1, 1, 20, 50, R"({"r":1,"c":1,"text":""})"), true)->getChildByName("cursor"), nullptr);
}

// Notes the tag of each tapped cell and where the cursor stood during the call. The initial -1 is
// no cell's tag, so it means no tap has arrived.
class RecordingDelegate : public spreadsheet::SheetDelegate {
public:
    void onCellTapped(Sheet* sheet, Cell* cell) override {
        taps.push_back(cell->getTag());
        cursorWhenTapped = sheet->getCursorTag();
    }
    std::vector<int> taps;
    int cursorWhenTapped = -1;
};

TEST_F(SheetCursorTest, TapsReachTheDelegateAndMoveTheCursor) {
    // Row 1: editable, editable, check box, template text.
    Sheet* sheet =
        build(layout(1, 4, 20, 50, R"({"r":1,"c":2,"text":""},{"r":1,"c":3,"text":"☐"},{"r":1,"c":4,"text":"T"})"));
    RecordingDelegate delegate;
    sheet->_delegate = &delegate;
    sheet->setCursor(0, 0);
    // Sends a touch straight to onTouchEnded, starting at (x, y) in the sheet's own units and
    // ending moveBy further right. The first setTouchInfo gives the start, the second the end;
    // touches carry world coordinates, hence the conversion. With columns 50 wide, x = 75 is the
    // middle of the second cell.
    auto tap = [&](float x, float y, float moveBy = 0) {
        auto* touch = new engine::Touch();
        const engine::Vec2 start = sheet->convertToWorldSpace(engine::Vec2(x, y));
        touch->setTouchInfo(0, start, engine::Vec2());
        touch->setTouchInfo(0, start + engine::Vec2(moveBy, 0), engine::Vec2());
        sheet->onTouchEnded(touch, nullptr);
        touch->release();
    };
    struct Case {
        const char* what;
        float x, moveBy;
        std::vector<int> taps;
        int cursor;
    } cases[] = {
        {"the active cell", 25, 0, {0}, 0},
        {"another editable cell moves the cursor after the delegate", 75, 0, {1}, 1},
        {"a check box is passed on and leaves the cursor", 125, 0, {2}, 1},
        {"a template text does nothing", 175, 0, {}, 1},
        {"a move of 10 units is no tap", 25, 10, {}, 1},
        {"a move of 9 units still is", 25, 9, {0}, 0},
    };
    // The cases share one sheet and depend on their order: the second moves the cursor to 1, the
    // next three must leave it there, and the last brings it back to 0.
    for (const Case& c : cases) {
        delegate.taps.clear();
        tap(c.x, 10, c.moveBy);
        EXPECT_EQ(delegate.taps, c.taps) << c.what;
        EXPECT_EQ(sheet->getCursorTag(), c.cursor) << c.what;
    }
    tap(75, 10);
    EXPECT_EQ(delegate.cursorWhenTapped, 0); // the delegate learns of the tap before the cursor moves
}

TEST_F(SheetCursorTest, ContentsWrittenAndReadBack) {
    // A1 text from a tap, B1 cleared to empty, C1 never set, D1 template, E1:F1 merged with F1 set.
    Sheet* sheet =
        build(layout(1, 6, 20, 50, R"({"r":1,"c":4,"text":"T"},{"r":1,"c":6,"text":""})", R"({"ref":"E1:F1"})"));
    sheet->getCell(0, 0)->setText("it's \"q\"\nline");
    sheet->getCell(0, 1)->setText("");
    // F1 lies hidden under the merged E1, so this text must not appear in the written contents.
    sheet->getCell(0, 5)->setText("hidden");
    int count = -1;
    const std::string json = contents(sheet, &count);
    // The cleared B1 is written, ahead of A1, because an emptied cell differs from C1, which was
    // never set and is left out.
    EXPECT_EQ(json, R"({"styles":[{"r":1,"c":2,"text":""},{"r":1,"c":1,"text":"it's \"q\"\nline"}]})");
    // Two entries are written but only A1 counts, since B1 is empty.
    EXPECT_EQ(count, 1);

    Sheet* again =
        build(layout(1, 6, 20, 50, R"({"r":1,"c":4,"text":"T"},{"r":1,"c":6,"text":""})", R"({"ref":"E1:F1"})"));
    // Besides the two valid entries, the input holds a text for the template cell, a cell outside
    // the 1 x 6 grid and an entry without row or text. Those three must leave no trace.
    read(
        again,
        R"({"styles":[{"r":1,"c":1,"text":"it's \"q\"\nline"},{"r":1,"c":2,"text":""},{"r":1,"c":4,"text":"over"},{"r":9,"c":9,"text":"x"},{"c":1}]})");
    EXPECT_EQ(again->getCell(0, 0)->_text, "it's \"q\"\nline");
    EXPECT_EQ(again->getCell(0, 3)->_text, "T"); // template texts cannot be overwritten
    // A1 was read before B1, yet the output matches the first sheet's, so the written order does
    // not follow the order of reading.
    EXPECT_EQ(contents(again), json);
}

TEST_F(SheetCursorTest, CheckBoxesAreStoredByTheirShownForm) {
    Sheet* sheet = build(layout(1, 1, 20, 50, R"({"r":1,"c":1,"text":"☐ ok"})"));
    struct Case {
        const char* stored;
        bool ticked;
        const char* written;
    } cases[] = {{"☑ ok", true, R"({"styles":[{"r":1,"c":1,"text":"☑ ok"}]})"},
                 {"☐ ok", false, R"({"styles":[{"r":1,"c":1,"text":"☐ ok"}]})"},
                 {"ok", false, R"({"styles":[{"r":1,"c":1,"text":"☐ ok"}]})"}};
    // All cases use one sheet, so the second also shows that a stored empty box clears the tick
    // set by the first.
    for (const Case& c : cases) {
        read(sheet, std::string(R"({"styles":[{"r":1,"c":1,"text":")") + c.stored + "\"}]}");
        EXPECT_EQ(sheet->getCell(0, 0)->_ticked, c.ticked) << c.stored;
        // The tick is kept in _ticked alone: _text stays in the unticked template form, and the
        // ticked box appears only when the contents are written. A stored text without a box,
        // "ok", counts as unticked and is written back with the empty box.
        EXPECT_EQ(sheet->getCell(0, 0)->_text, "☐ ok") << c.stored;
        EXPECT_EQ(contents(sheet), c.written) << c.stored;
    }
}

} // namespace
} // namespace sheettest
