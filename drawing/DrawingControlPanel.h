#pragma once
// The tool palette of the drawing editor: a panel at the right edge of the
// screen that slides open and closed, with a vertical strip of six tabs
// (measured value, text, shape, stamp, freehand, arrange). The open tab's
// tool panel fills the content area; it decides what a tap on the picture
// adds. The panel keeps the tool settings (font sizes and colours, the
// chosen shape and line, the chosen stamp word), reads them from the settings
// store when made and writes them back with SavePreference().
//
// Button tags (T = the tab's type nibble: 1 measured value, 2 text, 3 shape,
// 4 stamp, 5 freehand, 0 arrange):
//   0x2000 / 0x2001   open / close handle
//   0x1100 .. 0x1600  tabs (type + 0x1000)
//   0x1T00            select all of type T (0: every type)
//   0x2T00 / 0x3T00   add to / remove from the selection (toggles: reported
//                     with their tag when switched on, with 0 when off)
//   0x4T00            delete the selection
//   0x6100 / 0x6200   font size down and up (both buttons the same tag)
//   0xa300            line width down and up
//   0x301..0x303      shape choice (line, rectangle, circle; not reported)
//   0..13             text stamp words (not reported)
//   0x10000 ..        alignment and stacking (see DrawingView)
// At most one toggle is on; any other sub-menu button switches it off.

#include <string>
#include <vector>

#include "drawing/DrawingParam.h"
#include "engine/ui/Layout.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace drawing {

class DrawingControlPanelDelegate;
class DrawingItem;
class DrawingShape;
class DrawingView;
class MenuItem;

class DrawingControlPanel : public engine::ui::Layout {
public:
    static constexpr int TAG_OPEN = 0x2000;
    static constexpr int TAG_CLOSE = 0x2001;
    static constexpr int TAB_BIT = 0x1000;
    static constexpr int SHAPE_LINE = 0x301;
    static constexpr int SHAPE_RECTANGLE = 0x302;
    static constexpr int SHAPE_CIRCLE = 0x303;
    static constexpr float SLIDE_TIME = 0.2f;

    // Settings-store keys.
    // The stamp panel's word labels: their font and name.
    static constexpr const char* STAMP_FONT = "fonts/TanukiMagic.ttf";
    static constexpr const char* STAMP_WORD_NAME = "word";
    static constexpr const char* KEY_MEAS_SIZE = "meas.fontSize";
    static constexpr const char* KEY_MEAS_COLOUR = "meas.fontColor";
    static constexpr const char* KEY_TEXT_SIZE = "text.fontSize";
    static constexpr const char* KEY_TEXT_COLOUR = "text.fontColor";
    static constexpr const char* KEY_STAMP_TAG = "stamp.activeTag";
    static constexpr const char* KEY_TEXT_STAMP_SIZE = "textStamp.fontSize";
    static constexpr const char* KEY_SHAPE_TAG = "shape.activeTag";
    static constexpr const char* KEY_SHAPE_WIDTH = "shape.shape.width";
    static constexpr const char* KEY_SHAPE_COLOUR = "shape.shape.fontColor";

    // The values a size or width control can take.
    static const std::vector<float> FONT_SIZES;
    static const std::vector<float> LINE_WIDTHS;

    struct Settings {
        DrawingMeasParam measParam;
        DrawingTextParam textParam;
        DrawingTextParam textStampParam;
        int activeStampTag = 0;
        engine::ui::Button* activeStampButton = nullptr;
        int activeShapeTag = 0;
        engine::ui::Button* activeShapeButton = nullptr;
        DrawingShapeParamater shapeParam;
    };

    // rect: the strip the panel may cover (240 wide at the right edge).
    static DrawingControlPanel* create(const engine::Rect& rect, DrawingControlPanelDelegate* delegate);
    using Layout::init;
    virtual bool init(const engine::Rect& rect, DrawingControlPanelDelegate* delegate);

    void OpenPanel();
    void ClosePanel();
    bool isOpen() const { return open_; }
    // Shows the tool panel of the type and moves the tab highlight; reports nothing.
    void ChangePanel(int type);
    int getOpenTabTag() const;
    // The tag of the toggle that is on, 0 when none.
    int getActiveSubMenuTag() const;
    DrawingMeasParam getMeasParam() const { return settings.measParam; }
    DrawingTextParam getTextParam() const { return settings.textParam; }
    DrawingTextParam getTextStampParam() const { return settings.textStampParam; }
    const Settings& getSettings() const { return settings; }
    engine::ui::Layout* getToolPanel() const { return toolPanel; }
    // A new shape for the canvas from the chosen shape and line.
    DrawingShape* createShape(DrawingView* view) const;
    // Takes over the look of a tapped canvas item.
    void refreshPanel(DrawingItem* item);
    void SavePreference();

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchSubmenuCallback(engine::Ref* sender);

    // The next step of the table strictly below (down) or above (up) the
    // value; false when there is none.
    static bool stepValue(const std::vector<float>& steps, float value, bool up, float& result);

private:
    void initParameters();
    void initLandscape(const engine::Rect& rect);
    engine::ui::Layout* createToolPanel(int type);
    engine::ui::Layout* createPanelBase(const char* titleKey, int typeNibble);
    void addSection(engine::ui::Layout* panel, const char* labelKey, float y);
    void addValueRow(engine::ui::Layout* panel, float y, int tag, const char* down, const char* up, const char* name,
                     float* value, const std::vector<float>* steps);
    void addValueLabel(engine::ui::Layout* panel, float y, const char* name, float value);
    void addColourButton(engine::ui::Layout* panel, float y, const char* picture, const char* title, int tag,
                         engine::Color3B* colour8, engine::Color4F* colourF);
    void addShapeButtons(engine::ui::Layout* panel);
    void addStampWords(engine::ui::Layout* panel);
    void addArrangeButtons(engine::ui::Layout* panel);
    void slideTo(const engine::Vec2& target);

    DrawingControlPanelDelegate* delegate = nullptr;
    engine::Vec2 openPosition;
    engine::Vec2 closePosition;
    engine::Rect contentRect;
    engine::Sprite* tabHighlight = nullptr;
    engine::ui::Button* activeTab = nullptr;
    engine::ui::Layout* toolPanel = nullptr;
    MenuItem* activeSubMenu = nullptr;
    Settings settings;
    bool open_ = false;
};

} // namespace drawing
