// Data sets: the CSV data file's exact form, reading it back, renaming,
// removing records, drawing data files and memory-download files.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/BTData.h"
#include "core/DataTestFixture.h"

using btframework::BTData;
using btframework::BTDataRipository;

namespace {

// The leading "No," is left out because the writer puts it before these ten names, as it puts a
// number before each record's ten cells.
const char* const Q103_HEADER = "Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo";

class DataSetTest : public coretest::DataFolderTest {
protected:
    // The by-value parameters and the local r give create() named, modifiable strings, so callers
    // may pass literals. A set made here has not read its records: a test that wants them from the
    // file calls load() first.
    BTData* make(std::string id, std::string name, std::string file) {
        std::string r = root();
        return BTData::create(id, name, file, r);
    }
    BTData* q103(const std::string& file = "RIRO103VU_2024-03-05-07-08-09.csv") {
        return make("Q103", "RIRO103VU", file);
    }
    // Changes the list in memory only. The file follows with the next flash(), setName() or
    // setDeviceInfo().
    static void addRecords(BTData* data, std::initializer_list<const char*> records) {
        for (const char* r : records) data->getRepogitory()->push_back(r);
    }
};

// Answers fixed box counts, one number per picture, and keeps the path it was last asked about, so
// a test can steer the labels of a drawing file and check which drawing was consulted.
class FixedDrawing : public btframework::DrawingViews {
public:
    explicit FixedDrawing(std::vector<int> boxes) : boxes(std::move(boxes)) {}
    std::vector<int> getStoredBoxCounts(const std::string& drawingFile) override {
        asked = drawingFile;
        return boxes;
    }
    std::vector<int> boxes;
    std::string asked;
};

} // namespace

TEST_F(DataSetTest, WritesThreeRecordsAsExactBytes) {
    BTData* data = q103();
    std::string serial = "#0012345", address = "00:11:22:33:44:55";
    addRecords(data, {"2024/03/05,07:08:09,AC,100.0,V,35.1,139.2,,,#0012345",
                      "2024/03/05,07:08:10,AC,101.0,V,35.1,139.2,a,b,#0012345",
                      "2024/03/05,07:08:11,DC,1.5,V,35.1,139.2,,,#0012345"});
    // Saves by itself, so no flash() is needed here; the records have to be in the list before
    // this call to be in the file compared below.
    data->setDeviceInfo(serial, address);
    EXPECT_EQ(readFile(root() + "Q103/RIRO103VU_2024-03-05-07-08-09.csv"),
              std::string("RIRO103VU,#0012345,00:11:22:33:44:55\r\n"
                          "FileComment,\r\n"
                          "No,") +
                  Q103_HEADER +
                  "\r\n"
                  "1,2024/03/05,07:08:09,AC,100.0,V,35.1,139.2,,,#0012345\r\n"
                  "2,2024/03/05,07:08:10,AC,101.0,V,35.1,139.2,a,b,#0012345\r\n"
                  "3,2024/03/05,07:08:11,DC,1.5,V,35.1,139.2,,,#0012345\r\n");
    EXPECT_TRUE(data->exists());
    EXPECT_EQ(data->getRecordCount(), 3);
}

TEST_F(DataSetTest, ReadsLfOnlyAndSignatureFilesTheSameWay) {
    const std::string body =
        "RIRO103VU,#7,AA:BB\nFileComment,site A\nNo,Date,Time\n1,2024/03/05,07:08:09\n2,2024/03/05,07:08:10\n";
    // The second round puts the three-byte UTF-8 signature before the same text. Both have to give
    // the same fields and records.
    for (const std::string& content : {body, "\xEF\xBB\xBF" + body}) {
        writeFile(root() + "Q103/x.csv", content);
        BTData* data = q103("x.csv");
        data->load();
        EXPECT_EQ(data->getSerialNo(), "#7");
        EXPECT_EQ(data->getAddress(), "AA:BB");
        EXPECT_EQ(data->getComment(), "site A");
        // The number cell belongs to the file, not to the record: "1,2024/03/05,07:08:09" is read
        // back as "2024/03/05,07:08:09". The same cut lets a save number the records afresh.
        EXPECT_EQ(*data->getRepogitory(), (BTDataRipository{{"2024/03/05,07:08:09", "2024/03/05,07:08:10"}}));
    }
}

