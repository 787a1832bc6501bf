// The data catalogue and reports seen as data sets.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/BTDataManager.h"
#include "core/DataTestFixture.h"
#include "core/ReportData.h"
#include "core/ReportStore.h"
#include "engine/AtomicFile.h"

using namespace btframework;

namespace {

// Report rows kept in memory, as the report database would hold them.
class MemoryReportStore : public ReportStore {
public:
    // Rows are handed out in stored order, each wrapped in a ReportData of its own; sorting is
    // left to the catalogue.
    void getReportDataList(engine::RefVector<BTData>* list) override {
        for (auto& row : rows) list->pushBack(ReportData::create(row));
    }
    // With no matching row `info` is left untouched, and nothing tells the caller so.
    void getReport(int seq, ReaportInfo* info) override {
        for (auto& row : rows) {
            if (row.SEQ == seq) *info = row;
        }
    }
    // Only model, serial and address are taken from `info`. The time stamp comes from `now`, as if
    // the database set it on each write, and an unknown SEQ changes nothing.
    void setReportInfo(int seq, const ReaportInfo& info) override {
        for (auto& row : rows) {
            if (row.SEQ != seq) continue;
            row.TIMESTAMP = now;
            row.MODEL = info.MODEL;
            row.SERIAL = info.SERIAL;
            row.ADDRESS = info.ADDRESS;
        }
    }
    void deleteReport(int seq) override {
        std::erase_if(rows, [seq](const ReaportInfo& r) { return r.SEQ == seq; });
    }
    std::vector<ReaportInfo> rows;
    // A fixed time well after those of the test rows, so a renewed stamp can be told from the
    // original one.
    std::string now = "2030-01-01 00:00:00";
};

ReaportInfo reportRow(int seq, const char* name, const char* timestamp, const char* model = "RIRO103VU") {
    ReaportInfo r;
    r.SEQ = seq;
    r.TEMP_SEQ = 1;
    r.NUM = 4;
    r.NAME = name;
    r.TIMESTAMP = timestamp;
    r.MODEL = model;
    r.SERIAL = "#9";
    r.COMMENT = "report comment";
    return r;
}

class CatalogueTest : public coretest::DataFolderTest {
protected:
    // A minimal data file of a model, with its time stamp.
    void dataFile(const std::string& id, const std::string& name, const std::string& file, int time) {
        std::string path = root() + id + "/" + file;
        writeFile(path, name + ",#1,AA\r\nFileComment,\r\nNo,h\r\n1,2024/03/05,07:08:09\r\n");
        setFileTime(path, time);
    }
    // Keeps the order of the list, so comparing with a vector checks the sorting as well as the
    // content.
    static std::vector<std::string> names(const engine::RefVector<BTData>& list) {
        std::vector<std::string> out;
        for (BTData* d : list) out.push_back(d->getName());
        return out;
    }
};

} // namespace

// newest.csv (200) leads and older.csv (50) ends the list. The two at 100 are a tie, which Q103
// wins over Q106 although the Q106 file was written first.
TEST_F(CatalogueTest, ListsNewestFirstAndTiesByModelId) {
    dataFile("Q106", "OVKQ106BT", "q106.csv", 100);
    dataFile("Q103", "RIRO103VU", "q103.csv", 100);
    dataFile("Q103", "RIRO103VU", "older.csv", 50);
    dataFile("Q112", "OVKQ112BT", "newest.csv", 200);
    auto* catalogue = BTDataManager::getInstance(true);
    EXPECT_EQ(catalogue->getStorageRoot(), root());
    EXPECT_EQ(names(catalogue->getRecentDataList(30)),
              (std::vector<std::string>{"newest.csv", "q103.csv", "q106.csv", "older.csv"}));
}

// Both files share time, model and comment, so only the name can decide; b.csv is written first to
// show that creation order does not.
TEST_F(CatalogueTest, SortBreaksFullTiesByCommentThenFileName) {
    dataFile("Q103", "RIRO103VU", "b.csv", 10);
    dataFile("Q103", "RIRO103VU", "a.csv", 10);
    auto* catalogue = BTDataManager::getInstance(true);
    EXPECT_EQ(names(catalogue->getRecentDataList(30)), (std::vector<std::string>{"a.csv", "b.csv"}));
}

