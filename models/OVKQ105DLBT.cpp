// Lines of the earth tester Q105, each "OVKQ105DLBT," followed by a payload:
//
//   earth reading    <range>Ohm,<value>,<unit>Ohm[,ON|,OFF]
//                    200Ohm,12.34,Ohm,OFF     2000Ohm,1.234,kOhm     20Ohm,>20.00,Ohm
//   voltage reading  VOLT,<value>,V,<AC|DC-|DC+>[,ON|,OFF]
//                    VOLT,12.3,V,AC,ON        VOLT,4.5,V,DC-
//   markers          START (VOLT inside when the voltage is measured), END
//
// ",ON" / ",OFF" at the end is the earth-voltage switch; it goes into the last
// record column and lights the red lamp of the voltage display. An earth
// value of 4 characters holding "R" is an instrument message, drawn as
// letters; it has no unit and is never judged against a limit. A reading of
// fewer fields, or whose value is neither a value text nor a message, makes
// no record (LineShapes).
//
// Record: Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,
// SerialNo,AC/DC,Earth voltage; the function is the range written with "Ω"
// (20Ω, 200Ω, 2000Ω) or "VOLT". Marker records hold the payload with two
// empty fields after it, so that the location begins in the Unit column.

#include "models/OVKQ105DLBT.h"

#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/LineShapes.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr std::size_t MIN_LINE = 12; // the tag alone
constexpr int RESISTANCE_CODE = 200;

const EarthTester::DigitRules DIGITS{280.0f, 333.0f, true, true, false};
const EarthTester::VoltageMarks VOLTAGE_MARKS{{150, 170}, {150, 170}, {200, 170}};

// An earth value of four characters holding "R" is an instrument message
// ("-CR-"), drawn as letters: a value beside the numbers.
bool isInstrumentMessage(const std::string& value) {
    if (value.size() != 4 || value.find('R') == std::string::npos) return false;
    for (char c : value)
        if (c < ' ' || c > '~') return false;
    return true;
}

// Each range's earth reading brings its range, value and unit, a voltage
// reading also its AC/DC text (LineShapes); the switch state may follow.
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({0, "20Ohm"}, 3, {1}, isInstrumentMessage),
    LineShapes::of({0, "200Ohm"}, 3, {1}, isInstrumentMessage),
    LineShapes::of({0, "2000Ohm"}, 3, {1}, isInstrumentMessage),
    LineShapes::of({0, EarthTester::VOLT}, 4, {1}),
};
constexpr LineShapes::Table LINES{"OVKQ105DLBT", LINE_SHAPES};

// The earth-voltage switch at the payload's end: cut off and returned as the
// record's tail (",ON", ",OFF", or "," without it).
std::string takeSwitchState(std::string& payload) {
    if (payload.size() >= 3 && MeterModel::contains(payload, ",ON")) {
        payload.erase(payload.size() - 3);
        return ",ON";
    }
    if (payload.size() > 3 && MeterModel::contains(payload, ",OFF")) {
        payload.erase(payload.size() - 4);
        return ",OFF";
    }
    return ",";
}

// Range and unit written with "Ω"; the unit's "Ohm" becomes the field end
// (without the sign when the payload holds an instrument message's "R").
std::string earthFields(const std::string& payload) {
    std::string out = MeterModel::ohmToOmega(payload);
    if (MeterModel::contains(out, MeterModel::OHM_TEXT))
        out = MeterModel::replaceFirst(out, MeterModel::OHM_TEXT,
                                       MeterModel::contains(out, "R") ? "," : std::string(MeterModel::OMEGA) + ",");
    return out;
}

// The voltage payload with its DC sign and the unit's field end; returns
// the AC/DC text.
std::string voltageFields(std::string& payload) {
    std::string acdc;
    if (payload.find(',') != std::string::npos) {
        acdc = EarthTester::cutAcDc(payload);
        EarthTester::applyDcSign(payload, acdc);
    }
    const auto v = payload.rfind('V');
    if (v != std::string::npos) payload.insert(v + 1, ",");
    return acdc;
}

} // namespace

const OVKQ105DLBT::Range OVKQ105DLBT::RANGES[] = {
    {"20Ω", 20, 20.995, 100.0, &OVKQ105DLBT::limit20_},
    {"200Ω", 200, 209.95, 10.0, &OVKQ105DLBT::limit200_},
    {"2000Ω", 2000, 2099.05, 1.0, &OVKQ105DLBT::limit2000_},
};

const OVKQ105DLBT::Range& OVKQ105DLBT::rangeOf(const std::string& function) {
    for (const auto& range : RANGES)
        if (function == range.function) return range;
    return RANGES[2];
}

// Earth pair: "range" shows the range (field 2); voltage pair: the AC/DC text (field 10).
OVKQ105DLBT::OVKQ105DLBT()
    : EarthTester({"Q105", "OVKQ105DLBT",
                   "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC,Earth voltage"},
                  TAG,
                  Traits{true, true, 72.0f, 0.0f,
                         WindowPart{"earth", "function.earth", false, UNIT_FIELD + 1, FUNCTION_FIELD, true},
                         WindowPart{"volt", "function.volt", true, DISPLAY_FIELDS, ACDC_FIELD, true}, true}) {}

