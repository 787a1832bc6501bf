#pragma once
// A report of the report database presented as a data set, so that the data
// lists, the catalogue's sort and the measurement context treat it like a data
// file. Its name, instrument, comment and time come from the report's row; the
// file that stands for it is the report's exported workbook in the storage
// root's "report/" folder; writing it writes the row's instrument fields back.

#include "core/BTData.h"
#include "core/ReaportInfo.h"

namespace btframework {

class ReportData : public BTData {
public:
    static ReportData* create(ReaportInfo& info);
    bool init(ReaportInfo& info);

    std::string getModelID() override;
    std::string getModelName() override;
    std::string getName() override;
    std::string getSerialNo() override;
    std::string getAddress() override;
    // The time from TIMESTAMP and the workbook's size.
    std::string getFileInfo(tm* time, long* size) override;
    std::string getComment() override;
    std::string getCsvFilePath() override;
    std::string getFilePathCustomExtension(std::string ext) override;
    std::string getEditorFilePath() override;
    bool setName(const std::string& fileName, const std::string& comment) override;
    int64_t getRecordCount() override;
    void setDeviceInfo(std::string& serialNo, std::string& address) override;
    void setModelName(const std::string& modelName) override;
    void setDrawing(bool drawing) override;
    void setTemplate(bool isTemplate) override;
    bool isDrawing() override;
    bool isTemplate() override;
    bool flash() override;
    void load() override;
    void removeFile() override;
    bool exists() override;

    // Reads the row again and the workbook's size.
    void refresh();

    const ReaportInfo& getInfo() const { return info; }
    // The exported workbook's path; empty when the report's name is not a plain
    // file name (such a name never leads outside the reports folder).
    std::string getWorkbookPath() const;

    // Fills the date and time fields of a "YYYY-MM-DD hh:mm:ss" text into time;
    // fields the text does not reach are left as they were.
    static void parseTimestamp(const std::string& timestamp, tm* time);

    ReportData() = default;

private:
    void readWorkbookSize();

    ReaportInfo info;
    int64_t workbookSize = 0;
    std::string reportFolder;
};

} // namespace btframework
