/*
 * Writes the editor's views to disk in two stages and, separately, brings a list of records in
 * line with added and deleted boxes. writeEditorFile must come first, since writePictures works
 * from the file it returns. The drawing file is then rewritten each time a view's picture is
 * finished. The callbacks share ownership of the files and slots, so they can still run after
 * writePictures has returned.
 */
#include "screens/DrawingEditorSave.h"

#include <algorithm>

#include "core/BTData.h"
#include "core/DrawViewNativeInterface.h"
#include "core/NativeInterface.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingView.h"
#include "engine/Sprite.h"

namespace drawing {

namespace {
void log(const std::string& line) { btframework::DrawViewNativeInterface::log(line); }
} // namespace

std::shared_ptr<DrawingEditorFile> DrawingEditorSave::writeEditorFile(btframework::BTData* data,
                                                                      const std::vector<DrawingView*>& views) {
    std::string editorPath = data->getEditorFilePath();
    log("SceneDrawingEditor::save() EditorFile:" + editorPath);
    auto editorFile = hold(DrawingEditorFile::create(editorPath, ""));
    // Items are added in the order of the views, so an item's index is also its view's index.
    for (DrawingView* view : views) editorFile->addItem(view->saveToEditorFile(false));
    editorFile->save();
    btframework::NativeInterface::syncFile(editorPath);
    return editorFile;
}

// viewDone is called for each view, including one whose picture could not be started, and in that
// case before this method returns. With no items it is not called and no drawing file is saved.
void DrawingEditorSave::writePictures(btframework::BTData* data, const std::shared_ptr<DrawingEditorFile>& editorFile,
                                      const std::function<void()>& viewDone) {
    const std::string jsonPath = data->getFilePathCustomExtension("json");
    log("SceneDrawingEditor::save() File:" + jsonPath);
    auto drawingFile = hold(DrawingFile::create(jsonPath));
    // A slot is filled when its picture is written; the file is written
    // after each with the views done so far, from the first on.
    auto slots = std::make_shared<engine::RefVector<DrawingFileItem>>();
    auto filled = std::make_shared<std::vector<bool>>(editorFile->items.size(), false);
    // All slots exist before the first picture starts, so views may finish in any order.
    for (size_t i = 0; i < editorFile->items.size(); ++i) slots->pushBack(DrawingFileItem::create());
    const auto fill = [drawingFile, editorFile, slots, filled, viewDone](size_t index, float f,
                                                                         const std::string& path) {
        log("SceneDrawingEditor::save() fileSavedCallback()");
        DrawingFileItem* item = slots->at(index);
        item->editedImage = path;
        item->scale = f;
        for (DrawingFileItemMeas* box : editorFile->items.at(index)->meas) {
            // A copy, so that clearing the text leaves the editor file's own box unchanged.
            DrawingMeasParam param = box->param;
            param.text.clear();
            // Positions follow the picture's scale, width and height do not: at f = 0.5 a box at x
            // = 200 moves to 100 and keeps its width.
            item->addMeas(box->x * f, box->y * f, box->z, box->width, box->height, box->no, param);
        }
        (*filled)[index] = true;
        drawingFile->clear();
        // Stops at the first gap to keep positions equal to view numbers. With views 0 and 2 done
        // only 0 is written; once 1 is done, all three are.
        for (size_t i = 0; i < filled->size() && (*filled)[i]; ++i) drawingFile->addItem(slots->at(i));
        drawingFile->save();
        viewDone();
    };
    for (size_t index = 0; index < editorFile->items.size(); ++index) {
        DrawingEditorFileItem* stored = editorFile->items.at(index);
        log("SceneDrawingEditor::save() call saveEditedImage");
        engine::Size pictureSize;
        if (engine::Sprite* picture = engine::Sprite::create(stored->originalImage))
            pictureSize = picture->getContentSize();
        const float f = editedScale(pictureSize);
        const bool started = DrawingView::saveEditedImage(
            stored, f, false, false, "", static_cast<int>(index), 0,
            [fill, index, f](const std::string& path) { fill(index, f, path); }, true, true, true);
        if (!started) {
            log("SceneDrawingEditor::save() view " + std::to_string(index) + " kept without its picture");
            // The slot has to be filled even without a picture, or the loop in fill would stop
            // here and keep every later view out of the file.
            fill(index, f, std::string());
        }
    }
}

float DrawingEditorSave::editedScale(const engine::Size& picture) {
    const float side = std::max(picture.width, picture.height);
    // Small pictures are enlarged: half of EDITED_SIDE gives 2, twice gives 0.5. A picture that
    // could not be loaded has no size and gets 1, which also avoids dividing by zero.
    return side > 0 ? EDITED_SIDE / side : 1.0f;
}

// Deleted positions refer to the old list, inserted ones to the list as it grows, in the order
// given. Records A B C D with 1 and 3 deleted become A C; inserting at 0 and 2 then gives empty,
// A, empty, C.
void DrawingEditorSave::applyChangeLists(std::vector<std::string>& records, const std::vector<unsigned>& deleted,
                                         const std::vector<unsigned>& inserted) {
    std::vector<unsigned> highestFirst(deleted);
    // Erasing from the highest position down leaves the lower ones still to come valid.
    std::sort(highestFirst.rbegin(), highestFirst.rend());
    // A position listed twice would otherwise also erase the record that moved into its place.
    // This works because equal values are neighbours after the sort.
    highestFirst.erase(std::unique(highestFirst.begin(), highestFirst.end()), highestFirst.end());
    for (unsigned position : highestFirst)
        if (position < records.size()) records.erase(records.begin() + position);
    // An insertion past the end pads with empty records, so the box there
    // still gets its own record.
    for (unsigned position : inserted) {
        // Two records and position 5 give five records, then the new one as the sixth. A position
        // equal to the size just appends.
        if (position > records.size()) records.resize(position);
        records.insert(records.begin() + position, std::string());
    }
}

} // namespace drawing
