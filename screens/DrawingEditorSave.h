#pragma once
// The files a drawing editor's save writes, in the order the save needs
// them:
//   1. writeEditorFile: the editor file of all views, in one write of the
//      whole file (atomic), so an interrupted save leaves the drawing as it
//      was instead of an empty file; then synced for the host.
//   2. writePictures: one edited picture per view, rendered at editedScale
//      when the engine next renders, and after each the drawing file with
//      the views done so far. Each view has its slot, in view order, so that
//      every view keeps its index in the drawing file (the boxes' records
//      follow the views by it); a view that cannot be rendered fills its
//      slot at once, without a picture, so the save never waits on it.
// The records follow the boxes after the last picture: applyChangeLists.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace btframework {
class BTData;
} // namespace btframework

namespace drawing {

class DrawingEditorFile;
class DrawingView;

class DrawingEditorSave {
public:
    static constexpr float EDITED_SIDE = 500.0f;

    // Writes data's editor file for views; the file, held for the pictures.
    static std::shared_ptr<DrawingEditorFile> writeEditorFile(btframework::BTData* data,
                                                              const std::vector<DrawingView*>& views);
    // Starts each view's picture of editorFile; viewDone is called once per
    // view, after the drawing file was written with it.
    static void writePictures(btframework::BTData* data, const std::shared_ptr<DrawingEditorFile>& editorFile,
                              const std::function<void()>& viewDone);
    // The scale at which a view's edited picture is rendered: its longer
    // side to EDITED_SIDE (1 for an empty picture).
    static float editedScale(const engine::Size& picture);
    // The record changes applied to a record list: removals (each position
    // once, highest first), then insertions, padding with empty records up
    // to an insertion past the end.
    static void applyChangeLists(std::vector<std::string>& records, const std::vector<unsigned>& deleted,
                                 const std::vector<unsigned>& inserted);

    // A reference that callbacks can share: retained here, released with the last copy.
    template <typename T>
    static std::shared_ptr<T> hold(T* object) {
        if (object) object->retain();
        return std::shared_ptr<T>(object, [](T* held) {
            if (held) held->release();
        });
    }
};

} // namespace drawing
