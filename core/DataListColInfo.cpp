/*
 * Counts table rows up to the null title, which must exist.
 */
#include "core/DataListColInfo.h"

namespace btframework {

int DataListColInfo::countColumns(const DataListColInfo* table) {
    int n = 0;
    while (table && table[n].title) ++n;
    return n;
}

} // namespace btframework
