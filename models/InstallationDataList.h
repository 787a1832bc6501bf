#pragma once
// The data list of the installation testers (OVKQ112BT, OVKQ113BT): the
// column table, the record field of a common column id, the row height and
// the cell of a column, with a model's own function and value texts given as
// a ListTable.
//
// Cells by column id (fields: the record split at ","; n their number):
//   10 date and time   field 0, "\n", field 1 (size 14); none without fields
//   20 function        n >= 8: the first names row of field 7 whose needs n
//                      meets; field 7 itself when no row fits
//   30 value           n >= 8: the values row of field 7; no cell without one
//   40 location        "datalist.with" when n >= 4 and neither coordinate is
//                      "-", else "datalist.without"
//   50, 60 comments    fields 4 and 5, wrapped
//   70 serial number   field 6
// A cell whose text is empty is no cell (null). The label: regular list
// font, white, the cell's size, shrunk to fit, the column's alignment.
//
// Texts of instrument words ("Q112.earth." + a mode) may have no entry in
// the text files; text() then shows the given fallback, never nothing.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/DataListColInfo.h"
#include "engine/Types.h"

namespace engine {
class Node;
} // namespace engine

class InstallationDataList {
public:
    using Fields = std::vector<std::string>;

    // One Function's cell text: shown when the record has `needs` fields.
    struct TextRow {
        const char* function;
        std::size_t needs;
        float fontSize;
        std::string (*text)(const Fields& fields);
    };
    // One Function's row height, as a factor of the standard height; times
    // `extra` more when the record has field whenField and it equals whenText.
    struct HeightRow {
        const char* function;
        float factor;
        int whenField = -1;
        const char* whenText = nullptr;
        double extra = 1.0;
    };
    struct ListTable {
        std::span<const TextRow> names;  // column 20
        std::span<const TextRow> values; // column 30
        std::span<const HeightRow> heights;
    };

    static const btframework::DataListColInfo* columns();
    static float rowHeight(const ListTable& table, const Fields& fields, float height);
    // The text, font size and wrapping of one cell ("" for no cell).
    static std::string cellText(const ListTable& table, const Fields& fields, int columnId, float& fontSize,
                                bool& wrap);
    static engine::Node* createCell(const ListTable& table, const Fields& fields,
                                    const btframework::DataListColInfo* column, const engine::Size& cellSize);

    // "------" for a value that is blank once trimmed; else the value as it stands.
    static std::string listValueText(const std::string& value);
    // An RCD reading of its unit alone ("ms", "mA", "V") as "------" and the
    // unit; else the reading as it stands ("" stays "").
    static std::string listRcdValueText(const std::string& value);
    // "%8s" and "%8s %8s": texts right-aligned in 8 characters (longer ones kept whole).
    static std::string right8(const std::string& text);
    static std::string pair8(const std::string& left, const std::string& right);
    // The localised text of the key; the fallback when the key has none.
    static std::string text(const std::string& key, const std::string& fallback);
    // The same with the key itself as the fallback.
    static std::string text(const std::string& key) { return text(key, key); }
    // Field i, "" when the record is shorter.
    static const std::string& at(const Fields& fields, std::size_t i);
    // Field i is in the record and not empty.
    static bool present(const Fields& fields, std::size_t i) { return !at(fields, i).empty(); }

    // Value cells both models share: field 9 by listValueText with its unit
    // appended ("V", "Ω", "MΩ", none), and field 9 by listRcdValueText.
    static std::string valueVolts(const Fields& fields);
    static std::string valueOhm(const Fields& fields);
    static std::string valueMegaOhm(const Fields& fields);
    static std::string valuePlain(const Fields& fields);
    static std::string valueRcd(const Fields& fields);
};
