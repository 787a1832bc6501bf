#pragma once
// What the drawing data file's writer needs of a data set's drawing: how many
// measured-value boxes each of its pictures holds, as stored in the drawing
// file beside the data set (whatever drawing is shown). The drawing document
// implements it and installs itself with setInstance; until then there is no
// drawing (getInstance() is null) and records are labelled by their number.

#include <string>
#include <vector>

namespace btframework {

class DrawingViews {
public:
    virtual ~DrawingViews();

    // Box count of each picture of the drawing stored in drawingFile, in
    // picture order; empty when there is no such drawing.
    virtual std::vector<int> getStoredBoxCounts(const std::string& drawingFile) = 0;

    static DrawingViews* getInstance();
    // Installs the drawing (null removes it). Not owned.
    static void setInstance(DrawingViews* views);
};

} // namespace btframework
