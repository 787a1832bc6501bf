#pragma once
// The last value placed into a box: the box's index within the active view
// and the index of the record placed there.

#include "engine/Ref.h"

namespace drawing {

class DrawingCollaboData : public engine::Ref {
public:
    static DrawingCollaboData* create(int measNo, int csvNo) {
        return engine::createAutoreleased<DrawingCollaboData>(measNo, csvNo);
    }
    bool init(int measNo_, int csvNo_) {
        measNo = measNo_;
        csvNo = csvNo_;
        return true;
    }
    int measNo = 0;
    int csvNo = 0;
};

} // namespace drawing
