/*
 * Lets a test steer a measurement context through models whose answers it can change. The models
 * are built on first use, kept in static pointers and shared by the tests of a program, so SetUp
 * puts their hooks back before it asks for a new context. A line comes to a model as text and
 * leaves as a record, and that record's text then decides the beep and, without a marker hook, the
 * mark. Settings store and context are singletons, so the fixture resets both before and after
 * each test.
 */
#pragma once
// A small instrument model for the context tests, registered in the model
// registry under ids that the data-side stand-ins leave free, and a fixture
// with a storage folder, a settings store and a fresh measurement context.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDevice.h"
#include "core/BTDeviceDelegate.h"
#include "core/DeviceFactory.h"
#include "core/LinkTestSupport.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "support/LandedFiles.h"

namespace contexttest {

// Lines "<modelName>,<fields>" become the record "<fields>"; other lines make
// no record. A record with "BEEP" asks for a beep.
class TestModel : public btframework::ModelDelegate, public btframework::BTDeviceDelegate {
public:
    bool init(const char* id, const char* name, bool lengthFraming) {
        modelID = id;
        modelName = name;
        header = "Function,Value,Unit";
        length = lengthFraming;
        return true;
    }

    // Searching backwards from position 0 matches the tag at the very start alone: for VORI107RE
    // the line "VORI107RE,VOLT,1.01,V" gives "VOLT,1.01,V", and a tag further along gives an empty
    // string.
    std::string convertToRecordData(const std::string& line, btframework::BTDevice*) override {
        const std::string tag = modelName + ",";
        return line.rfind(tag, 0) == 0 ? line.substr(tag.size()) : std::string();
    }
    // The makeDevice hook goes before the framing flag, so a test can hand the context a device of
    // its own.
    btframework::BTDevice* createDevice(std::string& serial, std::string& address) override {
        if (makeDevice) return makeDevice(this, serial, address);
        return length ? btframework::DeviceFactory::createBT10Device(this, serial, address)
                      : btframework::DeviceFactory::createBTZ1Device(this, serial, address);
    }
    bool isAutoHold() override { return autoHold; }
    // Builds no node: each overload leaves its word in display and returns null, which lets a test
    // tell the two apart without a screen.
    engine::Node* createDisplay(const std::string&, bool, float) override {
        display = "plain";
        return nullptr;
    }
    engine::Node* createDisplay(const std::string&, bool, bool withBlink, float) override {
        display = withBlink ? "blink on" : "blink off";
        return nullptr;
    }
    bool checkBuzzer(const std::string& record) override { return record.find("BEEP") != std::string::npos; }
    int markerOf(const std::string& record) override { return marker ? marker(record) : MARKER_BY_TEXT; }
    const btframework::DataListColInfo* getDataListColInfo() override {
        // Static, because the caller receives a bare pointer that has to outlive the call. That
        // pointer carries no length, so the row with the null key marks the end.
        static const btframework::DataListColInfo columns[] = {
            {"datalist.datetime", 1.0f, engine::TextHAlignment::CENTER, 10, true},
            {"datalist.value", 1.5f, engine::TextHAlignment::CENTER, 30, true},
            {"datalist.serialno", 0.8f, engine::TextHAlignment::CENTER, 70, false},
            {nullptr, 0, engine::TextHAlignment::LEFT, 0, false}};
        return columns;
    }

    bool length = true;
    bool autoHold = true;
    std::string display; // which display builder the context called last
    std::function<btframework::BTDevice*(TestModel*, std::string&, std::string&)> makeDevice;
    std::function<int(const std::string&)> marker; // null: the words decide
};

// The models, registered once per test program.
inline TestModel* model(const std::string& id) {
    static TestModel* length = nullptr;
    static TestModel* shortFramed = nullptr;
    static TestModel* q111 = nullptr;
    // The three are made together, so the first pointer stands for all of them.
    if (!length) {
        length = engine::createAutoreleased<TestModel>("Q105", "OVKQ105DLBT", true);
        shortFramed = engine::createAutoreleased<TestModel>("Q107", "VORI107RE", false);
        q111 = engine::createAutoreleased<TestModel>("Q111", "DEDA111ZO", true);
        for (TestModel* m : {length, shortFramed, q111}) {
            EXPECT_TRUE(btframework::ModelManager::registerModel(m)) << m->modelID;
        }
    }
    if (id == "Q105") return length;
    if (id == "Q107") return shortFramed;
    // Every id other than Q105 and Q107 ends here, never at null.
    return q111;
}

class ContextFixture : public linktest::LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        engine::FileUtils::getInstance()->setWritablePath(tmp + "/writable/");
        engine::SettingsStore::getInstance()->reloadFrom(tmp + "/writable/");
        btframework::BTContext::destroyInstance();
        for (const char* id : {"Q105", "Q107", "Q111"}) {
            // The models outlive the test, so a hook left set would act in the next one, with
            // captures that may be gone by then.
            TestModel* m = model(id);
            m->autoHold = true;
            m->makeDevice = nullptr;
            m->marker = nullptr;
        }
        context = btframework::BTContext::getInstance();
    }

    // The context goes first, while the simulated host still stands; the base class then drops the
    // phone and its host.
    void TearDown() override {
        btframework::BTContext::destroyInstance();
        engine::Clock::clearFake();
        LinkFixture::TearDown();
        engine::SettingsStore::getInstance()->reloadFrom("");
    }

    std::string root() const { return tmp + "/Documents/OVK-BT/"; }

    // A data set of a registered test model, kept for the test.
    btframework::BTData* dataSet(const std::string& id, std::string serial, std::string address,
                                 std::string fileName = "session.csv") {
        TestModel* m = model(id);
        std::string modelID = m->modelID, name = m->modelName, r = root();
        btframework::BTData* data = btframework::BTData::create(modelID, name, fileName, r);
        data->setDeviceInfo(serial, address);
        return data;
    }

    // What another program reads once the app's writes have landed.
    static std::string readFile(const std::string& path) { return testsupport::readLanded(path); }

    btframework::BTContext* context = nullptr;
};

} // namespace contexttest