void OVKQ105DLBT::onBeginTransaction(bool notReport) {
    for (const auto& range : RANGES) (this->*range.limit).begin(notReport, RESISTANCE_CODE, range.ceiling);
}

const RangeLimit* OVKQ105DLBT::limitFor(const std::string& function) const {
    for (const auto& range : RANGES)
        if (function == range.function) return &(this->*range.limit);
    return nullptr;
}

btframework::BTDevice* OVKQ105DLBT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}

// --- Records ----------------------------------------------------------------------------

std::optional<EarthTester::Reading> OVKQ105DLBT::parseRecord(const std::string& line) {
    std::string payload;
    if (line.size() < MIN_LINE || !takePayload(line, TAG, payload) || !LineShapes::accept(LINES, payload))
        return std::nullopt;
    const std::string tail = takeSwitchState(payload);

    Reading reading;
    std::string acdc;
    if (contains(payload, OHM_TEXT)) {
        payload = earthFields(payload);
        reading.judged = !isMarker(payload);
    } else if (holdsStart(payload)) {
        reading.start = payload;
        payload += ",,";
    } else if (holdsEnd(payload)) {
        payload += ",,";
    } else {
        acdc = voltageFields(payload);
    }
    // The payload brings the comma before the location.
    reading.parts = Parts{"", payload, "," + acdc + tail};
    return reading;
}

std::string OVKQ105DLBT::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    const auto reading = parseRecord(line);
    if (reading && !reading->start.empty()) {
        startPayload_ = reading->start;
        windowTextWithUnit.clear();
        windowTextWithoutUnit.clear();
    }
    return recordOf(reading, device);
}

std::string OVKQ105DLBT::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) {
    return tagged(TAG, convertToRecordData(line, device));
}

// --- Display ----------------------------------------------------------------------------

std::vector<std::string> OVKQ105DLBT::displayPictures() const {
    std::vector<std::string> pictures = EarthTester::displayPictures();
    pictures.insert(pictures.end(), {"Q105DL/led_red.png", "Q105DL/led_off.png"});
    return pictures;
}

Node* OVKQ105DLBT::createDisplay(const std::string& record, bool newMeasurement, float dt) {
    if (splitFields(record).size() < DISPLAY_FIELDS) return createWaitingDisplay(newMeasurement, dt);
    return createReadingDisplay(record, newMeasurement);
}

Node* OVKQ105DLBT::createReadingDisplay(const std::string& record, bool newMeasurement) {
    const auto fields = splitFields(record);
    auto* canvas = createCanvas();
    if (!canvas) return nullptr;
    const std::string& function = fields[FUNCTION_FIELD];
    const std::string& value = fields[VALUE_FIELD];
    if (function == VOLT) {
        addVoltageDisplay(canvas, fields);
        lastVoltageRecord_ = record;
    } else {
        const Range& range = rangeOf(function);
        addBar(canvas, barValueOf(value, range.barFactor));
        addScale(canvas, range.fullScale);
        if (!contains(value, "R")) addOhmUnit(canvas);
        if (!newMeasurement) addHoldMark(canvas);
        lastVoltageRecord_.clear();
    }
    addValueDigits(canvas, value, DIGITS);
    return canvas;
}

void OVKQ105DLBT::addVoltageDisplay(Node* canvas, const std::vector<std::string>& fields) {
    addVoltageMarks(canvas, fields[ACDC_FIELD], fields[VALUE_FIELD], VOLTAGE_MARKS);
    placeLeft(canvas, "standard/unit_v.png", 850, 304);
    // The caption's right edge at x 982, its top 416 below the top edge; the
    // lamp touches its left edge, centred on it.
    auto* caption = MeterViews::addDetailLabel(canvas, localized("Q105dl.earthvoltage"), 48, MeterViews::RIGHT_TOP,
                                               Vec2(982, CANVAS_SIZE.height - 416));
    if (!caption) return;
    const auto size = caption->getContentSize();
    const char* lamp = field(fields, SWITCH_FIELD) == "ON" ? "Q105DL/led_red.png" : "Q105DL/led_off.png";
    MeterViews::addPicture(canvas, lamp, Vec2(982 - size.width, CANVAS_SIZE.height - 416 - size.height / 2),
                           MeterViews::RIGHT_MIDDLE);
}

// Between START and the first reading the context shows a record of fewer
// fields: the last voltage reading while the voltage is measured, else the
// empty earth scale of the range that START names.
Node* OVKQ105DLBT::createWaitingDisplay(bool newMeasurement, float dt) {
    (void)dt;
    if (contains(startPayload_, VOLT)) {
        if (lastVoltageRecord_.empty()) return createCanvas();
        const std::string record = lastVoltageRecord_;
        return createReadingDisplay(record, newMeasurement);
    }
    lastVoltageRecord_.clear();
    auto* canvas = createCanvas();
    if (!canvas) return nullptr;
    addScale(canvas, contains(startPayload_, "20hm") ? 20 : 2000);
    addOhmUnit(canvas);
    return canvas;
}

// --- Report text ------------------------------------------------------------------------

std::string OVKQ105DLBT::getReportText(const std::string& record, bool withUnit, int hold) {
    (void)hold;
    if (splitFields(record).size() <= UNIT_FIELD) return "";
    return withUnit ? windowTextWithUnit : windowTextWithoutUnit;
}
