#pragma once
// The drawing file: what is needed to show a finished drawing and fill its
// boxes. One compact JSON array, one object per view:
//
//   [{"editedImage":"<JPEG Base64>","editedImage.scale":0.125,
//     "meas":[{"x":125.0,"y":250.0,"z":1,"width":80.0,"height":32.0,"no":3,
//              "text":"","fontSize":14.0,"fontColor":{"r":230,"g":0,"b":18}}]}]
//
// Box "x"/"y" are canvas positions times the scale (edited-picture pixels);
// "width"/"height" canvas units. "editedImage.scale" is always a real; read
// back only from a real within float range, else -1 (the earlier form).
// Loading decodes view n's picture into <writable>"editedImage"<n>"-"<load>".jpeg"
// (a number of its own per load), unless the load keeps the pictures as
// their text (AS_TEXT: for a change of numbers or colours, which saves the
// pictures as they were without writing any scratch file); a box with a
// number out of range is left out and noted in loadErrors.

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/DrawingFileItem.h"
#include "engine/RefVector.h"

namespace drawing {

class DrawingFile : public engine::Ref {
public:
    static DrawingFile* create(std::string filePath) {
        return engine::createAutoreleased<DrawingFile>(std::move(filePath));
    }
    bool init(std::string path) {
        filePath = std::move(path);
        return true;
    }

    void addItem(DrawingFileItem* item) { items.pushBack(item); }
    void clear() { items.clear(); }
    // Writes the whole file atomically (DrawingJson::writeFile); false when
    // the write failed; on the write queue, a failure is told when it lands.
    bool save();
    // The same, the views' text up to their boxes taken from (or first put
    // into) heads; `written` as DrawingJson::writeFile's.
    bool save(std::vector<std::string>& heads, std::uint64_t* written);
    using Pictures = LoadPictures;
    // Appends the views found; false (logged) when nothing could be read.
    // AS_TEXT leaves each view's editedImage empty and keeps its text.
    bool load(Pictures pictures = Pictures::DECODED);
    // The pictures a load kept as text decoded into scratch files, as a load
    // that decodes them would (its own load number in their names): a load
    // spread over two frames.
    void decodeKeptPictures();
    std::string toJson() const;
    // The boxes a load would give each view of the file at path, in view
    // order (empty when the file cannot be read), without its pictures.
    static std::vector<int> boxCounts(const std::string& path);
    // The same text, each view's object up to its boxes taken from heads
    // (made first when heads does not hold one per view): a change of box
    // numbers alone is written without encoding the pictures again.
    std::string toJson(std::vector<std::string>& heads) const;

    std::string filePath;
    engine::RefVector<DrawingFileItem> items;
    // One text per item that load() left out ("view 0 meas 2: "width" out of range").
    std::vector<std::string> loadErrors;

private:
    void noteError(const std::string& error);
};

} // namespace drawing
