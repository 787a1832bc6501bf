// Lines of the earth tester Q106, each "OVKQ106BT," followed by a payload:
//
//   earth reading    <value>,<unit>Ohm                   12.34,Ohm     1.234,kOhm     >2000,Ohm
//   voltage reading  VOLT,<value>,V,<AC|DC-|DC+>         VOLT,12.3,V,AC     VOLT,4.5,V,DC-
//                    (negative over-range: VOLT,- OL.,V,DC-, which carries its own minus)
//   markers          START, END
// A reading of fewer fields, or whose value is no value text, makes no record
// (LineShapes).
//
// Record: Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,
// SerialNo,AC/DC with the function "EARTH" or "VOLT". Marker records hold the
// payload and two empty fields, aligned with the header. The drawing record
// is the same without AC/DC and is never judged against the limit.

#include "models/OVKQ106BT.h"

#include "engine/ui/Layout.h"
#include "models/LineShapes.h"

using engine::Node;

namespace {

constexpr std::size_t MIN_LINE = 10; // the tag alone
constexpr int RESISTANCE_CODE = 200;
constexpr double CEILING = 2099.05;
constexpr int FULL_SCALE = 2000;

// A voltage reading brings its value, unit and AC/DC text, an earth reading
// its value and unit; the bare tag is taken as it comes (LineShapes).
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({0, EarthTester::VOLT}, 4, {1}),
    LineShapes::of({0, ""}, 0, {}),
    LineShapes::of({}, 2, {0}),
};
constexpr LineShapes::Table LINES{"OVKQ106BT", LINE_SHAPES};

const EarthTester::DigitRules DIGITS{-1.0f, 260.0f, false, false, true};
const EarthTester::VoltageMarks VOLTAGE_MARKS{{210, 140}, {210, 170}, {260, 170}};

} // namespace

// Earth pair without "range"; voltage pair with the AC/DC text but no "auto" mark.
OVKQ106BT::OVKQ106BT()
    : EarthTester(
          {"Q106", "OVKQ106BT", "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC"},
          TAG,
          Traits{false, false, 77.0f, 5.0f,
                 WindowPart{"earth", "function.earth", false, UNIT_FIELD + 1, WindowPart::NO_RANGE, true},
                 WindowPart{"volt", "function.volt", true, DISPLAY_FIELDS, ACDC_FIELD, false}, false}) {}

void OVKQ106BT::onBeginTransaction(bool notReport) { limit_.begin(notReport, RESISTANCE_CODE, CEILING); }

const RangeLimit* OVKQ106BT::limitFor(const std::string& function) const {
    (void)function;
    return &limit_;
}

btframework::BTDevice* OVKQ106BT::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}

// --- Records ----------------------------------------------------------------------------

bool OVKQ106BT::readLine(const std::string& line, std::string& payload, std::string& acdc, bool& judged) {
    if (line.size() < MIN_LINE || !takePayload(line, TAG, payload)) return false;
    if (!isMarker(payload) && !LineShapes::accept(LINES, payload)) return false;
    acdc.clear();
    judged = false;
    if (contains(payload, OHM_TEXT)) {
        payload = "EARTH," + ohmToOmega(payload);
        judged = true;
    } else if (isMarker(payload)) {
        payload += ",,";
    } else if (payload.find(',') != std::string::npos) {
        acdc = cutAcDc(payload);
        applyDcSign(payload, acdc, !contains(payload, "- OL."));
    }
    return true;
}

std::optional<EarthTester::Reading> OVKQ106BT::parseRecord(const std::string& line) {
    std::string payload, acdc;
    bool judged = false;
    if (!readLine(line, payload, acdc, judged)) return std::nullopt;
    return Reading{fieldsFirst(payload, "," + acdc), judged, ""};
}

MeterModel::Parsed OVKQ106BT::parseDrawing(const std::string& line) {
    std::string payload, acdc;
    bool judged = false;
    if (!readLine(line, payload, acdc, judged)) return std::nullopt;
    Parts parts = fieldsFirst(payload);
    parts.lead = TAG;
    return parts;
}

std::string OVKQ106BT::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    return recordOf(parseRecord(line), device);
}

std::string OVKQ106BT::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) {
    return stamped(parseDrawing(line), device);
}

// --- Display ----------------------------------------------------------------------------

Node* OVKQ106BT::createDisplay(const std::string& record, bool newMeasurement, float dt) {
    (void)dt;
    auto* canvas = createCanvas();
    if (!canvas) return nullptr;
    const auto fields = splitFields(record);
    if (fields.size() < DISPLAY_FIELDS) {
        addScale(canvas, FULL_SCALE);
        addOhmUnit(canvas);
        return canvas;
    }
    const std::string& value = fields[VALUE_FIELD];
    if (fields[FUNCTION_FIELD] == VOLT) {
        addVoltageMarks(canvas, fields[ACDC_FIELD], value, VOLTAGE_MARKS);
        placeLeft(canvas, "standard/unit_v.png", 850, 304);
    } else {
        addBar(canvas, barValueOf(value, 1.0));
        addScale(canvas, FULL_SCALE);
        addOhmUnit(canvas);
        if (!newMeasurement) addHoldMark(canvas);
    }
    addValueDigits(canvas, value, DIGITS);
    return canvas;
}

// --- Report text ------------------------------------------------------------------------

std::string OVKQ106BT::getReportText(const std::string& record, bool withUnit, int hold) {
    (void)hold;
    return reportTextOf(record, VALUE_FIELD, UNIT_FIELD, withUnit);
}
