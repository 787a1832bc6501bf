#pragma once
// The sheet screen's header ("header"): the back buttons ("back1", "back2"),
// the report's name and comment ("fileinfo", which opens the file-info
// editor), the export buttons ("export", and "excel" on Android) with the
// export spinner ("export-busy"), the range setup button ("devsetup") and the
// link buttons: "dev1".."dev3" for the linked instrument's state (one shown
// at a time, by showLink), or "dev0" when no instrument is chosen. Every
// button reports to SheetActions::headerButton, which acts by its tag. The
// export and setup buttons start disabled; setExportBusy disables them all,
// and shows the spinner, while an export runs.

#include <string>

#include "engine/LayerColor.h"
#include "engine/Types.h"
#include "screens/SheetActions.h"

namespace engine::ui {
class Button;
} // namespace engine::ui

namespace btframework {

class SheetHeader : public engine::LayerColor {
public:
    static constexpr const char* NAME = "header";
    static constexpr int TAG_BACK = -100;
    static constexpr int TAG_FILE_INFO = -110;
    static constexpr int TAG_SHARE = -140;
    static constexpr int TAG_EXCEL = -150;
    static constexpr int TAG_DEVICE_SETUP = -170;
    static constexpr int TAG_LINK_NONE = 100;
    static constexpr int TAG_LINK_DISCONNECTED = 101;
    static constexpr int TAG_LINK_CONNECTING = 102;
    static constexpr int TAG_LINK_CONNECTED = 103;

    // The header of size at position, scale s; linkText is the linked
    // instrument's "model-serial" (empty: none chosen).
    static SheetHeader* create(const SheetActions& actions, const engine::Size& size, const engine::Vec2& position,
                               float s, const std::string& linkText);

    using engine::LayerColor::init;
    virtual bool init(const SheetActions& actions, const engine::Size& size, const engine::Vec2& position, float s,
                      const std::string& linkText);

    // The file-info button made again for the report's name and comment.
    void showFileInfo(const std::string& name, const std::string& comment, bool enabled);
    // Shows the link button of a device state (0 to 3); other states change nothing.
    void showLink(int status);
    // The link button shown (one of TAG_LINK_*; 0 before any).
    int linkShown() const { return linkShown_; }
    // The spinner shown and the buttons disabled while an export runs.
    void setExportBusy(bool busy);

    // The link button tag of a device's state; 0 for a state outside 0 to 3.
    static int linkTagOf(int status);

private:
    void addButton(engine::ui::Button* b, int tag, const char* name);

    SheetActions actions_;
    float s_ = 1;
    int linkShown_ = 0;
};

} // namespace btframework
