#pragma once
// Shared base of every model class, all fourteen. A model gives its identity,
// its lines' tag and where its location block starts once, at construction
// (Facts); the family base between them (DrawingMeterModel,
// EndRepeatingMeter, EarthTester, WiringTester, InstallationTester) takes the
// family's tables there too. It holds what the records have in common and
// the line parsers' terms (Parts, Stamp); the pictures, list cells, detail
// panels and measurement windows are built with MeterViews, and drawing
// support comes from DrawingMeterModel.
//
// A record is one CSV text line (no quoting): the date and time of the moment
// of conversion, the model's own fields, the host's location text
// ("lat,lon", each "-" when unknown; "" when the host has no position, which
// leaves the record one field short), two empty comments, the link's serial
// number, then any trailing fields. Marker records hold "START" or "END";
// an ordinary reading never holds either word.
//
// Typical line parser and converter, step by step:
//     MeterModel::Parsed RIRO103VU::parse(const std::string& line) {  // pure
//         std::string payload;
//         if (!takePayload(line, TAG, payload)) return std::nullopt;
//         ... decide from payload, build the model's fields ...
//         return fieldsFirst(fields);                // fields without a trailing ","
//     }
//     ... convertToRecordData: return stamped(parse(line), device);
// A model that remembers earlier lines passes that memory to its parser;
// effects on the model (a START emptying its minimum and maximum) stay in
// its converter.
//
// Conventions every helper keeps: nothing throws or logs; a missing field is
// the empty text (field()); numbers are read from texts only for comparisons
// (leadingNumber), and a text that is not a number reads as 0.

#include <optional>
#include <string>
#include <vector>

#include "models/ModelBase.h"

class MeterModel : public ModelBase {
public:
    // What every model gives once, at construction: its identity (model id,
    // model name, column header), the tag its reading lines begin with (with
    // its comma) and the record field where its block Latitude, Longitude,
    // Comment1, Comment2, SerialNo starts.
    struct Identity {
        const char* id;
        const char* name;
        const char* header;
    };
    struct Facts {
        Identity identity;
        const char* tag;
        int latitude;
    };

    // Sets the identity given at construction; always succeeds.
    bool init() { return setIdentity(facts_.identity.id, facts_.identity.name, facts_.identity.header); }

    // Every model's record begins with its date and time (a drawing record
    // with its model's tag before them).
    static constexpr std::size_t DATE_FIELD = 0;
    static constexpr std::size_t TIME_FIELD = 1;

    // "Ohm" as instruments spell it, and the sign that records write.
    static constexpr const char* OHM_TEXT = "Ohm";
    static constexpr const char* OMEGA = "Ω";

    // --- Lines and records ------------------------------------------------------
    // True when the line begins with the tag (its first occurrence is at index
    // 0); payload is then the text after it.
    static bool takePayload(const std::string& line, const std::string& tag, std::string& payload);
    // "%d/%02d/%02d,%02d:%02d:%02d," of the current local time (engine clock).
    static std::string dateTimePrefix();
    // The host's current-location text, unchanged.
    static std::string locationText();
    // The serial text the link was created with ("" without a link).
    static std::string serialOf(btframework::BTDevice* device);
    // dateTimePrefix() + fields + "," + location + ",,," + serial. Trailing
    // fields, each with its own leading ",", are appended by the caller.
    static std::string buildRecord(const std::string& fields, btframework::BTDevice* device);
    // The same with the location, comment and serial block right after the
    // date and time: prefix + location + ",,," + serial + "," + fields.
    static std::string buildRecordBlockFirst(const std::string& fields, btframework::BTDevice* device);
    // The tag (e.g. "RIRO103VU,") in front of a non-empty record; "" stays "".
    static std::string tagged(const std::string& tag, const std::string& record);