TEST_F(DataSetTest, ReaderKeepsRecordWhoseCommentContainsNo) {
    BTData* data = q103();
    std::string serial = "#1", address = "AA";
    // Both records hold the text "No,", one as a cell of its own and one as the end of
    // "SerialNo,". The header row starts with the same three characters, so a reader that looked
    // for them anywhere in a line would take these records for headers and lose them.
    addRecords(data, {"2024/03/05,07:08:09,AC,100.0,V,35.1,139.2,No,Ok,#1",
                      "2024/03/05,07:08:10,AC,100.0,V,35.1,139.2,SerialNo,,#1"});
    data->setDeviceInfo(serial, address);
    BTData* again = q103();
    again->load();
    EXPECT_EQ(*again->getRepogitory(), *data->getRepogitory());
    EXPECT_EQ(again->getRecordCount(), 2);
}

TEST_F(DataSetTest, RecordMentioningFileCommentStaysARecordAfterASave) {
    // Written as records 3 and 10, "fileComment" begins at the fourth character of their lines.
    BTData* data = q103();
    std::string serial = "#1", address = "AA";
    // Ten records are needed to reach a two-digit number: "3," plus a quote and "10," both put
    // three characters before "fileComment", with and without the quote.
    data->getRepogitory()->assign(10, "2024/03/05,07:08:09,AC,1,V,,,a,b,#1");
    (*data->getRepogitory())[2] = "\"fileComment\":\"room 3\",\"originalImage\":1}";
    (*data->getRepogitory())[9] = "fileComment of the user,,,#1";
    // Giving the name the set already has stores the comment and writes the file in place.
    ASSERT_TRUE(data->setName("RIRO103VU_2024-03-05-07-08-09.csv", "site A"));
    BTData* again = q103();
    again->load();
    EXPECT_EQ(again->getComment(), "site A");
    EXPECT_EQ(*again->getRepogitory(), *data->getRepogitory());

    // The drawing editor's comment line is still taken.
    writeFile(root() + "Q103/x.csv",
              "RIRO103VU,#1,AA\r\n[{\"fileComment\":\"room 3\",\"originalImage\":\"a\"}]\r\n1,r\r\n");
    BTData* drawn = q103("x.csv");
    drawn->load();
    EXPECT_EQ(drawn->getComment(), "room 3");
    // This file has no "No," row: its third line is already "1,r", and it must still be read as a
    // record.
    EXPECT_EQ(*drawn->getRepogitory(), (BTDataRipository{{"r"}}));
}

TEST_F(DataSetTest, ModelWrittenBodyReadsBackWithoutItsHeaderRows) {
    BTData* data = make("Q112", "OVKQ112BT", "OVKQ112BT_2024-03-05-07-08-09.csv");
    std::string serial = "#1", address = "AA";
    addRecords(data,
               {"2024/03/05,07:08:09,35.1,139.2,,,#1,VOLTS,PASS", "2024/03/05,07:08:10,35.1,139.2,,,#1,VOLTS,PASS",
                "2024/03/05,07:08:11,35.1,139.2,,,#1,EARTH,FAIL"});
    data->setDeviceInfo(serial, address);
    std::string text = readFile(data->getCsvFilePath());
    // Makes sure this model's file really has the other layout, a blank line and then a header
    // starting "No." instead of "No,". Without this check the comparison below could pass without
    // that header ever being read.
    EXPECT_NE(text.find("\r\n\r\nNo.,Date,Time"), std::string::npos);
    BTData* again = make("Q112", "OVKQ112BT", "OVKQ112BT_2024-03-05-07-08-09.csv");
    again->load();
    EXPECT_EQ(*again->getRepogitory(), *data->getRepogitory());
}

TEST_F(DataSetTest, LineBreakInCommentDoesNotSplitTheFile) {
    BTData* data = q103();
    // Written raw, the break would leave "y,,#1" as a line of its own, with commas like a record
    // line.
    addRecords(data, {"2024/03/05,07:08:09,AC,1,V,,,x\ny,,#1"});
    ASSERT_TRUE(data->setName("RIRO103VU_2024-03-05-07-08-09.csv", "two\r\nlines"));
    BTData* again = q103();
    again->load();
    // Each break character becomes one blank, so "\r\n" gives two.
    EXPECT_EQ(again->getComment(), "two  lines");
    EXPECT_EQ(again->getRecordCount(), 1);
}

TEST_F(DataSetTest, NewEmptySetWritesNoFileUntilItHasContent) {
    BTData* data = q103();
    std::string serial = "#1", address = "AA";
    // This call would save a set that has records. With none and no file yet, the serial number
    // and address alone do not create one.
    data->setDeviceInfo(serial, address);
    EXPECT_FALSE(std::filesystem::exists(data->getCsvFilePath()));
    EXPECT_FALSE(data->exists());
    addRecords(data, {"2024/03/05,07:08:09,AC,1,V,,,,,#1"});
    EXPECT_TRUE(data->flash());
    EXPECT_TRUE(data->exists());
}

