// Template uploads: conversion, the wait for the main thread's previews, what
// is stored where, and the ways a wait or an insert ends in failure. The
// preview renderer is a stand-in that answers per sheet index.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ReportFixture.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "platform/xlsx/XlsxTestSupport.h"
#include "xlsx/Builder.h"
#include "xlsx/Package.h"

namespace reporttest {
namespace {

using btframework::ReportManager;

// Uploads workbooks to the report store and checks the reply, the database rows, the stored files
// and the import state left behind. A request waits for previews made on the main thread, so
// onWorker runs it on a second thread while the test thread drains the main-thread queue. The
// renderer installed by rendererGiving answers by sheet index and records the file names it was
// asked for. It has to be installed before the request starts, and new templates are counted
// against the rows that were seeded.
class TemplateCreationTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        store(); // opened and seeded before the tests count rows
        seeded = static_cast<int>(rows("select SEQ from TEMPLATE;").size());
    }
    void TearDown() override {
        // The renderer goes first, because the installed function refers to this fixture. Tasks
        // still queued are dropped next, before the base class takes down what they might use.
        ReportManager::setPreviewRenderer(nullptr);
        engine::Director::getInstance()->getScheduler()->clearMainThreadQueue();
        ReportFixture::TearDown();
    }

    // A workbook of the named visible sheets, each with one text.
    static std::string workbook(const std::vector<std::string>& sheets) {
        xlsx::Builder builder;
        for (const std::string& name : sheets) {
            const int s = builder.addSheet(name);
            builder.setText(s, 1, 1, "title of " + name);
        }
        return builder.bytes();
    }

    // A renderer that saves a small file for the sheet indexes in `gives`.
    void rendererGiving(std::vector<int> gives) {
        ReportManager::setPreviewRenderer(
            [this, gives](const std::string&, const std::string& fileName, const ReportManager::PreviewDone& done) {
                // The list has no lock. It relies on the renderer being called from the queue that
                // onWorker runs on the test thread.
                asked.push_back(fileName);
                // Searching back from size - 5 skips the dot of .png. For t.xlsx.1.png, 12
                // characters long, the search starts at position 7 and finds the dot at 6; stoi
                // then reads 1.png and stops at the second dot. Indexes of several digits work as
                // well.
                const int index = std::stoi(fileName.substr(fileName.rfind(".", fileName.size() - 5) + 1));
                // An empty path is the answer for a sheet that has no preview.
                if (std::find(gives.begin(), gives.end(), index) == gives.end()) return done("");
                // The file has to exist before done is called with its path. Its content carries
                // the index, so a test can tell which sheet gave the stored picture.
                writeFile(writable + fileName, "PNG" + std::to_string(index));
                done(writable + fileName);
            });
    }

