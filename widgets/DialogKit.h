#pragma once
// The mechanics that the dialogs share: the UI scale and the visible area,
// the panel in the middle of the screen, its title and its "msgbox.png"
// frame, the slide-in from below, rows of text buttons, the standard edit box
// and the edit form (title, edit boxes, a button row) of the text editors.
//
// Every length is a design value times the UI scale s, which a dialog reads
// once (scale()) at the start of its init. A panel is a plain layer placed by
// its centre; lengths inside it are measured from its lower-left corner.

#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Layer;
class Node;
class Ref;
class Sprite;
namespace ui {
class Button;
class EditBox;
class EditBoxDelegate;
} // namespace ui
} // namespace engine

namespace btframework {

class ModalLayer;

class DialogKit {
public:
    using Handler = engine::ui::Widget::ccWidgetTouchCallback;
    using TouchType = engine::ui::Widget::TouchEventType;

    static constexpr const char* TITLE_FONT = "fonts/mplus-1c-medium.ttf";
    static constexpr const char* BODY_FONT = "fonts/mplus-1c-regular.ttf";
    // Overlay of the busy spinner, image viewer, menu and sheet selector.
    static constexpr engine::Color4B DARK_COLOUR{0, 0, 0, 128};
    static constexpr engine::Color4B CLEAR_COLOUR{0, 0, 0, 0};
    static constexpr float SLIDE_IN_TIME = 0.2f;
    // Text buttons of a button row: 100 s by 48 s (wider when the title and
    // its insets need it), title at 22 s.
    static constexpr float BUTTON_WIDTH = 100.0f;
    static constexpr float BUTTON_HEIGHT = 48.0f;
    static constexpr float BUTTON_FONT_SIZE = 22.0f;
    static constexpr float TITLE_FONT_SIZE = 24.0f;
    // The height of a button row at the panel's bottom (its centre at half of it).
    static constexpr float BUTTON_ROW_HEIGHT = 52.0f;
    // How far a title keeps from the left and right edges of "button_0.png"
    // (its rounded corners and frame, in design units at any UI scale: the
    // nine-slice corners are not scaled).
    static constexpr float BUTTON_TEXT_INSET = 10.0f;
    // The edit boxes of the text editors: 400 s by 48 s, at most 100 characters.
    static constexpr float EDIT_WIDTH = 400.0f;
    static constexpr float EDIT_HEIGHT = 48.0f;
    static constexpr int EDIT_MAX_LENGTH = 100;
    // The "msgbox.png" frame is this much wider and higher than its panel
    // (not scaled).
    static constexpr float FRAME_MARGIN = 24.0f;
    // The least gap between an edit form's last box and its button row (not
    // scaled).
    static constexpr float FORM_BUTTON_GAP = 4.0f;

    struct ButtonSpec {
        std::string title;
        int tag;
    };
    struct Field {
        std::string text;
        std::string placeholder;
        int tag;
    };
    struct Form {
        engine::Layer* panel = nullptr;
        float titleHeight = 0;
        std::vector<engine::ui::EditBox*> boxes;
    };

    // The width of a row button (createButton) with that title.
    static float buttonWidth(const std::string& title, float s);
    // The least panel width at which every button of a row fits its slot
    // with a gap of 4 s.
    static float buttonRowWidth(const std::vector<ButtonSpec>& buttons, float s);
    // Keeps a button's title on one line within `width`, centred in the
    // button (a left- or right-aligned title that far from its edge),
    // shrinking it when it is wider; call it once the title and its alignment
    // are set.
    static void fitTitle(engine::ui::Button* button, float width);

    // The UI scale (AppShell::getDeviceTypeScale()).
    static float scale();
    static engine::Rect visibleArea();
    static engine::Vec2 visibleCentre();
    // The localised text of a key ("" when it has none).
    static std::string text(const char* key);
    // True for the one touch phase on which dialog buttons act.
    static bool isRelease(TouchType type) { return type == TouchType::ENDED; }
    // The tag of a touched node (Node::INVALID_TAG for anything else).
    static int tagOf(engine::Ref* sender);