TEST_F(DataSetTest, CountsRecordLinesWithoutLoadingThem) {
    writeFile(root() + "Q103/x.csv",
              "RIRO103VU,#1,AA\r\nFileComment,c\r\nNo,h\r\n1,a,b\r\n2,a,b\r\nnocomma\r\n3,a,b\r\n");
    BTData* data = q103("x.csv");
    EXPECT_EQ(data->getRecordCount(), 3);
    EXPECT_TRUE(data->getRepogitory()->empty());
    tm t{};
    long size = 0;
    data->getFileInfo(&t, &size);
    EXPECT_GT(size, 0);
}

TEST_F(DataSetTest, RenameWithSameNameRewritesInPlace) {
    BTData* data = q103("a.csv");
    addRecords(data, {"2024/03/05,07:08:09,AC,1,V,,,,,#1"});
    ASSERT_TRUE(data->flash());
    // Old and new path are the same here, so the removal of the old file that ends a real rename
    // must not take place: it would delete what was just written.
    ASSERT_TRUE(data->setName("a.csv", "new comment"));
    EXPECT_EQ(data->getCsvFilePath(), root() + "Q103/a.csv");
    BTData* again = q103("a.csv");
    EXPECT_EQ(again->getComment(), "new comment");
}

TEST_F(DataSetTest, RenameWritesTheNewFileBeforeRemovingTheOld) {
    BTData* data = q103("a.csv");
    addRecords(data, {"2024/03/05,07:08:09,AC,1,V,,,,,#1"});
    ASSERT_TRUE(data->flash());
    ASSERT_TRUE(data->setName("b.csv", "c"));
    // By the time setName() answers true the old file is gone, so the data must already be
    // complete under the new name.
    EXPECT_FALSE(std::filesystem::exists(root() + "Q103/a.csv"));
    BTData* moved = q103("b.csv");
    moved->load();
    EXPECT_EQ(moved->getRecordCount(), 1);
    EXPECT_EQ(moved->getComment(), "c");
    auto synced = host->syncedFiles();
    EXPECT_NE(std::find(synced.begin(), synced.end(), root() + "Q103/a.csv"), synced.end());
}

TEST_F(DataSetTest, RenameKeepsTheOldFileWhenTheNewOneIsNotWritten) {
    BTData* data = q103("a.csv");
    addRecords(data, {"2024/03/05,07:08:09,AC,1,V,,,,,#1"});
    ASSERT_TRUE(data->flash());
    const std::string before = readFile(root() + "Q103/a.csv");
    // Breaks off the write of b.csv part way, before the step that would remove a.csv.
    host->crashNextWriteAfter(5);
    EXPECT_FALSE(data->setName("b.csv", "c"));
    EXPECT_EQ(readFile(root() + "Q103/a.csv"), before);
    // The set goes back to its old name and path as well, so a later save goes on writing a.csv.
    EXPECT_EQ(data->getName(), "a.csv");
    EXPECT_EQ(data->getCsvFilePath(), root() + "Q103/a.csv");
}

TEST_F(DataSetTest, RenameRefusesPathsAndNamesOfOtherFiles) {
    BTData* data = q103("a.csv");
    addRecords(data, {"2024/03/05,07:08:09,AC,1,V,,,,,#1"});
    ASSERT_TRUE(data->flash());
    writeFile(root() + "Q103/other.csv", "other data");
    // "other.csv" is a well-formed name, refused only because a file has it already; the others
    // are empty, climb out of the folder or hold a path separator.
    for (const char* bad : {"", "..", "../../escape.csv", "sub/x.csv", "a\\b.csv", "other.csv"}) {
        EXPECT_FALSE(data->setName(bad, "c")) << bad;
    }
    EXPECT_EQ(readFile(root() + "Q103/other.csv"), "other data");
    EXPECT_EQ(data->getCsvFilePath(), root() + "Q103/a.csv");
    // Two steps up from Q103 would have put the file here, outside root().
    EXPECT_FALSE(std::filesystem::exists(documents + "/escape.csv"));
}

TEST_F(DataSetTest, RemoveTakesIndicesLargestFirst) {
    BTDataRipository list;
    for (const char* r : {"r0", "r1", "r2", "r3", "r4"}) list.push_back(r);
    // Taken in the order given, each removal would shift the rest: after index 1 goes, index 3 is
    // r4 and then index 2 is r3, leaving r0 and r2. From the largest down, 3, 2, 1 removes r3, r2
    // and r1.
    list.remove({1, 3, 2});
    EXPECT_EQ(list, (BTDataRipository{{"r0", "r4"}}));
    // Index 7 is past the end and is ignored. The repeated 0 counts once; applied twice it would
    // remove r4 too.
    list.remove({7, 0, 0});
    EXPECT_EQ(list, (BTDataRipository{{"r4"}}));
}

