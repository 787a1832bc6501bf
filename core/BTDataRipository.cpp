/*
 * Removes records by position, working on its own copy of the index list.
 */
#include "core/BTDataRipository.h"

#include <algorithm>
#include <functional>

namespace btframework {

void BTDataRipository::remove(std::vector<unsigned int> indices) {
    std::sort(indices.begin(), indices.end(), std::greater<unsigned int>());
    // unique drops only neighbouring repeats, so the sort must come first: 2, 5, 2 becomes 5, 2.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (unsigned int i : indices) {
        if (i < size()) erase(begin() + i);
    }
}

} // namespace btframework