TEST_F(CatalogueTest, PicturesAndDrawingFilesAreNoDataSets) {
    dataFile("Q103", "RIRO103VU", "data.csv", 10);
    // The picture, the .json beside data.csv and the subfolder all lie in the model's own folder,
    // so the scan meets them and has to pass them over.
    writeFile(root() + "Q103/photo.jpg", "jpeg");
    writeFile(root() + "Q103/data.json", "{}");
    std::filesystem::create_directories(root() + "Q103/sub");
    auto* catalogue = BTDataManager::getInstance(true);
    std::string key = "RIRO103VU";
    EXPECT_EQ(names(catalogue->getDataList(key, false)), (std::vector<std::string>{"data.csv"}));
}

TEST_F(CatalogueTest, NewDataSetIsFirstAtOnceWithoutRebuild) {
    dataFile("Q103", "RIRO103VU", "old.csv", 10);
    auto* catalogue = BTDataManager::getInstance(true);
    std::string id = "Q106", name = "OVKQ106BT", serial = "#5", address = "BB";
    BTData* data = catalogue->createData(id, name, serial, address, "", 0);
    ASSERT_NE(data, nullptr);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // the model name and an underscore.
    EXPECT_EQ(data->getName().rfind("OVKQ106BT_", 0), 0u);
    // No file until something is saved: the recent list skips it.
    EXPECT_EQ(names(catalogue->getRecentDataList(1)), (std::vector<std::string>{"old.csv"}));
    // The record is only in memory until flash() saves it.
    data->getRepogitory()->push_back("2024/03/05,07:08:09,V,1,V,,,,,#5");
    ASSERT_TRUE(data->flash());
    // Compares pointers: the catalogue must return the very object createData made, not a second
    // one read from the file.
    EXPECT_EQ(catalogue->getRecentDataList(1).front(), data);
    // A second data set made within the same second gets a file of its own.
    BTData* twin = catalogue->createData(id, name, serial, address, "", 0);
    EXPECT_NE(twin->getCsvFilePath(), data->getCsvFilePath());
}

TEST_F(CatalogueTest, ASaveKilledMidWriteIsNeverListedAndItsTempFileGoesAtTheNextStart) {
    auto* catalogue = BTDataManager::getInstance(true);
    std::string id = "Q106", name = "OVKQ106BT", serial = "#5", address = "BB";
    BTData* data = catalogue->createData(id, name, serial, address, "set.csv", 0);
    for (const char* r : {"2024/03/05,07:08:09,V,1,V,,,,,#5", "2024/03/05,07:08:10,V,2,V,,,,,#5"})
        data->getRepogitory()->push_back(r);
    // This complete save is the state that the failed one below must leave intact.
    ASSERT_TRUE(data->flash());
    const std::string saved = readFile(data->getCsvFilePath());

    // The process dies in the middle of the next save, and of a drawing's
    // (each save is queued: it dies when its write runs).
    host->crashNextWriteAfter(40);
    data->getRepogitory()->push_back("2024/03/05,07:08:11,V,3,V,,,,,#5");
    data->flash();
    // Saves run from a queue, so the first must have met its crash before the next is armed;
    // otherwise the second setting could strike the wrong write.
    testsupport::waitForWrites(data->getCsvFilePath());
    std::string drawingID = "drawing", drawingName = "drawing";
    BTData* drawing = catalogue->createData(drawingID, drawingName, serial, address, "plan.csv", 1);
    host->crashNextWriteAfter(10);
    drawing->getRepogitory()->push_back("x,y");
    drawing->flash();
    testsupport::waitForWrites(drawing->getCsvFilePath());
    auto tempFiles = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root())) {
            if (engine::AtomicFile::isTemporaryName(e.path().filename().string())) found.push_back(e.path());
        }
        return found;
    };
    // Makes sure both broken saves really left a temp file; without them the checks that follow
    // would prove nothing.
    ASSERT_EQ(tempFiles().size(), 2u);

    std::string key = "OVKQ106BT";
    catalogue->refreshAll();
    std::vector<std::string> recent = names(catalogue->getRecentDataList(30));
    // Sorted by name because this check is about which files are listed, not in what order.
    std::sort(recent.begin(), recent.end());
    EXPECT_EQ(recent, (std::vector<std::string>{"plan.csv", "set.csv"}));
    EXPECT_EQ(names(catalogue->getDataList(key, false)), (std::vector<std::string>{"set.csv"}));

    // The next start: the temp files are gone, the file holds the last save.
    BTDataManager::destroyInstance();
    catalogue = BTDataManager::getInstance(true);
    EXPECT_TRUE(tempFiles().empty());
    auto list = catalogue->getDataList(key, false);
    ASSERT_EQ(names(list), std::vector<std::string>{"set.csv"});
    EXPECT_EQ(readFile(root() + "Q106/set.csv"), saved);
    // Two records from the completed save; the third was added only for the save that died.
    EXPECT_EQ(list.front()->getRecordCount(), 2);
}

