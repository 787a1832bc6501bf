/*
 * Wraps one report row as a data set and ties it to the workbook named after it. init copies the
 * row and measures the workbook; later getters answer from these copies without asking the store
 * or the disk. Setters change only the copy until flash writes it through ReportStore and reads
 * the row back.
 */
#include "core/ReportData.h"

#include "core/BTDataManager.h"
#include "core/NativeInterface.h"
#include "core/ReportStore.h"
#include "core/StringUtils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace btframework {

ReportData* ReportData::create(ReaportInfo& row) { return engine::createAutoreleased<ReportData>(row); }

bool ReportData::init(ReaportInfo& row) {
    info = row;
    // The folder is joined without a separator, so the storage root has to end in "/" itself.
    reportFolder = BTDataManager::getInstance(false)->getStorageRoot() + "report/";
    readWorkbookSize();
    return true;
}

std::string ReportData::getWorkbookPath() const {
    // The name comes from the database; only a plain file name is used as a path.
    return isPlainFileName(info.NAME) ? reportFolder + info.NAME : std::string();
}

void ReportData::readWorkbookSize() {
    std::string workbook = getWorkbookPath();
    long long size = workbook.empty() ? -1 : engine::FileUtils::getInstance()->getFileSize(workbook);
    // A name that gives no path and a negative size both count as 0.
    workbookSize = size > 0 ? size : 0;
}

void ReportData::refresh() {
    // The row is read before the size because the workbook path depends on the name in it. When
    // the row is gone, info keeps its old values.
    ReportStore::getInstance()->getReport(info.SEQ, &info);
    readWorkbookSize();
}

void ReportData::parseTimestamp(const std::string& ts, tm* time) {
    if (!time) return;
    // Digits at fixed places: YYYY-MM-DD hh:mm:ss.
    auto field = [&ts](size_t pos, size_t len, int& out, int offset) {
        if (ts.size() < pos + len) return;
        int v = 0;
        for (size_t i = pos; i < pos + len && ts[i] >= '0' && ts[i] <= '9'; ++i) v = v * 10 + (ts[i] - '0');
        out = v - offset;
    };
    // The offsets turn calendar numbers into tm's own: "2024-03-09" gives tm_year 124, tm_mon 2
    // and tm_mday 9. Weekday and daylight-saving fields are not touched, so a caller that needs
    // them sets them itself.
    field(0, 4, time->tm_year, 1900);
    field(5, 2, time->tm_mon, 1);
    field(8, 2, time->tm_mday, 0);
    field(11, 2, time->tm_hour, 0);
    field(14, 2, time->tm_min, 0);
    field(17, 2, time->tm_sec, 0);
}

std::string ReportData::getModelID() { return "report"; }
std::string ReportData::getModelName() { return info.MODEL; }
std::string ReportData::getName() { return info.NAME; }
std::string ReportData::getSerialNo() { return info.SERIAL; }
std::string ReportData::getAddress() { return info.ADDRESS; }

std::string ReportData::getFileInfo(tm* time, long* size) {
    if (time) parseTimestamp(info.TIMESTAMP, time);
    if (size) *size = static_cast<long>(workbookSize);
    return info.TIMESTAMP;
}

std::string ReportData::getComment() { return info.COMMENT; }
std::string ReportData::getCsvFilePath() { return ""; }
std::string ReportData::getFilePathCustomExtension(std::string) { return ""; }
std::string ReportData::getEditorFilePath() { return ""; }
bool ReportData::setName(const std::string&, const std::string&) { return false; }
int64_t ReportData::getRecordCount() { return info.NUM; }

void ReportData::setDeviceInfo(std::string& serial, std::string& addr) {
    info.SERIAL = serial;
    info.ADDRESS = addr;
}

void ReportData::setModelName(const std::string& name) { info.MODEL = name; }
void ReportData::setDrawing(bool) {}
void ReportData::setTemplate(bool) {}
bool ReportData::isDrawing() { return false; }
bool ReportData::isTemplate() { return false; }

bool ReportData::flash() {
    ReportStore::getInstance()->setReportInfo(info.SEQ, info);
    // The store stamps the row with the current time, so reading it back is what brings the new
    // TIMESTAMP into info.
    refresh();
    return true;
}

void ReportData::load() {}

void ReportData::removeFile() {
    // The path is built from the copy in info, so it is still available once the row is deleted. A
    // name that is no plain file name therefore loses its row but touches no file.
    ReportStore::getInstance()->deleteReport(info.SEQ);
    std::string workbook = getWorkbookPath();
    if (workbook.empty()) {
        engine::log("ReportData: report name \"%s\" is not a file name; no workbook removed", info.NAME.c_str());
        return;
    }
    engine::FileUtils::getInstance()->removeFile(workbook);
    NativeInterface::syncFile(workbook);
}

// Says nothing about the workbook: a report that was never exported exists too.
bool ReportData::exists() { return true; }

} // namespace btframework
