#pragma once
// The drawing editor file: every view's original picture and all its items,
// so that a drawing can be edited again. One compact JSON array, one object
// per view, members in this order, all always written:
//
//   {"fileComment":"...","originalImage":"<JPEG Base64>",
//    "meas":[{"x":10.5,"y":20.0,"z":1,"width":80.0,"height":32.0,"no":0,
//             "text":"","fontSize":14.0,"fontColor":{"r":0,"g":0,"b":0}}],
//    "text":[{...common,"text":"A","fontSize":20.0,"fontColor":{...}}],
//    "stamp":[{...common,"path":"stamp_1.png"}],
//    "textStamp":[{...common,"text":"OK","fontSize":96.0,"fontColor":{...}}],
//    "shape":[{...common,"type":"shape.line","lineWidth":10.0,
//              "lineColor":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},"points":[0.0,100.0,100.0,0.0]}],
//    "freehandImageData":"",
//    "freehand":[{...common,"offsetX":0,"offsetY":0,"ImageData":"<PNG Base64>"}]}
//
// "points" (a line's two ends in its box) is our own addition; readers that
// do not know it ignore it, and without it a line is rebuilt rising.
//
// Loading appends the views found; view n's picture is decoded into
// <writable>"originalImage"<n>"-"<load>".jpeg" and its freehand pictures into
// <writable>"freehandImage"<n>"_"<k>"-"<load>".jpeg", <load> a number of its
// own per load (the "_" keeps the names of views 1 and 11 apart). A picture
// that does not decode leaves an empty path. A load that keeps the pictures
// as their text (AS_TEXT) leaves every path empty and writes no scratch file;
// its save writes the pictures as they were read; decodeKeptPictures() then
// writes them where, and under the names, a whole load of that number would
// (a freehand item without "ImageData" takes the next picture's name, as a
// whole load gives it). An item with a number out
// of range is left out and noted in loadErrors. The last view's "fileComment"
// wins.

#include <cstddef>
#include <string>
#include <vector>

#include "drawing/DrawingEditorFileItem.h"
#include "engine/RefVector.h"

namespace drawing {

class DrawingEditorFile : public engine::Ref {
public:
    static DrawingEditorFile* create(const std::string& filePath, const std::string& fileComment);
    bool init(const std::string& filePath, const std::string& fileComment);

    void addItem(DrawingEditorFileItem* item) { items.pushBack(item); }
    virtual void clear() { items.clear(); }
    // Writes the whole file atomically (DrawingJson::writeFile); false when
    // the write failed; on the write queue, a failure is told when it lands.
    bool save();
    using Pictures = LoadPictures;
    // Appends the views found; false (logged) when nothing could be read.
    bool load(Pictures pictures = Pictures::DECODED);
    // After an AS_TEXT load: decodes the kept pictures as that load would
    // have decoded them whole (so that a load may be spread over two frames).
    void decodeKeptPictures();
    // The same for view n alone (once), so that the views may take a frame each.
    void decodeKeptPictures(std::size_t n);

    // The document save() writes (pictures from the host or as loaded).
    std::string toJson() const;

    // True for an editor file of the drawing templates: one whose own folder
    // is a templates folder (as the catalogue decides), not a path that
    // merely contains the word somewhere.
    static bool isTemplatePath(const std::string& path);
    // The name of view n's decoded freehand picture k in load number `load`.
    static std::string freehandPicturePath(int view, int k, unsigned load);

    std::string filePath;
    std::string fileComment;
    engine::RefVector<DrawingEditorFileItem> items;
    // One text per item that load() left out ("view 0 text 1: "x" out of range").
    std::vector<std::string> loadErrors;

private:
    void noteError(const std::string& error);

    // What an AS_TEXT load leaves for decodeKeptPictures: its load number and,
    // per view, whether its pictures are still to be written and which of its
    // freehand items held "ImageData".
    struct TextView {
        bool pending = false;
        std::vector<bool> freehandHeldData;
    };
    unsigned textLoad_ = 0;
    std::vector<TextView> textViews_;
};

} // namespace drawing
