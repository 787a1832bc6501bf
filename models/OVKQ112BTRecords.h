#pragma once
// Model Q112's tables for the installation testers' shared record code: the
// live line rules (InstallationLineConverter), the drawing rules
// (InstallationDrawingRecords) and the data-list texts (InstallationDataList).
//
// Reading line: "OVKQ112BT," then line fields (lf): lf 0 the function code,
// lf 1 the status ("MEAS", "STBY", "START", "END", ...), then values and
// their units in pairs. Record: fields 0 to 8 as every installation tester
// (date, time, latitude, longitude, comment 1, comment 2, serial, Function,
// Status), then per Function (record field = line field; ":" and "+" join
// two line fields with and without a separator):
//   VOLTS      9 L-PE = 2, 10 L-PE Hz = 4, 11 L-N = 6, 12 N-PE = 8   (min 10)
//   EV/VOLTS   9 L1-L2 = 2, 10 L1-L2 Hz = 4, 11 L2-L3 = 6, 12 L3-L1 = 8
//   PHASE      9 mode = 11, 10 rotation = 10, 11 L1-L2 = 2, 12 Hz = 4,
//              13 L2-L3 = 6, 14 L3-L1 = 8                              (min 12)
//   EARTH, EV/EARTH (Function = lf 0, min 4)
//     E-CHECK  9 earth = 3, 10 mode = 2, 11 mains V = 5, 12 Hz = 7,
//              13 L-PE = 9, 14 L-N = 10, 15 wiring = 11, 16 = 12, 17 = 13
//     other    9 earth = 3, 10 mode = 2, 11 buzzer = 7, 12 comp = 9:8,
//              13 live V = 5 (lines of 6 or more fields)
//   CONT       9 = 6, 10 zero adjust = 2, 11 buzzer = 3, 12 comp = 5:4,
//              13 live V = 8 (9 or more fields)                        (min 7)
//   INSU, EV/INSU 9 = 6, 10 output V = 8 (STBY: empty), 11 time = 10,
//              12 1 min = 11, 13 DAR = 13, 14 PI = 14, 15 range = 2,
//              16 buzzer = 3, 17 comp = 5:4, STBY only 18 live V = 8  (min 10)
//   SPD        9 DC = 2, and with 7 or more fields 10 AC = 4, 11 live V = 6
//   ELB (min 18), ELB RAMP (lf 10 "RAMP", min 18), ELB AUTO (lf 10 "AUTO",
//   min 30), EV/ELB (lf 0 "EV/ELB", min 30); values keep their units:
//     9..14    ELB: trip time 16+17; RAMP: trip current 16+17;
//              AUTO: x1/2 0° 16+17, x1/2 180° 18+19, x1 0° 20+21,
//              x1 180° 22+23, ramp 0° 24+25, ramp 180° 26+27;
//              EV/ELB: 9 = 16+17, 10 = 18+19, 13 = 24+25; the rest empty
//     15 L-PE V = 2, 16 Hz = 4, 17 L-PE wiring = 6, 18 L-N wiring = 7,
//     19 wiring = 8, 20 = 9, 21 mode = 10, 22 IΔn = 11, 23 phase = 13,
//     24 warning = 18 (ELB, RAMP) or 29 (AUTO, EV/ELB)
//   EV/CPLT    9 Vtop = 2, 10 Vbase = 4, 11 duty = 6, 12 freq = 8,
//              13 max current = 10, 14 CP state = 12                  (min 13)
//   EV/LOCK    9 lock Ω = 2, 10 lock result = 4, 11 unlock Ω = 5,
//              12 unlock result = 7, 13 warning = 8                    (min 7)
// VOLTS, EV/VOLTS, PHASE, EV/CPLT and EV/LOCK make no record of a START
// line; the others keep it as a record whose Status is "START". End lines
// (status "END") of every code but VOLTS, EV/VOLTS, PHASE and EV/CPLT come
// back without the tag, as the end signal. LOOP HIGH, LOOP ATT and ELB Uc
// records stand only in stored files (the layout of OVKQ113BT's loop records).
// Example: OVKQ112BT,CONT,MEAS,OFF,ON,0.50,PASS,0.12,Ω,0.0 ->
//   <head>,CONT,MEAS,0.12,OFF,ON,PASS:0.50,0.0