    // Runs the request on a worker thread while this thread plays the main
    // thread's queue; `onMain` runs on the main thread once per pass.
    std::string onWorker(const std::function<std::string()>& request, const std::function<void()>& onMain = nullptr) {
        std::atomic<bool> finished{false};
        std::string result;
        std::thread worker([&] {
            // The result is written before the flag is set and read after the join, so the plain
            // string needs no lock.
            result = request();
            finished = true;
        });
        // Joining at once would deadlock: the worker waits for previews that are made when this
        // thread runs the queue.
        while (!finished) {
            engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
            // This comes after the queue has run, so the hook sees what the renderer did in the
            // same pass.
            if (onMain) onMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        return result;
    }

    int newTemplates() { return static_cast<int>(rows("select SEQ from TEMPLATE;").size()) - seeded; }

    // File names in the order of the requests. A test that runs several uploads has to clear the
    // list itself.
    std::vector<std::string> asked;
    int seeded = 0;
};

TEST_F(TemplateCreationTest, FirstSheetWithAPreviewGivesThePicture) {
    // Sheet 0 gets no preview while 1 and 2 would, so the picture must come from sheet 1.
    rendererGiving({1, 2});
    const std::string b64 =
        ReportManager::encodeBase64(workbook({"One", "Two", "Three"}).data(), workbook({"One", "Two", "Three"}).size());
    const std::string result = onWorker([&] { return store()->createTemplateWithConv("t.xlsx", b64, true, ""); });
    EXPECT_EQ(result, "{\"result\" : \"OK\" }");
    // The third sheet is not asked for: the requests stop at the first preview that succeeds.
    EXPECT_EQ(asked, (std::vector<std::string>{"t.xlsx.0.png", "t.xlsx.1.png"}));
    const int seq = store()->getLastTemplateSEQ();
    // The workbook is stored as the Base64 text that was sent, and the picture is the Base64 of
    // the four bytes PNG1.
    EXPECT_EQ(
        rows("select NAME,XLSX,IMG from TEMPLATE where SEQ=" + std::to_string(seq) + ";"),
        (std::vector<std::string>{"t.xlsx|" + b64 + "|" + ReportManager::encodeBase64(std::string("PNG1").data(), 4)}));
    // The names of all three sheets are stored, numbered from 0, including the first, which had no
    // preview.
    EXPECT_EQ(rows("select NO,NAME from SHEETNAMES where TEMP_SEQ=" + std::to_string(seq) + " order by NO;"),
              (std::vector<std::string>{"0|One", "1|Two", "2|Three"}));
    const auto state = store()->getImportState();
    EXPECT_EQ(state.result, 0);
    // Once the request is over the progress is back at -1, and the result alone tells success (0)
    // from failure (-1).
    EXPECT_EQ(state.progress, -1);
    EXPECT_FALSE(exists(root() + ".templates/" + std::to_string(seq) + ".t.xlsx")); // Base64 uploads keep no file
    EXPECT_FALSE(exists(writable + ".cnv.tmp"));
}

TEST_F(TemplateCreationTest, FileUploadStoresTheWorkbookUnderTheNewSeq) {
    rendererGiving({0});
    const std::string upload = tmp + "/upload.xlsx";
    writeFile(upload, workbook({"Only"}));
    const std::string result =
        onWorker([&] { return store()->createTemplateWithFile("survey.xlsx", upload, "ignored", true, ""); });
    EXPECT_EQ(result, "{\"result\" : \"OK\" }");
    const int seq = store()->getLastTemplateSEQ();
    // One row with an empty text: the template exists, but an upload by file leaves its XLSX
    // column empty and keeps the workbook on disk, named after the new SEQ.
    EXPECT_EQ(rows("select XLSX from TEMPLATE where SEQ=" + std::to_string(seq) + ";"), std::vector<std::string>{""});
    EXPECT_EQ(readFile(root() + ".templates/" + std::to_string(seq) + ".survey.xlsx"), readFile(upload));
}

TEST_F(TemplateCreationTest, FailuresStoreNothingAndSaySo) {
    // A file that belongs to another template, to show that the clean-up after a failure leaves it
    // in place.
    const std::string earlier = root() + ".templates/1.old.xlsx";
    writeFile(earlier, "kept");
    struct Case {
        const char* what;
        std::vector<int> gives;
        std::function<std::string(ReportManager*)> request;
    } cases[] = {
        {"no sheet gives a preview",
         {},
         [&](ReportManager* s) {
             return s->createTemplateWithConv(
                 "a.xlsx", ReportManager::encodeBase64(workbook({"S"}).data(), workbook({"S"}).size()), true, "");
         }},
        {"Base64 of a bad length",
         {0},
         [](ReportManager* s) { return s->createTemplateWithConv("b.xlsx", "abc", true, ""); }},
        {"an upload that is no workbook",
         {0},
         [&](ReportManager* s) {
             writeFile(tmp + "/bad.xlsx", "not a zip");
             return s->createTemplateWithFile("c.xlsx", tmp + "/bad.xlsx", "", true, "");
         }},
        {"a workbook without visible sheets",
         {0},
         [&](ReportManager* s) {
             // The converter gives an empty layout for such a workbook and no error, so the
             // refusal has to come from the store, which finds no sheet to show.
             xlsx::Builder builder;
             builder.addSheet("Hidden", true);
             builder.addSheet("Also", true);
             const std::string bytes = builder.bytes();
             return s->createTemplateWithConv("d.xlsx", ReportManager::encodeBase64(bytes.data(), bytes.size()), true,
                                              "");
         }},
    };
    for (const Case& c : cases) {
        asked.clear();
        rendererGiving(c.gives);
        const std::string result = onWorker([&] { return c.request(store()); });
        EXPECT_EQ(result, "{\"result\" : \"LOAD ERROR\" }") << c.what;
        // The count runs over all cases so far, which works because none of them may add a row.
        EXPECT_EQ(newTemplates(), 0) << c.what;
        EXPECT_EQ(store()->getImportState().result, -1) << c.what;
        EXPECT_EQ(store()->getImportState().progress, -1) << c.what;
    }
    EXPECT_EQ(readFile(earlier), "kept");
}

// Small uploads that would cost without bound: each is refused while its
// parts are read, before a preview is asked for, and nothing is stored; five
// full sheets are still a template. One workbook a case.
enum class Hostile { DEEP_NESTING, INFLATING_SHEET, SIX_FULL_SHEETS, FIVE_FULL_SHEETS };

struct HostileCase {
    // The name becomes part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    Hostile kind;
};

class HostileWorkbookTest : public TemplateCreationTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    static std::vector<std::string> sheetsOf(Hostile kind) {
        // GR is column 200, so one cell at GR100 stands for a grid of 200 * 100 = 20000 cells.
        // Five such sheets make 100000, exactly the limit for a layout; six make 120000.
        const std::string corner = "<sheetData><row r=\"100\"><c r=\"GR100\"/></row></sheetData>";
        switch (kind) {
        case Hostile::DEEP_NESTING: {
            // Each level costs 7 characters, about 7 MB in all, but the repetition compresses to
            // very little. A reader that called itself for every nested element would run out of
            // stack here.
            std::string deep;
            for (int i = 0; i < 1'000'000; ++i) deep += "<x>";
            for (int i = 0; i < 1'000'000; ++i) deep += "</x>";
            return {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + deep + "</is></c></row></sheetData>"};
        }
        // The padding alone is as long as a part may be, so the 12 characters of the element take
        // the part over its bound once it is inflated.
        case Hostile::INFLATING_SHEET: return {"<sheetData/>" + std::string(xlsx::Package::MAX_PART_SIZE, ' ')};
        case Hostile::SIX_FULL_SHEETS: return std::vector<std::string>(6, corner);
        case Hostile::FIVE_FULL_SHEETS: return std::vector<std::string>(5, corner);
        }
        // No enumerator gets here; the line gives the function a result on the path after the
        // switch.
        return {};
    }
};

