// Saving a data set again and again: the file is byte for byte what building
// it anew from the set gives, whatever happened since the last save (records
// appended, edited, deleted, a rename, a new comment, odd records), the set
// answers what reading the file gives, and a save that did not arrive says so.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>

#include "core/BTData.h"
#include "core/DataTestFixture.h"
#include "core/WriteFailureNotice.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "support/FileSizeLimit.h"

using btframework::BTData;
using btframework::WriteFailureNotice;
using namespace std::string_literals;

namespace {

const char* const Q103_HEADER = "Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo";

// The measurement data file built from scratch: the oracle.
struct Fields {
    std::string serialNo, address, comment;
};

std::string builtAnew(const std::string& modelName, const Fields& f, const std::vector<std::string>& records) {
    // Line breaks become blanks, NULs are left out (the reader would stop there).
    auto oneLine = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c != '\0') out += c == '\r' || c == '\n' ? ' ' : c;
        }
        return out;
    };
    std::string text = modelName + "," + f.serialNo + "," + f.address + "\r\n";
    text += "FileComment," + oneLine(f.comment) + "\r\n";
    text += std::string("No,") + Q103_HEADER + "\r\n";
    for (std::size_t i = 0; i < records.size(); ++i) text += std::to_string(i + 1) + "," + oneLine(records[i]) + "\r\n";
    return text;
}

std::string reading(int n) {
    return "2024/03/05,07:08:" + std::to_string(10 + n) + ",AC," + std::to_string(n) + ".0,V,,,,,#1";
}

class DataSaveTest : public coretest::DataFolderTest {
protected:
    BTData* q103(std::string file) {
        std::string id = "Q103", name = "RIRO103VU", r = root();
        return BTData::create(id, name, file, r);
    }
    // What a set answers after a save, against a set that reads the file afresh.
    void expectAnswersAsTheFile(BTData* saved, const std::string& step) {
        BTData* fresh = q103(saved->getName());
        tm savedTime{}, freshTime{};
        long savedSize = 0, freshSize = 0;
        saved->getFileInfo(&savedTime, &savedSize);
        fresh->getFileInfo(&freshTime, &freshSize);
        // A queued save takes the time it was asked for; the file's own time
        // is when its write landed, within a second of it.
        EXPECT_LE(std::abs(std::difftime(std::mktime(&freshTime), std::mktime(&savedTime))), 1.0) << step;
        EXPECT_EQ(savedSize, freshSize) << step;
        EXPECT_EQ(saved->getRecordCount(), fresh->getRecordCount()) << step;
        EXPECT_EQ(saved->getComment(), fresh->getComment()) << step;
        EXPECT_EQ(saved->getSerialNo(), fresh->getSerialNo()) << step;
        EXPECT_EQ(saved->getAddress(), fresh->getAddress()) << step;
        EXPECT_EQ(saved->exists(), fresh->exists()) << step;
    }
};

// A save's failure told by flash() itself: a host that writes at once. On the
// app's queued host the failure is told when the write lands (QueuedSaveTest).
class DirectSaveTest : public DataSaveTest {
protected:
    simhost::HostConfig hostConfig() const override {
        simhost::HostConfig config;
        config.queueWrites = false;
        return config;
    }
};

} // namespace

