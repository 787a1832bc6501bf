#pragma once
// The header rows of model Q112's data files, one per Function: the common
// head, then the names of that Function's value fields (record fields 9 on).
// Used by the CSV body of live data sets and by the memory download.

#include "models/InstallationCsvBody.h"

class OVKQ112BTCsvHeaders {
public:
    static const InstallationCsvBody::HeaderTable& table();
};