TEST_F(DataSetTest, FileNameMentioningTemplateIsAnOrdinaryDataSet) {
    BTData* data = q103("my template notes.csv");
    EXPECT_FALSE(data->isTemplate());
    EXPECT_EQ(data->getCsvFilePath(), root() + "Q103/my template notes.csv");
}

TEST_F(DataSetTest, DrawingFileLabelsRecordsByPictureAndBox) {
    FixedDrawing drawing({3, 2});
    // Has to be set before flash(), since the labels are worked out from the box counts during the
    // save.
    btframework::DrawingViews::setInstance(&drawing);
    BTData* data = make("drawing", "*", "d.csv");
    ASSERT_TRUE(data->isDrawing());
    // The set was created with the name "*"; the model set here is what the file's first cell
    // shows and what a reader gets back.
    data->setModelName("RIRO103VU");
    addRecords(data, {"RIRO103VU,a", "RIRO103VU,b", "RIRO103VU,c", "RIRO103VU,d", "RIRO103VU,e"});
    ASSERT_TRUE(data->flash());
    EXPECT_EQ(
        readFile(root() + "drawing/d.csv"),
        std::string("RIRO103VU,,\r\nFileComment,\r\n") + BTData::DRAWING_HEADER +
            "\r\n'1-1,RIRO103VU,a\r\n'1-2,RIRO103VU,b\r\n'1-3,RIRO103VU,c\r\n'2-1,RIRO103VU,d\r\n'2-2,RIRO103VU,e\r\n");

    BTData* again = make("drawing", "*", "d.csv");
    again->load();
    EXPECT_EQ(again->getModelName(), "RIRO103VU");
    // The label cell, such as '1-1, is dropped on reading just like a plain number, so the records
    // compare equal.
    EXPECT_EQ(*again->getRepogitory(), *data->getRepogitory());

    EXPECT_EQ(drawing.asked, root() + "drawing/d.json") << "the data set's own drawing";

    // Records past the last box are written all the same, by their number.
    drawing.boxes = {0, 2};
    // No record has changed, yet the file must: picture 1 now has no box, so the first two records
    // become 2-1 and 2-2, and the third to fifth fall back to 3, 4 and 5.
    data->flash();
    EXPECT_NE(
        readFile(root() + "drawing/d.csv")
            .find("\r\n'2-1,RIRO103VU,a\r\n'2-2,RIRO103VU,b\r\n3,RIRO103VU,c\r\n4,RIRO103VU,d\r\n5,RIRO103VU,e\r\n"),
        std::string::npos);
    again = make("drawing", "*", "d.csv");
    again->load();
    EXPECT_EQ(*again->getRepogitory(), *data->getRepogitory());
}

TEST_F(DataSetTest, DrawingWithoutPicturesNumbersItsRecords) {
    BTData* data = make("drawing", "*", "d.csv");
    addRecords(data, {",", ","});
    ASSERT_TRUE(data->flash());
    EXPECT_NE(readFile(root() + "drawing/d.csv").find("\r\n1,,\r\n2,,\r\n"), std::string::npos);
}

TEST_F(DataSetTest, MemoryDownloadFileCountsResultLinesAfterData) {
    writeFile(root() + "Q112/dl.mrv2", "[HEADER]\nmodel=x\n[DATA]\nr1\nr2\n\nr4\n[DATA]\n");
    BTData* data = make("Q112", "OVKQ112BT", "dl.mrv2");
    EXPECT_TRUE(data->isMrv2());
    // The answer is -1 although r1, r2 and r4 follow a [DATA] line, so the count of such a file
    // cannot be used as a size. exists() still answers true.
    EXPECT_EQ(data->getRecordCount(), -1);
    EXPECT_TRUE(data->exists());
    data->load();
    EXPECT_TRUE(data->getRepogitory()->empty());
    EXPECT_EQ(data->getFilePathCustomExtension("json"), root() + "Q112/dl.json");
}

TEST_F(DataSetTest, RemoveFileTakesTheDrawingsCompanionFiles) {
    BTData* data = make("drawing", "*", "d.csv");
    addRecords(data, {","});
    ASSERT_TRUE(data->flash());
    writeFile(root() + "drawing/d.json", "{}");
    writeFile(root() + "drawing/d_editor.json", "{}");
    EXPECT_EQ(data->getEditorFilePath(), root() + "drawing/d_editor.json");
    // The companions are found by the set's own base name: d.csv leads to d.json and
    // d_editor.json, and all three go in one call.
    data->removeFile();
    for (const char* f : {"d.csv", "d.json", "d_editor.json"}) {
        EXPECT_FALSE(std::filesystem::exists(root() + "drawing/" + f)) << f;
    }
}