TEST_F(CatalogueTest, FiltersByKindAndListsReports) {
    MemoryReportStore store;
    // The older report is stored first on purpose: the list below must turn them round, with r1 of
    // 2024 before r2 of 2023.
    store.rows = {reportRow(2, "r2.xlsx", "2023-01-01 00:00:00", "OVKQ106BT"),
                  reportRow(1, "r1.xlsx", "2024-03-01 07:08:09", "OVKQ106BT")};
    ReportStore::setInstance(&store);
    dataFile("Q103", "RIRO103VU", "m.csv", 10);
    std::string drawingPath = root() + "drawing/d.csv";
    // The drawing lies in the drawing folder but names OVKQ106BT in its first line, so it can be
    // found both by kind and by model name.
    writeFile(drawingPath, "OVKQ106BT,,\r\nFileComment,\r\nNo,Model\r\n1,OVKQ106BT,x\r\n");
    setFileTime(drawingPath, 20);

    auto* catalogue = BTDataManager::getInstance(true);
    std::string drawing = "drawing", model = "RIRO103VU", report = "report";
    EXPECT_EQ(names(catalogue->getDataList(drawing, false)), (std::vector<std::string>{"d.csv"}));
    EXPECT_EQ(names(catalogue->getDataList(model, false)), (std::vector<std::string>{"m.csv"}));
    EXPECT_EQ(names(catalogue->getDataList(report, false)), (std::vector<std::string>{"r1.xlsx", "r2.xlsx"}));
    // Kinds are listed by model id where it is "drawing" or "report", so OVKQ106BT does not appear
    // although three sets carry that name.
    EXPECT_EQ(catalogue->getModelNameList(), (std::vector<std::string>{"drawing", "RIRO103VU", "report"}));
    // A key that is no model id matches by model name: drawings and reports
    // made with that instrument are among its data too.
    std::string other = "OVKQ106BT";
    EXPECT_EQ(names(catalogue->getDataList(other, false)), (std::vector<std::string>{"d.csv", "r1.xlsx", "r2.xlsx"}));
}

TEST_F(CatalogueTest, DeleteRemovesFileAndEntryButLeavesStrangers) {
    dataFile("Q103", "RIRO103VU", "m.csv", 10);
    auto* catalogue = BTDataManager::getInstance(true);
    std::string model = "RIRO103VU";
    auto list = catalogue->getDataList(model, false);
    ASSERT_EQ(list.size(), 1u);
    std::string id = "Q103", name = "RIRO103VU", file = "m.csv", r = root();
    // Same id, name, file and folder as the listed set, but a separate object. deleteData goes by
    // the entry it holds, not by the path, so the file must survive this call.
    BTData* stranger = BTData::create(id, name, file, r);
    catalogue->deleteData(stranger);
    EXPECT_TRUE(std::filesystem::exists(root() + "Q103/m.csv"));
    catalogue->deleteData(list.front());
    EXPECT_FALSE(std::filesystem::exists(root() + "Q103/m.csv"));
    EXPECT_TRUE(catalogue->getDataList(model, false).empty());
}

TEST_F(CatalogueTest, TemplatesComeFromTheTemplateFolderOnly) {
    writeFile(root() + "template/t1_editor.json", "{\"fileComment\":\"plan A\"}");
    dataFile("Q103", "RIRO103VU", "m.csv", 10);
    auto* catalogue = BTDataManager::getInstance(true);
    std::string none;
    // The second argument turns on templates mode, in which m.csv must not show up.
    auto templates = catalogue->getDataList(none, true);
    ASSERT_EQ(names(templates), (std::vector<std::string>{"t1_editor.json"}));
    EXPECT_TRUE(templates.front()->isTemplate());
    // The comment of a template is read from "fileComment" in its JSON.
    EXPECT_EQ(templates.front()->getComment(), "plan A");
    // Leaving templates mode lists the data again.
    EXPECT_EQ(names(catalogue->getRecentDataList(30)), (std::vector<std::string>{"m.csv"}));
}