    // --- Line parsers -----------------------------------------------------------
    // A model's line parser is a pure function: the line (and, for a model
    // that remembers earlier lines, that memory) in, the record's Parts or a
    // refusal (nullopt: the line makes no record) out. What a record takes from
    // outside its line is its Stamp, put in by stamped():
    //     lead + dateTime + body + location + ",,," + serial + tail
    struct Parts {
        std::string lead; // before the date: a drawing record's tag
        std::string body; // the model's fields, ending with the "," before the location
        std::string tail; // after the serial
    };
    using Parsed = std::optional<Parts>;
    struct Stamp {
        std::string dateTime; // dateTimePrefix(), with its comma
        std::string location; // the host's location text
        std::string serial;   // the link's serial
    };
    // The stamp of this moment, the host's location and the link.
    static Stamp stampOf(btframework::BTDevice* device);
    // The record of parsed parts; "" for a refusal.
    static std::string stamped(const Parsed& parsed, const Stamp& stamp);
    // The same, stamped now (the clock and the host asked only for a record).
    static std::string stamped(const Parsed& parsed, btframework::BTDevice* device);
    // Parts of a record with the model's fields before the location block, as
    // buildRecord writes it, and of one with them after it (buildRecordBlockFirst).
    static Parts fieldsFirst(const std::string& fields, const std::string& tail = "");
    static Parts blockFirst(const std::string& fields);

    static bool holdsStart(const std::string& text);
    static bool holdsEnd(const std::string& text);
    static bool isMarker(const std::string& text) { return holdsStart(text) || holdsEnd(text); }

    // --- Texts ------------------------------------------------------------------
    // Cuts at every ","; empty pieces kept ("" gives one empty field).
    static std::vector<std::string> splitFields(const std::string& record);
    // Field i, or the empty text when the record is shorter.
    static const std::string& field(const std::vector<std::string>& fields, std::size_t i);
    // Without the record trim set (; blank tab VT CR LF " ') at either end.
    static std::string trimmed(const std::string& text);
    // The first occurrence of `from` replaced by `to` (unchanged when absent).
    static std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to);
    // The first "Ohm" replaced by "Ω".
    static std::string ohmToOmega(const std::string& text) { return replaceFirst(text, OHM_TEXT, OMEGA); }
    static bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
    // Number of occurrences of the character.
    static int countOf(const std::string& text, char c);

    // The decimal number the text begins with (blanks before it skipped; sign,
    // digits, one ".", an exponent): "12.5MΩ" 12.5, ">100" 0, "" 0, "abc" 0.
    // Never infinite or not-a-number from a text such as "inf" or "nan".
    static double leadingNumber(const std::string& text);
    // The same, false (value untouched) when the text does not begin with one.
    static bool readLeadingNumber(const std::string& text, double& value);
    // leadingNumber as a 32-bit float (toFloatClamped).
    static float leadingFloat(const std::string& text) { return toFloatClamped(leadingNumber(text)); }
    // The number as a 32-bit float; beyond the float range the largest float
    // of its sign, since a plain conversion is undefined there ("1e39").
    // Not-a-number stays not-a-number.
    static float toFloatClamped(double number);

    // The localised text of a key ("" when missing).
    static std::string localized(const char* key);

    // --- Column ids -------------------------------------------------------------
    // getRecordColumnIndex for records whose block Latitude, Longitude,
    // Comment1, Comment2, SerialNo starts at latitudeIndex: 10 -> 0, 20 -> 1,
    // 30..70 -> latitudeIndex..latitudeIndex + 4; any other id -> -1.
    static int recordColumnIndex(unsigned id, int latitudeIndex);

    // --- Report text ------------------------------------------------------------
    // Value and unit joined without a blank (withUnit) or the value alone; ""
    // for a record of fewer than minFields fields.
    static std::string reportTextOf(const std::string& record, std::size_t valueIndex, std::size_t unitIndex,
                                    bool withUnit, std::size_t minFields = 5);

    // The record columns of the common ids, from the latitude the model gave
    // (recordColumnIndex).
    int getRecordColumnIndex(unsigned id) override { return recordColumnIndex(id, facts_.latitude); }
    // The tag of the model's reading lines.
    const char* tag() const { return facts_.tag; }

protected:
    explicit MeterModel(const Facts& facts) : facts_(facts) {}

private:
    Facts facts_;
};
