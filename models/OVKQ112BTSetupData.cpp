/*
 * Builds the default settings block and the table that ties each two-letter command code to the
 * block bytes it carries. Both are made on first use, live until the program ends and are handed
 * out read-only, so a caller that wants to edit the defaults needs its own copy. A lookup by code
 * walks the same table that a read runs through in order, so adding or moving a row changes both.
 */
#include "models/OVKQ112BTSetupData.h"

#include <string>

namespace {

using K = SettingsFieldKind;
using Codec = InstallationSettingsCodec;
using S = OVKQ112BTSetupData;

// The default image, 16 bytes a row; rows 0xA0 to 0xD0 are all zero.
constexpr std::uint8_t DEFAULT_IMAGE[160] = {
    0x00, 0xB0, 0x12, 0x01, 0x00, 0x00, 0x00, 0x00, 0x09, 0x04, 0x00, 0x01, 0x01, 0x32, 0x32, 0x01, 0x01, 0x00,
    0x00, 0x00, 0xC8, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
    0xD0, 0x07, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xD0, 0x07, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xD0, 0x07,
    0x02, 0x00, 0x01, 0x01, 0x00, 0x00, 0x10, 0x27, 0x04, 0x00, 0x01, 0x01, 0x00, 0x00, 0x20, 0x4E, 0x3C, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x20, 0x4E, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x20, 0x4E, 0x01, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xD0, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xE8, 0x03, 0x01, 0x00, 0xE8, 0x03, 0x01, 0x00, 0xE8, 0x03, 0x00, 0x00,
    0x00, 0x00, 0xF4, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// BE lists the test slots in wire order: the SPD test (slot 9) before the EVSE voltages.
std::vector<SettingsField> insuFunctionsOnTheWire() {
    std::vector<SettingsField> fields;
    // Slot 9 sits at offset 88, after slots 7 and 8 at 72 and 80, so this order is no fixed stride
    // and the offsets are listed one by one.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 9, 7, 8}) fields.push_back({K::Flag, std::uint16_t(S::insuFunction(k))});
    return fields;
}

std::vector<SettingsCommand> makeCommands() {
    // Runs give first offset, stride and count: BG covers 20, 28, up to 68. BI starts at 98 with
    // 20 single bytes, so it takes the 18 RCD functions and, at 116 and 117, the two polarities as
    // well.
    return {
        {"BA", false, Codec::at(K::Hex4, {S::LANGUAGE_ID})},
        {"BC", false, Codec::at(K::Dec3, {S::LCD_CONTRAST})},
        {"BD", false, Codec::at(K::Dec3, {S::LCD_BACKLIGHT})},
        {"BK", false, Codec::at(K::Flag, {S::AUTO_MEMORY})},
        {"BE", true, insuFunctionsOnTheWire()},
        {"BF", true, Codec::run(K::Flag, S::insuLock(0), 8, S::INSULATION_VOLTAGES)},
        {"BG", true, Codec::run(K::Dec5, S::insuUpperLimit(0), 8, S::INSULATION_VOLTAGES)},
        {"BH", true, Codec::run(K::Dec5, S::insuComparator(0), 8, S::INSULATION_VOLTAGES)},
        {"BI", true, Codec::run(K::Flag, S::RCD_FUNCTION, 1, 20)},
        {"BJ", true, Codec::at(K::Dec5, {S::RCD_HALF_TIME})},
        {"BL", true, Codec::at(K::Flag, {S::EARTH_2W, S::EARTH_3W, S::EARTH_ECHECK})},
        {"BM", true, Codec::run(K::Dec5, S::earthComparator(0), 4, 3)},
        {"BN", true, Codec::at(K::Dec5, {S::CONT_BUZZER_LIMIT})},
        {"BO", true, Codec::at(K::Flag, {S::EVSE_PROGRAM_SWITCH})},
        {"BP", true, Codec::run(K::Dec2, S::EVSE_PROGRAM, 1, S::PROGRAM_STEPS)},
    };
}

} // namespace

const OVKQ112BTSetupData& OVKQ112BTSetupData::defaults() {
    static const OVKQ112BTSetupData image = [] {
        OVKQ112BTSetupData d;
        // Only the first 160 bytes are copied; the other 64 keep the zeros of the member
        // initializer. Bytes 0 to 3 read little-endian as 0x0112B000, which equals TAG.
        for (std::size_t i = 0; i < sizeof DEFAULT_IMAGE; ++i) d.bytes[i] = DEFAULT_IMAGE[i];
        return d;
    }();
    return image;
}

const std::vector<SettingsCommand>& OVKQ112BTSetupData::commands() {
    static const std::vector<SettingsCommand> table = makeCommands();
    return table;
}

// Matches the code exactly, case included. The pointer leads into the static table, so it stays
// valid and must not be freed; an unknown code gives null.
const SettingsCommand* OVKQ112BTSetupData::command(const std::string& code) {
    for (const SettingsCommand& c : commands()) {
        if (code == c.code) return &c;
    }
    return nullptr;
}
