// Templates (versions, soft delete, workbooks, sheet names, previews) and
// reports (names, contents, cursor, renames, workbook files) of the store,
// and the subsystem-1 callers that reach reports through it.

#include <set>

#include "core/BTDataManager.h"
#include "core/ReportData.h"
#include "report/ReportFixture.h"
#include "support/FileSizeLimit.h"

using btframework::ReaportInfo;
using btframework::ReportManager;
using btframework::TemplateInfo;
using reporttest::ReportFixture;

namespace {

// Drives the store's template and report calls and checks the outcome from a second side, by SQL
// through rows() or by reading files under root(). A test adds a template or takes one of the
// three forms the store starts with, makes a report from its SEQ, then works on the report's row
// and on its workbook in the report folder. CONTENT.NAME ties row and file together, so tests that
// need fixed file names overwrite that column with exec(). The last test goes through
// BTDataManager and ReportData instead.
const char* LAYOUT3 = R"([{"version":"1.1.0","name":"A"},{"version":"1.1.0","name":"B"},{"name":"C"}])";

// The helpers return plain values, a SEQ or a list of them, so a test can compare whole lists and
// catch a wrong order as well as a wrong member.
class TemplatesAndReportsTest : public ReportFixture {
protected:
    // Returns the new row's SEQ. By default the template has three sheets, the image bytes 1, 2, 3
    // and an empty workbook text, so it has no workbook until a test writes its file.
    int addTemplate(const std::string& name, const std::string& layout = LAYOUT3, const std::string& xlsx = "") {
        return store()->insertTemplateWithSheetNames(name, layout, xlsx, {1, 2, 3}, 1);
    }
    // Keeps the order in which getTemplates() delivers the rows, because the expected lists check
    // that order too.
    std::vector<int> listed() {
        std::vector<TemplateInfo> list;
        store()->getTemplates(&list);
        std::vector<int> seqs;
        for (auto& t : list) seqs.push_back(t.seq);
        return seqs;
    }
    std::string workbook(int seq) {
        return root() + "report/" + rows("select NAME from CONTENT where SEQ = " + std::to_string(seq) + ";").at(0);
    }
};

// A name can have several rows, its versions. The list shows the newest one, and deleting by SEQ
// takes the whole name out of the list while the rows stay in the table.
TEST_F(TemplatesAndReportsTest, VersionsByNameAndSoftDelete) {
    // After the three forms: survey 4, fillers, plan 6, survey 9.
    EXPECT_EQ(listed(), (std::vector<int>{3, 2, 1}));
    // The SEQs are asserted because the expectations below are written with them. The two rows
    // named survey.xlsx get 4 and 9, with another name at 6 between them.
    ASSERT_EQ(addTemplate("survey.xlsx", R"([{"name":"old"}])"), 4);
    addTemplate("filler5");
    ASSERT_EQ(addTemplate("plan.xlsx"), 6);
    addTemplate("filler7");
    addTemplate("filler8");
    ASSERT_EQ(addTemplate("survey.xlsx"), 9);
    // Deletes by name here and by SEQ in the loop below, so both overloads are used. Of the nine
    // rows, 4, 6 and 9 stay enabled by these calls, and 4 is hidden behind 9.
    store()->deleteTemplate("filler5");
    store()->deleteTemplate("filler7");
    store()->deleteTemplate("filler8");
    for (int form = 1; form <= 3; ++form) store()->deleteTemplate(form);
    EXPECT_EQ(listed(), (std::vector<int>{9, 6}));

    // Only 9 is named, yet both rows of survey.xlsx end up with ENABLE 0. Otherwise the old
    // version 4 would come back into the list as the newest one left.
    EXPECT_EQ(store()->deleteTemplate(9), "{\"result\" : \"OK\" }");
    EXPECT_EQ(rows("select SEQ, ENABLE from TEMPLATE where NAME = 'survey.xlsx';"),
              (std::vector<std::string>{"4|0", "9|0"}));
    EXPECT_EQ(listed(), (std::vector<int>{6}));
    // Reports made from a deleted version still read it by SEQ.
    EXPECT_EQ(store()->getTemplateLayout(4), R"([{"name":"old"}])");
    // Deleting reports what the update did.
    EXPECT_EQ(store()->deleteTemplate(99), "{\"result\" : \"Not found.\" }");
    EXPECT_EQ(store()->deleteTemplate("no such name"), "{\"result\" : \"Not found.\" }");
    EXPECT_EQ(store()->getTemplateName(99), "");

    TemplateInfo info;
    // A value no row can have: it is still there after the lookup of SEQ 99, which shows that an
    // unknown SEQ leaves the caller's struct untouched.
    info.seq = -7;
    store()->getTemplate(99, &info);
    EXPECT_EQ(info.seq, -7);
    store()->getTemplate(6, &info);
    EXPECT_EQ(info.name, "plan.xlsx");
    EXPECT_EQ(info.img, (std::vector<std::uint8_t>{1, 2, 3}));
}

// Sheet names come from the layout's "name" entries in array order. The third entry has no version
// and must still count.
TEST_F(TemplatesAndReportsTest, SheetNamesPreviewsAndLastSeq) {
    const int seq = addTemplate("three.xlsx");
    std::vector<std::string> names;
    store()->getSheetNames(seq, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    // NO is the sheet's position counted from 0, so A, B and C get 0, 1 and 2.
    EXPECT_EQ(rows("select NO from SHEETNAMES where TEMP_SEQ = " + std::to_string(seq) + " order by SEQ;"),
              (std::vector<std::string>{"0", "1", "2"}));

    // The call takes a sheet number but no template; the previews are read back below under the
    // template inserted last. Sheet 1 goes in before sheet 0 so that the sorting by number shows.
    ASSERT_TRUE(store()->insertPreview(1, {0xB1}));
    ASSERT_TRUE(store()->insertPreview(0, {0xA0}));
    std::vector<btframework::TemplatePreview> previews;
    store()->getSubPreviews(seq, &previews);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].no, 0);
    EXPECT_EQ(previews[0].img, (std::vector<std::uint8_t>{0xA0}));
    EXPECT_EQ(previews[1].no, 1);
    EXPECT_TRUE(previews[1].timestamp.empty());

