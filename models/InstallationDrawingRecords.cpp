/*
 * Converts one line sent by a tester into a drawing record, and turns the label of such a record
 * into display names. convert splits the line, convertFields picks the RCD branch or a table rule
 * by the code, and the resulting label, value and unit are framed with tag, time, location and
 * serial number. An empty string from a step means that the line gives no record. The memory
 * between lines is the caller's AutoState, which an RCD START clears and autoSequence updates.
 */
#include "models/InstallationDrawingRecords.h"

#include "core/DataListColInfo.h"
#include "core/ModelDelegate.h"
#include "core/StringUtils.h"
#include "engine/Label.h"
#include "models/InstallationLineConverter.h"
#include "models/MeterModel.h"
#include "models/MeterViews.h"

namespace {

using Drawing = btframework::DrawingRecordLayout;
using Records = InstallationDrawingRecords;
constexpr int CODE = InstallationLineConverter::LINE_CODE;
constexpr int STATUS = InstallationLineConverter::LINE_STATUS;

const std::string& lf(const std::vector<std::string>& fields, int i) {
    return InstallationLineConverter::lineField(fields, i);
}

// Phase texts holding "+" are the 0° phase, written with its own spacing.
std::string phaseText(const std::vector<std::string>& fields) {
    const std::string& phase = lf(fields, Records::RCD_LINE_PHASE);
    return MeterModel::contains(phase, "+") ? "    0°(+)" : phase;
}

// The word takes the value slot and the unit stays empty, as in "ELB,END,,", so the location still
// lands in its usual field.
std::string marker(const char* name, const char* word) { return std::string(name) + "," + word + ",,"; }

// Walks the steps in order and lets the last one with a value supply label, value and unit,
// whether or not that value is new. Changes matter just for the end mark.
std::string autoSequence(const InstallationDrawingRecords::RcdRule& rcd, const std::vector<std::string>& f,
                         InstallationDrawingRecords::AutoState& state) {
    // The flag is read and cleared before the loop, because the mark stems from what the previous
    // line showed; the loop may set it again for the next record.
    const std::string endMark = state.endPending ? ",END" : "";
    state.endPending = false;
    // Gives `kept` one entry per step even when no START came before; values already held stay.
    state.kept.resize(rcd.steps.size());
    const bool evMode = rcd.evFields > 0 && f.size() >= rcd.evFields && rcd.evType &&
                        MeterModel::contains(lf(f, rcd.evTypeField), rcd.evType);
    std::string label, value, unit, current = lf(f, Records::RCD_LINE_CURRENT);
    for (std::size_t i = 0; i < rcd.steps.size(); ++i) {
        const auto& step = rcd.steps[i];
        if (f.size() < step.minFields || lf(f, step.value).empty()) continue;
        label = step.label;
        // `current` is not reset per step, so once an evStep has a value, the later steps of the
        // line keep the EV current too.
        if (evMode && step.evStep) current = rcd.evCurrent;
        value = lf(f, step.value);
        unit = lf(f, step.unit);
        // An unchanged step has already set the texts above but must not touch the flag, or a
        // repeated line would raise the end mark again.
        if (value == state.kept[i]) continue;
        state.kept[i] = value;
        // Say step 0 has just changed to "21" and step 1 has its unit but no value yet: this
        // record has no mark, the flag is set, and the next auto record carries ",END" after its
        // unit.
        if (step.nextUnit >= 0) state.endPending = !lf(f, step.nextUnit).empty();
    }
    if (lf(f, STATUS) != "MEAS") state.endPending = false;
    return std::string(rcd.name) + " " + label + ":" + current + " " + lf(f, Records::RCD_LINE_TYPE) + "," + value +
           "," + unit + endMark + ",";
}

// Markers are recognised by the status alone, so they are tested before the length. AUTO has its
// own minimum and branches off ahead of the formFields test.
std::string rcdFields(const InstallationDrawingRecords::RcdRule& rcd, const std::vector<std::string>& f,
                      InstallationDrawingRecords::AutoState& state) {
    const std::string& status = lf(f, STATUS);
    if (status == "END") return marker(rcd.name, "END");
    if (status == "START") {
        // Empty entries make the first value of each step count as a change.
        state.kept.assign(rcd.steps.size(), std::string());
        state.endPending = false;
        return marker(rcd.name, "START");
    }
    if (f.size() < rcd.minFields) return "";
    const std::string& mode = lf(f, Records::RCD_LINE_MODE);
    const std::string name = rcd.name;
    const std::string tail = "," + lf(f, Records::RCD_LINE_VALUE) + "," + lf(f, Records::RCD_LINE_UNIT) + ",";
    if (mode == "AUTO") return f.size() < rcd.autoFields ? "" : autoSequence(rcd, f, state);
    if (f.size() < rcd.formFields) return "";
    const std::string& type = lf(f, Records::RCD_LINE_TYPE);
    if (mode == "RAMP")
        return name + " RAMP " + phaseText(f) + ":" + lf(f, Records::RCD_LINE_CURRENT) + " " + type + tail;
    if (mode == "Uc") return name + " Uc " + lf(f, Records::RCD_LINE_CURRENT) + tail;
    std::string current = lf(f, Records::RCD_LINE_CURRENT);
    // Cuts the first four characters, so "VAR:100" becomes "100". With mode "X1", phase "180°",
    // type "AC" and value 21 ms the result is "ELB X1 180°:100 AC,21,ms,".
    if (MeterModel::contains(current, "VAR:")) current = current.substr(4);
    return name + " " + mode + " " + phaseText(f) + ":" + current + " " + type + tail;
}

// The function name of a word, the word itself when it has none.
std::string nameOf(btframework::ModelDelegate& model, const std::string& word) {
    return model.getFunctionName(word, word);
}

// The label's two parts as names, joined by the separator.
std::string labelText(btframework::ModelDelegate& model, const std::string& label, const char* separator) {
    // Parts after the second are dropped: "EARTH:2W:X" uses "EARTH" and "2W".
    std::vector<std::string> parts;
    btframework::StringUtils::split(label, ":", parts);
    std::string text = nameOf(model, MeterModel::field(parts, 0));
    if (parts.size() > 1) text += separator + nameOf(model, parts[1]);
    return MeterModel::trimmed(text);
}

} // namespace

