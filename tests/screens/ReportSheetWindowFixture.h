#pragma once
// The report sheet on the launched app with an instrument linked: opening a
// linked sheet and reading the measurement window's rows back, for the
// window tests of the installation testers.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/BTContext.h"
#include "core/BTDevice.h"
#include "core/ReportData.h"
#include "engine/Label.h"
#include "host/Peripheral.h"
#include "report/ReportManager.h"
#include "screens/SceneNewData.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/ScreenFlowFixture.h"
#include "spreadsheet/SpreadSheetView.h"

namespace screentest {

using btframework::SceneSpreadSheet;

class ReportSheetWindowTest : public ScreenFlowTest {
protected:
    void TearDown() override {
        if (auto* screen = running<SceneSpreadSheet>()) waitFor([&] { return !screen->getBuilder().isBusy(); });
        ScreenFlowTest::TearDown();
    }
    // A new report of the last built-in form, linked to the simulated
    // instrument of the model, its sheet built and the link up.
    SceneSpreadSheet* openLinkedSheet(std::shared_ptr<simhost::Peripheral> instrument, const char* modelName,
                                      std::string serial, std::string address) {
        host->addPeripheral(std::move(instrument));
        launchToNewData<btframework::SceneNewData>();
        return openLinkedReport(modelName, serial, address);
    }
    // The same on the app launched already, the instrument in range.
    SceneSpreadSheet* openLinkedReport(const char* modelName, std::string serial, std::string address) {
        auto* store = btframework::ReportManager::getInstance();
        std::vector<btframework::TemplateInfo> stored;
        store->getTemplates(&stored);
        if (stored.empty()) return nullptr;
        btframework::ReaportInfo info;
        store->getReport(store->createReport(stored.back().seq), &info);
        btframework::ReportData* report = btframework::ReportData::create(info);
        if (!report) return nullptr;
        report->setModelName(modelName);
        report->setDeviceInfo(serial, address);
        report->flash();
        SceneSpreadSheet* screen = SceneSpreadSheet::createWithReportData(report, -5);
        if (!screen) return nullptr;
        director()->replaceScene(screen);
        settled<SceneSpreadSheet>();
        waitFor([&] {
            auto* device = btframework::BTContext::getInstance()->device;
            return screen->getSheetView()->getSheet() && !screen->getChildByName("busy") && device &&
                   device->getStatus() == btframework::BTStatus::CONNECTED;
        });
        return screen->getSheetView()->getSheet() ? screen : nullptr;
    }
    // The window's row of that name (under the sheet's window frame).
    static engine::Node* windowRow(SceneSpreadSheet* screen, const char* row) {
        engine::Node* layout = findByName(screen, "measWindowLayout");
        return layout ? layout->getChildByName(row) : nullptr;
    }
    static std::string plateText(engine::Node* row, const char* plate) {
        engine::Node* p = row ? row->getChildByName(plate) : nullptr;
        auto* value = p ? p->getChildByNameAs<engine::Label>("value") : nullptr;
        return value ? value->getString() : "<none>";
    }
};

} // namespace screentest
