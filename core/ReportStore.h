#pragma once
// What the data catalogue and a report seen as a data set need of the report
// database. The report manager implements it and installs itself with
// setInstance when it opens the database; until then getInstance() answers
// with a store that holds no reports.

#include "core/ReaportInfo.h"
#include "engine/RefVector.h"

namespace btframework {

class BTData;

class ReportStore {
public:
    virtual ~ReportStore();

    // Appends one ReportData per report row (ordered by TEMP_SEQ) to the list.
    virtual void getReportDataList(engine::RefVector<BTData>* list) = 0;
    // Reads the row with that SEQ into info; info stays as it was without one.
    virtual void getReport(int seq, ReaportInfo* info) = 0;
    // TIMESTAMP := local time now; MODEL, SERIAL and ADDRESS := info's.
    virtual void setReportInfo(int seq, const ReaportInfo& info) = 0;
    virtual void deleteReport(int seq) = 0;

    // The installed store, or the empty one.
    static ReportStore* getInstance();
    // Installs a store (null goes back to the empty one). Not owned.
    static void setInstance(ReportStore* store);
};

} // namespace btframework
