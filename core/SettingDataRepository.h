#pragma once
// An ordered list of settings. A parameter's position is part of its meaning,
// and several parameters may share one code.

#include <cstddef>
#include <string>
#include <vector>

#include "core/SettingParam.h"

namespace btframework {

class SettingDataRepository : public std::vector<SettingParam> {
public:
    // Appends a copy.
    void push(const SettingParam& param);
    // Copies of the parameters of the code whose value is exactly "on", in list
    // order, then those whose value is exactly "off"; other values are left out.
    SettingDataRepository getByCode(std::string code) const;
    // The parameter at a position, or null past the end: readers that expect a
    // fixed layout use this rather than indexing blindly.
    const SettingParam* getAt(std::size_t index) const;
    // True when the list holds at least count parameters.
    bool hasAtLeast(std::size_t count) const { return size() >= count; }
};

} // namespace btframework
