/*
 * Picks settings out of the list by code or by position.
 */
#include "core/SettingDataRepository.h"

namespace btframework {

void SettingDataRepository::push(const SettingParam& param) { push_back(param); }

SettingDataRepository SettingDataRepository::getByCode(std::string code) const {
    SettingDataRepository out;
    // One pass per value makes the order: "on", "off", "on" comes out as first, third, second
    // entry.
    for (const char* wanted : {"on", "off"}) {
        for (const SettingParam& p : *this) {
            if (p.code == code && p.value == wanted) out.push_back(p);
        }
    }
    return out;
}

const SettingParam* SettingDataRepository::getAt(std::size_t index) const {
    return index < size() ? &(*this)[index] : nullptr;
}

} // namespace btframework
