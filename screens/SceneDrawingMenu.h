#pragma once
// The starting point of drawing mode: pick a picture from the gallery, take a
// photo, or open the drawing templates; the footer holds the menu bar of the
// list screens (given -4, so every tab can be chosen).
//
// A picked or taken picture arrives as "EVENT_SELECTED_PICTURE" with its
// path; the screen locks the orientation to landscape (the editor works in
// landscape only) and on the next frame opens the drawing editor on it,
// after shrinking a picture whose longer side is above 4093 pixels into
// "tempImage.png" / "tempImage.jpg" in the writable folder. The editor
// replaces the menu (every way out of the editor builds its next screen
// anew, so a menu kept below it would pile up on the scene stack). A file
// that is not a picture, or an editor that cannot be made, leaves the menu as
// it was: unsqueezed, unlocked and watching rotation again.
//
// Tags: -10 gallery, -12 camera, -11 templates.

#include <string>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/RotationWatch.h"

namespace engine {
class EventListenerCustom;
} // namespace engine

namespace btframework {

class SceneDrawingMenu : public engine::Scene {
public:
    static constexpr int TAG_PICTURE = -10;
    static constexpr int TAG_TEMPLATE = -11;
    static constexpr int TAG_CAMERA = -12;
    static constexpr float MAX_SIDE = 4093.0f;
    static constexpr const char* BUSY_NAME = "waiting";

    static SceneDrawingMenu* create();

    bool init() override;
    void update(float dt) override;

    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawContents_ModeSelection(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawFooter(const engine::Size& size, const engine::Vec2& centre, float s);
    // Watches rotation and the return to the foreground; either builds the
    // menu anew.
    void handlingRotate();
    // A turn: unused pictures go, and a fresh menu takes the screen.
    void turned();
    void touchButtonCallback_ModeSelection(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void openDrawingEditor(std::string& path);

    // The shrink of a picture of the given pixel size: 4093 / its longer
    // side, or 1 or more when it fits.
    static float shrinkFactor(const engine::Size& pixels);
    // The file the shrunk picture is written to: PNG when the path contains
    // ".png" anywhere, else JPEG.
    static std::string shrunkFileName(const std::string& path);

    const std::string& getPicturePath() const { return picturePath; }

private:
    void rebuild();
    void stopWatching();
    // Undoes what a picture's arrival did (squeeze, lock, no listeners).
    void restoreMenu();
    // The picked picture decoded: the editor opens on it (shrunk first when
    // longer than MAX_SIDE), or the menu stands again when it is none.
    void openPicked(std::string path);

    std::string picturePath;
    RotationWatch rotation_;
    engine::EventListenerCustom* pictureListener = nullptr;
};

} // namespace btframework