TEST(ReportDataTime, TakesDigitsAtFixedPlaces) {
    tm t{};
    // The text holds no weekday, so this value must come through unchanged: the parser sets single
    // fields and does not clear the struct.
    t.tm_wday = 3;
    ReportData::parseTimestamp("2024-03-05 07:08:09", &t);
    // struct tm counts years from 1900 and months from 0, so 2024 is 124 and March is 2.
    EXPECT_EQ(t.tm_year, 124);
    EXPECT_EQ(t.tm_mon, 2);
    EXPECT_EQ(t.tm_mday, 5);
    EXPECT_EQ(t.tm_hour, 7);
    EXPECT_EQ(t.tm_min, 8);
    EXPECT_EQ(t.tm_sec, 9);
    EXPECT_EQ(t.tm_wday, 3);
    tm s{};
    s.tm_hour = 11;
    // Ten characters end with the day, so the hour keeps the 11 set before.
    ReportData::parseTimestamp("2024-03-05", &s); // a short text sets what it reaches
    EXPECT_EQ(s.tm_mday, 5);
    EXPECT_EQ(s.tm_hour, 11);
}

TEST_F(CatalogueTest, ReportAnswersFromItsRowAndWritesBack) {
    MemoryReportStore store;
    store.rows = {reportRow(7, "r.xlsx", "2024-03-05 07:08:09")};
    ReportStore::setInstance(&store);
    BTDataManager::getInstance(false);
    ReportData* report = ReportData::create(store.rows[0]);
    EXPECT_EQ(report->getModelID(), "report");
    EXPECT_EQ(report->getModelName(), "RIRO103VU");
    EXPECT_EQ(report->getRecordCount(), 4);
    // No workbook has been written yet: a report exists by its row, and its size is then 0.
    EXPECT_TRUE(report->exists());
    // Starts at -1 so that the 0 below shows that getFileInfo really wrote it. Either output
    // pointer may be null, as the two calls in this test show.
    long size = -1;
    report->getFileInfo(nullptr, &size);
    EXPECT_EQ(size, 0);
    std::string serial = "#10", address = "CC";
    report->setDeviceInfo(serial, address);
    EXPECT_EQ(store.rows[0].SERIAL, "#9"); // in memory only
    // flash() is what carries the new serial and address to the store, through setReportInfo.
    EXPECT_TRUE(report->flash());
    EXPECT_EQ(store.rows[0].SERIAL, "#10");
    EXPECT_EQ(store.rows[0].ADDRESS, "CC");
    tm t{};
    report->getFileInfo(&t, nullptr);
    // 2030 - 1900 = 130, taken from the store's `now`, so the report shows the new time after its
    // own write.
    EXPECT_EQ(t.tm_year, 130); // the write renewed the time stamp

    writeFile(root() + "report/r.xlsx", "workbook");
    // Takes away both the row and the workbook in the report folder.
    report->removeFile();
    EXPECT_TRUE(store.rows.empty());
    EXPECT_FALSE(std::filesystem::exists(root() + "report/r.xlsx"));
}

TEST_F(CatalogueTest, ReportNameNeverLeadsOutsideTheReportsFolder) {
    MemoryReportStore store;
    // From the report folder this name would climb to Q103/m.csv, a data file that really exists,
    // so following it would do visible harm.
    store.rows = {reportRow(8, "../Q103/m.csv", "2024-03-05 07:08:09")};
    ReportStore::setInstance(&store);
    dataFile("Q103", "RIRO103VU", "m.csv", 10);
    BTDataManager::getInstance(false);
    ReportData* report = ReportData::create(store.rows[0]);
    EXPECT_EQ(report->getWorkbookPath(), "");
    // With no valid workbook path only the row is deleted; the data file stays.
    report->removeFile();
    EXPECT_TRUE(std::filesystem::exists(root() + "Q103/m.csv"));
    EXPECT_TRUE(store.rows.empty());
}
