#pragma once
// A1 references: column letters <-> 1-based column numbers, "B7" <-> (7, 2),
// and ranges "A1:C2". Limits are the format's: rows 1..1048576, columns
// 1..16384 ("A".."XFD"). Dollar signs ("$B$7") are accepted and ignored.
//     columnName(28) == "AB"; parse("AB3") -> row 3, column 28.

#include <optional>
#include <string>
#include <string_view>

namespace xlsx {

struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool empty() const { return firstRow == 0; }
    int width() const { return empty() ? 0 : lastColumn - firstColumn + 1; }
    int height() const { return empty() ? 0 : lastRow - firstRow + 1; }
    bool operator==(const CellRange&) const = default;
};

class CellRef {
public:
    static constexpr int MAX_ROW = 1048576;
    static constexpr int MAX_COLUMN = 16384;

    static bool validRow(long long row) { return row >= 1 && row <= MAX_ROW; }
    static bool validColumn(long long column) { return column >= 1 && column <= MAX_COLUMN; }

    // "A" for 1 .. "XFD" for 16384; "" outside the limits.
    static std::string columnName(int column);
    // 1-based column of upper- or lower-case letters; 0 when not letters or
    // beyond "XFD".
    static int columnNumber(std::string_view letters);
    // "B7"; "" outside the limits.
    static std::string format(int row, int column);
    // A cell reference such as "B7" or "$B$7"; false when malformed or out of
    // the limits (row and column untouched then).
    static bool parse(std::string_view ref, int& row, int& column);
    // "A1:C2" or a single cell "B7" (a one-cell range). Corners are put in
    // order, so "C2:A1" gives the same range as "A1:C2".
    static std::optional<CellRange> parseRange(std::string_view ref);
    // "A1:C2", or "B7" for a one-cell range; "" for an empty range.
    static std::string formatRange(const CellRange& range);
};

} // namespace xlsx
