#pragma once
// Voltage, earth and insulation tester Q111 (DEDA111ZO); its link speaks the
// framed protocol with length, with instrument settings written by the app.
//
// Lines (after the tag "DEDA111ZO,"): data lines "DATA,<function>,<info>,
// <sign or AC/DC>,<sign>,<value>[,SAVE|,H][,ON|,OFF]", start and end lines
// ("START,<function>", "END") and panel-state lines "<word>,<state>," for the
// words VRNG (test voltage), WARNING, LED, COMP and BZR. A data line of fewer
// fields, or whose value is no value text, makes no record (LineShapes).
//
// Record: Date,Time,Function,MeasInfo,Range,Value,Unit,Latitude,Longitude,
// Comment1,Comment2,SerialNo,AC/DC, then the ON/OFF flag of the line and, for
// a save or hold line, "SAVE,H". Example (test voltage 500V):
//   DEDA111ZO,DATA,MEGG,MEGG,>,2000
//   -> 2024/05/01,09:30:05,MEGG,MEGG,500V,>2000,MΩ,35.6,139.7,,,SN01,,
// Drawing record: "DEDA111ZO,",Date,Time,Function ("MEGG:500V" for
// insulation),Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo, and
// "END," after a save line.
//
// The instrument's panel state lives in the "meas." keys of the settings
// store (LiveState), shared with the measurement context and the display.

#include <string>
#include <vector>

#include "models/DrawingMeterModel.h"
#include "models/RangeLimit.h"
#include "widgets/MessageBoxDelegate.h"

namespace btframework {
class SettingData;
} // namespace btframework
namespace engine {
class Ref;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

class DEDA111ZO : public DrawingMeterModel, public btframework::MessageBoxDelegate {
public:
    static constexpr const char* TAG = "DEDA111ZO,";

    // Live-state keys.
    static constexpr const char* VRNG = "meas.vrng";
    static constexpr const char* WARNING = "meas.warning";
    static constexpr const char* LED = "meas.led";
    static constexpr const char* COMP = "meas.comp";
    static constexpr const char* BZR = "meas.bzr";
    static constexpr const char* FUNC = "meas.func";
    static constexpr const char* SAVE_STR = "meas.save_str";
    static constexpr const char* B_VRNG = "meas.b_vrng";
    static constexpr const char* B_COMP = "meas.b_comp";
    static constexpr const char* B_FUNC = "meas.b_func";

    // Range codes of the cached limits: 50 V, 125 V, 250 V, 500 V, earth.
    static constexpr int RANGE_CODES[5] = {110, 130, 140, 150, 200};
    static constexpr double EARTH_CEILING = 2099.05;

    static DEDA111ZO* create() { return createModel<DEDA111ZO>(); }
    DEDA111ZO();
    ~DEDA111ZO() override;

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    bool hasBuzzer() override { return true; }
    bool hasSetupView(bool) override { return true; }
    bool isMinMaxEnabled() override { return true; }
    void onBeginTransaction(bool notReport) override;
    void onEndTransaction() override;
    bool checkBuzzer(const std::string& record) override;
    // A line first changes the live state (applyLineState), then the parser
    // makes its record with the state's test voltage.
    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;

    // What a line makes: a data line's record parts, a state line's payload
    // as it came (which is then the record), or nothing.
    struct LineRecord {
        Parsed parts;
        std::optional<std::string> raw;
    };
    // The line parser: the line, the test voltage the live state holds and
    // whether the transaction makes no report in, what it makes out; no clock,
    // host, link or live state.
    static LineRecord parse(const std::string& line, const std::string& testVoltage, bool notReport);
    // The payload of a line that makes something: of this model's tag, not
    // run together with another, of a known shape (LineShapes).
    static std::optional<std::string> payloadOf(const std::string& line);
    // The live state a line's payload changes, before its record is made.
    static void applyLineState(const std::string& payload);

    engine::Node* createDisplay(const std::string& record, bool measuring, bool blink, float frameTime) override;
    std::vector<std::string> displayPictures() const override;

    const btframework::DataListColInfo* getDataListColInfo() override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    std::string createMiniMeasViewText(const std::vector<std::string>& fields) override;

    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoEntry) override;
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;
    // The comparison value of a value text: ">" anything the largest float,
    // a text that does not begin with a number FLT_MIN (no number).
    static float toFloat(const std::string& text);
    // True when the value text lies beyond the limit ("beyond").
    static bool beyondLimit(const std::string& value, const RangeLimit& limit);

    // --- Instrument settings (DEDA111ZOSettings holds the set's rules) ----------
    void createDeviceSetupView(engine::ui::ListView* list, btframework::SettingData* settings, bool flag) override;
    // A new set of the 24 defaults becomes the current set.
    void createData();
    void replaceParam(int index, std::string code, std::string value, int number);
    bool MessageBoxClosing(const btframework::MessageBox* box, MessageBoxResult result) override;
    void touchButtonCallback(engine::Ref* sender, int type);
    btframework::SettingData* getSettings() const { return settings; }
    // The set becomes the current one (retained; the old one released).
    void useSettings(btframework::SettingData* set);

    const RangeLimit& rangeLimit(int code) const;
    bool isNotReportTransaction() const { return notReportTransaction; }

private:
    // The localised name of a function word, the word itself when it has none.
    std::string nameOf(const std::string& word);
    void updateVoltWindow(engine::ui::Layout* window, const btframework::MeasWindowTapCallback& onTap,
                          const std::vector<std::string>& f, bool withUnit, bool autoEntry);
    void updateEarthWindow(engine::ui::Layout* window, const btframework::MeasWindowTapCallback& onTap,
                           const std::vector<std::string>& f, bool withUnit, bool autoEntry);
    void updateMeggWindow(engine::ui::Layout* window, const btframework::MeasWindowTapCallback& onTap,
                          const std::vector<std::string>& f, bool withUnit, int hold, bool autoEntry);

    bool notReportTransaction = false;
    RangeLimit rangeLimits[5];
    btframework::SettingData* settings = nullptr; // retained

    std::string windowKey;
    std::string minText, minUnit, maxText, maxUnit;
    std::string reportTextWithUnit, reportTextWithoutUnit;
    // The record the report texts were last taken from.
    std::string reportRecord_;
};