#include <cstddef>

#include "models/InstallationTester.h"

class OVKQ112BTRecords {
public:
    static constexpr const char* TAG = "OVKQ112BT,";

    // Record fields the displays and windows read, by Function (those of the
    // Functions both testers write alike from InstallationLineConverter).
    enum Field : std::size_t {
        FUNCTION = InstallationLineConverter::FUNCTION,
        STATUS = InstallationLineConverter::STATUS,
        VALUE = 9, // the main reading of every Function
        VOLTS_L_PE = InstallationLineConverter::VOLTS_L_PE,
        VOLTS_HZ = InstallationLineConverter::VOLTS_HZ,
        VOLTS_L_N = InstallationLineConverter::VOLTS_L_N,
        VOLTS_N_PE = InstallationLineConverter::VOLTS_N_PE,
        PHASE_MODE = 9,
        PHASE_ROTATION = 10,
        PHASE_L1_L2 = 11,
        PHASE_HZ = 12,
        PHASE_L2_L3 = 13,
        PHASE_L3_L1 = 14,
        EARTH_VALUE = 9,
        EARTH_MODE = 10,
        EARTH_BUZZER = 11,
        EARTH_COMP = 12,
        EARTH_LIVE = 13,
        ECHECK_MAINS = 11,
        ECHECK_HZ = 12,
        ECHECK_L_PE = 13,
        ECHECK_L_N = 14,
        ECHECK_WIRING = 15,
        ECHECK_COMP1 = 16,
        ECHECK_COMP2 = 17,
        CONT_VALUE = 9,
        CONT_ZERO = 10,
        CONT_BUZZER = 11,
        CONT_COMP = 12,
        CONT_LIVE = 13,
        INSU_VALUE = InstallationLineConverter::INSU_VALUE,
        INSU_OUTPUT = InstallationLineConverter::INSU_OUTPUT,
        INSU_TIME = InstallationLineConverter::INSU_TIME,
        INSU_1MIN = InstallationLineConverter::INSU_1MIN,
        INSU_DAR = InstallationLineConverter::INSU_DAR,
        INSU_PI = InstallationLineConverter::INSU_PI,
        INSU_RANGE = InstallationLineConverter::INSU_RANGE,
        INSU_BUZZER = 16,
        INSU_COMP = 17,
        INSU_LIVE = 18,
        SPD_DC = InstallationLineConverter::SPD_DC,
        SPD_AC = InstallationLineConverter::SPD_AC,
        SPD_LIVE = 11,
        RCD_VALUE = 9,
        RCD_LPE_V = 15,
        RCD_LPE_HZ = 16,
        RCD_WIRING_LPE = 17,
        RCD_WIRING_LN = 18,
        RCD_WIRING = 19,
        RCD_UL = 20,
        RCD_MODE = 21,
        RCD_IDN = 22,
        RCD_PHASE = 23,
        RCD_WARNING = 24,
        AUTO_HALF_0 = 9,
        AUTO_HALF_180 = 10,
        AUTO_ONE_0 = 11,
        AUTO_ONE_180 = 12,
        AUTO_RAMP_0 = 13,
        AUTO_RAMP_180 = 14,
        EV_RCD_AC_0 = 9,
        EV_RCD_AC_180 = 10,
        EV_RCD_RAMP = 13,
        CPLT_VTOP = 9,
        CPLT_VBASE = 10,
        CPLT_DUTY = 11,
        CPLT_FREQ = 12,
        CPLT_MAX_CURRENT = 13,
        CPLT_STATE = 14,
        LOCK_VALUE = 9,
        LOCK_RESULT = 10,
        UNLOCK_VALUE = 11,
        UNLOCK_RESULT = 12,
        LOCK_WARNING = 13,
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
    };

    static const InstallationLineConverter::Table& lineTable();
    static const InstallationDrawingRecords::Table& drawingTable();
    static const InstallationDataList::ListTable& listTable();
    static const InstallationTester::Tables& tables();
    // Steps of the RCD auto sequence in a drawing conversion.
    static constexpr std::size_t AUTO_STEPS = 6;
};
