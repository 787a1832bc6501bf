// The drawing file's saves through a host that writes on the write queue (as
// the runner's app does): a reading's record number is saved without waiting
// for the disk and without writing the pictures anywhere, a reader sees the
// new file, and a write that does not land is told then, the old file kept.
// Through a host that writes at once, a write that did not arrive is
// reported at once.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/WriteFailureNotice.h"
#include "drawing/DrawingFile.h"
#include "engine/AtomicFile.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/WriteQueue.h"
#include "support/SlowDisk.h"
#include "tests/drawing/DrawingFixture.h"

namespace drawingtest {
namespace {

using namespace drawing;
using btframework::WriteFailureNotice;
namespace fs = std::filesystem;

class DrawingQueuedSaveTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        phone.reset();
        simhost::HostConfig config;
        config.queueWrites = true;
        phone = std::make_unique<testsupport::SimulatedPhone>(config);
        WriteFailureNotice::reset();
        WriteFailureNotice::setSink([this](const std::string& text) { notices.push_back(text); });
        scheduler()->clearMainThreadQueue();
    }
    void TearDown() override {
        engine::WriteQueue::getInstance().joinAll();
        engine::AtomicFile::setSyncHook(nullptr);
        WriteFailureNotice::setSink(nullptr);
        WriteFailureNotice::reset();
        DrawingFixture::TearDown();
    }
    static engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
    static void landAll() {
        engine::WriteQueue::getInstance().joinAll();
        scheduler()->runMainThreadQueue();
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // A landed drawing file of one view with a picture and two boxes.
    std::string drawingFile() {
        const std::string path = writable() + "plan.json";
        DrawingFile* file = DrawingFile::create(path);
        DrawingFileItem* view = DrawingFileItem::create();
        view->editedImage = colourPicture("edited.jpg", 64, 48, {20, 120, 200, 255});
        view->scale = 0.5f;
        for (int i = 0; i < 2; ++i)
            view->addMeas(10.0f + 50 * i, 10, 1, 40, 20, -1, DrawingMeasParam{"", 14, {0, 0, 0}, -1});
        file->addItem(view);
        EXPECT_TRUE(file->save());
        landAll();
        return path;
    }
    static int recordNumberOnDisk(const std::string& path, int box) {
        DrawingFile* file = DrawingFile::create(path);
        if (!file->load() || file->items.empty() || file->items[0]->meas.size() <= static_cast<size_t>(box))
            return -100;
        return file->items[0]->meas[static_cast<size_t>(box)]->no;
    }
    static std::string tail(const std::string& text) { return text.substr(text.size() > 200 ? text.size() - 200 : 0); }
    static std::string pictureText(const std::string& path) {
        rapidjson::Document doc;
        const std::string text = read(path);
        doc.Parse(text.c_str(), text.size());
        if (!doc.IsArray() || doc.Empty() || !doc[0].IsObject() || !doc[0].HasMember("editedImage")) return "";
        return doc[0]["editedImage"].GetString();
    }

    // The file's document written again by the compact writer: the bytes of
    // the file when it is written in the one canonical form.
    static std::string canonical(const std::string& text) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError()) return "unparsable";
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        doc.Accept(w);
        return std::string(buffer.GetString(), buffer.GetSize());
    }
    // What a whole load and save of the file writes.
    static std::string wholeSave(const std::string& path) {
        DrawingFile* file = DrawingFile::create(path);
        if (!file->load(DrawingFile::Pictures::AS_TEXT)) return "unreadable";
        return file->toJson();
    }
    // The editor's save of the drawing: three boxes numbered 1..3.
    void editorSave(const std::string& path, const std::string& picture) {
        DrawingFile* file = DrawingFile::create(path);
        DrawingFileItem* view = DrawingFileItem::create();
        view->editedImage = picture;
        view->scale = 0.25f;
        for (int i = 0; i < 3; ++i)
            view->addMeas(5.0f + 30 * i, 5, 1, 20, 10, i + 1, DrawingMeasParam{"", 12, {0, 0, 0}, -1});
        file->addItem(view);
        ASSERT_TRUE(file->save());
    }

    std::vector<std::string> notices;
};

// Through a host that writes before returning: a failure told by the save
// call itself needs writes at once.
class DrawingDirectSaveTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        phone.reset();
        simhost::HostConfig config;
        config.queueWrites = false;
        phone = std::make_unique<testsupport::SimulatedPhone>(config);
    }
};

} // namespace

