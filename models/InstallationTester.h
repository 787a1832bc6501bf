#pragma once
// What the installation testers (OVKQ112BT, OVKQ113BT) share as a model: the
// record side driven by the model's tables (live and drawing conversion,
// markers, CSV body, data list, drawing list), the kept window texts that a
// START line empties, and the RCD auto-sequence state of the drawing
// conversion. A model passes its tables once, at construction:
//   OVKQ113BT() : InstallationTester({"Q113", "OVKQ113BT", HEADER}, OVKQ113BTRecords::tables()) {}

#include <string>
#include <vector>

#include "models/DrawingMeterModel.h"
#include "models/InstallationCsvBody.h"
#include "models/InstallationDataList.h"
#include "models/InstallationDrawingRecords.h"
#include "models/InstallationLineConverter.h"
#include "models/InstallationWindow.h"

class InstallationTester : public DrawingMeterModel {
public:
    struct Tables {
        const InstallationLineConverter::Table& line;
        const InstallationDrawingRecords::Table& drawing;
        const InstallationDataList::ListTable& list;
        const InstallationCsvBody::HeaderTable& csv;
    };

    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;
    // Only the status field makes a marker: a record whose Status is "START"
    // starts a measurement, "END" (or an end line) ends it; marker words
    // inside a serial number or a value leave a record a reading.
    int markerOf(const std::string& record) override;
    // A drawing record is a block marker when its Value (field 4) is "START"
    // or "END"; an auto-sequence reading with its trailing "END" is a reading.
    int drawingMarkerOf(const std::string& record) override;
    bool flashData(std::ostringstream* out, btframework::BTDataRipository* records) override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    float getDataListHeight(const std::vector<std::string>& fields, float height) override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    // No detail panel.
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    std::string createMiniMeasViewText(const std::vector<std::string>& fields) override;

    const InstallationDrawingRecords::AutoState& getRcdAutoState() const { return rcdAuto_; }
    // Empties the kept window texts; a "START" line of the instrument calls it.
    void clearWindowTexts() { windowTexts_.clearKept(); }
    const InstallationWindow::Texts& getWindowTexts() const { return windowTexts_; }
    InstallationWindow::Texts& windowTexts() { return windowTexts_; }

protected:
    InstallationTester(const Identity& identity, const Tables& tables)
        : DrawingMeterModel({identity, tables.line.tag, InstallationLineConverter::LATITUDE}), tables_(tables) {}

    InstallationWindow::Texts windowTexts_;

private:
    Tables tables_;
    InstallationDrawingRecords::AutoState rcdAuto_;
};
