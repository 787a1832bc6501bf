#pragma once
// What the phrase editor and the phrase importer share: a panel with a title,
// a framed list of rows and a close button, and the rows themselves.
//
// Panel (s = UI scale): the title 4 s from the left and top edges; the body
// starts y0 = 4 s + title height + 4 s below the top; then
//   frame  width  = panel width - 12 s - left gutter
//          height = panel height - y0 - 52 s, lower-left corner (8 s + gutter, 52 s)
//   list   scaled by s, own size frame / s - 2, lower-left (8 s + gutter + s, 52 s + s), z 2
//   close  "button_0.png" 100 s x 48 s, "msgbox.close", centred in the right
//          half of the usable width (panel width - 8 s), 26 s above the bottom
// The gutter is 24 (unscaled) for the editor's group tabs, 0 for the importer.
//
// Rows, in the list's own units (the list is scaled by s, so 24 / s is 24 on
// the screen): a container of the list's width, 24 / s high, tagged; a
// nine-slice button filling it with a label (medium font at 20, white, one
// line, shrunk to row width - 40, left-aligned); optionally a separator line
// of (46, 57, 76), 1.5 x (row height - 4), centred 32 / s from the right end;
// and small pictures scaled to the row height, centred some distance from the
// right end.

#include <string>

#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Layer;
namespace ui {
class Button;
class Layout;
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class PhraseListKit {
public:
    using Handler = engine::ui::Widget::ccWidgetTouchCallback;

    static constexpr float ROW_HEIGHT = 24.0f; // on the screen
    static constexpr float ROW_FONT_SIZE = 20.0f;

    struct Frame {
        engine::Layer* panel = nullptr;
        engine::Label* title = nullptr;
        float titleHeight = 0;
        float bodyTop = 0; // y0, measured down from the panel's top
        engine::ui::ListView* list = nullptr;
        engine::ui::Button* close = nullptr;
    };

    // The panel (named "bg", centred in the visible area) with title, list
    // frame, list ("list") and close button ("close", tag closeTag); not yet
    // framed nor slid in (see DialogKit::present).
    static Frame build(const engine::Size& panelSize, const char* titleKey, float gutter, int closeTag,
                       const Handler& closeHandler);

    // A row with its button (tag, normal and pressed picture, handler) and
    // centred label; `separator` adds the line before the row's end buttons.
    static engine::ui::Layout* addRow(engine::ui::ListView* list, int tag, const std::string& picture,
                                      const std::string& pressed, const std::string& text, bool separator,
                                      const Handler& handler);
    // A picture button on a row, scaled to the row's height and centred
    // `fromRight` list units from the row's right end.
    static engine::ui::Button* addRowButton(engine::ui::Layout* row, const std::string& picture, const char* name,
                                            int tag, float fromRight, const Handler& handler);
    // The row's own button and its label, as addRow made them (null when
    // missing).
    static engine::ui::Button* rowButton(engine::Node* row);
    static engine::Label* rowLabel(engine::Node* row);
};

} // namespace btframework