TEST_F(DrawingQueuedSaveTest, ARecordNumberIsSavedBeforeTheSyncAndAReaderSeesIt) {
    const std::string path = drawingFile();
    Drawing* doc = Drawing::getInstance();
    {
        testsupport::SlowDisk disk(std::chrono::seconds(3));
        // The second reading's load takes the first one's text, still on its way.
        ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 1, 7));
        ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 0, 4));
        disk.awaitSyncing();
        EXPECT_EQ(disk.synced(), 0) << "a save waited for the disk's sync";
        EXPECT_TRUE(engine::WriteQueue::getInstance().isPending(path));
        // A reader of the file waits for both writes, however slow the disk.
        std::thread releaser([&disk] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            disk.release();
        });
        const std::string onDisk = engine::FileUtils::getInstance()->getStringFromFile(path);
        releaser.join();
        EXPECT_NE(onDisk.find("\"no\":4"), std::string::npos) << tail(onDisk);
        EXPECT_NE(onDisk.find("\"no\":7"), std::string::npos) << tail(onDisk);
    }
    EXPECT_EQ(recordNumberOnDisk(path, 0), 4);
    EXPECT_EQ(recordNumberOnDisk(path, 1), 7);
    landAll();
    EXPECT_TRUE(notices.empty());
}

TEST_F(DrawingQueuedSaveTest, ARecordNumberWritesOnlyTheDrawingFileAndKeepsItsPictureText) {
    const std::string path = drawingFile();
    const std::string picture = pictureText(path);
    ASSERT_FALSE(picture.empty());
    std::mutex mutex;
    std::vector<std::string> synced;
    engine::AtomicFile::setSyncHook([&](const std::string& target) {
        std::lock_guard<std::mutex> lock(mutex);
        synced.push_back(target);
    });
    ASSERT_TRUE(Drawing::getInstance()->setFileRecordNumber(path, 0, 1, 3));
    landAll();
    engine::AtomicFile::setSyncHook(nullptr);
    EXPECT_EQ(synced, std::vector<std::string>{path});
    EXPECT_EQ(pictureText(path), picture);
    for (const auto& entry : fs::directory_iterator(writable()))
        EXPECT_EQ(entry.path().filename().string().rfind("editedImage", 0), std::string::npos) << entry.path();
    // A full load still gives the picture.
    DrawingFile* loaded = DrawingFile::create(path);
    ASSERT_TRUE(loaded->load());
    EXPECT_TRUE(fs::is_regular_file(loaded->items[0]->editedImage));
    EXPECT_EQ(loaded->items[0]->meas[1]->no, 3);
}

TEST_F(DrawingQueuedSaveTest, ASaveThatDoesNotLandIsToldThenAndTheOldFileStays) {
    const std::string path = drawingFile();
    Drawing* doc = Drawing::getInstance();
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 1, 5));
    landAll();
    const std::string before = read(path);

    {
        // The worker is held in another file's sync, so the save is still
        // queued when it is handed over, however fast its write would fail.
        testsupport::SlowDisk disk;
        engine::WriteQueue::getInstance().write(writable() + "other.txt", "other");
        disk.awaitSyncing();
        phone->host->crashNextWriteAfter(10);
        EXPECT_TRUE(doc->setFileRecordNumber(path, 0, 1, 6)); // handed over; not known yet
        EXPECT_TRUE(notices.empty());
    }
    landAll();
    EXPECT_EQ(notices, std::vector<std::string>{WriteFailureNotice::text(WriteFailureNotice::Kind::SAVE)});
    EXPECT_EQ(read(path), before);

    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 1, 8));
    landAll();
    EXPECT_EQ(recordNumberOnDisk(path, 1), 8);

    // A folder that is missing is known at once; the host would have made it.
    DrawingFile* lost = DrawingFile::create(writable() + "no/such/folder/plan.json");
    lost->addItem(DrawingFileItem::create());
    EXPECT_FALSE(lost->save());
    landAll();
    EXPECT_FALSE(fs::exists(writable() + "no"));
}