    EXPECT_EQ(store()->getLastTemplateSEQ(), seq);
    // Emptying the table by SQL makes the last SEQ 0, so the answer follows the rows present and
    // not a remembered number.
    exec("delete from TEMPLATE;");
    EXPECT_EQ(store()->getLastTemplateSEQ(), 0);
}

// Covers the sources of a template's workbook: a file in the templates folder, or Base64 text in
// the row. The result is true only if one of them exists.
TEST_F(TemplatesAndReportsTest, TemplateWorkbookFromFileOrBase64) {
    // A template uploaded as a file: no XLSX text, the file's bytes.
    const int fileSeq = addTemplate("upload.xlsx");
    writeFile(store()->getTemplateFilePath(fileSeq, "upload.xlsx"), "file bytes");
    // The SEQ in front of the name keeps versions with the same name in separate files.
    EXPECT_EQ(store()->getTemplateFilePath(fileSeq, "upload.xlsx"),
              root() + ".templates/" + std::to_string(fileSeq) + ".upload.xlsx");
    // The empty text shows that the bytes saved next can only have come from the file.
    EXPECT_EQ(store()->getTemplateXlsx(fileSeq), "");
    ASSERT_TRUE(store()->saveTemplateXlsx(fileSeq, tmp + "/a.xlsx"));
    EXPECT_EQ(readFile(tmp + "/a.xlsx"), "file bytes");

    // A built-in form: decoded from its Base64 text, a ZIP package.
    ASSERT_TRUE(store()->saveTemplateXlsx(1, tmp + "/form.xlsx"));
    // A ZIP package begins with the letters PK, so two bytes are enough to tell decoded content
    // from Base64 text.
    EXPECT_EQ(readFile(tmp + "/form.xlsx").substr(0, 2), "PK");

    // Neither: false, nothing written.
    const int none = addTemplate("nothing.xlsx");
    EXPECT_FALSE(store()->saveTemplateXlsx(none, tmp + "/none.xlsx"));
    EXPECT_FALSE(exists(tmp + "/none.xlsx"));
}

