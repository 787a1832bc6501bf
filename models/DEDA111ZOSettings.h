#pragma once
// The instrument settings of model Q111 as one parameter set of 24, and the
// setup view that edits it (rows built into the setup screen's list, every
// tap reported to DEDA111ZO::touchButtonCallback and handled here).
//
//   index  code sub default   meaning                    value form
//   0      BA   0   on        LED                        on / off
//   1      BB   0   on        buzzer                     on / off
//   2      BC   0   on        insulation comparator      on / off
//   3      BD   0   on        earth comparator           on / off
//   4-7    BE   0   200.0     upper insulation limit     MΩ, 5.0-200.0
//   8      BF   0   2000      upper earth limit          Ω, 210-2000
//   9      BG   0   450.0     upper voltage limit        V, 0.1-450.0
//   10-13  BH   0   0.100 0.100 0.200 0.400  insulation comparator limit, MΩ 0.001-200.000
//   14     BI   0   100.0     earth comparator limit     Ω, 100.0-2000.0
//   15-17  BJ   0-2 on        insulation, earth, voltage function (15 derived)
//   18     BK   0   on        initial mode               on / off
//   19-22  BL   0-3 on        test voltages 50, 125, 250, 500 V
//   23     ""   0   on        upper limits in use (the app's own, never sent)
// The wire texts are BT10SettingDevice's (defaults: BA01 ... BE002000 ...
// BH00000100 ... BJ001 ... BL031).
//
// Apply rules (on Yes in the apply confirmation): with all four test
// voltages off the insulation function (15) goes off, and when earth and
// voltage are off too, voltage (17) comes on; otherwise 15 is on. Then
// "EVENT_APPLY_DEVICE" carries the set.

#include <cstddef>
#include <string>

namespace btframework {
class SettingData;
} // namespace btframework
namespace engine {
class Ref;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

class DEDA111ZO;

class DEDA111ZOSettings {
public:
    static constexpr std::size_t COUNT = 24;
    static constexpr const char* EVENT_APPLY_DEVICE = "EVENT_APPLY_DEVICE";
    static constexpr const char* EVENT_INIT_SETTINGVIEW = "EVENT_INIT_SETTINGVIEW";
    enum Tag : int { LOAD = 101, INITIALISE = 102, APPLY = 103, SAVE = 104 };

    struct Limit {
        int first, last; // parameter indexes
        const char* min;
        const char* max;
        const char* rangeText;
        const char* unit; // " MΩ", " Ω", " V"
    };

    // A new set of the 24 defaults (one reference held by the caller).
    static btframework::SettingData* createDefaults();
    // Inside the set: new value and sub-number, the code only when given;
    // past its end: appended.
    static void replaceParam(btframework::SettingData& set, int index, std::string code, std::string value, int number);
    static void applyRules(btframework::SettingData& set);
    static void dispatch(const char* event, btframework::SettingData* set);
    // The editor bounds of a limit parameter, or null.
    static const Limit* limitOf(int index);

    static void buildView(engine::ui::ListView* list, DEDA111ZO* model);
    static void onTouch(DEDA111ZO* model, engine::Ref* sender, int type);
};
