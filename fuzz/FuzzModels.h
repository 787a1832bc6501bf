#pragma once
// Fresh objects of the fourteen instrument model classes, for harnesses that
// must not carry one input's model state (min/max holds, last readings) into
// the next. Objects are auto-released (FuzzEnvironment::reset drains them).

#include <cstddef>

#include "core/ModelDelegate.h"
#include "host/SimulatedHost.h"

namespace fuzzing {

class FuzzModels {
public:
    // The number of model classes; indexes follow the registry's lookup order.
    static std::size_t count();
    // A new object of model class index % count().
    static btframework::ModelDelegate* make(std::size_t index);
    // Fills the registry once (for code that looks models up by name).
    static void registerAll();
    // For harnesses that run a link: the environment's host made afresh, with
    // no bytes buffered and no address remembered from the input before.
    static simhost::SimulatedHost& freshLink();
};

} // namespace fuzzing
