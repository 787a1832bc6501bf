/*
 * Moves settings between fixed-width text and a byte block, following the field list of a
 * SettingsCommand. factsOf holds the widths that parsing, storing, writing and copying take their
 * sizes from, which keeps both directions in step. storeReply goes through the fields twice and
 * touches the block only in the second pass; writeParameter walks the same list the other way.
 * Only storeReply is told the block's size, so the callers of writeParameter and copyFields must
 * pass blocks that cover every offset in the command.
 */
#include "models/InstallationSettingsCodec.h"

#include <cstdio>

namespace {

// digits is the width in the text, bytes the width in the block, and maxValue the largest number
// storeReply accepts for the kind.
struct KindFacts {
    int digits;
    int bytes;
    bool hex;
    unsigned maxValue;
};

KindFacts factsOf(SettingsFieldKind kind) {
    switch (kind) {
    case SettingsFieldKind::Flag: return {1, 1, false, 1};
    case SettingsFieldKind::Dec2: return {2, 1, false, 255};
    case SettingsFieldKind::Dec3: return {3, 1, false, 255};
    case SettingsFieldKind::Dec5: return {5, 2, false, 65535};
    case SettingsFieldKind::Hex4: return {4, 2, true, 65535};
    }
    return {0, 0, false, 0};
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The value of one field's characters; false when a decimal character is no digit.
bool parseField(SettingsFieldKind kind, const char* text, unsigned& value) {
    const KindFacts f = factsOf(kind);
    value = 0;
    if (kind == SettingsFieldKind::Flag) {
        value = text[0] != '0';
        return true;
    }
    // At most five digits are read, so a decimal value peaks at 99999 and cannot wrap before the
    // caller tests its range.
    for (int i = 0; i < f.digits; ++i) {
        if (f.hex) {
            // A hexadecimal field cannot fail: "00G1" reads as 1, the G counting as 0.
            value = value * 16 + unsigned(hexDigit(text[i]));
        } else {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + unsigned(text[i] - '0');
        }
    }
    return true;
}

unsigned readBlock(const std::uint8_t* block, const SettingsField& field) {
    if (factsOf(field.kind).bytes == 1) return block[field.offset];
    // Putting the bytes together by hand makes the result independent of the host's byte order:
    // 0x34, 0x12 give 0x1234.
    return unsigned(block[field.offset]) | unsigned(block[field.offset + 1]) << 8;
}

} // namespace

std::vector<SettingsField> InstallationSettingsCodec::run(SettingsFieldKind kind, int first, int step, int count) {
    std::vector<SettingsField> fields;
    // run(Dec2, 10, 4, 3) gives the offsets 10, 14 and 18; a count of 0 or less gives an empty
    // list.
    for (int i = 0; i < count; ++i) fields.push_back({kind, std::uint16_t(first + step * i)});
    return fields;
}

std::vector<SettingsField> InstallationSettingsCodec::at(SettingsFieldKind kind, std::initializer_list<int> offsets) {
    std::vector<SettingsField> fields;
    // The order given is the order on the wire, so the offsets need not ascend.
    for (int offset : offsets) fields.push_back({kind, std::uint16_t(offset)});
    return fields;
}

std::size_t InstallationSettingsCodec::dataLength(const SettingsCommand& cmd) {
    std::size_t n = 0;
    // A Flag, a Dec3 and a Hex4 field take 1 + 3 + 4 = 8 characters.
    for (const SettingsField& f : cmd.fields) n += std::size_t(factsOf(f.kind).digits);
    return n;
}

InstallationSettingsCodec::ReplyResult InstallationSettingsCodec::storeReply(const SettingsCommand& cmd,
                                                                             const std::string& data,
                                                                             std::uint8_t* block,
                                                                             std::size_t blockSize) {
    // 1. The whole layout must be there after the leading character.
    if (data.size() < 1 + dataLength(cmd)) return ReplyResult::TooShort;
    // 2. Every field must parse and fit, before anything is stored.
    std::vector<unsigned> values;
    // Position 0 is the leading character; it is stepped over without a look at its value.
    std::size_t pos = 1;
    for (const SettingsField& f : cmd.fields) {
        const KindFacts facts = factsOf(f.kind);
        unsigned value = 0;
        if (!parseField(f.kind, data.c_str() + pos, value)) return ReplyResult::NotANumber;
        // This catches decimal texts wider than their bytes: "300" in a Dec3 field or "70000" in a
        // Dec5 field.
        if (value > facts.maxValue) return ReplyResult::TooLarge;
        // A table row that points past the block is refused too: a two-byte field at offset 9
        // needs a block of at least 11 bytes.
        if (f.offset + std::size_t(facts.bytes) > blockSize) return ReplyResult::TooShort;
        values.push_back(value);
        pos += std::size_t(facts.digits);
    }
    // 3. Store, little-endian.
    for (std::size_t i = 0; i < cmd.fields.size(); ++i) {
        // values[i] belongs to fields[i], because the loop above pushes exactly one value for each
        // field.
        const SettingsField& f = cmd.fields[i];
        block[f.offset] = std::uint8_t(values[i] & 0xFF);
        if (factsOf(f.kind).bytes == 2) block[f.offset + 1] = std::uint8_t(values[i] >> 8);
    }
    return ReplyResult::Stored;
}

std::string InstallationSettingsCodec::writeParameter(const SettingsCommand& cmd, const std::uint8_t* block) {
    std::string text = "0";
    char buf[16];
    for (const SettingsField& f : cmd.fields) {
        const unsigned value = readBlock(block, f);
        if (f.kind == SettingsFieldKind::Flag) {
            text += value ? "1" : "0";
        } else if (f.kind == SettingsFieldKind::Hex4) {
            std::snprintf(buf, sizeof buf, "%04X", value);
            text += buf;
        } else {
            // The width is a minimum, so 7 in a Dec3 field gives "007"; a Dec2 byte has to be
            // below 100 to keep its two characters.
            std::snprintf(buf, sizeof buf, "%0*u", factsOf(f.kind).digits, value);
            text += buf;
        }
    }
    return text;
}

void InstallationSettingsCodec::copyFields(const SettingsCommand& cmd, const std::uint8_t* from, std::uint8_t* to) {
    for (const SettingsField& f : cmd.fields) {
        for (int b = 0; b < factsOf(f.kind).bytes; ++b) to[f.offset + b] = from[f.offset + b];
    }
}

InstallationSettingsCodec::Reason InstallationSettingsCodec::reasonOf(ReplyResult result) {
    static constexpr struct {
        ReplyResult result;
        Reason reason;
    } REASONS[] = {
        {ReplyResult::Stored, {"Q112.reply.stored", "stored"}},
        {ReplyResult::TooShort, {"Q112.reply.tooShort", "reply too short"}},
        {ReplyResult::NotANumber, {"Q112.reply.notNumber", "not a number"}},
        {ReplyResult::TooLarge, {"Q112.reply.tooLarge", "value too large"}},
    };
    for (const auto& r : REASONS)
        if (r.result == result) return r.reason;
    // A result without a row gives two empty texts rather than null pointers, so a new ReplyResult
    // needs its own row above to be explained.
    return {"", ""};
}
