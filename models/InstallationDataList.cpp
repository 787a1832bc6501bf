/*
 * Turns a split reading record into the row height and cells of a list. cellText chooses text,
 * font size and wrapping by column id, and createCell hands the result to MeterViews::listLabel,
 * which supplies the node. What differs between models comes in through a ListTable, whose rows
 * are looked up by the record's function field, so the functions here keep no state. Records may
 * be short, hence the size tests ahead of direct indexing.
 */
#include "models/InstallationDataList.h"

#include "core/LocalizedString.h"
#include "engine/Label.h"
#include "models/InstallationLineConverter.h"
#include "models/MeterModel.h"
#include "models/MeterViews.h"

using engine::TextHAlignment;

namespace {

using Field = InstallationLineConverter::Field;

// columns() hands this out as a bare pointer without a count, so the entry from endOfColumns() has
// to stay last.
const btframework::DataListColInfo COLUMNS[] = {
    {"datalist.datetime", 0.8f, TextHAlignment::CENTER, btframework::COLUMN_DATE_TIME, true},
    {"datalist.function", 0.8f, TextHAlignment::CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.6f, TextHAlignment::CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(),
    MeterViews::comment1Column(),
    MeterViews::comment2Column(),
    MeterViews::serialNoColumn(),
    MeterViews::endOfColumns(),
};

constexpr float FONT_SIZE = 16;
constexpr float DATE_FONT_SIZE = 14;

// The first row with the function wins. Its `needs` is tested later by cellText, so rows sharing a
// function are not tried in turn. The result points into the caller's table.
const InstallationDataList::TextRow* rowOf(std::span<const InstallationDataList::TextRow> rows,
                                           const std::string& function) {
    for (const auto& row : rows) {
        if (function == row.function) return &row;
    }
    return nullptr;
}

} // namespace

const btframework::DataListColInfo* InstallationDataList::columns() { return COLUMNS; }

// The first row of the function settles the height. With height 40, factor 1.5 and extra 2, a
// record whose whenField matches gets 40 * 1.5 * 2 = 120, another one 60.
float InstallationDataList::rowHeight(const ListTable& table, const Fields& fields, float height) {
    if (fields.size() <= Field::FUNCTION) return height;
    for (const HeightRow& row : table.heights) {
        if (fields[Field::FUNCTION] != row.function) continue;
        const float h = height * row.factor;
        // The order of the tests matters: a whenField of -1 has to fail before the cast turns it
        // into a huge index, and a null whenText must not reach the comparison.
        const bool more = row.whenField >= 0 && row.whenText && fields.size() > std::size_t(row.whenField) &&
                          fields[std::size_t(row.whenField)] == row.whenText;
        return more ? static_cast<float>(h * row.extra) : h;
    }
    return height;
}

const std::string& InstallationDataList::at(const Fields& fields, std::size_t i) {
    return MeterModel::field(fields, i);
}

std::string InstallationDataList::cellText(const ListTable& table, const Fields& fields, int columnId, float& fontSize,
                                           bool& wrap) {
    // Both outputs are set first, so an early return leaves defaults and not the caller's old
    // values.
    fontSize = FONT_SIZE;
    wrap = false;
    const std::size_t n = fields.size();
    switch (columnId) {
    case btframework::COLUMN_DATE_TIME:
        fontSize = DATE_FONT_SIZE;
        return n == 0 ? "" : fields[Field::DATE] + "\n" + at(fields, Field::TIME);
    case btframework::COLUMN_FUNCTION: {
        if (n <= Field::FUNCTION) return "";
        const TextRow* row = rowOf(table.names, fields[Field::FUNCTION]);
        // A record too short for its row shows the raw function field, because row->text relies on
        // `needs` fields being there.
        return row && n >= row->needs ? row->text(fields) : fields[Field::FUNCTION];
    }
    case btframework::COLUMN_VALUE: {
        if (n <= Field::FUNCTION) return "";
        const TextRow* row = rowOf(table.values, fields[Field::FUNCTION]);
        if (!row || n < row->needs) return "";
        fontSize = row->fontSize;
        return row->text(fields);
    }
    case btframework::COLUMN_LOCATION: return MeterViews::locationCellText(fields, Field::LATITUDE);
    case btframework::COLUMN_COMMENT1: wrap = true; return at(fields, Field::COMMENT1);
    case btframework::COLUMN_COMMENT2: wrap = true; return at(fields, Field::COMMENT2);
    case btframework::COLUMN_SERIAL: return at(fields, Field::SERIAL);
    default: return "";
    }
}

engine::Node* InstallationDataList::createCell(const ListTable& table, const Fields& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) {
    if (!column) return nullptr;
    float fontSize = FONT_SIZE;
    bool wrap = false;
    const std::string text = cellText(table, fields, column->columnId, fontSize, wrap);
    return MeterViews::listLabel(text, column, cellSize, fontSize, wrap);
}

std::string InstallationDataList::listValueText(const std::string& value) {
    // Trimming serves the test alone: " 1.2" comes back with its blank.
    return MeterModel::trimmed(value).empty() ? "------" : value;
}

std::string InstallationDataList::listRcdValueText(const std::string& value) {
    const std::string t = MeterModel::trimmed(value);
    // The whole trimmed text must be the unit: " ms" gives "------ms", while "12ms" is returned
    // unchanged.
    if (t == "ms" || t == "mA" || t == "V") return "------" + t;
    return value;
}

std::string InstallationDataList::right8(const std::string& text) {
    // The length test also guards the unsigned subtraction, which would wrap for a longer text.
    // Bytes are counted, so an "Ω" takes more than one place.
    return text.size() >= 8 ? text : std::string(8 - text.size(), ' ') + text;
}

std::string InstallationDataList::pair8(const std::string& left, const std::string& right) {
    return right8(left) + " " + right8(right);
}

std::string InstallationDataList::text(const std::string& key, const std::string& fallback) {
    return btframework::LocalizedString::getString(key.c_str(), fallback.c_str());
}

// The unit is added after the placeholder is chosen, so a blank reading shows as "------V".
std::string InstallationDataList::valueVolts(const Fields& f) { return valuePlain(f) + "V"; }
std::string InstallationDataList::valueOhm(const Fields& f) { return valuePlain(f) + "Ω"; }
std::string InstallationDataList::valueMegaOhm(const Fields& f) { return valuePlain(f) + "MΩ"; }
std::string InstallationDataList::valuePlain(const Fields& f) { return listValueText(at(f, Field::FIRST_VALUE)); }
std::string InstallationDataList::valueRcd(const Fields& f) { return listRcdValueText(at(f, Field::FIRST_VALUE)); }