TEST_F(DrawingQueuedSaveTest, ASeriesOfReadingsWritesWhatAWholeSaveWrites) {
    const std::string path = drawingFile();
    Drawing* doc = Drawing::getInstance();
    {
        testsupport::SlowDisk disk(std::chrono::seconds(3));
        for (int no : {3, 9, 12}) ASSERT_TRUE(doc->setFileRecordNumber(path, 0, no % 2, no));
        EXPECT_FALSE(doc->setFileRecordNumber(path, 0, 2, 1)); // no such box
        EXPECT_FALSE(doc->setFileRecordNumber(path, 1, 0, 1)); // no such view
        disk.release();
    }
    landAll();
    const std::string text = read(path);
    EXPECT_EQ(text, wholeSave(path));
    EXPECT_EQ(text, canonical(text));
    EXPECT_EQ(recordNumberOnDisk(path, 0), 12);
    EXPECT_EQ(recordNumberOnDisk(path, 1), 9);
    EXPECT_TRUE(notices.empty());
}

// The file a reading went into, written again by someone else (the editor's
// save while the reading's write is still on its way, after it landed, a
// file put in its place, one removed), is read again by the next reading.
TEST_F(DrawingQueuedSaveTest, AReadingAfterAnotherWriterKeepsThatWritersDrawing) {
    const std::string path = drawingFile();
    const std::string picture = colourPicture("edited2.jpg", 32, 24, {200, 20, 20, 255});
    Drawing* doc = Drawing::getInstance();
    {
        testsupport::SlowDisk disk(std::chrono::seconds(3));
        ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 0, 4));
        editorSave(path, picture);
        ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 2, 30)) << "the third box, only in the editor's drawing";
        disk.release();
    }
    landAll();
    EXPECT_EQ(recordNumberOnDisk(path, 0), 1);
    EXPECT_EQ(recordNumberOnDisk(path, 2), 30);
    EXPECT_EQ(read(path), wholeSave(path));

    // Landed, then saved again by the editor.
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 1, 20));
    landAll();
    editorSave(path, picture);
    landAll();
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 0, 10));
    landAll();
    EXPECT_EQ(recordNumberOnDisk(path, 0), 10);
    EXPECT_EQ(recordNumberOnDisk(path, 1), 2) << "the editor's number, not the kept reading's";

    // Replaced on disk by another file of the drawing (a rename onto it).
    const std::string before = read(path);
    const std::string other = writable() + "other.json";
    drawingFile();
    fs::copy_file(path, other);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 0, 11));
    landAll();
    fs::rename(other, path);
    EXPECT_FALSE(doc->setFileRecordNumber(path, 0, 2, 40)) << "the file put in place has two boxes";
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 1, 41));
    landAll();
    EXPECT_EQ(recordNumberOnDisk(path, 0), -1);
    EXPECT_EQ(recordNumberOnDisk(path, 1), 41);

    // Removed: nothing is written back.
    fs::remove(path);
    EXPECT_FALSE(doc->setFileRecordNumber(path, 0, 0, 50));
    landAll();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(notices.empty());
}

// The file read ahead as the display screen opens it: the readings that
// follow load nothing while it stays as read, and one changed in between (by
// the editor's save on its way or landed, written over in place, a file
// renamed onto it, removed) is read again by the first reading.
TEST_F(DrawingQueuedSaveTest, AFileReadAheadIsReadAgainOnlyWhenChangedBeforeTheFirstReading) {
    Drawing* doc = Drawing::getInstance();
    const std::string picture = colourPicture("edited2.jpg", 32, 24, {200, 20, 20, 255});
    const std::string path = drawingFile();
    auto loads = [&] {
        const std::vector<std::string> lines = phone->host->logLines();
        return std::count(lines.begin(), lines.end(), "DrawingFile::load() " + path);
    };
    doc->readRecordFile(path);
    const auto before = loads();
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 1, 5));
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 0, 6));
    EXPECT_EQ(loads(), before) << "a reading read the file again";
    landAll();
    EXPECT_EQ(read(path), wholeSave(path));
    EXPECT_EQ(recordNumberOnDisk(path, 1), 5);

    const std::string other = writable() + "other.json";
    std::unique_ptr<testsupport::SlowDisk> disk;
    struct Row {
        const char* change;
        std::function<void()> apply;
    };
    const Row rows[] = {
        {"the editor's save on its way",
         [&] {
             disk = std::make_unique<testsupport::SlowDisk>(std::chrono::seconds(3));
             editorSave(path, picture);
         }},
        {"the editor's save landed",
         [&] {
             editorSave(path, picture);
             landAll();
         }},
        {"written over in place",
         [&] {
             editorSave(other, picture);
             landAll();
             std::ofstream(path, std::ios::binary | std::ios::trunc) << read(other);
         }},
        {"a file renamed onto it",
         [&] {
             editorSave(other, picture);
             landAll();
             fs::rename(other, path);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        drawingFile();
        doc->readRecordFile(path);
        row.apply();
        ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 2, 30)) << "the third box, only in the new drawing";
        disk.reset();
        landAll();
        EXPECT_EQ(recordNumberOnDisk(path, 0), 1);
        EXPECT_EQ(recordNumberOnDisk(path, 2), 30);
        EXPECT_EQ(read(path), wholeSave(path));
    }

    drawingFile();
    doc->readRecordFile(path);
    fs::remove(path);
    EXPECT_FALSE(doc->setFileRecordNumber(path, 0, 0, 50));
    landAll();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(notices.empty());
}