// makeReportName() gets the time as an argument, so the expected names can be written out in full.
TEST_F(TemplatesAndReportsTest, ReportNamesMoveTheExtensionBehindTheTimeStamp) {
    tm now{};
    // A tm counts years from 1900 and months from 0: 124 and 4 give 2024-05 in the name.
    now.tm_year = 2024 - 1900;
    now.tm_mon = 4;
    now.tm_mday = 1;
    now.tm_hour = 13;
    now.tm_min = 45;
    now.tm_sec = 7;
    struct Case {
        const char* name;
        int macro; // the workbook's content: 1 macro-enabled, 0 plain, -1 unknown
        const char* expected;
    };
    // With -1 the name decides: ".xlsx" and ".xlsm" are kept, and a name without either gets
    // ".xlsm". Just the last extension moves, so "a.xlsx.xlsx" keeps its first one in front of the
    // stamp. With 0 or 1 the content decides, which turns "plain.xlsm" into a name ending in
    // ".xlsx".
    const Case cases[] = {
        {"survey.xlsx", -1, "survey_2024-05-01-13-45-07.xlsx"},
        {"macro.xlsm", -1, "macro_2024-05-01-13-45-07.xlsm"},
        {"notes", -1, "notes_2024-05-01-13-45-07.xlsm"},
        {"a.xlsx.xlsx", -1, "a.xlsx_2024-05-01-13-45-07.xlsx"},
        {"", -1, "_2024-05-01-13-45-07.xlsm"},
        // The content decides where it is known: a plain workbook never gets ".xlsm".
        {"Insulation resistance record", 0, "Insulation resistance record_2024-05-01-13-45-07.xlsx"},
        {"notes", 1, "notes_2024-05-01-13-45-07.xlsm"},
        {"plain.xlsm", 0, "plain_2024-05-01-13-45-07.xlsx"},
        {"survey.xlsx", 0, "survey_2024-05-01-13-45-07.xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportManager::makeReportName(c.name, now, c.macro), c.expected) << c.name << " " << c.macro;
}

// Follows one report through its contents, cursor, comment and device fields, then adds two more
// to check the order of the list.
TEST_F(TemplatesAndReportsTest, ReportRowsContentsAndCursor) {
    const int first = store()->createReport(3); // form 1 has the largest SEQ
    ASSERT_GT(first, 0);
    // A built-in form is a plain workbook: its report is ".xlsx".
    const std::string name = rows("select NAME from CONTENT where SEQ = " + std::to_string(first) + ";").at(0);
    // rfind() with position 0 tests for a prefix; the time stamp behind it changes from run to
    // run.
    EXPECT_EQ(name.rfind("Insulation resistance record_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 5), ".xlsx");
    EXPECT_EQ(store()->getReportPath(first), root() + "report/" + name);

    // A new report has empty contents, while an unknown SEQ gives "{}" further down. Callers can
    // tell the two apart.
    EXPECT_EQ(store()->getReportContents(first), "");
    // The apostrophe and the escaped quotes would end an SQL string early or be altered if the
    // text were not stored exactly as given.
    const std::string contents = R"([{"styles":[{"r":1,"c":1,"text":"it's \"x\""}]},{}])";
    store()->setReportContents(first, contents, 3);
    EXPECT_EQ(store()->getReportContents(first), contents);
    EXPECT_EQ(rows("select NUM, DATA from CONTENT where SEQ = " + std::to_string(first) + ";").at(0), "3|" + contents);
    EXPECT_EQ(store()->getReportContents(999), "{}");

    // An old fixed time makes a later change visible even when the whole test runs within one
    // second.
    exec("update CONTENT set TIMESTAMP = '2000-01-01 00:00:00';");
    store()->updateCursor(first, 1, 10, 2);
    int sheet = -1, row = -1, col = -1;
    store()->getCursor(first, &sheet, &row, &col);
    EXPECT_EQ((std::vector<int>{sheet, row, col}), (std::vector<int>{1, 10, 2}));
    // Null is allowed for values the caller does not want. The next call asks for an unknown
    // report and must leave the three variables as they are.
    store()->getCursor(first, nullptr, &row, nullptr);
    store()->getCursor(999, &sheet, &row, &col);
    EXPECT_EQ(sheet, 1);
    // Moving the cursor does not count as a change to the report: the time is still the old one.
    EXPECT_EQ(rows("select TIMESTAMP from CONTENT;").at(0), "2000-01-01 00:00:00");

    EXPECT_TRUE(store()->setReaportComment(first, "note"));
    ReaportInfo info;
    info.MODEL = "RIRO103VU";
    info.SERIAL = "#7";
    info.ADDRESS = "AA:BB";
    store()->setReportInfo(first, info);
    // The comparison in the query yields 1 once TIMESTAMP has moved, so the comment and device
    // updates together must have touched it.
    EXPECT_EQ(rows("select MODEL, SERIAL, ADDRESS, COMMENT, TIMESTAMP <> '2000-01-01 00:00:00' from CONTENT;").at(0),
              "RIRO103VU|#7|AA:BB|note|1");

    // Ordered by template.
    const int tpl5 = addTemplate("five.xlsx");
    store()->createReport(tpl5);
    // Its SEQ is the largest but its template number the smallest, so it comes first only if the
    // list is sorted by template.
    const int later = store()->createReport(1); // made last, of the smallest template
    std::vector<ReaportInfo> reports;
    store()->getReports(&reports);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].SEQ, later);
    EXPECT_EQ(reports[1].SEQ, first);
    EXPECT_EQ(reports[2].TEMP_SEQ, tpl5);
    EXPECT_EQ(reports[1].COMMENT, "note");

    store()->deleteReport(later);
    EXPECT_EQ(rows("select count(*) from CONTENT;").at(0), "2");
}

// The time stamp in a name has a resolution of one second, so reports of one template made in a
// quick loop would otherwise share a name and a file.
TEST_F(TemplatesAndReportsTest, ReportsMadeWithinOneSecondGetWorkbooksOfTheirOwn) {
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const int seq = store()->createReport(1);
        ASSERT_GT(seq, 0);
        ReaportInfo info;
        store()->getReport(seq, &info);
        // The set drops duplicates; a size of 3 at the end means three different names.
        names.insert(info.NAME);
        EXPECT_EQ(info.NAME.substr(info.NAME.size() - 5), ".xlsx");
    }
    EXPECT_EQ(names.size(), 3u);
}

// A rename has to change the row and the file together or leave both alone. File "A" belongs to
// the report being renamed, "B" to the other one.
TEST_F(TemplatesAndReportsTest, RenameMovesTheWorkbookAndNeverReplacesAnotherReportsOne) {
    const int a = store()->createReport(1);
    exec("update CONTENT set NAME = 'a.xlsx' where SEQ = " + std::to_string(a) + ";");
    const int b = store()->createReport(2);
    exec("update CONTENT set NAME = 'b.xlsx' where SEQ = " + std::to_string(b) + ";");
    writeFile(root() + "report/a.xlsx", "A");
    writeFile(root() + "report/b.xlsx", "B");
    host->syncedFiles();

    struct Case {
        const char* name;
        const char* newName;
        bool ok;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"the current name touches nothing", "a.xlsx", true, "a.xlsx"},
        {"another report's name is refused", "b.xlsx", false, "a.xlsx"},
        {"a name with a folder is refused", "../a.xlsx", false, "a.xlsx"},
        {"a name with a backslash is refused", "x\\a.xlsx", false, "a.xlsx"},
        {"an empty name is refused", "", false, "a.xlsx"},
        {"a new name moves the file", "renamed.xlsx", true, "renamed.xlsx"},
    };
    // The cases share one report and run in order. The successful move stands last, because the
    // earlier ones expect the name a.xlsx.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store()->renameReaport(a, c.newName), c.ok);
        EXPECT_EQ(rows("select NAME from CONTENT where SEQ = " + std::to_string(a) + ";").at(0), c.nameAfter);
        EXPECT_EQ(readFile(root() + "report/" + c.nameAfter), "A");
        EXPECT_EQ(readFile(root() + "report/b.xlsx"), "B");
    }
    EXPECT_FALSE(exists(root() + "report/a.xlsx"));
    // This is where "../a.xlsx" would have landed, one folder above the reports.
    EXPECT_FALSE(exists(root() + "a.xlsx"));
    // The host has to hear of both paths, the one that appeared and the one that vanished.
    const auto synced = host->syncedFiles();
    EXPECT_NE(std::find(synced.begin(), synced.end(), root() + "report/renamed.xlsx"), synced.end());
    EXPECT_NE(std::find(synced.begin(), synced.end(), root() + "report/a.xlsx"), synced.end());
}

