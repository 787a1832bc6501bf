#pragma once
// Instrument model Q113, the installation tester with loop and RCD tests.
// Its link speaks the framed protocol with length (BT10Device); it sends no
// commands, has no settings view and no memory download. Its records, data
// file body, data lists and drawing records come from the installation
// testers' shared code with Q113's tables (OVKQ113BTRecords.h, whose Field
// names the record fields).

#include <string>
#include <vector>

#include "models/InstallationTester.h"
#include "models/InstallationWindow.h"
#include "models/OVKQ113BTDisplay.h"
#include "models/RangeLimit.h"

class OVKQ113BT : public InstallationTester {
public:
    static OVKQ113BT* create() { return createModel<OVKQ113BT>(); }
    OVKQ113BT();

    // --- Model core ----------------------------------------------------------------
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    // A measuring transaction (notReport) switches the five limits off; a
    // report transaction reads them from the range settings.
    void onBeginTransaction(bool notReport) override;
    void onEndTransaction() override {}
    void onSuspendTransaction() override {}
    void onResumeTransaction() override {}
    bool isMinMaxEnabled() override { return true; }

    // User limits of the insulation ranges 100 V to 1000 V and of earth resistance.
    RangeLimit insuLimit100V;
    RangeLimit insuLimit250V;
    RangeLimit insuLimit500V;
    RangeLimit insuLimit1000V;
    RangeLimit earthLimit;

    // --- Measurement windows (OVKQ113BTWindows.cpp) ------------------------------
    // updateMeasWindow runs the ten per-Function windows below in this order;
    // each shows its rows for its own Function and removes them for any
    // other (InstallationWindow tells the steps). The automatic RCD sequence
    // keeps no report text: it is entered by a tap only.
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoMark) override;
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;
    static float toFloat(const std::string& value, const std::string& unit);

    using WindowFields = InstallationWindow::Fields;
    using WindowUpdater = InstallationWindow::Updater;
    WindowUpdater _VOLTS_updateMeasWindow;
    WindowUpdater _PHASE_updateMeasWindow;
    WindowUpdater _EARTH_updateMeasWindow;
    WindowUpdater _CONT_updateMeasWindow;
    WindowUpdater _INSU_updateMeasWindow;
    WindowUpdater _SPD_updateMeasWindow;
    WindowUpdater _LOOP_HIGH_updateMeasWindow;
    WindowUpdater _LOOP_ATT_updateMeasWindow;
    WindowUpdater _RCD_updateMeasWindow;
    WindowUpdater _RCD_AUTO_updateMeasWindow;

    // Instrument face (OVKQ113BTDisplay): the face of one record, rebuilt on
    // every frame; its animation state lives in display_ for the model's life.
    engine::Node* createDisplay(const std::string& record, bool, float dt) override {
        return display_.create(record, dt);
    }
    OVKQ113BTDisplay& display() { return display_; }

private:
    OVKQ113BTDisplay display_;
    // The insulation limit of a test voltage text ("500V"); null for none.
    const RangeLimit* insulationLimit(const std::string& voltage) const;
    // --- End of measurement windows ----------------------------------------------
};
