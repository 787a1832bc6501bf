#pragma once
// What the drawing data file's writer needs of the current drawing: how many
// measured-value boxes each of its pictures holds. The drawing document
// implements it and installs itself with setInstance; until then there is no
// drawing (getInstance() is null) and records are labelled by their number.

#include <vector>

namespace btframework {

class DrawingViews {
public:
    virtual ~DrawingViews();

    // Box count of each display view of the current drawing, in picture order.
    virtual std::vector<int> getMeasBoxCounts() = 0;

    static DrawingViews* getInstance();
    // Installs the drawing (null removes it). Not owned.
    static void setInstance(DrawingViews* views);
};

} // namespace btframework
