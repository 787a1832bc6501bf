#pragma once
// One finger on the screen. Locations are in engine points (design / world
// coordinates, y up); the "InView" variants are the screen (frame) pixels the
// touch arrived with (y down from the top). The GL view makes and updates
// touches; listeners may retain one to keep it past the event.

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;

    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previousLocation_; }
    const Vec2& getStartLocation() const { return startLocation_; }
    // Location minus previous location.
    Vec2 getDelta() const { return location_ - previousLocation_; }
    const Vec2& getLocationInView() const { return locationInView_; }
    const Vec2& getPreviousLocationInView() const { return previousLocationInView_; }
    const Vec2& getStartLocationInView() const { return startLocationInView_; }

    // Used by the GL view: the first call sets all three locations, later calls move it.
    void setTouchInfo(int id, const Vec2& location, const Vec2& locationInView);

private:
    int id_ = 0;
    bool started_ = false;
    Vec2 location_, previousLocation_, startLocation_;
    Vec2 locationInView_, previousLocationInView_, startLocationInView_;
};

} // namespace engine
