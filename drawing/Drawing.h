#pragma once
// The process-wide drawing document of drawing mode: one read-only display
// view per view of the shown drawing file, the active view, the last
// placement of a value, and the drawing data list (column table, cells,
// record-column map). It installs itself as the core's DrawingDocument
// (install()), so the measurement context, the data-file writer and the
// models reach it through the core seam.
//
// View n (from 1) is views[n - 1] and carries the tag 200 n. Every operation
// on the active view first checks that activeView names a view; without one
// it changes nothing and answers its default (null, 0, false, true for
// setMeasValue, the colour (230, 0, 18)).

#include <cstdint>
#include <string>
#include <vector>

#include "core/DrawingDocument.h"
#include "engine/RefVector.h"
#include "engine/Types.h"

namespace engine::ui {
class Layout;
} // namespace engine::ui

namespace drawing {

class DrawingCollaboData;
class DrawingDisplayView;
class DrawingFile;
class DrawingFileItem;

class Drawing : public btframework::DrawingDocument {
public:
    static Drawing* getInstance();
    // Makes the document the core's drawing document.
    static void install();
    // Drops the views and the placement (tests, and a fresh process state).
    void reset();

    engine::Node* createDrawingDisplay(const std::string& record, std::vector<DrawingFileItem*> items,
                                       const engine::Size& areaSize, std::string picturePath, bool newMeasurement,
                                       float scale) override;
    const btframework::DataListColInfo* getDrawingDataListColInfo() override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    virtual int getDrawingRecordColumnIndex(unsigned id);
    float getDrawingDataListHeight(const std::vector<std::string>& fields, float height) override;
    // Shows field 4 + field 5 in the active box; false when it was the view's last.
    bool setMeasValue(std::string& record, int csvNo) override;
    virtual void setMeasVisible(bool number, bool frame, bool value);
    virtual void setMeasAreaByTag(int& tag);
    virtual DrawingCollaboData* getCollaboData();
    virtual bool ExportImageData(std::string& editorFilePath);
    virtual DrawingDisplayView* getActDrawingDisplayView();
    // A new list holding its own reference to each view: the caller releases them.
    virtual std::vector<DrawingDisplayView*> getAllDrawingDisplayView();
    virtual void setActView(int tag);
    virtual int countMeasArea();
    virtual engine::Color3B getActiveFGColor();
    virtual void setActiveFGColor(const engine::Color3B& color);
    int getActMeasAreaTag() override;
    int getActiveViewIndex() const { return activeView_; }

    // DrawingDocument / DrawingViews seams.
    int getActDrawingDisplayViewTag() override;
    bool getCollaboData(int& measNo, int& csvNo) override;
    bool setFileRecordNumber(const std::string& path, int picture, int entry, int recordNo) override;
    std::vector<int> getMeasBoxCounts() override;
    // Counted from the file (kept while it holds what was counted), so that
    // the data file of any drawing is written by its own boxes.
    std::vector<int> getStoredBoxCounts(const std::string& drawingFile) override;
    // Reads the drawing file at path as readings number into it, ahead of
    // them (a screen opening the drawing): while the file stays as read, a
    // reading's record number is written without reading it again.
    void readRecordFile(const std::string& path);

    ~Drawing() override;

private:
    Drawing() = default;
    bool hasActiveView() const;
    // The record-number file as loaded for path: the kept one while the file
    // still holds its last write, else read again.
    DrawingFile* recordFile(const std::string& path);
    void dropRecordFile();

    engine::RefVector<DrawingDisplayView> views_;
    int activeView_ = 0;
    DrawingCollaboData* collaboData_ = nullptr;
    // The drawing file the last reading's record number went into, as written
    // (or as read ahead, retained), with its views' text up to their boxes:
    // the next reading's save neither parses the file nor copies its pictures
    // into a document. recordHeld_ names that write or read (DrawingJson::holdsWrite).
    DrawingFile* recordFile_ = nullptr;
    std::vector<std::string> recordHeads_;
    std::uint64_t recordHeld_ = 0;
    // The box counts last read, of countedFile_ as countedHeld_ names it.
    std::string countedFile_;
    std::uint64_t countedHeld_ = 0;
    std::vector<int> counted_;
};

} // namespace drawing
