// The Q112 memory download into its two targets against the instrument's
// simulator: a CSV data set of model Q112 and a ".mrv2" report text file,
// checked byte for byte; no file for an empty memory or an unfinished
// ".mrv2" download, and no empty data set left by a link lost before the
// first record.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/BT10Device.h"
#include "core/BTDataManager.h"
#include "core/LinkTestSupport.h"
#include "core/LocalizedString.h"
#include "core/ModelManager.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "models/ModelTestFixture.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTCsvHeaders.h"
#include "sim/OVKQ112BTSimulator.h"
#include "support/LandedFiles.h"

namespace {

using O = OVKQ112BT::Outcome;
using Sim = sim::OVKQ112BTSimulator;
namespace fs = std::filesystem;

// n continuity results numbered 1 to n.
std::vector<std::string> continuity(int n) {
    std::vector<std::string> r;
    // The value is not padded and repeats every hundred records: 5 gives "0.5", 100 gives "0.0"
    // and 105 gives "0.5" again. The record number and time therefore have to tell such records
    // apart.
    for (int i = 1; i <= n; ++i) r.push_back(Sim::memoryRecord(i, "5", "00", {"0." + std::to_string(i % 100)}));
    return r;
}
// The time the simulator stores with result i.
std::string timeOf(int i) {
    char t[16];
    // Minutes carry into the hour, which stays between 10 and 19: 5 gives 10:05:00, 61 gives
    // 11:01:00, 1000 gives 16:40:00, and 600 wraps round to 10:00:00.
    std::snprintf(t, sizeof t, "%02d:%02d:00", 10 + i / 60 % 10, i % 60);
    return t;
}

std::string readFile(const std::string& path) { return testsupport::readLanded(path); }

// Puts one simulated instrument on the fixture's host and hands each test a connected device. The
// model outlives a single test, so tests judge a download by its outcome, its path and the files
// in the folder.
class OVKQ112BTDownloadFilesTest : public linktest::LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
        btframework::LocalizedString::reset();
        // expectedCsv repeats this serial number and address in its first line, so they have to
        // change together.
        instrument = std::make_shared<Sim>("2212001", "AA:12");
        host->addPeripheral(instrument);
        // The data file's body comes from the registered model (one per process).
        std::string key = "OVKQ112BT";
        model = dynamic_cast<OVKQ112BT*>(btframework::ModelManager::getModel(key));
        if (!model) {
            model = OVKQ112BT::create();
            // Registration happens once; later tests in the same process find this model through
            // getModel and skip the block.
            ASSERT_TRUE(btframework::ModelManager::registerModel(model));
        }
        // The test holds its own reference while it runs, and TearDown gives it back.
        model->retain();
        std::string serial = "2212001", address = "AA:12";
        device = model->createDevice(serial, address);
        ASSERT_NE(device, nullptr);
        device->connect();
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getStatus() == btframework::CONNECTED; }, 5.0));
        run(device, 1.2);
        // The path ends in a slash, so tests append a bare file name to it.
        folder = btframework::BTDataManager::getInstance(false)->getStorageRoot() + "Q112/";
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an assertion in SetUp has failed, so the pointer can
        // still be null here.
        if (model) model->release();
        LinkFixture::TearDown();
    }
    // Call it after startDownload. True only means that the model has left Busy, which a failed
    // download does too, so callers check the outcome separately. False means the time ran out;
    // seconds are simulated, in steps of 0.05.
    bool finish(double seconds = 600.0) {
        return runUntil(
            device, [&] { return model->getOutcome() != O::Busy; }, seconds, 0.05f);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        // With an error code the iterator of a missing folder is simply empty instead of throwing.
        // A download that never made the folder thus counts as no files. The order of the names is
        // unspecified.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
        return out;
    }
    // Gives the link 10 seconds to come back by itself before asking for a connection, then waits
    // up to 10 more. It does not restart the download.
    bool reconnect() {
        if (runUntil(
                device, [&] { return device->getStatus() == btframework::CONNECTED; }, 10.0))
            return true;
        device->connect();
        return runUntil(
            device, [&] { return device->getStatus() == btframework::CONNECTED; }, 10.0);
    }

    // The CSV data file of n continuity results.
    static std::string expectedCsv(int n) {
        std::string s = "OVKQ112BT,2212001,AA:12\r\nFileComment,\r\n";
        if (n == 0) return s;
        // The column row follows a blank line and joins the shared head to the columns that belong
        // to continuity alone.
        s += std::string("\r\n") + OVKQ112BTCsvHeaders::table().head + ",CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]\r\n";
        for (int i = 1; i <= n; ++i) {
            // Record 1 reads "1,2026/03/15,10:01:00,-,-,DATA No.1,,2212001,CONT,STBY,0.1,,,". The
            // empty fields at the end are part of the comparison.
            s += std::to_string(i) + ",2026/03/15," + timeOf(i) + ",-,-,DATA No." + std::to_string(i) +
                 ",,2212001,CONT,STBY,0." + std::to_string(i % 100) + ",,,\r\n";
        }
        return s;
    }

    // The ".mrv2" file of n continuity results, dated as its name is.
    static std::string expectedMrv2(const std::string& name, int n) {
        // The date is cut from fixed positions, the year starting at 10 after "OVKQ112BT_": a name
        // with 2024-03-05-07-08-09 gives "2024/03/05 07:08:09". This lets tests compare whole
        // files without fixing the clock. A name too short for these positions makes substr throw.
        const std::string date = name.substr(10, 4) + "/" + name.substr(15, 2) + "/" + name.substr(18, 2) + " " +
                                 name.substr(21, 2) + ":" + name.substr(24, 2) + ":" + name.substr(27, 2);
        std::string s = "[Model]\r\nOVKQ112BT\r\n\r\n[Date]\r\n" + date +
                        "\r\n\r\n[Operator]\r\nOVK Lumbo Advanced\r\n\r\n[Header]\r\nInstallation test report\r\n\r\n"
                        "[Custom_Header]\r\nInstallation test report\r\n\r\n[DATA]\r\n";
        for (int i = 1; i <= n; ++i)
            s += std::to_string(i) + ",ON,2026/03/15 " + timeOf(i) + ",Continuity,,0." + std::to_string(i % 100) +
                 "Ω,,,,,,\r\n";
        return s;
    }

    std::shared_ptr<Sim> instrument;
    OVKQ112BT* model = nullptr;
    btframework::BTDevice* device = nullptr;
    std::string folder;
};

