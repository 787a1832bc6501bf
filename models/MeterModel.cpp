/*
 * Turns the parsed parts of an instrument line into a CSV record and reads texts and numbers back
 * out of such records. Parts carries what comes from the line, Stamp carries the date, location
 * and serial, and stamped() joins the two; both buildRecord variants are that join with the parts
 * laid out by fieldsFirst or blockFirst. The text and number helpers work on their arguments alone
 * and report a failure by their result.
 */
#include "models/MeterModel.h"

#include <cfloat>
#include <charconv>
#include <ctime>

#include "core/BTDevice.h"
#include "core/LocalizedString.h"
#include "core/NativeInterface.h"
#include "core/StringUtils.h"
#include "engine/Clock.h"

using btframework::StringUtils;

bool MeterModel::takePayload(const std::string& line, const std::string& tag, std::string& payload) {
    // An empty tag is refused because comparing zero characters would match every line. A line
    // shorter than the tag compares unequal, as compare stops at the line's end.
    if (tag.empty() || line.compare(0, tag.size(), tag) != 0) return false;
    payload = line.substr(tag.size());
    return true;
}

std::string MeterModel::dateTimePrefix() {
    const std::tm t = engine::Clock::localTime();
    return StringUtils::format("%d/%02d/%02d,%02d:%02d:%02d,", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                               t.tm_min, t.tm_sec);
}

std::string MeterModel::locationText() { return btframework::NativeInterface::getCurrentLocation(); }

std::string MeterModel::serialOf(btframework::BTDevice* device) { return device ? device->getSerialNo() : ""; }

std::string MeterModel::buildRecord(const std::string& fields, btframework::BTDevice* device) {
    return stamped(fieldsFirst(fields), device);
}

std::string MeterModel::buildRecordBlockFirst(const std::string& fields, btframework::BTDevice* device) {
    return stamped(blockFirst(fields), device);
}

MeterModel::Stamp MeterModel::stampOf(btframework::BTDevice* device) {
    return Stamp{dateTimePrefix(), locationText(), serialOf(device)};
}

std::string MeterModel::stamped(const Parsed& parsed, const Stamp& stamp) {
    if (!parsed) return "";
    // The separating commas are already in the parts. Fields "5,V" give the body "5,V," with
    // fieldsFirst, or an empty body and the tail ",5,V" with blockFirst, so neither layout doubles
    // or loses a comma.
    return parsed->lead + stamp.dateTime + parsed->body + stamp.location + ",,," + stamp.serial + parsed->tail;
}

std::string MeterModel::stamped(const Parsed& parsed, btframework::BTDevice* device) {
    return parsed ? stamped(parsed, stampOf(device)) : std::string();
}

MeterModel::Parts MeterModel::fieldsFirst(const std::string& fields, const std::string& tail) {
    return Parts{"", fields + ",", tail};
}

MeterModel::Parts MeterModel::blockFirst(const std::string& fields) { return Parts{"", "", "," + fields}; }

std::string MeterModel::tagged(const std::string& tag, const std::string& record) {
    return record.empty() ? std::string() : tag + record;
}

bool MeterModel::holdsStart(const std::string& text) { return contains(text, "START"); }
bool MeterModel::holdsEnd(const std::string& text) { return contains(text, "END"); }

std::vector<std::string> MeterModel::splitFields(const std::string& record) {
    std::vector<std::string> out;
    StringUtils::split(record, ",", out);
    return out;
}

const std::string& MeterModel::field(const std::vector<std::string>& fields, std::size_t i) {
    // A static text lets the returned reference outlive the call for a missing index. For an index
    // that exists, the reference lasts only as long as the caller's vector.
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

std::string MeterModel::trimmed(const std::string& text) { return StringUtils::trim(text, StringUtils::TRIM_CHARS); }

std::string MeterModel::replaceFirst(const std::string& text, const std::string& from, const std::string& to) {
    // An empty search text would be found at index 0, and the replacement would then be put in
    // front of the text.
    if (from.empty()) return text;
    const auto at = text.find(from);
    if (at == std::string::npos) return text;
    std::string out = text;
    out.replace(at, from.size(), to);
    return out;
}

int MeterModel::countOf(const std::string& text, char c) {
    int n = 0;
    for (char ch : text) n += ch == c;
    return n;
}

double MeterModel::leadingNumber(const std::string& text) {
    double value = 0.0;
    return readLeadingNumber(text, value) ? value : 0.0;
}

bool MeterModel::readLeadingNumber(const std::string& text, double& out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto isDigit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    // Digits before and after the point are counted together, so "5." and ".5" are numbers while
    // "." or a lone sign is refused.
    std::size_t digits = 0;
    while (isDigit(i)) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (isDigit(i)) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // k looks ahead, and i follows only when the exponent has a digit: "3e" and "3e+" read as
        // 3, "3e+2" as 300.
        std::size_t k = i + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (isDigit(k)) {
            while (isDigit(k)) ++k;
            i = k;
        }
    }
    double value = 0.0;
    // from_chars takes no leading plus and would accept "inf" by itself, so it gets only the
    // scanned characters after the sign; the sign is applied below.
    const auto result = std::from_chars(text.data() + start, text.data() + i, value);
    if (result.ec != std::errc()) return false; // out of range
    out = negative ? -value : value;
    return true;
}

float MeterModel::toFloatClamped(double number) {
    if (number > FLT_MAX) return FLT_MAX;
    if (number < -FLT_MAX) return -FLT_MAX;
    // Not-a-number fails both comparisons above and so reaches this conversion.
    return static_cast<float>(number);
}

std::string MeterModel::localized(const char* key) { return btframework::LocalizedString::getString(key); }

int MeterModel::recordColumnIndex(unsigned id, int latitudeIndex) {
    switch (id) {
    case 10: return 0;
    case 20: return 1;
    case 30: return latitudeIndex;
    case 40: return latitudeIndex + 1;
    case 50: return latitudeIndex + 2;
    case 60: return latitudeIndex + 3;
    case 70: return latitudeIndex + 4;
    default: return -1;
    }
}

std::string MeterModel::reportTextOf(const std::string& record, std::size_t valueIndex, std::size_t unitIndex,
                                     bool withUnit, std::size_t minFields) {
    const auto fields = splitFields(record);
    // minFields tests the record as a whole; an index past its last field still gives an empty
    // text through field().
    if (fields.size() < minFields) return "";
    return withUnit ? field(fields, valueIndex) + field(fields, unitIndex) : field(fields, valueIndex);
}
