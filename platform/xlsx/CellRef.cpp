/*
 * Converts between A1 texts and 1-based row and column numbers. Single cells are built from the
 * column conversions, and ranges from single cells, so the limits are enforced at the lowest level
 * and a failure there passes upwards.
 */
#include "xlsx/CellRef.h"

#include <algorithm>

namespace xlsx {

std::string CellRef::columnName(int column) {
    if (!validColumn(column)) return "";
    std::string name;
    while (column > 0) {
        // There is no zero digit, hence the column - 1: 28 gives 27 % 26 = 1, "B", then 27 / 26 =
        // 1 gives "A", so "AB".
        int digit = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

int CellRef::columnNumber(std::string_view letters) {
    // Three letters reach at most 18278, so the sum cannot overflow before validColumn cuts it at
    // 16384.
    if (letters.empty() || letters.size() > 3) return 0;
    int column = 0;
    for (char ch : letters) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') return 0;
        column = column * 26 + (ch - 'A' + 1);
    }
    return validColumn(column) ? column : 0;
}

std::string CellRef::format(int row, int column) {
    if (!validRow(row) || !validColumn(column)) return "";
    return columnName(column) + std::to_string(row);
}

bool CellRef::parse(std::string_view ref, int& row, int& column) {
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    std::size_t lettersBegin = i;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) ++i;
    int c = columnNumber(ref.substr(lettersBegin, i - lettersBegin));
    if (i < ref.size() && ref[i] == '$') ++i;
    // At least one and at most seven characters may follow the column, which is enough for 1048576
    // and keeps r small.
    if (c == 0 || i >= ref.size() || i + 7 < ref.size()) return false;
    long long r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return false;
        r = r * 10 + (ref[i] - '0');
    }
    if (!validRow(r)) return false;
    row = static_cast<int>(r);
    column = c;
    return true;
}

std::optional<CellRange> CellRef::parseRange(std::string_view ref) {
    std::size_t colon = ref.find(':');
    std::string_view first = ref.substr(0, colon);
    std::string_view last = colon == std::string_view::npos ? first : ref.substr(colon + 1);
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!parse(first, r1, c1) || !parse(last, r2, c2)) return std::nullopt;
    // Rows and columns are ordered separately, so "C1:A2" becomes A1:C2 although neither corner
    // was given.
    return CellRange{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

std::string CellRef::formatRange(const CellRange& range) {
    if (range.empty()) return "";
    std::string first = format(range.firstRow, range.firstColumn);
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn) return first;
    return first + ":" + format(range.lastRow, range.lastColumn);
}

} // namespace xlsx
