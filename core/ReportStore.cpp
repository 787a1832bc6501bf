/*
 * Holds the one installed report store and stands in an empty one while none is set, so callers
 * need no null check.
 */
#include "core/ReportStore.h"

namespace btframework {

namespace {

// No report database in this build: no reports, nothing to change.
class EmptyReportStore : public ReportStore {
public:
    void getReportDataList(engine::RefVector<BTData>*) override {}
    void getReport(int, ReaportInfo*) override {}
    void setReportInfo(int, const ReaportInfo&) override {}
    void deleteReport(int) override {}
};

ReportStore*& installed() {
    static ReportStore* store = nullptr;
    return store;
}

} // namespace

ReportStore::~ReportStore() {
    // Only the installed store clears the pointer, so destroying an older one leaves its successor
    // in place.
    if (installed() == this) installed() = nullptr;
}

ReportStore* ReportStore::getInstance() {
    static EmptyReportStore empty;
    return installed() ? installed() : &empty;
}

void ReportStore::setInstance(ReportStore* store) { installed() = store; }

} // namespace btframework
