/*
 * Puts the records of one data set into the field order of a drawing record. A layout is built
 * either as the identity, for records already in that order, or from a model's CSV header, whose
 * column names are looked up once and kept as indices. The factories choose between the two from a
 * data set or from a data file's first line, and fall back to the identity when no usable model is
 * found. Conversion and box texts then read records only through those indices, and an empty tag
 * marks the identity layout throughout.
 */
#include "core/DrawingRecordLayout.h"

#include <algorithm>
#include <sstream>

#include "core/BTData.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/StringUtils.h"
#include "engine/FileUtils.h"

namespace btframework {

namespace {

struct CommonField {
    int index;            // in a drawing record
    // At most three names fit, because the search stops at a null; where three are given, the
    // unset fourth element is null.
    const char* names[4]; // column names in the models' headers, null-ended
};

// Some models name common columns their own way: a Range or the Wiring
// checked where others have a Function, numbered values, memos for
// comments.
using Layout = DrawingRecordLayout;
// Alternative names are tried from left to right. MODEL has no entry since the models' records
// don't hold it; toDrawing puts the tag there.
const CommonField COMMON[] = {
    {Layout::DATE, {"Date", nullptr}},
    {Layout::TIME, {"Time", nullptr}},
    {Layout::FUNCTION, {"Function", "Range", "Wiring"}},
    {Layout::VALUE, {"Value", "Value1"}},
    {Layout::UNIT, {"Unit", nullptr}},
    {Layout::LATITUDE, {"Latitude", nullptr}},
    {Layout::LONGITUDE, {"Longitude", nullptr}},
    {Layout::COMMENT1, {"Comment1", "memo1"}},
    {Layout::COMMENT2, {"Comment2", "memo2"}},
    {Layout::SERIAL, {"SerialNo", nullptr}},
};

// The model name ends the data file's first line well within this.
constexpr std::size_t HEAD_BYTES = 256;
constexpr const char* DRAWING_MODEL = "drawing";

std::vector<std::string> split(const std::string& record) {
    std::vector<std::string> fields;
    StringUtils::split(record, ",", fields);
    return fields;
}

// Empty names between commas are kept, so that a name's position equals its field's index in a
// record. Names are not trimmed, and the lookup needs an exact match.
std::vector<std::string> columnNames(const std::string& header) {
    std::vector<std::string> names;
    std::istringstream in(header);
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

} // namespace

// The tag stays empty, which is what isDrawing() tests.
DrawingRecordLayout::DrawingRecordLayout() {
    for (int i = 0; i < FIELDS; ++i) index_[i] = i;
}

DrawingRecordLayout::DrawingRecordLayout(const std::string& tag, const std::string& header) : tag_(tag) {
    std::fill(std::begin(index_), std::end(index_), -1);
    const std::vector<std::string> names = columnNames(header);
    for (const CommonField& common : COMMON) {
        // The first name found ends the search: a header with both "Function" and "Range" gives
        // FUNCTION the former, and the Range column stays among the untaken fields.
        for (const char* const* name = common.names; *name && index_[common.index] < 0; ++name) {
            const auto at = std::find(names.begin(), names.end(), *name);
            if (at != names.end()) index_[common.index] = static_cast<int>(at - names.begin());
        }
    }
}

DrawingRecordLayout DrawingRecordLayout::of(BTData* data) {
    if (!data || data->isDrawing()) return DrawingRecordLayout();
    return ofModel(data->getModelName());
}

DrawingRecordLayout DrawingRecordLayout::ofDataFile(const std::string& csvPath) {
    auto* files = engine::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(csvPath);
    if (full.empty()) return DrawingRecordLayout();
    const std::vector<std::string> lines =
        StringUtils::splitFileLines(files->getStringFromFile(full, 0, HEAD_BYTES), true);
    if (lines.empty()) return DrawingRecordLayout();
    // Without a comma, find gives npos and substr takes the whole line.
    const std::string name = lines.front().substr(0, lines.front().find(','));
    return ofModel(StringUtils::trim(name, StringUtils::TRIM_CHARS));
}

DrawingRecordLayout DrawingRecordLayout::ofModel(std::string name) {
    if (name.empty() || name == DRAWING_MODEL) return DrawingRecordLayout();
    ModelDelegate* model = ModelManager::getModel(name);
    if (!model || model->header.empty()) return DrawingRecordLayout();
    // The tag is the registered model's own name, not the name asked for.
    return DrawingRecordLayout(model->modelName, model->header);
}

// With the header "Date,Time,Function,Place,Value,Unit", the fields D,T,F,P,V,U become
// tag,D,T,F,V,U, five empty fields, then P at index 11.
std::vector<std::string> DrawingRecordLayout::toDrawing(const std::vector<std::string>& fields) const {
    // A drawing record kept among the model's own (it starts with the tag,
    // where the model's records start with their date) is read as it is.
    if (isDrawing() || fields.empty() || fields.front() == tag_) return fields;
    std::vector<std::string> out{tag_};
    std::vector<bool> taken(fields.size(), false);
    for (int i = 1; i < FIELDS; ++i) {
        const int at = index_[i];
        // A record may be shorter than its header; a column past its end reads as empty.
        const bool present = at >= 0 && static_cast<size_t>(at) < fields.size();
        out.push_back(present ? fields[static_cast<size_t>(at)] : std::string());
        if (present) taken[static_cast<size_t>(at)] = true;
    }
    for (size_t i = 0; i < fields.size(); ++i)
        if (!taken[i]) out.push_back(fields[i]);
    return out;
}

// Gives -1 for MODEL in a model's layout too, so a caller must check the result before indexing a
// record.
int DrawingRecordLayout::storedIndex(int drawingIndex) const {
    if (drawingIndex < 0) return -1;
    if (drawingIndex >= FIELDS) {
        // Model-specific fields follow the common ones only in drawing records.
        return isDrawing() ? drawingIndex : -1;
    }
    return index_[drawingIndex];
}

std::string DrawingRecordLayout::toDrawingRecord(const std::string& record) const {
    if (isDrawing() || record.empty()) return record;
    const std::vector<std::string> fields = split(record);
    // Returned here rather than joined again, which would add a comma to its end.
    if (fields.front() == tag_) return record;
    std::string out;
    for (const std::string& field : toDrawing(fields)) out += field + ",";
    return out;
}

std::string DrawingRecordLayout::boxText(const std::string& record) const { return boxText(toDrawing(split(record))); }

std::string DrawingRecordLayout::boxText(const std::vector<std::string>& drawingFields) {
    // UNIT is index 5, so five fields or fewer give no text.
    if (drawingFields.size() <= static_cast<size_t>(UNIT)) return std::string();
    return drawingFields[VALUE] + drawingFields[UNIT];
}

} // namespace btframework
