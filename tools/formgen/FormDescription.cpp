/*
 * Reads a form description line by line and carries out each command on the workbook builder at
 * once. Each line is split into words, and the first word picks the command. Commands act on the
 * sheet added last, and cells and tables refer to formats by names defined earlier in that sheet.
 * Nothing is rolled back on an error, so after a failure the builder keeps what the earlier lines
 * added.
 */
#include "tools/formgen/FormDescription.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "xlsx/CellRef.h"

namespace formgen {

namespace {

// Words of a line; a double-quoted text is one word ("" inside it is a quote).
bool splitWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // Must be tested before the closing quote: "a ""b""" is read as a "b".
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        word += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                word += line[i++];
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        // An empty quoted text still counts as a word, so a command can be given an empty text.
        words.push_back(word);
    }
    return true;
}

// The number must fill the whole word: "12x" and "" are refused. out is overwritten even then, so
// use it only after a true result.
bool parseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// "B" or "B:D" as columns; "8" or "8:27" as rows.
bool parseSpan(const std::string& s, bool columns, int& first, int& last) {
    // Without a colon the position is npos, and substr(0, npos) below takes the whole text.
    const size_t colon = s.find(':');
    auto one = [columns](const std::string& part) {
        if (columns) return xlsx::CellRef::columnNumber(part);
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 10);
        // 0 stands for a bad row and fails the check at the end.
        return (!part.empty() && end == part.c_str() + part.size() && xlsx::CellRef::validRow(v)) ? int(v) : 0;
    };
    first = one(s.substr(0, colon));
    last = colon == std::string::npos ? first : one(s.substr(colon + 1));
    // Both ends are inclusive: "8" gives 8 to 8, "8:27" gives 8 to 27, and a reversed span such as
    // "D:B" is refused.
    return first > 0 && last >= first;
}

bool parseFormat(const std::vector<std::string>& words, xlsx::CellFormat& f, std::string& error) {
    // Words 0 and 1 are the command and the format's name; settings start at 2.
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A bare word such as bold has no '=', so the key is the whole word and the value is
        // empty.
        const size_t eq = w.find('=');
        const std::string key = w.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
        double number = 0;
        // The number is part of the condition, so size=big falls through to the last branch and is
        // reported as an unknown setting.
        if (key == "size" && parseNumber(value, number)) {
            f.fontSize = number;
        } else if (key == "bold") {
            f.bold = true;
        } else if (key == "align") {
            f.horizontal = value;
        } else if (key == "valign") {
            f.vertical = value;
        } else if (key == "wrap") {
            f.wrapText = true;
        } else if (key == "shrink") {
            f.shrinkToFit = true;
        } else if (key == "rotation" && parseNumber(value, number)) {
            f.textRotation = static_cast<int>(number);
        } else if (key == "border") {
            // One style serves all four sides; a single side can't be set on its own.
            f.left.style = f.right.style = f.top.style = f.bottom.style = value;
        } else if (key == "fill") {
            f.fillColor = value;
        } else {
            error = "unknown format setting " + w;
            return false;
        }
    }
    return true;
}

} // namespace

