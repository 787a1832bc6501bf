#pragma once
// Small builders shared by the list, details and measuring screens: text
// buttons on "button_0.png", picture buttons scaled by the UI scale, plain
// labels, the delete button with its count badge, and the count message of a
// confirmation.
//
//   auto* all = ScreenWidgets::textButton(text("scene.all"), 22 * s, Size(128 * s, 48 * s));
//   ScreenWidgets::bind(all, [this](Ref* r, Type t) { touchButtonCallback(r, t); });

#include <cstddef>
#include <functional>
#include <string>

#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/SceneCommons.h"

namespace engine {
class Label;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace btframework {

class ScreenWidgets {
public:
    using Handler = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;

    // Names of the delete button's children.
    static constexpr const char* DELETE_TEXT = "text";
    static constexpr const char* DELETE_BADGE = "badge";
    static constexpr const char* DELETE_COUNT = "count";

    ScreenWidgets() = delete;

    // The three-area layout of a list screen: contents, header and footer in
    // the clamped visible area, each built by the screen's own draw function.
    template <typename Screen>
    static void drawAreas(Screen* screen) {
        SceneCommons::Areas a = SceneCommons::areas();
        screen->drawContents(a.contents, a.contentsCentre, a.s);
        screen->drawHeader(a.header, a.headerCentre, a.s);
        screen->drawFooter(a.footer, a.footerCentre, a.s);
    }

    // A 9-slice button on "button_0.png" (normal picture only) with its title
    // in the title font; size zero keeps the button as big as its picture.
    static engine::ui::Button* textButton(const std::string& title, float fontSize, const engine::Size& size);
    // A button of two pictures, scaled by s.
    static engine::ui::Button* pictureButton(const std::string& normal, const std::string& pressed, float s);
    // Routes the widget's touch events to the handler.
    static void bind(engine::ui::Widget* widget, const Handler& handler);

    // Makes a layer's centre its anchor for positioning and puts it there.
    static void placeByCentre(engine::Node* node, const engine::Vec2& centre);
    // A label at its natural size in the font.
    static engine::Label* label(const std::string& text, const char* font, float size, const engine::Color3B& colour);
    // One line, width wide, its text shrunk to fit when it is wider.
    static engine::Label* fittedLabel(const std::string& text, const char* font, float size,
                                      const engine::Color3B& colour, float width);
    // The measuring screen's model name: " name " in grey at 24 s, shrunk to
    // a third of the header's width, centred at (W / 2, 24 s).
    static engine::Label* modelNameLabel(const std::string& modelName, float headerWidth, float s);
    // A white caption in the title font on a bar along the screen's bottom
    // edge, centred at x in the parent's units, its foot the edge margin
    // (8 dp) above the parent's bottom, which is the screen's.
    static engine::Label* bottomCaption(engine::Node* parent, const std::string& text, float size, float x);
    // The room a record list's columns leave at the row's right end, so
    // that a cell's text (4 in from its column's edge) keeps the edge margin
    // off the screen's edge, which the list reaches; in the list's units,
    // drawn `scale` large.
    static float listRightInset(float scale);
    // A record list's column heading: the text of the title key in the
    // title font at 14, wrapped into (width - 8) x height centred at x,
    // height / 2 of the header, shrunk no lower than legible, else the
    // title's shorter form. The header stands in its place already.
    static engine::Label* columnHeading(engine::Node* header, const char* titleKey, float width, float height, float x,
                                        const engine::Color3B& colour);
    // The texts of a data set's file box, a button drawn at its own scale
    // and 48 units high: the grey "File" caption at a legible size over the
    // set's name and comment (named "name" and "comment", shrunk into the
    // box no lower than legible), 8 dp or more in from the box's left edge; the edit mark at its
    // bottom right.
    static void fillFileBox(engine::ui::Button* box, const std::string& name, const std::string& comment);
    // The width a text takes as a label in the font.
    static float textWidth(const std::string& text, const char* font, float size);

    // The delete button of a list's deletion mode: pictures prefix + "_0/_1/_2.png",
    // own size 160 x 96 and scaled by s, with the label "scene.dodelete"
    // ("text"), the badge ("badge") and the selection count ("count").
    static engine::ui::Button* deleteButton(const std::string& prefix, float s);
    // A deletion-mode footer's "trash_o" delete button, 80 s in from the
    // footer's right end and centred on its height, tagged and bound.
    static engine::ui::Button* addFooterDeleteButton(engine::Node* footer, float s, int tag, const Handler& handler);
    // Enabled with the badge and count shown while count > 0; the label white
    // when enabled, else grey.
    static void updateDeleteBadge(engine::ui::Button* button, std::size_t count);

    // The localised format with its integer placeholder ("%d") replaced by
    // the number; a text without one is returned as it is. The text is never
    // used as a printf format, so a stray "%" in a translation is harmless.
    static std::string formatCount(const std::string& format, long number);
    // formatCount of the key's localised text; for a count of one the text of
    // key + ".one" (the singular form) where the language has it.
    static std::string countText(const std::string& key, long number);
};

} // namespace btframework
