#pragma once
// The 224-byte settings block of model Q112, little-endian, a stored format
// (named settings sets keep it whole). Field offsets:
//
//   0 tag u32 (0x0112B000)          8 languageId u16        13 lcdContrast
//  14 lcdBacklight                 15 autoMemory
//  16+8k insuFunction[k] k=0..9    17+8k insuLock[k] k=0..6
//  20+8k insuUpperLimit[k] u16     22+8k insuComparator[k] u16 (k=0..6)
//  98+i rcdFunction[i] i=0..17    116+j rcdPolarity[j]    118 rcdHalfTime u16
// 130/134/138 earth 2W/3W/E-CHECK flags, 132/136/140 their comparators u16
// 146 contBuzzerLimit u16         150+s evseProgram[s] s=0..9
// 210 evseProgramSwitch; every other byte is reserved and kept as it is.
//
// Test slots k: 0-6 insulation 25, 50, 100, 125, 250, 500, 1000 V;
// 7, 8 insulation 125 V and 250 V on an EVSE; 9 the SPD test.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/InstallationSettingsCodec.h"

struct OVKQ112BTSetupData {
    static constexpr std::size_t SIZE = 224;
    static constexpr std::uint32_t TAG = 0x0112B000;
    enum Offset : std::uint16_t {
        LANGUAGE_ID = 8,
        LCD_CONTRAST = 13,
        LCD_BACKLIGHT = 14,
        AUTO_MEMORY = 15,
        INSU_BASE = 16,
        RCD_FUNCTION = 98,
        RCD_POLARITY = 116,
        RCD_HALF_TIME = 118,
        EARTH_2W = 130,
        EARTH_3W = 134,
        EARTH_ECHECK = 138,
        CONT_BUZZER_LIMIT = 146,
        EVSE_PROGRAM = 150,
        EVSE_PROGRAM_SWITCH = 210,
    };
    static constexpr int TEST_SLOTS = 10;
    static constexpr int INSULATION_VOLTAGES = 7;
    static constexpr int PROGRAM_STEPS = 10;

    std::array<std::uint8_t, SIZE> bytes{};

    static const OVKQ112BTSetupData& defaults();

    std::uint8_t u8(std::size_t offset) const { return bytes[offset]; }
    std::uint16_t u16(std::size_t offset) const { return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8); }
    std::uint32_t u32(std::size_t offset) const {
        return std::uint32_t(u16(offset)) | std::uint32_t(u16(offset + 2)) << 16;
    }
    void setU8(std::size_t offset, std::uint8_t v) { bytes[offset] = v; }
    void setU16(std::size_t offset, std::uint16_t v) {
        bytes[offset] = std::uint8_t(v & 0xFF);
        bytes[offset + 1] = std::uint8_t(v >> 8);
    }

    static constexpr std::size_t insuFunction(int k) { return INSU_BASE + 8 * k; }
    static constexpr std::size_t insuLock(int k) { return INSU_BASE + 1 + 8 * k; }
    static constexpr std::size_t insuUpperLimit(int k) { return INSU_BASE + 4 + 8 * k; }
    static constexpr std::size_t insuComparator(int k) { return INSU_BASE + 6 + 8 * k; }
    static constexpr std::size_t earthComparator(int method) { return EARTH_2W + 2 + 4 * method; }

    // The settings commands, in the order a read sends them.
    static const std::vector<SettingsCommand>& commands();
    static const SettingsCommand* command(const std::string& code);

    bool operator==(const OVKQ112BTSetupData&) const = default;
};
