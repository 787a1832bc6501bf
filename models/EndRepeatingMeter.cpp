/*
 * Turns a meter's tagged lines into records and shows those records in the measurement window, the
 * report text and the drawing list. A conversion hands the line and the member rememberedPayload
 * to one of the two parsers given at construction, then passes the result to stamped with the
 * device. Both conversions work on that one payload, so the order in which lines are converted
 * decides what an END line yields.
 */
#include "models/EndRepeatingMeter.h"

#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/LineShapes.h"
#include "models/MeterViews.h"

namespace {

// A reading brings its function (or range), value and unit; the bare tag
// (an empty payload) is taken as it comes (LineShapes).
constexpr LineShapes::Shape READING_SHAPES[] = {
    LineShapes::of({0, ""}, 0, {}),
    LineShapes::of({}, 3, {1}),
};

} // namespace

std::optional<EndRepeatingMeter::LineReading> EndRepeatingMeter::readLine(const char* tag, const std::string& line,
                                                                          std::string& remembered) {
    std::string payload;
    if (!takePayload(line, tag, payload)) return std::nullopt;
    // The model is the tag up to its first comma, so the tag must hold one: without it find
    // returns npos, which this constructor would take as a length.
    const std::string model(tag, std::string(tag).find(','));
    if (!isMarker(payload) && !LineShapes::accept(LineShapes::Table{model.c_str(), READING_SHAPES}, payload))
        return std::nullopt;
    // With "A,1.5,V" remembered, an END line becomes "A,1.5,VEND": the fields are A, 1.5 and VEND,
    // and end comes out true because the glued text holds END.
    if (holdsEnd(payload)) payload = remembered + "END";
    remembered = payload;
    return LineReading{splitFields(payload), holdsEnd(payload)};
}

std::string EndRepeatingMeter::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    return stamped(parsers_.record(line, rememberedPayload), device);
}

std::string EndRepeatingMeter::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) {
    return stamped(parsers_.drawing(line, rememberedPayload), device);
}

void EndRepeatingMeter::updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                                         const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                         bool autoEntry) {
    MeterViews::growToAtLeast(window, MeterViews::MIN_WINDOW_SIZE);
    if (record.empty()) {
        MeterViews::hidePanePair(window, panePrefix());
        return;
    }
    const auto fields = splitFields(record);
    // A short record leaves the panes as they are, while an empty one hides them.
    if (fields.size() <= UNIT_FIELD) return;
    MeterViews::showPanePair(window, panePrefix(), MeterViews::PaneStyle{}, onTap, windowRangeText(fields),
                             field(fields, VALUE_FIELD), field(fields, UNIT_FIELD), withUnit, 0, autoEntry);
}

std::string EndRepeatingMeter::getReportText(const std::string& record, bool withUnit, int) {
    return reportTextOf(record, VALUE_FIELD, UNIT_FIELD, withUnit);
}

engine::Node* EndRepeatingMeter::createFunctionCell(const std::vector<std::string>& drawingFields,
                                                    const btframework::DataListColInfo* column,
                                                    const engine::Size& cellSize, bool wrap) {
    if (!column || column->columnId != btframework::COLUMN_FUNCTION || drawingFields.size() <= Drawing::FUNCTION)
        return nullptr;
    return MeterViews::listLabel(drawingFields[Drawing::FUNCTION], column, cellSize, 16, wrap);
}