TEST_F(DrawingDirectSaveTest, AReadingAfterTheEditorsSaveKeepsItsDrawing) {
    const std::string path = writable() + "plan.json";
    auto save = [&](int boxes, int first) {
        DrawingFile* file = DrawingFile::create(path);
        DrawingFileItem* view = DrawingFileItem::create();
        for (int i = 0; i < boxes; ++i)
            view->addMeas(10.0f * i, 0, 1, 8, 8, first + i, DrawingMeasParam{"", 12, {0, 0, 0}, -1});
        file->addItem(view);
        ASSERT_TRUE(file->save());
    };
    save(2, 1);
    Drawing* doc = Drawing::getInstance();
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 0, 7));
    save(3, 5);
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 2, 9));
    DrawingFile* file = DrawingFile::create(path);
    ASSERT_TRUE(file->load());
    ASSERT_EQ(file->items[0]->meas.size(), 3u);
    EXPECT_EQ(file->items[0]->meas[0]->no, 5);
    EXPECT_EQ(file->items[0]->meas[2]->no, 9);
    // A write the host did not complete leaves the file as it was for the next reading.
    const std::string before = engine::FileUtils::getInstance()->getStringFromFile(path);
    phone->host->crashNextWriteAfter(5);
    EXPECT_FALSE(doc->setFileRecordNumber(path, 0, 1, 8));
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), before);
    ASSERT_TRUE(doc->setFileRecordNumber(path, 0, 0, 3));
    DrawingFile* again = DrawingFile::create(path);
    ASSERT_TRUE(again->load());
    EXPECT_EQ(again->items[0]->meas[0]->no, 3);
    EXPECT_EQ(again->items[0]->meas[1]->no, 6) << "the failed write's number is not kept";
}

TEST_F(DrawingDirectSaveTest, AWriteTheHostDidNotCompleteIsReportedAtOnce) {
    const std::string path = writable() + "plan.json";
    DrawingFile* file = DrawingFile::create(path);
    file->addItem(DrawingFileItem::create());
    ASSERT_TRUE(file->save());
    const std::string before = engine::FileUtils::getInstance()->getStringFromFile(path);
    file->items[0]->scale = 2.0f;
    phone->host->crashNextWriteAfter(5);
    EXPECT_FALSE(file->save());
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), before);
    EXPECT_TRUE(file->save());
    EXPECT_NE(engine::FileUtils::getInstance()->getStringFromFile(path), before);
}

// The data file's labels come from the drawing's own file, whatever drawing
// is shown, and follow a new write of it before it lands.
TEST_F(DrawingQueuedSaveTest, StoredBoxCountsFollowTheFileNotTheShownDrawing) {
    Drawing* doc = Drawing::getInstance();
    const std::string path = drawingFile();
    DrawingFileItem* shown = DrawingFileItem::create();
    shown->editedImage = colourPicture("shown.png", 40, 30, {200, 200, 200, 255});
    doc->createDrawingDisplay("", {shown, shown}, engine::Size(480, 800), shown->editedImage, false, 1);
    ASSERT_EQ(doc->getMeasBoxCounts(), (std::vector<int>{0, 0}));

    EXPECT_EQ(doc->getStoredBoxCounts(path), std::vector<int>{2});
    editorSave(path, colourPicture("again.jpg", 64, 48, {20, 120, 200, 255}));
    EXPECT_EQ(doc->getStoredBoxCounts(path), std::vector<int>{3}) << "the write on its way";
    landAll();
    EXPECT_EQ(doc->getStoredBoxCounts(path), std::vector<int>{3});
    EXPECT_TRUE(doc->getStoredBoxCounts(writable() + "none.json").empty());
}

} // namespace drawingtest
