/*
 * Turns one tagged text line into a CSV record by walking a table of rules. convert calls parse,
 * which takes the tag off, notes a start, settles end lines from the code's first rule and leaves
 * the other lines to convertFields. Only text built there gets the record head in front. No state
 * is kept between lines, so the caller has to act on the started flag.
 */
#include "models/InstallationLineConverter.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/Log.h"
#include "models/MeterModel.h"

namespace {

// Past the whenField test, a null whenText makes equal false: a negated rule then applies to every
// line and a plain one to none.
bool applies(const InstallationLineConverter::Rule& rule, const std::vector<std::string>& fields) {
    if (rule.whenField < 0) return true;
    const bool equal = rule.whenText && InstallationLineConverter::lineField(fields, rule.whenField) == rule.whenText;
    return rule.whenNot ? !equal : equal;
}

// The leading integer as C's atoi reads it (blanks, a sign, digits; none
// gives 0), as an unsigned 32-bit number; never undefined for long digits.
std::uint32_t atoiUnsigned(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping after each digit keeps the next step far inside 64 bits: "99999999999" ends as
        // 2147483647.
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    }
    // A negative number wraps to a large one: "-5" gives 4294967291, which fails the below-31 test
    // of LEFT.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(negative ? -value : value));
}

} // namespace

const std::string& InstallationLineConverter::lineField(const std::vector<std::string>& fields, int i) {
    // A negative index becomes the first index past the end, so both kinds of missing field take
    // the same path.
    return MeterModel::field(fields, i < 0 ? fields.size() : static_cast<std::size_t>(i));
}

std::string InstallationLineConverter::sourceText(const Source& s, const std::vector<std::string>& fields) {
    const std::string& a = lineField(fields, s.a);
    switch (s.kind) {
    case Source::Kind::COPY: return a;
    case Source::Kind::EMPTY: return "";
    case Source::Kind::JOIN: return a + (s.text ? s.text : "") + lineField(fields, s.b);
    case Source::Kind::KILO: return MeterModel::contains(a, ".") ? a + "k" : a;
    case Source::Kind::LIMIT: return a.empty() ? "OFF" : a + ";" + lineField(fields, s.b);
    case Source::Kind::LEFT:
        // Text without a leading number counts as 0 and is kept, while "31" and "-1" give the
        // empty text.
        return s.a >= 0 && fields.size() > std::size_t(s.a) && (a.empty() || atoiUnsigned(a) < 31) ? a : "";
    }
    return "";
}

bool InstallationLineConverter::lineFields(const std::string& tag, const std::string& line,
                                           std::vector<std::string>& fields) {
    std::string rest;
    if (!MeterModel::takePayload(line, tag, rest)) return false;
    fields = MeterModel::splitFields(rest);
    return true;
}

std::string InstallationLineConverter::safeLocation(const std::string& location) {
    return MeterModel::countOf(location, ',') == 1 ? location : ",";
}

std::string InstallationLineConverter::recordHead(btframework::BTDevice* device) {
    return MeterModel::dateTimePrefix() + safeLocation(MeterModel::locationText()) + ",,," +
           MeterModel::serialOf(device) + ",";
}

std::string InstallationLineConverter::convertFields(const Table& table, const std::vector<std::string>& lf) {
    const std::string& code = lineField(lf, LINE_CODE);
    const std::string& status = lineField(lf, LINE_STATUS);
    for (const Rule& rule : table.rules) {
        // Table order matters: a rule with a condition has to stand before a catch-all of the same
        // code, or it is not reached.
        if (code != rule.code || !applies(rule, lf)) continue;
        if (lf.size() < rule.minFields) {
            if (rule.nextWhenShort) continue;
            engine::log("%.*s: a reading line of %zu fields dropped: its shape has %zu",
                        int(std::string_view(table.tag).size()) - 1, table.tag, lf.size(), rule.minFields);
            return "";
        }
        if (rule.noStart && status == "START") return "";
        std::string out = (rule.function ? std::string(rule.function) : code) + "," + status;
        for (const Source& s : rule.fields) {
            // from is a count, not an index: copy(5, 6) is written only when field 5 exists. The
            // first source that fails ends the record, so later ones are dropped whatever their
            // own from says.
            if (lf.size() < s.from) break;
            out += "," + sourceText(s, lf);
        }
        return out;
    }
    return "";
}

InstallationLineConverter::Parse InstallationLineConverter::parse(const Table& table, const std::string& line) {
    Parse parsed;
    std::vector<std::string> lf;
    if (!lineFields(table.tag, line, lf)) return parsed;
    parsed.started = lineField(lf, LINE_CODE) == "START" || lineField(lf, LINE_STATUS) == "START";

    const std::string& code = lineField(lf, LINE_CODE);
    const auto first =
        std::find_if(table.rules.begin(), table.rules.end(), [&](const Rule& r) { return code == r.code; });
    if (first == table.rules.end()) return parsed;
    // The first rule's condition is not looked at here, and endTest on a later rule of the same
    // code has no effect.
    if (first->endTest && lineField(lf, LINE_STATUS) == "END") {
        // headed stays false, so convert adds no head: "OVKQ112BT,SPD,END" comes back as
        // "SPD,END".
        parsed.text = line.substr(std::string(table.tag).size());
        return parsed;
    }
    parsed.text = convertFields(table, lf);
    // An empty text must stay unheaded, or convert would return a head without a reading.
    parsed.headed = !parsed.text.empty();
    return parsed;
}

InstallationLineConverter::Result InstallationLineConverter::convert(const Table& table, const std::string& line,
                                                                     btframework::BTDevice* device) {
    const Parse parsed = parse(table, line);
    Result result;
    result.started = parsed.started;
    result.text = parsed.headed ? recordHead(device) + parsed.text : parsed.text;
    return result;
}
