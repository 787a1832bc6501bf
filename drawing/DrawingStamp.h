#pragma once
// A picture stamp: the stamp picture at its own size as a centred
// nine-patch child; anchor lower-left.

#include <string>

#include "drawing/DrawingItem.h"

namespace drawing {

class DrawingStamp : public DrawingItem {
public:
    static DrawingStamp* create(const std::string& path);
    virtual bool init(const std::string& path);
    using DrawingItem::init;
    const std::string& getPath() const { return path_; }

private:
    std::string path_;
};

} // namespace drawing
