#pragma once
// What every screen shares, kept once: the orientation test, the clamp of the
// screen area to at most 16:9, the list row of one stored data set, the toast,
// and the screen pattern's mechanics.
//
// The screen pattern:
// - Three areas, each a colour layer placed by its centre: the header at the
//   top (64 s high in portrait, 48 s in landscape), the footer at the bottom
//   (96 s) and the contents between them, in the visible area clamped to 16:9
//   (areas()). s is the UI scale (AppShell::getDeviceTypeScale()).
// - Rotation watch (RotationWatch): a screen remembers its orientation,
//   checks it every 0.5 s and listens to "applicationOnSurfaceChanged"; on a
//   change it removes every listener of that event (by name, whoever
//   registered it) and puts a fresh screen of the same state in place
//   without a transition.
// - Leaving: remove the listeners named above, create the next screen, then
//   replace the running scene (the change takes effect at the next frame).
// - Buttons act when a touch ends inside them.
//
// Everything here runs on the engine's main thread.

#include <functional>
#include <string>

#include "engine/TransitionScene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
class Label;
class LayerColor;
class Node;
class Scene;
class Sprite;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace btframework {

class BTData;

class SceneCommons {
public:
    // Event names the screens listen to.
    static constexpr const char* EVENT_SURFACE_CHANGED = "applicationOnSurfaceChanged";
    static constexpr const char* EVENT_FOREGROUND = "applicationWillEnterForeground";
    static constexpr const char* EVENT_BACKGROUND = "applicationDidEnterBackground";
    static constexpr const char* EVENT_EXIT = "applicationExit";
    static constexpr const char* EVENT_MENU_SELECTED = "EVENT_MENU_SELECTED";
    static constexpr const char* EVENT_SELECTED_PICTURE = "EVENT_SELECTED_PICTURE";

    static constexpr const char* TITLE_FONT = "fonts/mplus-1c-medium.ttf";
    static constexpr const char* BODY_FONT = "fonts/mplus-1c-regular.ttf";
    static constexpr float ASPECT_LIMIT = 1.7777778f;

    // Area colours.
    static constexpr engine::Color4B CONTENTS_COLOUR{239, 243, 246, 255};
    static constexpr engine::Color4B BAR_COLOUR{0, 169, 104, 255};
    // The text "scene.unselected" on a link button without an instrument.
    static constexpr engine::Color3B UNSELECTED_RED{237, 28, 36};

    // The three areas of a screen (sizes and centres in world coordinates).
    struct Areas {
        float s = 1;
        bool portrait = true;
        engine::Vec2 origin; // the clamped visible origin
        engine::Size size;   // the clamped visible size
        engine::Size header, contents, footer;
        engine::Vec2 headerCentre, contentsCentre, footerCentre;
    };

    SceneCommons() = delete;

    // True when the visible width is smaller than the visible height (a
    // square counts as landscape).
    static bool isPortrait();
    // Clamps the area to at most 16:9 either way, keeping it centred.
    static void adjustAspect(engine::Size& size, engine::Vec2& origin);
    // The visible area, clamped, cut into header, contents and footer.
    static Areas areas();

    // The list row of one stored data set: a button widget, auto-released and
    // not yet added anywhere (the caller sets its tag and listener).
    static engine::ui::Button* createBTDataListViewRow(BTData* data, const std::string& plate,
                                                       const engine::Size& size);
    static engine::ui::Button* Portrait_createBTDataListViewRow(BTData* data, const std::string& plate,
                                                                const engine::Size& size, float s);
    static engine::ui::Button* Landscape_createBTDataListViewRow(BTData* data, const std::string& plate,
                                                                 const engine::Size& size, float s);

    // A short message sliding up from the bottom edge for 4 s; a newer toast
    // fades the one before out.
    static void openToast(const std::string& text);

    // --- Pieces shared by the screens ---------------------------------------
    // The localised text of a key.
    static std::string text(const char* key);
    // A model name as the plate shows it: without a leading "OVK".
    static std::string plateText(const std::string& modelName);
    // The plate title's font size: base x 4 / the text's length in bytes
    // (base itself for an empty text, which shows nothing anyway).
    static float plateTitleSize(const std::string& text, float base);
    // Size in KB, rounded up: (bytes + 1023) / 1024.
    static long kilobytes(long bytes);
    // How far the plate's title keeps from the ends of "plate_b.png" (and its
    // on/off forms), in the picture's units.
    static constexpr float PLATE_TEXT_INSET = 8.0f;
    // A model plate in a list row: the picture scaled by s with its lower-left
    // corner at lowerLeft (tag -11), and over it a title button of the
    // picture's size that takes no touch (tag -10), title font at 152 s / the
    // title's length, shrunk to stay within the insets.
    static void addPlate(engine::Node* row, const std::string& picture, const engine::Vec2& lowerLeft,
                         const std::string& title, float s);