// The RCD code is compared first, so a rule with the same code would not be reached. A result of
// "" leaves `state` as it was: it changes just for an RCD START or an AUTO line long enough to
// give a record.
std::string InstallationDrawingRecords::convertFields(const Table& table, const std::vector<std::string>& f,
                                                      AutoState& state) {
    const std::string& code = lf(f, CODE);
    if (f.size() <= STATUS) return "";
    if (code == table.rcd.code) return rcdFields(table.rcd, f, state);
    for (const Rule& rule : table.rules) {
        if (code != rule.code) continue;
        if (lf(f, STATUS) == "END") return marker(rule.name, "END");
        if (lf(f, STATUS) == "START") return marker(rule.name, "START");
        // A line too short for its rule ends the search; a later rule with the same code is not
        // tried.
        if (f.size() < rule.minFields) return "";
        std::string label = rule.label;
        // A label "LOOP" with details "L-PE" and "3W" becomes "LOOP:L-PE 3W".
        if (rule.detail >= 0) label += ":" + lf(f, rule.detail);
        if (rule.detail2 >= 0) label += " " + lf(f, rule.detail2);
        return label + "," + lf(f, rule.value) + "," + (rule.unit >= 0 ? lf(f, rule.unit) : std::string()) + ",";
    }
    return "";
}

std::string InstallationDrawingRecords::convert(const Table& table, const std::string& line,
                                                btframework::BTDevice* device, AutoState& state) {
    std::vector<std::string> f;
    if (!InstallationLineConverter::lineFields(table.tag, line, f)) return "";
    const std::string when = MeterModel::dateTimePrefix();
    const std::string out = convertFields(table, f, state);
    if (out.empty()) return "";
    // `out` ends in its own comma. The three commas after the location close the longitude and
    // leave both comments empty.
    return table.tag + when + out + InstallationLineConverter::safeLocation(MeterModel::locationText()) + ",,," +
           MeterModel::serialOf(device);
}

engine::Node* InstallationDrawingRecords::functionCell(btframework::ModelDelegate& model,
                                                       const std::vector<std::string>& fields,
                                                       const btframework::DataListColInfo* column,
                                                       const engine::Size& cellSize) {
    if (!column || column->columnId != btframework::COLUMN_FUNCTION || fields.size() <= Drawing::FUNCTION)
        return nullptr;
    return MeterViews::listLabel(labelText(model, fields[Drawing::FUNCTION], "\n"), column, cellSize, 16, true);
}

std::string InstallationDrawingRecords::miniText(btframework::ModelDelegate& model,
                                                 const std::vector<std::string>& fields) {
    // Testing the highest index covers the lower ones read below. A block marker passes, as its
    // value is "START" or "END".
    if (fields.size() <= Drawing::UNIT || fields[Drawing::VALUE].empty()) return "";
    return labelText(model, fields[Drawing::FUNCTION], "/") + " " + fields[Drawing::VALUE] + " " +
           fields[Drawing::UNIT];
}
