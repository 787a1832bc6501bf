#pragma once
// One complete set of instrument settings, carried by "EVENT_INIT_SETTINGVIEW"
// and "EVENT_APPLY_DEVICE". The sender owns it; receivers keep the pointer
// while they use it, so the owner must keep it alive until they are done.

#include <cstddef>

#include "core/SettingDataRepository.h"
#include "engine/Ref.h"

namespace btframework {

class SettingData : public engine::Ref {
public:
    // Made directly (an empty list, one reference held by the maker).
    SettingData() = default;
    bool init() { return true; }

    // The parameter at a position, or null past the end of the set.
    const SettingParam* getParam(std::size_t index) const { return params.getAt(index); }

    SettingDataRepository params;
};

} // namespace btframework