bool FormDescription::build(const std::string& text, xlsx::Builder& builder, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Stays -1 until the first sheet command, which is how a command placed too early is noticed.
    int sheet = -1;
    std::map<std::string, int> formats;
    std::vector<std::string> w;
    // Returns false so that a caller can report and leave in one statement. The count is captured
    // by reference, so the message names the current line.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    auto formatOf = [&](const std::string& name, int& out) {
        auto it = formats.find(name);
        if (it == formats.end()) return false;
        out = it->second;
        return true;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline removes only the line feed, so a file with Windows line ends would leave a
        // carriage return in the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!splitWords(line, w)) return fail("a text lacks its closing quote");
        // The first word may be an empty quoted text; its [0] is then the terminating null, which
        // is valid to read.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& cmd = w[0];
        if (cmd == "sheet") {
            if (w.size() < 2) return fail("sheet needs a name");
            sheet = builder.addSheet(w[1], w.size() > 2 && w[2] == "hidden");
            if (sheet < 0) return fail("bad or repeated sheet name " + w[1]);
            // Format names belong to one sheet, so the next sheet must define its own before using
            // them.
            formats.clear();
            continue;
        }
        if (sheet < 0) return fail(cmd + " before the first sheet");
        if (cmd == "defaults") {
            double width = 0, height = 0;
            if (w.size() != 3 || !parseNumber(w[1], width) || !parseNumber(w[2], height))
                return fail("defaults WIDTH HEIGHT");
            builder.setDefaults(sheet, width, height);
        } else if (cmd == "column" || cmd == "row") {
            int first = 0, last = 0;
            double size = 0;
            if (w.size() != 3 || !parseSpan(w[1], cmd == "column", first, last) || !parseNumber(w[2], size))
                return fail(cmd + " SPAN SIZE");
            // "B:D" sets columns 2, 3 and 4 to the same size.
            for (int i = first; i <= last; ++i) {
                if (cmd == "column") {
                    builder.setColumnWidth(sheet, i, size);
                } else {
                    builder.setRowHeight(sheet, i, size);
                }
            }
        } else if (cmd == "format") {
            if (w.size() < 2) return fail("format needs a name");
            xlsx::CellFormat f;
            // Passing error to fail, which assigns to it, works because the new message is built
            // in full before the assignment.
            if (!parseFormat(w, f, error)) return fail(error);
            // Repeating a name only affects later lines; cells already written were given the
            // earlier number.
            formats[w[1]] = builder.addFormat(f);
        } else if (cmd == "cell" || cmd == "merge") {
            int format = 0;
            if (w.size() < 3 || w.size() > 4) return fail(cmd + " REF FORMAT [TEXT]");
            if (!formatOf(w[2], format)) return fail("unknown format " + w[2]);
            auto range = xlsx::CellRef::parseRange(w[1]);
            if (!range) return fail("bad reference " + w[1]);
            // Each cell of the range gets the format, not just the first, so A1:I1 formats nine
            // cells and a border can run round the whole merge. The text then goes to the top left
            // cell.
            for (int r = range->firstRow; r <= range->lastRow; ++r)
                for (int c = range->firstColumn; c <= range->lastColumn; ++c) builder.setEmpty(sheet, r, c, format);
            if (w.size() == 4) builder.setText(sheet, range->firstRow, range->firstColumn, w[3], format);
            if (cmd == "merge") builder.addMerge(sheet, w[1]);
        } else if (cmd == "table") {
            int head = 0, body = 0, row = 0, col = 0;
            double rows = 0;
            // The row count is read as a double and cut to an int below, so 2.5 makes 2 body rows;
            // anything under 1 is refused.
            if (w.size() != 6 || !parseNumber(w[2], rows) || rows < 1) return fail("table REF ROWS HEAD BODY \"COLS\"");
            if (!xlsx::CellRef::parse(w[1], row, col)) return fail("bad reference " + w[1]);
            if (!formatOf(w[3], head) || !formatOf(w[4], body)) return fail("unknown table format");
            std::vector<std::string> columns;
            std::string part;
            // "A||B" gives three columns with an empty middle header, while a trailing '|' adds no
            // column.
            std::istringstream cols(w[5]);
            while (std::getline(cols, part, '|')) columns.push_back(part);
            for (size_t j = 0; j < columns.size(); ++j) builder.setText(sheet, row, col + int(j), columns[j], head);
            // For a table at A8 with 20 rows, the header is in row 8 and the numbers 1 to 20 are
            // in A9 to A28. The other columns get formatted empty cells.
            for (int i = 1; i <= int(rows); ++i) {
                builder.setNumber(sheet, row + i, col, i, body);
                for (size_t j = 1; j < columns.size(); ++j) builder.setEmpty(sheet, row + i, col + int(j), body);
            }
        } else {
            return fail("unknown command " + cmd);
        }
    }
    if (sheet < 0) {
        lineNo = 0;
        return fail("no sheet");
    }
    return true;
}

} // namespace formgen
