/*
 * Gives the base answers of an instrument model: optional features are absent, factories return
 * null, texts are empty and heights come back unchanged. The transaction hooks and view updates do
 * nothing, so a model supplies only what it supports. The function names at the end are real
 * lookups, going from a record's function code through a key table to the localized text, with the
 * caller's fallback for codes the table lacks.
 */
#include "core/ModelDelegate.h"

#include "core/LegibleText.h"
#include "core/LocalizedString.h"

namespace btframework {

ModelDelegate::~ModelDelegate() = default;

bool ModelDelegate::hasBuzzer() { return false; }
bool ModelDelegate::isWiringTester() { return false; }
bool ModelDelegate::canDownload() { return false; }
// Unlike the other yes-or-no answers here, this one is true, so a model without automatic hold has
// to say so itself.
bool ModelDelegate::isAutoHold() { return true; }
bool ModelDelegate::isDrawing() { return false; }
bool ModelDelegate::hasSetupView(bool) { return false; }
void ModelDelegate::onBeginTransaction(bool) {}
void ModelDelegate::onEndTransaction() {}
void ModelDelegate::onSuspendTransaction() {}
void ModelDelegate::onResumeTransaction() {}
// Null means no link could be made, as with the device factories, so callers have to check for it.
BTDevice* ModelDelegate::createDevice(std::string&, std::string&) { return nullptr; }
engine::Node* ModelDelegate::createDisplay(const std::string&, bool, float) { return nullptr; }
// Neither createDisplay form calls the other; a model that supplies one still answers null through
// the other.
engine::Node* ModelDelegate::createDisplay(const std::string&, bool, bool, float) { return nullptr; }
std::vector<std::string> ModelDelegate::displayPictures() const { return {}; }
void ModelDelegate::createDeviceSetupView(engine::ui::ListView*, SettingData*, bool) {}
const DataListColInfo* ModelDelegate::getDataListColInfo() { return nullptr; }
const DataListColInfo* ModelDelegate::getDrawingDataListColInfo() { return nullptr; }
// Returning the given height keeps the row as the caller sized it, whatever the fields hold.
float ModelDelegate::getDataListHeight(const std::vector<std::string>&, float height) { return height; }
float ModelDelegate::getDataDrawingListHeight(const std::vector<std::string>&, float height) { return height; }
engine::Node* ModelDelegate::createDataListContent(const std::vector<std::string>&, const DataListColInfo*,
                                                   const engine::Size&) {
    return nullptr;
}
engine::Node* ModelDelegate::createDrawingDataListContent(const std::vector<std::string>&, const DataListColInfo*,
                                                          const engine::Size&) {
    return nullptr;
}
engine::Node* ModelDelegate::createMeasDetail(const std::vector<std::string>&, const engine::Size&) { return nullptr; }
// -1 stands for "no such column", since 0 would name a record's first field.
int ModelDelegate::getRecordColumnIndex(unsigned) { return -1; }
int ModelDelegate::getDrwaingRecordColumnIndex(unsigned) { return -1; }
bool ModelDelegate::checkBuzzer(const std::string&) { return false; }
bool ModelDelegate::canLogging() { return false; }
// Nothing is written to the stream, and false reports that.
bool ModelDelegate::flashData(std::ostringstream*, BTDataRipository*) { return false; }
std::string ModelDelegate::createMiniMeasViewText(const std::vector<std::string>&) { return ""; }
// The layout is left as it is and the tap callback is never called.
void ModelDelegate::updateMeasWindow(const std::string&, engine::ui::Layout*, const MeasWindowTapCallback&, bool, int,
                                     bool) {}
std::string ModelDelegate::getReportText(const std::string&, bool, int) { return ""; }
bool ModelDelegate::isMinMaxEnabled() { return false; }
int ModelDelegate::markerOf(const std::string&) { return MARKER_BY_TEXT; }
int ModelDelegate::drawingMarkerOf(const std::string&) { return MARKER_BY_TEXT; }

namespace {

const struct {
    const char* code;
    const char* key;
} FUNCTION_NAMES[] = {
    {"VOLTS", "function.volts"}, {"EARTH", "function.earth"}, {"PHASE", "function.phase"}, {"VOLT", "function.volt"},
    {"INSU", "function.insu"},   {"CONT", "function.cont"},   {"MEGG", "function.megg"},
};

// Codes match whole and case-sensitively, so "VOLT" and "VOLTS" find different keys. An unknown
// code gives null, which both callers test before using the key.
const char* functionKey(const std::string& code) {
    for (const auto& n : FUNCTION_NAMES)
        if (code == n.code) return n.key;
    return nullptr;
}

} // namespace

// The fallback serves unknown codes only; a known code whose key has no text gives an empty
// string. The result is a copy, so it outlives a reload of the text table.
std::string ModelDelegate::getFunctionName(const std::string& code, const std::string& fallback) {
    const char* key = functionKey(code);
    return key ? LocalizedString::getString(key) : fallback;
}

// For "EARTH" this looks up "function.earth.short", and when that is missing gives the full name
// under "function.earth". An unknown code has no short form either and ends at the fallback.
std::string ModelDelegate::getFunctionShortName(const std::string& code, const std::string& fallback) {
    const char* key = functionKey(code);
    const std::string shorter = key ? LegibleText::shortForm(key) : "";
    return shorter.empty() ? getFunctionName(code, fallback) : shorter;
}

} // namespace btframework
