#pragma once
// Model Q113's tables for the installation testers' shared record code: the
// live line rules (InstallationLineConverter), the drawing rules
// (InstallationDrawingRecords), the data-list texts (InstallationDataList)
// and the CSV header rows (InstallationCsvBody).
//
// Reading line: "OVKQ113BT," then line fields (lf): lf 0 the function word,
// lf 1 the status ("MEAS", "STBY", "START", "END", ...), then values and
// their units in pairs. Record: fields 0 to 8 as every installation tester
// (date, time, latitude, longitude, comment 1, comment 2, serial, Function,
// Status), then per Function (record field = line field; ":" and "+" join
// two line fields with and without a separator):
//   VOLTS      9 L-PE = 2, 10 Hz = 4, 11 L-N = 6, 12 N-PE = 8        (min 10)
//   PHASE      9 rotation = 10, 10 L1-L2 = 2, 11 Hz = 4, 12 L2-L3 = 6,
//              13 L3-L1 = 8                                            (min 11)
//   EARTH      9 earth = 3, 10 mode = 2, 11 live V = 5 (6 or more fields) (min 4)
//   CONT       9 = 7, 10 null = 2, 11 buzzer = 3, 12 PAT = 4:6, 13 mA = 5,
//              14 live V = 9 (10 or more fields)                       (min 8)
//   INSU       9 = 5, 10 output V = 7 (STBY: empty), 11 time = 9,
//              12 1 min = 10, 13 DAR = 12, 14 PI = 13, 15 range = 2,
//              16 PAT = 3:4, STBY only 17 live V = 7                  (min 14)
//   SPD        9 DC = 2, 10 AC = 4 (5 or more fields), 11 live V = 6
//              (7 or more fields)                                      (min 3)
//   LOOP HIGH (lf 0 "HIGH", min 21) and LOOP ATT (lf 0 "ATT", min 25):
//              9 loop = 16, 10 = 18 (k: "k" appended when it holds "."),
//              11 HIGH empty / ATT 20k, 12 HIGH empty / ATT 22,
//              13 noise HIGH 20 / ATT 24, 14 mains V = 2, 15 Hz = 4,
//              16 L-PE = 6, 17 L-N = 7, 18 wiring = 8, 19 limit ("OFF"
//              when lf 9 is empty, else 9;13), 20 protection = 10,
//              21 = 11 + two blanks + 12, 22 mode HIGH 14 + " " + 15 /
//              ATT 14, ATT only 23 pulse = 15
//   RCD (min 18), RCD RAMP (lf 10 "RAMP", min 18), RCD Uc (lf 10 "Uc",
//   min 18), RCD AUTO (lf 10 "AUTO", min 30; the long form from 34);
//   values keep their units; always 29 fields:
//     9..16    RCD, RAMP, Uc: 9 = 16+17, the rest empty;
//              AUTO long: DC 6 mA 0° 30+31, 180° 32+33, x1/2 0° 16+17,
//              x1/2 180° 18+19, x1 0° 20+21, x1 180° 22+23, x5 0° 24+25,
//              x5 180° 26+27; AUTO short: 9 and 10 empty, then the same
//     17 remaining time = 14 (only when empty or its atoi below 31),
//     18 L-PE V = 2, 19 Hz = 4, 20 L-PE wiring = 6, 21 L-N wiring = 7,
//     22 wiring = 8, 23 UL = 9, 24 mode = 10, 25 IΔn = 11,
//     26 type = 12 (Uc: empty), 27 phase = 13 (RCD, RAMP; else empty),
//     28 N-PE flag = 18 (AUTO: 29)
// VOLTS and PHASE make no record of a START line and convert their END
// lines; the others keep a START line as a record whose Status is "START"
// and give their end lines (status "END") back without the tag.
// Example: OVKQ113BT,SPD,MEAS,512,V,230,V -> <head>,SPD,MEAS,512,230

#include <cstddef>

#include "models/InstallationTester.h"

class OVKQ113BTRecords {
public:
    static constexpr const char* TAG = "OVKQ113BT,";