// Each step changes the set as a screen would and saves it (itself, or through
// setName or setDeviceInfo); the steps run in order on one set, so each starts
// from what the one before wrote.
TEST_F(DataSaveTest, EverySaveWritesWhatBuildingTheFileAnewWrites) {
    struct Step {
        const char* name;
        // Changes the set and the fields the file must show; answers the save's result.
        std::function<bool(BTData*, Fields&)> change;
        int recordCount; // as reading the file counts them
    };
    auto append = [](BTData* d, std::initializer_list<std::string> records) {
        for (const std::string& r : records) d->getRepogitory()->push_back(r);
        return d->flash();
    };
    const std::vector<Step> steps = {
        {"first three records",
         [&](BTData* d, Fields&) {
             return append(d, {reading(1), reading(2), reading(3)});
         },
         3},
        {"one more appended", [&](BTData* d, Fields&) { return append(d, {reading(4)}); }, 4},
        {"saved without a change", [](BTData* d, Fields&) { return d->flash(); }, 4},
        {"a record's comment cell edited",
         [](BTData* d, Fields&) {
             (*d->getRepogitory())[1] = "2024/03/05,07:08:12,AC,2.0,V,,,Board 2,,#1";
             return d->flash();
         },
         4},
        {"appended after the edit",
         [&](BTData* d, Fields&) {
             return append(d, {reading(5), reading(6)});
         },
         6},
        {"an edit of the same length",
         [](BTData* d, Fields&) {
             (*d->getRepogitory())[0][11] = '9';
             return d->flash();
         },
         6},
        {"the first and the last deleted",
         [](BTData* d, Fields&) {
             d->getRepogitory()->remove({0, 5});
             return d->flash();
         },
         4},
        {"appended after the deletion", [&](BTData* d, Fields&) { return append(d, {reading(7)}); }, 5},
        {"renamed with a comment",
         [](BTData* d, Fields& f) {
             f.comment = "East wing";
             return d->setName("renamed.csv", "East wing");
         },
         5},
        {"appended after the rename", [&](BTData* d, Fields&) { return append(d, {reading(8)}); }, 6},
        {"a comment with a line break",
         [](BTData* d, Fields& f) {
             f.comment = "line 1\r\nline 2";
             return d->setName("renamed.csv", "line 1\r\nline 2");
         },
         6},
        {"a record with line breaks",
         [&](BTData* d, Fields&) { return append(d, {"2024/03/05,07:09:00,AC,1,V,,,a\nb,c\rd,#1"}); }, 7},
        {"that record with blanks for its breaks",
         [](BTData* d, Fields&) {
             d->getRepogitory()->back() = "2024/03/05,07:09:00,AC,1,V,,,a b,c d,#1";
             return d->flash();
         },
         7},
        {"a record holding \"No,\"", [&](BTData* d, Fields&) { return append(d, {"No,2024/03/05"}); }, 8},
        {"an empty record", [&](BTData* d, Fields&) { return append(d, {""}); }, 9},
        {"new device information",
         [](BTData* d, Fields& f) {
             std::string serial = "#0099", address = "00:11:22:33:44:55";
             f.serialNo = serial;
             f.address = address;
             d->setDeviceInfo(serial, address);
             return true;
         },
         9},
        {"appended after the device information", [&](BTData* d, Fields&) { return append(d, {reading(9)}); }, 10},
        {"a comment the reader trims",
         [](BTData* d, Fields& f) {
             f.comment = " 'quoted' ";
             return d->setName("renamed.csv", " 'quoted' ");
         },
         10},
        {"appended after the trimmed comment", [&](BTData* d, Fields&) { return append(d, {reading(10)}); }, 11},
        {"a record with a NUL byte (written without it)",
         [&](BTData* d, Fields&) { return append(d, {"2024/03/05,07:10:00,A\0C,1,V,,,,,#1"s}); }, 12},
        {"appended after the NUL byte", [&](BTData* d, Fields&) { return append(d, {reading(11)}); }, 13},
        {"saved again without a change", [](BTData* d, Fields&) { return d->flash(); }, 13},
        {"the NUL record deleted",
         [](BTData* d, Fields&) {
             d->getRepogitory()->remove({11});
             return d->flash();
         },
         12},
        {"every record deleted",
         [](BTData* d, Fields&) {
             d->getRepogitory()->clear();
             return d->flash();
         },
         0},
        {"appended to the empty set", [&](BTData* d, Fields&) { return append(d, {reading(12)}); }, 1},
    };

    BTData* data = q103("set.csv");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The fields as the set holds them now: what the next save writes.
        Fields fields{data->getSerialNo(), data->getAddress(), data->getComment()};
        ASSERT_TRUE(step.change(data, fields));
        const std::string path = data->getCsvFilePath();
        EXPECT_EQ(readFile(path), builtAnew("RIRO103VU", fields, *data->getRepogitory()));
        EXPECT_EQ(data->getRecordCount(), step.recordCount);
        expectAnswersAsTheFile(data, step.name);
    }
    EXPECT_FALSE(std::filesystem::exists(root() + "Q103/set.csv"));
}

