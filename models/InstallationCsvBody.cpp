/*
 * Writes records as numbered CSV lines in blocks, to a stream the caller supplies. write splits a
 * record only to find its Function and asks headerRow for a row when that changes; the line itself
 * is made from the unsplit record.
 */
#include "models/InstallationCsvBody.h"

#include "core/StringUtils.h"
#include "models/InstallationLineConverter.h"
#include "models/MeterModel.h"

namespace {
constexpr const char* CRLF = "\r\n";
} // namespace

std::string InstallationCsvBody::headerRow(const HeaderTable& table, const std::vector<std::string>& fields) {
    const std::string& function = MeterModel::field(fields, InstallationLineConverter::FUNCTION);
    for (const HeaderRow& row : table.rows) {
        if (function != row.function) continue;
        // A negative whenField matches on the Function alone; a conditional row with a null
        // whenText never matches. The first match wins, so a conditional row must stand before the
        // general one of its Function.
        if (row.whenField >= 0 &&
            (!row.whenText || MeterModel::field(fields, std::size_t(row.whenField)) != row.whenText))
            continue;
        return row.tail ? std::string(table.head) + "," + row.tail : std::string(table.head);
    }
    return table.fallback;
}

bool InstallationCsvBody::write(std::ostream& out, const std::vector<std::string>& records, const HeaderTable& table) {
    std::string lastFunction;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::vector<std::string> fields = MeterModel::splitFields(records[i]);
        if (fields.size() <= InstallationLineConverter::FUNCTION) continue;
        const std::string& function = fields[InstallationLineConverter::FUNCTION];
        // Functions A, A, B, A open three blocks.
        if (function != lastFunction) {
            out << CRLF << headerRow(table, fields) << CRLF;
            lastFunction = function;
        }
        // A line break inside a record would split its line for the reader,
        // a NUL end the file for it: written as every data file writes them.
        out << i + 1 << "," << btframework::StringUtils::oneLine(records[i]) << CRLF;
    }
    return true;
}