    // Record fields the faces, lists and windows read, by Function (those of
    // the Functions both testers write alike from InstallationLineConverter).
    enum Field : std::size_t {
        FUNCTION = InstallationLineConverter::FUNCTION,
        STATUS = InstallationLineConverter::STATUS,
        VALUE = 9, // the main reading of every Function
        VOLTS_L_PE = InstallationLineConverter::VOLTS_L_PE,
        VOLTS_HZ = InstallationLineConverter::VOLTS_HZ,
        VOLTS_L_N = InstallationLineConverter::VOLTS_L_N,
        VOLTS_N_PE = InstallationLineConverter::VOLTS_N_PE,
        PHASE_ROTATION = 9,
        PHASE_L1_L2 = 10,
        PHASE_HZ = 11,
        PHASE_L2_L3 = 12,
        PHASE_L3_L1 = 13,
        EARTH_VALUE = 9,
        EARTH_MODE = 10,
        EARTH_LIVE = 11,
        CONT_VALUE = 9,
        CONT_NULL = 10,
        CONT_BUZZER = 11,
        CONT_PAT = 12,
        CONT_CURRENT = 13,
        CONT_LIVE = 14,
        INSU_VALUE = InstallationLineConverter::INSU_VALUE,
        INSU_OUTPUT = InstallationLineConverter::INSU_OUTPUT,
        INSU_TIME = InstallationLineConverter::INSU_TIME,
        INSU_1MIN = InstallationLineConverter::INSU_1MIN,
        INSU_DAR = InstallationLineConverter::INSU_DAR,
        INSU_PI = InstallationLineConverter::INSU_PI,
        INSU_RANGE = InstallationLineConverter::INSU_RANGE,
        INSU_PAT = 16,
        INSU_LIVE = 17,
        SPD_DC = InstallationLineConverter::SPD_DC,
        SPD_AC = InstallationLineConverter::SPD_AC,
        SPD_LIVE = 11,
        LOOP_VALUE = InstallationLineConverter::LOOP_VALUE,
        LOOP_PFC = InstallationLineConverter::LOOP_PFC,
        LOOP_PSC = InstallationLineConverter::LOOP_PSC,
        LOOP_L_N = InstallationLineConverter::LOOP_L_N,
        LOOP_NOISE = InstallationLineConverter::LOOP_NOISE,
        LOOP_MAINS = InstallationLineConverter::LOOP_MAINS,
        LOOP_HZ = InstallationLineConverter::LOOP_HZ,
        LOOP_L_PE = InstallationLineConverter::LOOP_L_PE,
        LOOP_L_N_WIRING = InstallationLineConverter::LOOP_L_N_WIRING,
        LOOP_WIRING = InstallationLineConverter::LOOP_WIRING,
        LOOP_LIMIT = InstallationLineConverter::LOOP_LIMIT,
        LOOP_PROT = InstallationLineConverter::LOOP_PROT,
        LOOP_PAIR = InstallationLineConverter::LOOP_PAIR,
        LOOP_MODE = InstallationLineConverter::LOOP_MODE,
        LOOP_PULSE = InstallationLineConverter::LOOP_PULSE,
        RCD_VALUE = 9,
        AUTO_DC_0 = 9,
        AUTO_DC_180 = 10,
        AUTO_HALF_0 = 11,
        AUTO_HALF_180 = 12,
        AUTO_ONE_0 = 13,
        AUTO_ONE_180 = 14,
        AUTO_FIVE_0 = 15,
        AUTO_FIVE_180 = 16,
        RCD_LEFT = 17,
        RCD_LPE_V = 18,
        RCD_LPE_HZ = 19,
        RCD_WIRING_LPE = 20,
        RCD_WIRING_LN = 21,
        RCD_WIRING = 22,
        RCD_UL = 23,
        RCD_MODE = 24,
        RCD_IDN = 25,
        RCD_TYPE = 26,
        RCD_PHASE = 27,
        RCD_NPE_FLAG = 28,
        RCD_FIELDS = 29, // every RCD record has this many fields
    };

    static const InstallationLineConverter::Table& lineTable();
    static const InstallationDrawingRecords::Table& drawingTable();
    static const InstallationDataList::ListTable& listTable();
    static const InstallationCsvBody::HeaderTable& csvHeaders();
    static const InstallationTester::Tables& tables();
    // Steps of the RCD auto sequence in a drawing conversion.
    static constexpr std::size_t AUTO_STEPS = 8;
};
