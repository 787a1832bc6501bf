// The report database on a real SQLite file: creation, repair, seeding of the
// built-in forms, the lock, Base64, and values that must stay values.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/Image.h"
#include "report/ReportFixture.h"

using btframework::ReportManager;
using reporttest::ReportFixture;

namespace {

// The tests act through the store but read their results with rows(), which opens the file
// separately, so a check sees what was really written and not what the store still holds in
// memory. Tests that need a later start end the current instance first, because store() hands back
// the existing instance as long as there is one.
class ReportDatabaseTest : public ReportFixture {
protected:
    // The table's column count as SQLite reports it.
    int columns(const std::string& table) {
        return static_cast<int>(rows("PRAGMA table_info('" + table + "');").size());
    }
    // A store that ran once and closed, so the next opening repairs the file.
    void firstStartAndClose() {
        store();
        ReportManager::destroyInstance();
    }
};

TEST_F(ReportDatabaseTest, FirstStartCreatesTablesSeedsFormsAndFolders) {
    ASSERT_TRUE(store()->isOpen());
    // SQLite itself adds sqlite_sequence as soon as a table uses autoincrement, so it is left out
    // of the list of the store's own tables.
    EXPECT_EQ(rows("select name from sqlite_master where type='table' and name <> 'sqlite_sequence' order by name;"),
              (std::vector<std::string>{"CONTENT", "PHRASE", "PREVIEWS", "SHEETNAMES", "TEMPLATE"}));
    EXPECT_EQ(columns("TEMPLATE"), 7);
    EXPECT_EQ(columns("PREVIEWS"), 6);
    EXPECT_EQ(columns("CONTENT"), 13);
    EXPECT_EQ(columns("SHEETNAMES"), 5);
    EXPECT_EQ(columns("PHRASE"), 6);
    // SQLite keeps a declared type exactly as written, and this comparison is on that text. The
    // column still gets integer affinity, since SQLite looks for "INT" within the type name.
    EXPECT_EQ(rows("select type from pragma_table_info('PHRASE') where name = 'DISPCOUNT';"),
              (std::vector<std::string>{"interger"}));

    // Forms 3, 2, 1: form 1 has the largest SEQ; every asset arrived.
    EXPECT_EQ(rows("select SEQ, NAME, ENABLE from TEMPLATE order by SEQ;"),
              (std::vector<std::string>{"1|Measurement log|1", "2|Earth resistance record|1",
                                        "3|Insulation resistance record|1"}));
    // A form whose layout, workbook or picture is NULL or too short fails the condition and lowers
    // the count, so 3 means that all three parts arrived for each form.
    EXPECT_EQ(rows("select count(*) from TEMPLATE where LAYOUT like '[{\"version\":\"1.1.0\"%' and length(XLSX) > 100 "
                   "and length(IMG) > 100;"),
              (std::vector<std::string>{"3"}));
    // One sheet name per layout sheet, numbered from 0.
    for (int seq = 1; seq <= 3; ++seq) {
        // The expected list follows the number of names read: two names need "0,1". More than two
        // are compared with "0,1,2", so a form with four sheets would need another branch here.
        std::vector<std::string> names;
        store()->getSheetNames(seq, &names);
        EXPECT_FALSE(names.empty()) << seq;
        EXPECT_EQ(rows("select group_concat(NO) from SHEETNAMES where TEMP_SEQ = " + std::to_string(seq) + ";").at(0),
                  names.size() == 1   ? "0"
                  : names.size() == 2 ? "0,1"
                                      : "0,1,2")
            << seq;
    }
    // Each form's preview is its first sheet as the sheet editor draws it,
    // fitted to a box of 800 x 480 turned to the sheet: white cells, the
    // table's black lines.
    std::vector<btframework::TemplateInfo> templates;
    store()->getTemplates(&templates);
    ASSERT_EQ(templates.size(), 3u);
    for (const auto& t : templates) {
        SCOPED_TRACE(t.name);
        engine::Image picture;
        ASSERT_TRUE(picture.initWithImageData(t.img.data(), t.img.size()));
        EXPECT_LE(std::min(picture.getWidth(), picture.getHeight()), 800);
        EXPECT_LE(picture.getHeight(), 800);
        EXPECT_GT(picture.getWidth(), 300);
        std::uint8_t r, g, b, a;
        int white = 0, dark = 0;
        // One vertical line of pixels at a third of the width crosses the table's horizontal
        // rules. White needs all four channels at 255, while dark looks only at red below 200 in
        // an opaque pixel, so smoothed edges between 200 and 254 count as neither.
        for (int y = 0; y < picture.getHeight(); ++y) {
            picture.getPixel(picture.getWidth() / 3, y, r, g, b, a);
            white += r == 255 && g == 255 && b == 255 && a == 255;
            dark += r < 200 && a == 255;
        }
        EXPECT_GT(white, picture.getHeight() / 2);
        EXPECT_GT(dark, 10); // the horizontal lines of the table
    }
    EXPECT_EQ(engine::SettingsStore::getInstance()->getStringForKey("APP_VERSION"), "3.1.9");
    for (const char* folder : {"report", "report/phrases", ".templates"})
        EXPECT_TRUE(std::filesystem::is_directory(root() + folder)) << folder;
}

// Each case builds an intact file, damages it while no store has it open, opens it again and
// compares counts. The expected texts are the columns of one row: "0|3|1|13" means no CONTENT
// rows, three forms, the one phrase added below, and 13 columns again.
TEST_F(ReportDatabaseTest, ForeignTableShapesAreRepairedAtOpening) {
    struct Case {
        const char* name;
        const char* damage;   // run on the file between two openings
        // An empty version makes the next opening count as a first start, and that seeds without
        // looking for forms already there: the three from the first opening plus three more give
        // the 6 in the second case.
        bool clearVersion;    // "APP_VERSION" emptied too
        const char* countSql; // checked after the second opening
        const char* expected;
    };
    const Case cases[] = {
        {"CONTENT of 12 columns is made anew, others keep rows, no reseed",
         "drop table CONTENT; create table CONTENT(SEQ integer primary key autoincrement,TIMESTAMP text, NAME text, "
         "DATA text, NUM integer, TEMP_SEQ integer, MODEL text, SERIAL text, COMMENT text, ADDRESS text, SHEET_NO "
         "integer, ROW integer); insert into CONTENT(NAME) values('old');",
         false,
         "select (select count(*) from CONTENT), (select count(*) from TEMPLATE), "
         "(select count(*) from PHRASE), (select count(*) from pragma_table_info('CONTENT'));",
         "0|3|1|13"},
        {"CONTENT of 12 columns with a first start reseeds",
         "drop table CONTENT; create table CONTENT(a,b,c,d,e,f,g,h,i,j,k,l);", true,
         "select (select count(*) from CONTENT), (select count(*) from TEMPLATE), (select count(*) from PHRASE);",
         "0|6|1"},
        {"TEMPLATE of another shape is made anew and reseeded although started before",
         "drop table TEMPLATE; create table TEMPLATE(SEQ integer primary key, NAME text);", false,
         "select (select count(*) from TEMPLATE), (select count(*) from PHRASE), (select count(*) from TEMPLATE "
         "where NAME = 'Measurement log' and length(LAYOUT) > 0);",
         "3|1|1"},
        {"a missing table is created, nothing reseeded", "drop table PHRASE;", false,
         "select (select count(*) from PHRASE), (select count(*) from TEMPLATE);", "0|3"},
        {"every table intact changes no row", "", false,
         "select (select count(*) from TEMPLATE), (select count(*) from PHRASE), (select count(*) from SHEETNAMES);",
         "3|1|S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // File and version go together so that every case begins with a true first start and
        // exactly three forms. In the first round there is no file yet, and remove() then just
        // returns false.
        std::filesystem::remove(dbPath());
        engine::SettingsStore::getInstance()->deleteValueForKey("APP_VERSION");
        firstStartAndClose();
        // This row is added behind the store's back and is the single phrase the cases expect to
        // survive. Where PHRASE itself is dropped, the expected count is 0.
        exec("insert into PHRASE(DISPID, PHRASE) values(1, 'kept');");
        // The number of sheet names depends on the built assets, so it is measured before the
        // damage instead of being written into the table.
        const int sheetNames = static_cast<int>(rows("select * from SHEETNAMES;").size());
        ASSERT_GT(sheetNames, 0);
        if (*c.damage) exec(c.damage);
        if (c.clearVersion) engine::SettingsStore::getInstance()->deleteValueForKey("APP_VERSION");
        ASSERT_TRUE(store()->isOpen());
        // "S" stands for the forms' sheet-name count.
        std::string expected = c.expected;
        // With 5 sheet names, for example, "3|1|S" becomes "3|1|5". The other expected texts hold
        // no S and pass through unchanged.
        if (size_t at = expected.find('S'); at != std::string::npos)
            expected.replace(at, 1, std::to_string(sheetNames));
        EXPECT_EQ(rows(c.countSql).at(0), expected);
        // The next round deletes the file, so the connection has to be gone by then.
        ReportManager::destroyInstance();
    }
}

// The same instance is closed and opened again, without destroyInstance(). Besides the empty
// tables, SEQ values 1,2,3 show that the forms were seeded into a new file: forms added to the old
// ones would have given a longer list.
TEST_F(ReportDatabaseTest, OpeningWithResetStartsAFreshFile) {
    ReportManager* s = store();
    s->createPhrase(1, "gone");
    ASSERT_GT(s->createReport(1), 0);
    ASSERT_TRUE(s->close());
    ASSERT_TRUE(s->open(true));
    EXPECT_EQ(rows("select (select count(*) from PHRASE), (select count(*) from CONTENT), "
                   "(select group_concat(SEQ) from TEMPLATE);")
                  .at(0),
              "0|0|1,2,3");
}

TEST_F(ReportDatabaseTest, AnEditSurvivesACrashRightAfterItAndAResetLeavesNoOldLog) {
    const int seq = store()->createReport(1);
    ASSERT_GT(seq, 0);
    // A child process stores an edit and dies at once: no close, no checkpoint.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        store()->setReportContents(seq, "[{\"styles\":[{\"r\":2,\"c\":1,\"text\":\"12.5MΩ\"}]}]", 1);
        // Unlike exit(), _exit() runs no static destructors or atexit handlers, so nothing gets a
        // chance to close the database in an orderly way.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal may not have finished its edit, and the checks below would then
    // mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    ReportManager::destroyInstance(); // this process's connection, as a restart has none
    // This runs before store() is called again, so the first connection to meet the file after the
    // crash is the plain one in rows(). "1|1" is the sheet count passed as the last argument, then
    // a true LIKE.
    EXPECT_EQ(rows("select NUM, DATA like '%12.5MΩ%' from CONTENT where SEQ = " + std::to_string(seq) + ";"),
              std::vector<std::string>{"1|1"});
    EXPECT_EQ(store()->getReportContents(seq).find("12.5MΩ") != std::string::npos, true);

    // A reset starts from an empty file, whatever log the last run left.
    ASSERT_TRUE(store()->close());
    ASSERT_TRUE(store()->open(true));
    EXPECT_EQ(rows("select count(*) from CONTENT;"), std::vector<std::string>{"0"});
}

// The failure comes from a directory that bears the database's name. It is empty, so remove() can
// delete it later, and the next store() then opens a real file on the same instance.
TEST_F(ReportDatabaseTest, SameInstanceAndAFailedOpeningIsRetriedAtTheNextUse) {
    // A folder where the database file should be: SQLite cannot open it.
    std::filesystem::create_directories(dbPath());
    ReportManager* first = store();
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(engine::Log::contains("sqlite:["));
    // The folders come all the same.
    EXPECT_TRUE(std::filesystem::is_directory(root() + "report/phrases"));
    // Statements fail quietly into their empty results.
    EXPECT_EQ(first->getReportContents(1), "");
    EXPECT_EQ(first->getLastTemplateSEQ(), -1);

    std::filesystem::remove(dbPath());
    ReportManager* second = store();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->isOpen());
    EXPECT_EQ(rows("select count(*) from TEMPLATE;").at(0), "3");
}

// The failed first opening leaves an instance that exists but is closed, so all eight threads meet
// the reopening path together. A second seeding would show as more than 3 templates.
TEST_F(ReportDatabaseTest, ReopeningFromManyThreadsRepairsAndSeedsOnce) {
    std::filesystem::create_directories(dbPath());
    store();
    std::filesystem::remove(dbPath());
    std::vector<std::thread> threads;
    std::atomic<int> open{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&open] { open += ReportManager::getInstance()->isOpen() ? 1 : 0; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(open.load(), 8);
    EXPECT_EQ(rows("select count(*) from TEMPLATE;").at(0), "3");
}

// Six threads of 20 rounds make 120 phrases and 120 reports. Counting distinct SEQ values also
// shows that no two threads were given the same report row.
TEST_F(ReportDatabaseTest, StatementsFromManyThreadsAreSerialised) {
    ReportManager* s = store();
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 6; ++t) {
        // The thread number is captured by value because the loop changes it while threads run.
        // The counter is shared by reference and read only after every join.
        threads.emplace_back([s, t, &made] {
            for (int i = 0; i < 20; ++i) {
                s->createPhrase(t, "p" + std::to_string(i));
                if (s->createReport(1) > 0) ++made;
                std::vector<std::string> texts;
                s->getPhrase(t, &texts, nullptr);
                s->exportPhrases();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 120);
    EXPECT_EQ(rows("select (select count(*) from PHRASE), (select count(distinct SEQ) from CONTENT);").at(0),
              "120|120");
}

TEST_F(ReportDatabaseTest, HostileTextsAreStoredAsValues) {
    // The text mixes both quote characters, a statement end, an SQL comment, a backslash, a
    // parameter mark and a printf format, so pasting it into SQL or a format string would change
    // or break the statement.
    const std::string hostile = "O'Brien\"); drop table CONTENT; --\\ ? %s";
    ReportManager* s = store();
    s->createPhrase(1, hostile);
    const int seq = s->createReport(1);
    ASSERT_GT(seq, 0);
    EXPECT_TRUE(s->setReaportComment(seq, hostile));
    s->setReportContents(seq, hostile, 1);
    // No form bears this name, so all three must still be enabled afterwards.
    s->deleteTemplate(hostile);
    EXPECT_EQ(rows("select PHRASE from PHRASE;"), (std::vector<std::string>{hostile}));
    EXPECT_EQ(rows("select COMMENT, DATA from CONTENT;"), (std::vector<std::string>{hostile + "|" + hostile}));
    EXPECT_EQ(rows("select count(*) from TEMPLATE where ENABLE = 1;").at(0), "3");
}

TEST_F(ReportDatabaseTest, Base64FollowsTheStandardAlphabetAndPadding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The lengths cover each padding: one byte over a group of three gives "==", two give "=",
    // none gives no padding. For "f", 01100110 splits into 011001 (25, Z) and 10 filled up to
    // 100000 (32, g). The last entry passes its length because the zero byte would otherwise end
    // the string early.
    const Case cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00\x3e", 4), "//4APg=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(ReportManager::encodeBase64(bytes), c.text);
        // The old content shows that decoding replaces the vector instead of appending, even for
        // empty input. An empty return value means success.
        std::vector<std::uint8_t> back = {9, 9};
        EXPECT_EQ(ReportManager::decodeBase64(c.text, back), "");
        EXPECT_EQ(back, bytes);
    }
    // A refused input must leave the caller's vector as it was: "Zm9" has three characters, and
    // the length error is returned before anything is written.
    std::vector<std::uint8_t> untouched = {1, 2, 3};
    EXPECT_EQ(ReportManager::decodeBase64("Zm9", untouched), "Input data size is not a multiple of 4");
    EXPECT_EQ(untouched, (std::vector<std::uint8_t>{1, 2, 3}));
}

} // namespace
