#pragma once
// The root of a screen's node tree, run by the director. A scene covers the
// design area: its content size is the director's design (window) size, its
// anchor the centre with ignore-anchor-for-position on, so setScale and
// setRotation act about the centre of the screen while position (0, 0) keeps
// it over the design area.

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    Scene();
    bool init() override;
};

} // namespace engine