TEST_P(HostileWorkbookTest, IsRefusedWhenReadOrStoredWithinBounds) {
    const HostileCase& c = GetParam();
    rendererGiving({0});
    const std::string bytes = xlsxtest::packageOf(xlsxtest::workbookParts(sheetsOf(c.kind)));
    // The cases are about small uploads with a large cost, so the package has to stay small, or it
    // might be its size that gets it refused.
    ASSERT_LT(bytes.size(), 200'000u);
    const std::string b64 = ReportManager::encodeBase64(bytes.data(), bytes.size());
    const std::string result = onWorker([&] { return store()->createTemplateWithConv("hostile.xlsx", b64, true, ""); });
    // The counter-example: a workbook right at the limit must pass, so that the bound is not drawn
    // too tight.
    if (c.kind == Hostile::FIVE_FULL_SHEETS) {
        EXPECT_EQ(result, "{\"result\" : \"OK\" }");
        EXPECT_EQ(newTemplates(), 1);
        return;
    }
    EXPECT_EQ(result, "{\"result\" : \"LOAD ERROR\" }");
    EXPECT_EQ(store()->getImportState().result, -1);
    // The renderer would have answered for sheet 0, so an empty list shows that the refusal came
    // before any preview was requested.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(newTemplates(), 0);
}

const HostileCase HOSTILE_CASES[] = {
    {"AMillionElementsNestedInOneCell", Hostile::DEEP_NESTING},
    {"ASheetInflatingBeyondItsBound", Hostile::INFLATING_SHEET},
    {"SixSheetsOfAFullGrid", Hostile::SIX_FULL_SHEETS},
    {"FiveFullSheetsAreStillATemplate", Hostile::FIVE_FULL_SHEETS},
};

// Names taken from the table replace the running numbers in the test output.
INSTANTIATE_TEST_SUITE_P(Workbooks, HostileWorkbookTest, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateCreationTest, StoppingPreviewsEndsTheWaitWithAFailure) {
    // The main thread never finishes the preview (the app went away); stopping
    // ends the worker's wait, and later requests fail at once until resumed.
    ReportManager::PreviewDone pending;
    // Keeps the answer instead of giving it, so that the worker goes on waiting. The function
    // refers to a local variable and is replaced before the test ends.
    ReportManager::setPreviewRenderer(
        [&](const std::string&, const std::string&, const ReportManager::PreviewDone& done) { pending = done; });
    const std::string bytes = workbook({"S"});
    const std::string b64 = ReportManager::encodeBase64(bytes.data(), bytes.size());
    const std::string result = onWorker([&] { return store()->createTemplateWithConv("w.xlsx", b64, true, ""); },
                                        [&] {
                                            // Stopping waits until the renderer has been called,
                                            // so that it meets a request already under way. The
                                            // hook runs on every pass until the worker is done, so
                                            // stopPreviews may be called more than once.
                                            if (pending) store()->stopPreviews();
                                        });
    EXPECT_EQ(result, "{\"result\" : \"LOAD ERROR\" }");
    EXPECT_EQ(newTemplates(), 0);
    EXPECT_EQ(store()->getImportState().result, -1);
    // The request has returned by now, so the answer must not depend on anything that lived on the
    // worker's stack.
    pending(writable + "late.png"); // a save completing after the stop changes nothing

    // Cleared so that the check below can tell whether the renderer was called again.
    pending = nullptr;
    EXPECT_EQ(onWorker([&] { return store()->createTemplateWithConv("w.xlsx", b64, true, ""); }),
              "{\"result\" : \"LOAD ERROR\" }");
    EXPECT_FALSE(pending); // stopped: no task reached the main thread

    // The stop lasts beyond the request it ended; without this call the next upload would fail as
    // well.
    store()->resumePreviews();
    rendererGiving({0});
    EXPECT_EQ(onWorker([&] { return store()->createTemplateWithConv("w.xlsx", b64, true, ""); }),
              "{\"result\" : \"OK\" }");
    // Just the last upload counts: neither the two failed ones nor the late answer left a row.
    EXPECT_EQ(newTemplates(), 1);
}

TEST_F(TemplateCreationTest, RequestDuringAnotherConversionLeavesItAlone) {
    rendererGiving({0});
    // Takes the import as a running conversion would, so the upload below finds it occupied.
    ASSERT_TRUE(store()->beginImport("running.xlsx"));
    store()->setImportProgress("Sheet1", 40);
    const std::string bytes = workbook({"S"});
    const std::string result = onWorker([&] {
        return store()->createTemplateWithConv("y.xlsx", ReportManager::encodeBase64(bytes.data(), bytes.size()), true,
                                               "");
    });
    EXPECT_EQ(result, "{\"result\" : \"LOAD ERROR\" }");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(newTemplates(), 0);
    const auto state = store()->getImportState();
    // The refused request may not record its own failure here, because the state belongs to the
    // conversion that is still running.
    EXPECT_EQ(state.name, "running.xlsx");
    EXPECT_EQ(state.status, "Sheet1");
    EXPECT_EQ(state.progress, 40);
}

TEST_F(TemplateCreationTest, FailedSheetNameInsertLeavesNoTemplateRow) {
    rendererGiving({0});
    // Conversion and preview still succeed without this table, so the failure comes late, when the
    // sheet names are inserted.
    exec("DROP TABLE SHEETNAMES;");
    const std::string bytes = workbook({"S"});
    const std::string result = onWorker([&] {
        return store()->createTemplateWithConv("x.xlsx", ReportManager::encodeBase64(bytes.data(), bytes.size()), true,
                                               "");
    });
    // The text differs from LOAD ERROR, which stands for failures before anything is inserted.
    EXPECT_EQ(result, "{\"result\" : \"Insert error.\" }");
    // The template and its sheet names are stored together or not at all; a row left alone would
    // be a template without sheets.
    EXPECT_EQ(newTemplates(), 0);
    EXPECT_EQ(store()->getImportState().result, -1);
}

} // namespace
} // namespace reporttest