    // A plain layer of that size, placed by its centre at the visible centre.
    static engine::Layer* createPanel(const engine::Size& size);
    // The turning spinner: the twelve 32 x 32 frames of "waiting.png" stacked
    // from the top, 0.1 s each, repeated forever, scaled by s.
    static engine::Sprite* createSpinner(float s);
    // A title label in TITLE_FONT at 24 s (null when the font is missing).
    static engine::Label* createTitle(const std::string& title, float s,
                                      const engine::Color4B& colour = engine::Color4B(255, 255, 255, 255));
    // The height that the layouts give a title: its lines times its font
    // size (0 for none). The app's title font was drawn with a line box of one
    // em, for which the panels are measured; the packaged font that stands in
    // for it has a line box of about 1.45 em, which would push the rows of
    // the fixed-height panels into their button rows.
    static float titleHeight(const engine::Label* title);
    // Puts the title 4 s from the panel's left and top edges, z-order 1.
    static void placeTitle(engine::Node* panel, engine::Label* title, float s);
    // Both of the above; returns the title.
    static engine::Label* addTitle(engine::Node* panel, const std::string& title, float s);
    // A nine-slice "msgbox.png" reaching 12 units beyond each edge of the panel, z-order 0.
    static void addBackground(engine::Node* panel);
    // Moves the panel below the screen and back to where it is over 0.2 s with
    // back-out easing; `done`, when set, runs once it has arrived.
    static void slideIn(engine::Node* panel, const std::function<void()>& done = nullptr);
    // Frames the panel, adds it to the dialog and slides it in.
    static void present(ModalLayer* dialog, engine::Layer* panel, const std::function<void()>& done = nullptr);

    // A nine-slice "button_0.png" button as large as its white title.
    static engine::ui::Button* createTitleButton(const std::string& title, const char* font, float fontSize, int tag,
                                                 const Handler& handler);
    // A nine-slice "button_0.png" button of 100 s by 48 s with a white title in
    // TITLE_FONT at 22 s.
    static engine::ui::Button* createButton(const std::string& title, int tag, float s, const Handler& handler);
    // A "button_0.png" button of that size that catches taps on everything
    // behind a chooser's entries; its picture is fully transparent.
    static engine::ui::Button* createBackdrop(const engine::Size& size, int tag, const Handler& handler);
    // The buttons side by side, each centred in an equal share of the panel's
    // width less 4 s at both sides, at the given height, z-order 1.
    static void addButtonRow(engine::Node* panel, const std::vector<ButtonSpec>& buttons, float centreY, float s,
                             const Handler& handler);
    // The centre height of row `row` (0, 1, ...) of 48 s rows stacked 4 s apart
    // below the title: the first row's top is 8 s + the title's height below
    // the panel's top.
    static float rowCentreY(const engine::Node* panel, float titleHeight, int row, float s);

    // The standard edit box: "input_b.png", 400 s by 48 s, BODY_FONT at the
    // integer part of 20 s for text and placeholder, white text, grey
    // placeholder, at most 100 characters, Done key, single line.
    static engine::ui::EditBox* createEditBox(const std::string& text, const std::string& placeholder, float s,
                                              engine::ui::EditBoxDelegate* delegate);
    // The text editors' dialog: a panel 400 s + 8 s wide and 64 s per field
    // + 52 s + 8 high, the title, one edit box per field (tagged) in the rows
    // below it, the buttons along the bottom, the frame and the slide-in;
    // `done` runs after the slide-in.
    static Form buildForm(ModalLayer* dialog, const std::string& title, const std::vector<Field>& fields,
                          const std::vector<ButtonSpec>& buttons, engine::ui::EditBoxDelegate* delegate,
                          const Handler& handler, const std::function<void()>& done = nullptr);
    // The range editors' dialog: buildForm with one box holding the value
    // (decimal keyboard, opened once the panel has slid in) and OK (1) and
    // Cancel (2); returns the box.
    static engine::ui::EditBox* buildNumberForm(ModalLayer* dialog, const std::string& title, const std::string& value,
                                                engine::ui::EditBoxDelegate* delegate, const Handler& handler);
};

} // namespace btframework