// saveToFile() takes Base64 text and renameFile() takes a source file. Both return false on
// failure and leave the previous workbook in place.
TEST_F(TemplatesAndReportsTest, WorkbookWritesKeepTheOldFileWhenNothingCanBeWritten) {
    const int seq = store()->createReport(1);
    const std::string path = store()->getReportPath(seq);
    ASSERT_TRUE(store()->saveToFile(seq, ReportManager::encodeBase64(std::string("old").data(), 3)));
    EXPECT_EQ(readFile(path), "old");

    // Three characters cannot be complete Base64, which comes in groups of four.
    EXPECT_FALSE(store()->saveToFile(seq, "abc")); // not Base64
    EXPECT_FALSE(store()->renameFile(seq, tmp + "/missing.xlsx"));
    EXPECT_FALSE(store()->saveToFile(999, "bmV3")); // no such report
    EXPECT_EQ(readFile(path), "old");

    writeFile(tmp + "/new.xlsx", "new");
    // The new bytes cannot be written beside the old file: false, and the old
    // workbook is still whole.
    {
        // The limit lasts until the end of this block. The source file is written before it, so
        // the failure can only come from writing the destination.
        testsupport::FileSizeLimit full;
        EXPECT_FALSE(store()->renameFile(seq, tmp + "/new.xlsx"));
    }
    EXPECT_EQ(readFile(path), "old");

    ASSERT_TRUE(store()->renameFile(seq, tmp + "/new.xlsx"));
    EXPECT_EQ(readFile(path), "new");
    // Despite its name the call copies: the source is still there afterwards.
    EXPECT_TRUE(exists(tmp + "/new.xlsx"));

    // The reports folder gone and a folder in the workbook's place: the write
    // fails and says so.
    std::filesystem::remove(path);
    // The inner folder keeps the one at the workbook's path from being empty, so it cannot simply
    // be replaced by a file.
    std::filesystem::create_directories(path + "/x");
    EXPECT_FALSE(store()->renameFile(seq, tmp + "/new.xlsx"));
    EXPECT_TRUE(std::filesystem::is_directory(path));

    // A stored name that is not a plain file name is never a path.
    exec("update CONTENT set NAME = '../../escape.xlsx';");
    EXPECT_FALSE(store()->renameFile(seq, tmp + "/new.xlsx"));
    EXPECT_FALSE(exists(documents + "/escape.xlsx"));
    // With an unusable stored name the path stops at the folder, so no file outside it is ever
    // named.
    EXPECT_EQ(store()->getReportPath(seq), root() + "report/");
}