TEST_F(OVKQ112BTDownloadFilesTest, CsvDataSetsOfNoneOneAThousandAndMoreThanTheIndexCanAddress) {
    struct Case {
        int stored;
        int written;
    };
    // Of 1500 stored results the first 1000 are expected, numbered 1 to 1000, and the download
    // still ends as Complete.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1000, 1000}, Case{1500, 1000}}) {
        SCOPED_TRACE(c.stored);
        std::error_code ec;
        // Each round starts without the folder, so the file count below covers this round's
        // download alone.
        fs::remove_all(folder, ec);
        instrument->clearFaults();
        instrument->setMemory(continuity(c.stored));
        // Target 0 is the CSV data set; target 1, used further down, is the ".mrv2" file.
        ASSERT_TRUE(model->startDownload(0));
        ASSERT_TRUE(finish());
        EXPECT_EQ(model->getOutcome(), O::Complete);
        if (c.written == 0) {
            EXPECT_TRUE(files().empty()) << "an empty memory makes no data set";
            EXPECT_EQ(model->getDownloadedPath(), "");
            continue;
        }
        ASSERT_EQ(files().size(), 1u);
        // parent_path drops the final slash, so it is put back before comparing with the folder.
        EXPECT_EQ(fs::path(model->getDownloadedPath()).parent_path().string() + "/", folder);
        EXPECT_EQ(readFile(model->getDownloadedPath()), expectedCsv(c.written));
    }
}

TEST_F(OVKQ112BTDownloadFilesTest, Mrv2FilesOfNoneOneAThousandAndMoreThanTheIndexCanAddress) {
    struct Case {
        int stored;
        int written;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1000, 1000}, Case{1500, 1000}}) {
        SCOPED_TRACE(c.stored);
        std::error_code ec;
        fs::remove_all(folder, ec);
        instrument->clearFaults();
        instrument->setMemory(continuity(c.stored));
        ASSERT_TRUE(model->startDownload(1));
        ASSERT_TRUE(finish());
        EXPECT_EQ(model->getOutcome(), O::Complete);
        if (c.written == 0) {
            EXPECT_TRUE(files().empty()) << "an empty memory makes no file";
            continue;
        }
        ASSERT_EQ(files().size(), 1u);
        // The name carries the time of the download, so it is read from the folder and then
        // supplies the date expected inside the file.
        const std::string name = files().front();
        EXPECT_EQ(readFile(folder + name), expectedMrv2(name, c.written));
    }
}

