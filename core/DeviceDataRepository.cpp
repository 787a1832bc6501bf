/*
 * Queue over a deque: push appends, pop takes from the front, and each change refreshes the public
 * count from the real size.
 */
#include "core/DeviceDataRepository.h"

namespace btframework {

void DeviceDataRepository::push(const std::string& record) {
    records.push_back(record);
    count = static_cast<int>(records.size());
}

std::string DeviceDataRepository::pop() {
    if (records.empty()) return std::string();
    // Moved out first, because pop_front destroys the element.
    std::string oldest = std::move(records.front());
    records.pop_front();
    count = static_cast<int>(records.size());
    return oldest;
}

void DeviceDataRepository::clear() {
    records.clear();
    count = 0;
}

} // namespace btframework