// The catalogue hands out ReportData objects, and changes made through them must arrive in the
// same CONTENT row and workbook file.
TEST_F(TemplatesAndReportsTest, SubsystemOneReachesReportsThroughTheRealStore) {
    const int seq = store()->createReport(2);
    ASSERT_GT(seq, 0);
    // Gives the report a workbook file, which the removal at the end needs to have something to
    // delete.
    store()->saveToFile(seq, "UEsDBA==");
    auto* catalogue = btframework::BTDataManager::getInstance(true);
    std::string key = "report";
    engine::RefVector<btframework::BTData> reports = catalogue->getDataList(key, false);
    ASSERT_EQ(reports.size(), 1u);
    // The list holds base-class pointers; the cast checks that the entries under "report" really
    // are ReportData.
    auto* data = dynamic_cast<btframework::ReportData*>(reports.at(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getName().rfind("Earth resistance record_", 0), 0u);

    std::string serial = "2208133", address = "11:22";
    data->setModelName("OVKQ106BT");
    data->setDeviceInfo(serial, address);
    // The row is compared after flash() has reported success, when the model, serial and address
    // set above must be stored.
    ASSERT_TRUE(data->flash());
    EXPECT_EQ(rows("select MODEL, SERIAL, ADDRESS from CONTENT;").at(0), "OVKQ106BT|2208133|11:22");
    EXPECT_EQ(data->getInfo().MODEL, "OVKQ106BT");

    // The path is taken before the removal, since the row that holds the file name is gone
    // afterwards.
    const std::string workbookPath = data->getWorkbookPath();
    ASSERT_TRUE(exists(workbookPath));
    data->removeFile();
    EXPECT_EQ(rows("select count(*) from CONTENT;").at(0), "0");
    EXPECT_FALSE(exists(workbookPath));
}

} // namespace
