#pragma once
// The side panel of the report sheet screen. It slides in from the right
// over the sheet (0.2 s, ease back out) and carries a strip with the
// open/close button, two tabs and the tools (cut, copy, paste, keyboard,
// zoom out, zoom in). The measured-value tab holds the live-entry settings;
// the text tab offers the instrument's name and serial number, today's date
// in four forms and the user's phrases of the four display groups.
//
// The panel edits no cell: taps go to the delegate. The four settings live
// in the settings store and in the members, which the screen reads at the
// moment of an entry; every change writes both.
//
//   key               stored            member               missing or other
//   "sheet.direction" off, right, down  DIRECTION_OFF/RIGHT/DOWN  right ("down" and "off" exactly)
//   "sheet.auto"      off, on           AUTO_OFF/AUTO_ON     on ("off" exactly is off)
//   "sheet.with.unit" off, on           false/true           true
//   "sheet.hold"      off, min, max     HOLD_OFF/MIN/MAX     off

#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "report/FormPhraseEditorDelegate.h"

namespace engine {
class LayerColor;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace btframework {

class SheetControlPanelDelegate;

class SheetControlPanel : public engine::ui::Layout, public FormPhraseEditorDelegate {
public:
    static constexpr int TAB_MEAS = 0x100;
    static constexpr int TAB_TEXT = 0x200;
    static constexpr int TAB_EMPTY = 0x300;
    static constexpr int TAG_PHRASE_EDITOR = 0x101;
    static constexpr int TAG_FIXED_TEXT = 0x10; // | index
    static constexpr int TAG_TAB_BIT = 0x1000;
    static constexpr int TAG_OPEN = 0x2000;
    static constexpr int TAG_CLOSE = 0x2001;
    static constexpr int TOOL_CUT = 0x4001;
    static constexpr int TOOL_COPY = 0x4002;
    static constexpr int TOOL_PASTE = 0x4003;
    static constexpr int TOOL_KEYBOARD = 0x4004;
    static constexpr int TOOL_ZOOM_OUT = 0x4005;
    static constexpr int TOOL_ZOOM_IN = 0x4006;
    static constexpr int AUTO_OFF = 0x4111;
    static constexpr int AUTO_ON = 0x4112;
    static constexpr int UNIT_OFF = 0x4121;
    static constexpr int UNIT_ON = 0x4122;
    static constexpr int HOLD_OFF = 0x4131;
    static constexpr int HOLD_MIN = 0x4132;
    static constexpr int HOLD_MAX = 0x4133;
    static constexpr int DIRECTION_OFF = 0x4141;
    static constexpr int DIRECTION_RIGHT = 0x4143;
    static constexpr int DIRECTION_DOWN = 0x4144;
    static constexpr float STRIP = 48;
    static constexpr float SLIDE_TIME = 0.2f;

    static constexpr const char* KEY_DIRECTION = "sheet.direction";
    static constexpr const char* KEY_AUTO = "sheet.auto";
    static constexpr const char* KEY_WITH_UNIT = "sheet.with.unit";
    static constexpr const char* KEY_HOLD = "sheet.hold";

    static SheetControlPanel* create(const engine::Rect& rect, SheetControlPanelDelegate* delegate);
    using engine::ui::Layout::init;
    virtual bool init(const engine::Rect& rect, SheetControlPanelDelegate* delegate);

    void OpenPanel();
    void ClosePanel();
    void ChangePanel(int tab, bool force);
    void SetMinMaxEnabled(bool enabled);
    void setDeviceInfo(const std::string& name, const std::string& serial);
    void loadPhrases();
    int getOpenTabTag() const;
    bool isOpen() const { return open_; }

    int getDirectionConfig();
    int getAutoConfig();
    int getHoldConfig();
    bool getWithUnit();
    void setDirectionConfig(int value);
    void setAutoConfig(int value);
    void setHoldConfig(int value);
    void setWithUnit(bool value);

    // The hold code a model takes: 0 off, 1 minimum, 2 maximum.
    static int holdCode(int hold) { return hold == HOLD_MIN ? 1 : hold == HOLD_MAX ? 2 : 0; }
    // The fixed texts of the text tab for a name, a serial number and a date.
    static std::vector<std::string> fixedTexts(const std::string& name, const std::string& serial, const tm& date);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchMeasButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchPhraseButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Reloads the phrases and shows the text tab again.
    bool FormPhraseEditorClosing(FormPhraseEditor* editor, FormPhraseEditorResult result) override;

    // Current settings, as the screen reads them.
    int direction = DIRECTION_RIGHT;
    int autoEntry = AUTO_ON;
    int hold = HOLD_OFF;
    bool withUnit = true;

    const std::vector<std::string>& getFixedTexts() const { return fixed_; }
    const std::vector<std::string>& getPhrases(int group) const { return phrases_[group - 1]; }
    engine::Node* getContent() const { return content_; }

private:
    engine::ui::Button* frameButton(const std::string& picture, const std::string& pressed, int tag);
    // A fresh content layout over the content rectangle, with its title.
    engine::ui::Layout* newContent(const char* titleKey);
    void buildMeasContent();
    void buildTextContent();
    // A text button of the text tab: the picture "<picture>.png" around a white label.
    engine::ui::Button* textButton(const std::string& text, const std::string& picture, int tag, float width);
    void moveTo(const engine::Vec2& target);
    void selectChoice(int tag, const int (&group)[3]);

    SheetControlPanelDelegate* delegate = nullptr;
    engine::Vec2 openPosition;
    engine::Vec2 closedPosition_;
    engine::Rect contentRect;
    bool minMaxEnabled_ = true;
    bool open_ = false;
    engine::LayerColor* highlight_ = nullptr;
    engine::ui::Button* activeTab = nullptr;
    engine::Node* content_ = nullptr;
    std::string deviceName_;
    std::string serialNo;
    std::vector<std::string> fixed_;
    std::vector<std::string> phrases_[4];
};

} // namespace btframework