    // A colour layer of the size, placed by its centre.
    static engine::LayerColor* createArea(const engine::Color4B& colour, const engine::Size& size,
                                          const engine::Vec2& centre);
    // The header title: white, 32 s, left edge 8 in, centre at headerTitleY.
    static engine::Label* addHeaderTitle(engine::Node* header, const std::string& title, float s);
    // Where a header title of 32 s stands: 24 s up, lowered where its
    // tallest glyphs would come within the edge margin of the header's top
    // (the screen's).
    static float headerTitleY(const engine::Node* header, float s);
    // The picture button at the header's right end, bound to the handler
    // (called with the sender and the touch type as an int).
    static engine::ui::Button* addHeaderButton(engine::Node* header, const std::string& normal,
                                               const std::string& pressed, int tag, float s,
                                               const std::function<void(engine::Ref*, int)>& handler);
    // The shadow strip below a header (black 128 fading to 0, 4 high) and the
    // one above a footer (0 fading to black 32, 8 high), added to the screen.
    static void addHeaderShadow(engine::Node* screen, const engine::Size& size, const engine::Vec2& centre);
    static void addFooterShadow(engine::Node* screen, const engine::Size& size, const engine::Vec2& centre);

    // A sprite showing the 12 square frames of a vertical strip picture (cell
    // by cell down the picture, 0.1 s each) for ever.
    static engine::Sprite* createStripAnimation(const std::string& picture, float cell);
    // The spinner: the 32 x 32 frames of "waiting.png".
    static engine::Sprite* createSpinner() { return createStripAnimation("waiting.png", 32); }

    // Registers a listener of the named event bound to the node (it pauses
    // while the node is off stage and ends with it).
    static engine::EventListenerCustom* listen(engine::Node* node, const char* eventName,
                                               const std::function<void(engine::EventCustom*)>& callback);
    // Removes every listener of the named event, whoever registered it.
    static void removeListeners(const char* eventName);

    // Scene replacement; a null next screen is ignored (nothing changes).
    static void replaceScene(engine::Scene* next);
    static void replaceWithFadeWhite(engine::Scene* next, float duration);
    static void replaceWithFade(engine::Scene* next, float duration);
    static void replaceWithSlideInLeft(engine::Scene* next, float duration);
    static void replaceWithSlideInRight(engine::Scene* next, float duration);
    static void replaceWithSlideInTop(engine::Scene* next, float duration);
    static void replaceWithSlideInBottom(engine::Scene* next, float duration);
    static void replaceWithZoomFlip(engine::Scene* next, float duration,
                                    engine::TransitionScene::Orientation orientation);

    // The tag of a touched node (Node::INVALID_TAG for anything else).
    static int tagOf(engine::Ref* sender);

    // Opens a stored data set in its screen (the list screens' openData):
    // busy layer, rotation watch off, then the drawing display, the report
    // sheet or the measuring screen, through a 0.2 s angular zoom-flip. A
    // screen this build does not have yet is announced by a message box, and
    // the list screen stays as it is. When the measuring screen refuses (a
    // transaction runs), the busy layer goes again and restore() is called so
    // the list screen can start its watches anew.
    static void openData(engine::Scene* screen, BTData* data, int code, const std::function<void()>& restore);
    // Opens the measuring screen on the data set's model (open() builds it
    // and puts it on stage) once its display's pictures are decoded
    // (ScreenOpening), a busy layer over the screen meanwhile: the ways back
    // into it from the setup views and the data details.
    static void openMeasuring(engine::Scene* screen, BTData* data, std::function<void()> open);
    // openData's opening, once the busy layer is up (and the pictures in).
    static void openDataNow(engine::Scene* screen, BTData* data, int code, const std::function<void()>& restore,
                            engine::Node* busy);

    // Hands a ".mrv2" data set to other apps, anchored at the row.
    static void openOtherAppsForRow(engine::Node* row, BTData* data);
};

} // namespace btframework
