#pragma once
// kind "button": a plate in one of its three looks, each written as its own
// picture (one line per variant).
//
//   every plate setting, and
//   state=normal|pressed|disabled   pressed darkens and turns the gradient over;
//                                   disabled greys the colours and fades them
// The highlight defaults to a faint white line in the normal look.

#include "tools/assetgen/PlatePainter.h"

namespace assetgen {

class ButtonPainter : public PlatePainter {
public:
    explicit ButtonPainter(const Params& params);
};

} // namespace assetgen
