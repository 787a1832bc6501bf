#pragma once
// The rows and plates that the measurement windows of both installation
// testers (Q112, Q113) share: voltage, phase rotation, earth, insulation,
// surge protector and the RCD window's body. The models add their own field
// numbers, captions and limits (OVKQ112BTWindows.cpp, OVKQ113BTWindows.cpp).
//
// Example, voltage: "lpevButton" (left 64) shows field 9 with "V" and keeps
// the report text; its split twin has the unit label "unit" at x 176.

#include "models/InstallationWindow.h"

class InstallationWindowTables {
public:
    using W = InstallationWindow;
    static constexpr const char* OHM = "Ω";
    static constexpr const char* MEGOHM = "MΩ";
    static constexpr engine::Size SMALL_SIZE{192, 48};

    // --- Voltage: four plates, the first kept ---------------------------------------
    static constexpr W::Element VOLT_ELEMENTS[] = {
        W::caption("function.volt"), W::point("L-PE:", 32),        W::mainPlate("lpevButton", 64),
        W::unit("unit", 176),        W::plate("lpehzButton", 192), W::unit("lpehz_unit", 304),
        W::point("L-N:", 352),       W::plate("lnvButton", 384),   W::unit("lnv_unit", 496),
        W::point("N-PE:", 544),      W::plate("npevButton", 576),  W::unit("npev_unit", 688),
    };
    static constexpr W::PlateField VOLT_PLATES[] = {
        {"lpevButton", InstallationLineConverter::VOLTS_L_PE, "V", "unit"},
        {"lpehzButton", InstallationLineConverter::VOLTS_HZ, "Hz", "lpehz_unit"},
        {"lnvButton", InstallationLineConverter::VOLTS_L_N, "V", "lnv_unit"},
        {"npevButton", InstallationLineConverter::VOLTS_N_PE, "V", "npev_unit"},
    };
    static constexpr W::RowsSpec VOLT_ROWS{"volt0", "volt1", {640, 48}, {640, 48}, {}, VOLT_ELEMENTS, {}};

    // --- Phase rotation: the result word, then three voltages and a frequency --------
    static constexpr W::Element PHASE_ELEMENTS[] = {
        W::caption("function.phase"), W::plate("resultButton", 64, 24, 96, 96, 0, W::AUTO_MARK),
        W::point("L1-L2:", 192),      W::plate("l12vButton", 224),
        W::unit("unit", 336),         W::plate("l12hzButton", 352),
        W::unit("l12hz_unit", 464),   W::point("L2-L3:", 512),
        W::plate("l23vButton", 544),  W::unit("l23v_unit", 656),
        W::point("L3-L1:", 704),      W::plate("l31vButton", 736),
        W::unit("l31v_unit", 848),
    };
    static constexpr W::RowsSpec PHASE_ROWS{"phase0", "phase1", {864, 48}, {864, 48}, {}, PHASE_ELEMENTS, {}};

    // --- Earth: mode line and one plate -----------------------------------------------
    static constexpr W::Element EARTH_CAPTION[] = {W::caption("function.earth")};
    static constexpr W::Element EARTH_ELEMENTS[] = {
        W::subcaption("range", nullptr),
        W::mainPlate("valueButton", 64),
        W::unit("unit", 176),
    };
    static constexpr W::RowsSpec EARTH_ROWS{"earth0",      "earth1",       SMALL_SIZE, SMALL_SIZE,
                                            EARTH_CAPTION, EARTH_ELEMENTS, {}};

    // --- Insulation: held reading, one-minute value, DAR and PI -------------------------
    static constexpr W::Element INSU_CAPTION[] = {W::caption("function.insu")};
    static constexpr W::Element INSU_ELEMENTS[] = {
        W::subcaption("range", nullptr),
        W::mainPlate("valueButton", 64, W::AUTO_MARK | W::MIN_MAX_MARKS),
        W::unit("unit", 176),
        W::point("1min:", 224),
        W::plate("1minButton", 256),
        W::unit("1min_unit", 368),
        W::point("DAR:", 416),
        W::plate("DARButton", 448, 24, 96, 96),
        W::point("PI:", 576),
        W::plate("PIButton", 608, 24, 96, 96),
    };
    static constexpr engine::Size INSU_JOINED{704, 48}, INSU_SPLIT{768, 48};
    static constexpr W::RowsSpec INSU_ROWS{"insu0", "insu1", INSU_JOINED, INSU_SPLIT, INSU_CAPTION, INSU_ELEMENTS, {}};

    // --- Surge protector: DC (kept) and AC --------------------------------------------------
    static constexpr W::Element SPD_ELEMENTS[] = {
        W::caption("SPD", W::Source::LITERAL),
        W::subcaption("range", "1000V"),
        W::point("DC:", 96),
        W::plate("valueButton", 128, 24, 128, 96, 1, W::AUTO_MARK),
        W::unit("unit", 240),
        W::point("AC:", 288),
        W::plate("acButton", 320),
        W::unit("ac_unit", 432),
    };
    static constexpr W::RowsSpec SPD_ROWS{"spd0", "spd1", {384, 48}, {768, 48}, {}, SPD_ELEMENTS, {}};
    static constexpr W::PlateField SPD_PLATES[] = {{"valueButton", InstallationLineConverter::SPD_DC, "V", "unit"},
                                                   {"acButton", InstallationLineConverter::SPD_AC, "V", "ac_unit"}};

    // --- RCD: mode line and one plate whose unit comes from the reading ------------------------
    static constexpr W::Element RCD_ELEMENTS[] = {
        W::subcaption("range", nullptr),
        W::mainPlate("valueButton", 64),
        W::unit("unit", 176),
    };
};