TEST_F(DirectSaveTest, ASaveThatDidNotArriveIsReportedAndTheNextOneWritesEverything) {
    BTData* data = q103("set.csv");
    for (int i = 1; i <= 3; ++i) data->getRepogitory()->push_back(reading(i));
    ASSERT_TRUE(data->flash());
    const std::string path = data->getCsvFilePath();
    const std::string before = readFile(path);

    struct Case {
        const char* name;
        std::function<void(BTData*)> change;
    };
    const std::vector<Case> cases = {
        {"an appended record", [](BTData* d) { d->getRepogitory()->push_back(reading(4)); }},
        // Same size and same end as the file on disk: only the whole file tells.
        {"an edit of the same length in the first record", [](BTData* d) { (*d->getRepogitory())[0][11] = '8'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(data);
        host->crashNextWriteAfter(10);
        EXPECT_FALSE(data->flash());
        EXPECT_EQ(readFile(path), before);
        // The set answers from the file again.
        BTData* fresh = q103("set.csv");
        EXPECT_EQ(data->getRecordCount(), fresh->getRecordCount());
    }
    ASSERT_TRUE(data->flash());
    EXPECT_EQ(readFile(path), builtAnew("RIRO103VU", {}, *data->getRepogitory()));
    expectAnswersAsTheFile(data, "after the failed saves");
}

TEST_F(DataSaveTest, ASaveOverAFileThatAnotherProgramChangedWritesTheSetAgain) {
    BTData* data = q103("set.csv");
    data->getRepogitory()->push_back(reading(1));
    ASSERT_TRUE(data->flash());
    writeFile(data->getCsvFilePath(), "RIRO103VU,#5,AA\r\nFileComment,theirs\r\nNo,x\r\n1,a,b\r\n2,c,d\r\n");
    data->getRepogitory()->push_back(reading(2));
    ASSERT_TRUE(data->flash());
    EXPECT_EQ(readFile(data->getCsvFilePath()), builtAnew("RIRO103VU", {}, *data->getRepogitory()));
    expectAnswersAsTheFile(data, "after the other program");
}

// A full documents folder: every automatic save fails, the user hears of it
// once (and the log of each one), nothing recorded is dropped, and the first
// save with room again writes it all; a later failure is said again.
TEST_F(DirectSaveTest, SavesOnAFullDiskSaySoOncePerRunAndKeepEveryRecord) {
    std::vector<std::string> notices;
    WriteFailureNotice::reset();
    WriteFailureNotice::setSink([&](const std::string& text) { notices.push_back(text); });
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->clearMainThreadQueue();

    BTData* data = q103("set.csv");
    data->getRepogitory()->push_back(reading(0));
    ASSERT_TRUE(data->flash());
    const std::string before = readFile(data->getCsvFilePath());
    engine::Log::clear();
    {
        testsupport::FileSizeLimit full;
        for (int i = 1; i <= 50; ++i) {
            data->getRepogitory()->push_back(reading(i));
            EXPECT_FALSE(data->flash());
            scheduler->runMainThreadQueue();
        }
    }
    EXPECT_EQ(notices, std::vector<std::string>{WriteFailureNotice::text(WriteFailureNotice::Kind::SAVE)});
    int logged = 0;
    for (const std::string& line : engine::Log::lines()) logged += line.find("write failed (save)") != line.npos;
    EXPECT_EQ(logged, 50);
    EXPECT_EQ(readFile(data->getCsvFilePath()), before);
    EXPECT_EQ(data->getRepogitory()->size(), 51u);

    ASSERT_TRUE(data->flash());
    EXPECT_EQ(readFile(data->getCsvFilePath()), builtAnew("RIRO103VU", {}, *data->getRepogitory()));
    {
        testsupport::FileSizeLimit full;
        data->getRepogitory()->push_back(reading(51));
        EXPECT_FALSE(data->flash());
    }
    scheduler->runMainThreadQueue();
    EXPECT_EQ(notices.size(), 2u);
    WriteFailureNotice::setSink(nullptr);
    WriteFailureNotice::reset();
}