// A line break inside a stored field stays on its record's line, and the
// files are named by the app's clock: three downloads a second apart in
// simulated time give three files, however fast they run.
TEST_F(OVKQ112BTDownloadFilesTest, Mrv2RecordsStayOnOneLineAndFilesAreNamedByTheAppsClock) {
    std::vector<std::string> memory = continuity(2);
    // The stored text imitates a section heading on a line of its own. Written unchanged, it would
    // split record 3 over three lines and look like a second [DATA] section.
    memory.push_back(Sim::memoryRecord(3, "5", "00", {"0.3\n[DATA]\n9"}));
    instrument->setMemory(memory);
    engine::Clock::setFakeUs(modeltest::fixedClockUs()); // 2024-03-05 07:08:09
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(model->startDownload(1));
        // The app's clock follows the simulated time, 50 ms a step.
        ASSERT_TRUE(runUntil(
            device,
            [&] {
                // The waiting condition also moves the clock, so its step must match the 0.05
                // seconds passed to runUntil below.
                engine::Clock::advanceFakeUs(50000);
                return model->getOutcome() != O::Busy;
            },
            60.0, 0.05f))
            << model->getTransferError();
        ASSERT_EQ(model->getOutcome(), O::Complete);
        // Names resolve to whole seconds, so this extra second keeps the next download from
        // getting the same name.
        engine::Clock::advanceFakeUs(1000000);
    }
    engine::Clock::clearFake();
    std::vector<std::string> names = files();
    // The date fields have fixed widths, so alphabetical order is also the order of the downloads.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 3u);
    // The 28 characters stop before the last digit of the seconds. As the clock starts at
    // 07:08:09, the first name must be taken before it reaches 07:08:10.
    EXPECT_EQ(names[0].substr(0, 28), "OVKQ112BT_2024-03-05-07-08-0") << names[0];
    const std::string text = readFile(folder + names[0]);
    // The 8 skips "[DATA]" and its line ending, leaving the records alone to be counted.
    const std::string data = text.substr(text.find("[DATA]\r\n") + 8);
    // Three records give three line feeds; the two breaks stored in record 3 would make it five.
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 3) << data;
    EXPECT_EQ(std::count(data.begin(), data.end(), '\r'), 3) << data;
    EXPECT_NE(data.find("3,ON,2026/03/15 " + timeOf(3) + ",Continuity,,0.3 [DATA] 9Ω,"), std::string::npos) << data;
}

TEST_F(OVKQ112BTDownloadFilesTest, EveryFunctionOfTheSampleMemoryBecomesACsvRecordUnderItsHeaderRow) {
    instrument->setMemory(Sim::sampleMemory());
    ASSERT_TRUE(model->startDownload(0));
    ASSERT_TRUE(finish());
    const std::string text = readFile(model->getDownloadedPath());
    const std::string head = OVKQ112BTCsvHeaders::table().head;
    // Each line is searched for with its line ending, so extra or missing fields at the end of a
    // record fail the test.
    for (const std::string& line : std::vector<std::string>{
             head + ",CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]",
             "1,2026/03/15,10:01:00,-,-,DATA No.1,,2212001,CONT,STBY,0.25,,,",
             "2,2026/03/15,10:02:00,-,-,DATA No.2,,2212001,INSU,STBY,550,,,552,1.00,1.20,500V,,,",
             "3,2026/03/15,10:03:00,-,-,DATA No.3,,2212001,VOLTS,STBY,230,50.0,229,1",
             "4,2026/03/15,10:04:00,-,-,DATA No.4,,2212001,EARTH,STBY,12.5,3W,,,,,,,",
             "5,2026/03/15,10:05:00,-,-,DATA No.5,,2212001,ELB,STBY,22ms,,,,,,231,50.0,,,,,x1,30mA,0°,"})
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line;
}

