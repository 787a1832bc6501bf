#pragma once
// The pictures the drawing editor's new views are made on. The add-view
// button opens the picture source picker (tag TAG_PICKER); the host answers
// with "EVENT_SELECTED_PICTURE", and the screen hands the path to picked. A
// picture longer than MAX_SIDE pixels is first rendered down to MAX_SIDE on
// its longer side into "tempImage<n>.png|.jpg" in the writable folder. While
// that runs the busy overlay BUSY_NAME is shown; it offers a way out after
// PICTURE_WAY_OUT, and a picture that never arrives or cannot be loaded
// removes it. The picture ready, the screen is told its path (the overlay
// still shown: the screen removes it once the view is added).

#include <functional>
#include <string>

namespace engine {
class Node;
} // namespace engine

namespace drawing {

class DrawingEditorPictures {
public:
    static constexpr int TAG_PICKER = -13;
    static constexpr float MAX_SIDE = 4093.0f;
    static constexpr const char* BUSY_NAME = "waiting";
    // How long the overlay waits for a picture before it offers a way out.
    static constexpr float PICTURE_WAY_OUT = 10.0f;

    // The picker and the overlay go on screen (which runs the picture's
    // load); ready is given the path of each picture made ready.
    void attach(engine::Node* screen, const std::function<void(const std::string& path)>& ready);

    // The picture source picker (nothing while one is shown).
    void openPicker();
    // The picture reported by the host: the picker closes, the overlay is
    // shown, and the picture loads in a later frame.
    void picked(const std::string& path);

private:
    void load();
    void removeBusy();

    engine::Node* screen_ = nullptr;
    std::function<void(const std::string& path)> ready_;
    std::string pickedPath_;
    unsigned tempImageCount_ = 0;
};

} // namespace drawing
