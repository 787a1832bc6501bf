#pragma once
// What the measurement context needs of the drawing document when it works in
// drawing mode: the drawing data list, the drawing display, the measured-value
// boxes that saving fills, and the record numbers in the drawing file. The
// drawing subsystem implements it and installs its document with setInstance
// (which also installs it as the DrawingViews of the data files). Until then
// there is no document: drawing-mode lists and displays answer null, the
// height comes back unchanged and drawing-mode saving stores nothing.
//
// Display views are tagged 200, 400, 600, ... in picture order; boxes are
// counted from 0 within their view.

#include <string>
#include <vector>

#include "core/DataListColInfo.h"
#include "core/DrawingViews.h"
#include "engine/Types.h"

namespace engine {
class Node;
} // namespace engine

namespace drawing {
class DrawingFileItem;
} // namespace drawing

namespace btframework {

class DrawingDocument : public DrawingViews {
public:
    static constexpr int VIEW_TAG_STEP = 200;

    virtual const DataListColInfo* getDrawingDataListColInfo() = 0;
    virtual engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                                       const DataListColInfo* column, const engine::Size& cellSize) = 0;
    virtual float getDrawingDataListHeight(const std::vector<std::string>& fields, float height) = 0;
    // The display of the latest record over the drawing's pictures.
    virtual engine::Node* createDrawingDisplay(const std::string& record, std::vector<drawing::DrawingFileItem*> items,
                                               const engine::Size& size, std::string name, bool measuring,
                                               float scale) = 0;
    // Tag of the active display view, or 0 when there is none.
    virtual int getActDrawingDisplayViewTag() = 0;
    // The active box within the active view (from 0), 0 when there is none.
    virtual int getActMeasAreaTag() = 0;
    // Shows the record's value in the active box and remembers the fill
    // (measNo, csvNo = index); false when that box was the last of its view.
    virtual bool setMeasValue(std::string& record, int index) = 0;
    // The last fill; false when there was none.
    virtual bool getCollaboData(int& measNo, int& csvNo) = 0;
    // Sets the record number ("no") of a picture's measured-value entry in
    // the drawing file at path and saves the file; false when the file, the
    // picture or the entry is missing or the save failed (a save on the write
    // queue tells its failure when it lands).
    virtual bool setFileRecordNumber(const std::string& path, int picture, int entry, int recordNo) = 0;

    // Box count of each display view of the shown drawing, in picture order.
    virtual std::vector<int> getMeasBoxCounts() = 0;

    static DrawingDocument* getInstance();
    // Installs the document (null removes it). Not owned.
    static void setInstance(DrawingDocument* document);

    ~DrawingDocument() override;
};

} // namespace btframework