TEST_F(OVKQ112BTDownloadFilesTest, Mrv2FileIsWrittenWholeOnlyWhenTheLastRecordHasArrived) {
    instrument->setMemory(continuity(4));
    instrument->dropLinkAfter(5, 1.0); // B3, B5, B6 000 and 001 answered; lost as 002 arrives
    ASSERT_TRUE(model->startDownload(1));
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() != btframework::CONNECTED; }, 20.0));
    EXPECT_TRUE(files().empty()) << "nothing is written before the last record";
    // No second startDownload follows: the download under way has to carry on over the new link
    // and still deliver all four records.
    ASSERT_TRUE(reconnect());
    ASSERT_TRUE(finish());
    EXPECT_EQ(model->getOutcome(), O::Complete);
    ASSERT_EQ(files().size(), 1u);
    const std::string name = files().front();
    // Checked first because expectedMrv2 cuts the date out of the name by position.
    ASSERT_EQ(name.size(), std::string("OVKQ112BT_2026-03-15-10-15-02.mrv2").size()) << name;
    EXPECT_EQ(readFile(folder + name), expectedMrv2(name, 4));
    EXPECT_EQ(model->getDownloadedPath(), folder + name);
}

TEST_F(OVKQ112BTDownloadFilesTest, ALinkLostBeforeTheFirstRecordLeavesNoEmptyDataSet) {
    instrument->setMemory(continuity(3));
    instrument->dropLinkAfter(3, 1.0); // lost as B6 000 arrives
    ASSERT_TRUE(model->startDownload(0));
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() != btframework::CONNECTED; }, 20.0));
    ASSERT_TRUE(reconnect());
    ASSERT_TRUE(finish());
    EXPECT_EQ(model->getOutcome(), O::Complete);
    ASSERT_EQ(files().size(), 1u) << "one data set, not an empty one beside it";
    EXPECT_EQ(readFile(model->getDownloadedPath()), expectedCsv(3));
    // The data manager's own list is counted as well as the folder, so an empty set known only to
    // the manager would be noticed too.
    int sets = 0;
    std::string id = "Q112";
    for (auto* data : btframework::BTDataManager::getInstance(false)->getDataList(id, false)) sets += data != nullptr;
    EXPECT_EQ(sets, 1);
}

TEST_F(OVKQ112BTDownloadFilesTest, AFailedCsvDownloadKeepsTheRecordsReadAndItsNoticeNamesThem) {
    std::vector<std::string> memory = continuity(5);
    // Index 3 holds record 4, so three good records come before the failure and one stays unread
    // behind it.
    memory[3] = Sim::memoryRecord(4, "5", "00", {"0.\r\n4"}); // a cut reply: record 4 is never answered
    instrument->setMemory(memory);
    ASSERT_TRUE(model->startDownload(0));
    // The wait is the device's give-up time, turned from milliseconds into seconds, with 10
    // seconds to spare.
    ASSERT_TRUE(finish(btframework::BT10Device::GIVE_UP_MS / 1000.0 + 10.0));
    EXPECT_EQ(model->getOutcome(), O::Failed);
    ASSERT_EQ(files().size(), 1u);
    const std::string name = files().front();
    // Records 1 to 3 stay in a well-formed file; record 5 is not fetched past the one that failed.
    EXPECT_EQ(readFile(folder + name), expectedCsv(3));
    std::string id = "Q112";
    const auto listed = btframework::BTDataManager::getInstance(false)->getDataList(id, false);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at(0)->getName(), name);
    const std::string notice = model->takePendingNotice();
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // notice begins.
    EXPECT_EQ(notice.rfind("The instrument did not answer: B6", 0), 0u) << notice;
    EXPECT_NE(notice.find("\nThe records read so far were kept in\nQ112/\n・" + name + "\n3 of 5 records"),
              std::string::npos)
        << notice;
}

TEST_F(OVKQ112BTDownloadFilesTest, AnUnfinishedMrv2DownloadLeavesNoFile) {
    instrument->setMemory(continuity(5));
    // The bad echoes have to outlast the model's retries, so that the download ends as Failed and
    // not as Complete.
    instrument->badEchoes(1000);
    ASSERT_TRUE(model->startDownload(1));
    ASSERT_TRUE(finish());
    EXPECT_EQ(model->getOutcome(), O::Failed);
    EXPECT_TRUE(files().empty());
    // Unlike a failed CSV download, which keeps what it has read, this one leaves neither a file
    // nor a path to one.
    EXPECT_EQ(model->getDownloadedPath(), "");
}

} // namespace
