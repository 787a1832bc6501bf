/*
 * Binds the shared conversion, list, drawing and CSV code to one model by handing each call the
 * matching table from tables_. Two pieces of state live between lines: the kept window texts,
 * which a START line empties, and rcdAuto_, which goes into each drawing conversion. The marker
 * methods read records back by field position, so they depend on the layout the converters write.
 */
#include "models/InstallationTester.h"

#include "core/BTDataRipository.h"

std::string InstallationTester::convertToRecordData(const std::string& line, btframework::BTDevice* link) {
    // The link is needed only for the serial number in the record head.
    const auto result = InstallationLineConverter::convert(tables_.line, line, link);
    // The flag is tested instead of the text, because a START line may give no record and must
    // still empty the kept texts.
    if (result.started) clearWindowTexts();
    return result.text;
}

std::string InstallationTester::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* link) {
    return InstallationDrawingRecords::convert(tables_.drawing, line, link, rcdAuto_);
}

int InstallationTester::markerOf(const std::string& record) {
    const std::vector<std::string> f = splitFields(record);
    // An end line comes back as "<code>,END,...": its field 1 is the status.
    const std::string& lineStatus = field(f, InstallationLineConverter::LINE_STATUS);
    const std::string& status = field(f, InstallationLineConverter::STATUS);
    // Both layouts are tested at once: the raw end line "SPD,END" matches in field 1, where a full
    // record has its time, and a full record matches in field 8. A record too short for a field
    // reads it as empty and gives no marker.
    if (lineStatus == "END" || status == "END") return MARKER_END;
    if (lineStatus == "START" || status == "START") return MARKER_START;
    return MARKER_NONE;
}

int InstallationTester::drawingMarkerOf(const std::string& record) {
    const std::vector<std::string> f = splitFields(record);
    // The whole field is compared, so a value that merely contains one of the words is no marker.
    const std::string& value = field(f, InstallationDrawingRecords::VALUE);
    if (value == "START") return MARKER_START;
    if (value == "END") return MARKER_END;
    return MARKER_NONE;
}

bool InstallationTester::flashData(std::ostringstream* out, btframework::BTDataRipository* records) {
    // With no stream or no records there is nothing to write, and that counts as success.
    if (!out || !records) return true;
    return InstallationCsvBody::write(*out, *records, tables_.csv);
}

const btframework::DataListColInfo* InstallationTester::getDataListColInfo() { return InstallationDataList::columns(); }

float InstallationTester::getDataListHeight(const std::vector<std::string>& fields, float height) {
    return InstallationDataList::rowHeight(tables_.list, fields, height);
}

engine::Node* InstallationTester::createDataListContent(const std::vector<std::string>& fields,
                                                        const btframework::DataListColInfo* column,
                                                        const engine::Size& cellSize) {
    return InstallationDataList::createCell(tables_.list, fields, column, cellSize);
}

engine::Node* InstallationTester::createMeasDetail(const std::vector<std::string>&, const engine::Size&) {
    return nullptr;
}

engine::Node* InstallationTester::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                               const btframework::DataListColInfo* column,
                                                               const engine::Size& cellSize) {
    return InstallationDrawingRecords::functionCell(*this, fields, column, cellSize);
}

std::string InstallationTester::createMiniMeasViewText(const std::vector<std::string>& fields) {
    return InstallationDrawingRecords::miniText(*this, fields);
}
