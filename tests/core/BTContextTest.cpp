// The measurement context: transactions, record classification, automatic
// saving, interval logging and the visible columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BTContext.h"
#include "core/CommonUtils.h"
#include "core/ContextTestSupport.h"
#include "core/DrawingDocument.h"
#include "engine/EventDispatcher.h"

using namespace btframework;

namespace {

// A link that is connected at once and plays the records it is given.
class FakeDevice : public BTDevice {
public:
    // Device and link are played by the test: records go straight into the repository by queue(),
    // so the callbacks for received bytes stay empty.
    FakeDevice() = default;
    bool init(BTDeviceDelegate* d, std::string& serial, std::string& address) {
        return BTDevice::init(d, serial, address);
    }
    void onReceivedStxEtx(const char*, int) override {}
    void onReceivedCrlf(const char*, int) override {}
    bool doConnect() override { return true; }
    bool doDisconnect() override { return true; }
    bool doDownloadData(BTDeviceDownloadDelegate*) override { return false; }
    void doBackgraund() override {}
    void doFourgraund() override {}
    void applyDevSettings() override {}
    void clearSettings() override {}
    void polling(float dt) override {
        updateTick(dt);
        ++polls;
        // The status follows linked at each poll, so a link the test cuts is noticed at the next
        // poll and not before.
        status = linked ? CONNECTED : DISCONNECTED;
    }

    void queue(const std::string& record) { repository.push(record); }

    bool linked = true;
    int polls = 0;
};

// A drawing of pictures with the given box counts; the active view and box
// are set by the test.
class FakeDrawing : public DrawingDocument {
public:
    // Measured and stored counts are the same list, so one assignment to boxes sets up the
    // pictures for both.
    std::vector<int> getMeasBoxCounts() override { return boxes; }
    std::vector<int> getStoredBoxCounts(const std::string&) override { return boxes; }
    const DataListColInfo* getDrawingDataListColInfo() override { return nullptr; }
    engine::Node* createDrawingDataListContent(const std::vector<std::string>&, const DataListColInfo*,
                                               const engine::Size&) override {
        return nullptr;
    }
    // Twice the height, so that a test can tell this answer from one that passes the height
    // through.
    float getDrawingDataListHeight(const std::vector<std::string>&, float height) override { return height * 2; }
    engine::Node* createDrawingDisplay(const std::string&, std::vector<drawing::DrawingFileItem*>, const engine::Size&,
                                       std::string, bool, float) override {
        return nullptr;
    }
    int getActDrawingDisplayViewTag() override { return tag; }
    int getActMeasAreaTag() override { return box; }
    // Notes the box and record index for getCollaboData() and returns whether the picture has
    // another box after this one. With counts {2, 3} and tag 200, box 0 gives true and box 1
    // false. The tag must belong to a picture, as it picks the count without a check.
    bool setMeasValue(std::string&, int index) override {
        measNo = box;
        csvNo = index;
        return box + 1 < boxes[static_cast<size_t>(tag / VIEW_TAG_STEP - 1)];
    }
    bool getCollaboData(int& m, int& c) override {
        m = measNo;
        c = csvNo;
        // False until a value has been set, because measNo starts at -1.
        return measNo >= 0;
    }
    // Keeps the arguments of each call, so the test can see which box was tied to which record.
    bool setFileRecordNumber(const std::string&, int picture, int entry, int recordNo) override {
        fileWrites.push_back({picture, entry, recordNo});
        return true;
    }

    std::vector<int> boxes;
    int tag = 200;
    int box = 0;
    int measNo = -1;
    int csvNo = -1;
    std::vector<std::vector<int>> fileWrites;
};

// Replaces the devices of two models by FakeDevice and the time by a fake clock. A test starts a
// transaction with begin() and then plays one poll at a time with poll(), comparing what the
// context holds and has saved.
class BTContextTest : public contexttest::ContextFixture {
protected:
    void SetUp() override {
        ContextFixture::SetUp();
        for (const char* id : {"Q105", "Q111"}) {
            contexttest::model(id)->makeDevice = [this](contexttest::TestModel* m, std::string& s, std::string& a) {
                // Runs whenever the context needs a device for the model. The pointer is kept so
                // that poll() can queue records on the device in use.
                fake = engine::createAutoreleased<FakeDevice>(m, s, a);
                return fake;
            };
        }
        engine::Clock::setFakeUs(1700000000LL * 1000000);
    }

    // Starts a transaction under return code -1. The data set comes back so that the records saved
    // in it can be read later.
    BTData* begin(const char* id = "Q105") {
        BTData* data = dataSet(id, "77", "AA:40");
        EXPECT_TRUE(context->beginTransaction(data, -1));
        return data;
    }
    // One poll 0.1 s later, with the record (if any) queued before it.
    void poll(const std::string& record = "") {
        // Queued before the context polls, so the record is taken in this same poll.
        if (!record.empty()) fake->queue(record);
        // The clock moves by the same 0.1 s that polling() is told.
        engine::Clock::advanceFakeUs(100000);
        context->polling(0.1f);
    }
    // A copy, so it stays as it was while later polls save more.
    std::vector<std::string> saved(BTData* data) { return *data->getRepogitory(); }

    // The device made last. The tests do not own it, and a transaction that reuses a device leaves
    // it unchanged.
    FakeDevice* fake = nullptr;
};

// END saves one record, the last reading: 1.00 is replaced by 2.00 and never saved. The hold
// setting changes what stays in latest afterwards, not what is saved.
TEST_F(BTContextTest, EndSavesTheLatestReadingAndHoldDecidesWhatStays) {
    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "auto hold" : "no auto hold");
        contexttest::model("Q105")->autoHold = hold;
        BTData* data = begin();
        poll("START");
        EXPECT_TRUE(context->measuring);
        poll("VOLT,1.00,V");
        poll("VOLT,2.00,V,BEEP");
        // Set by the BEEP field of the reading and cleared at END, even when the reading itself is
        // held.
        EXPECT_TRUE(context->beep);
        EXPECT_EQ(context->latest, "VOLT,2.00,V,BEEP");
        poll("END");
        EXPECT_EQ(saved(data), (std::vector<std::string>{"VOLT,2.00,V,BEEP"}));
        EXPECT_FALSE(context->measuring);
        EXPECT_FALSE(context->beep);
        EXPECT_EQ(context->latest, hold ? "VOLT,2.00,V,BEEP" : "");
        EXPECT_TRUE(context->endTransaction());
    }
}

// Three records wait at once, and each poll handles one: START leaves latest empty, the next poll
// shows the reading and the third saves it. A context that drained the queue would save on the
// first poll.
TEST_F(BTContextTest, OneRecordIsTakenPerPoll) {
    BTData* data = begin();
    fake->queue("START");
    fake->queue("VOLT,1.00,V");
    fake->queue("END");
    poll();
    EXPECT_TRUE(context->latest.empty());
    poll();
    EXPECT_EQ(context->latest, "VOLT,1.00,V");
    EXPECT_TRUE(saved(data).empty());
    poll();
    EXPECT_EQ(saved(data).size(), 1u);
}

// START wins when a record holds both words. The earlier reading is dropped, not saved, and the
// measurement is open.
TEST_F(BTContextTest, RecordWithStartAndEndIsAStart) {
    BTData* data = begin();
    poll("VOLT,1.00,V");
    poll("START,END");
    EXPECT_TRUE(context->measuring);
    EXPECT_TRUE(context->latest.empty());
    EXPECT_TRUE(saved(data).empty());
}

TEST_F(BTContextTest, NothingIsSavedWithAutoSaveOffOrTheSetupViewOpen) {
    BTData* data = begin();
    // Stays off to the end of the test, so the one record saved below shows that saveData() does
    // not depend on it.
    context->autoSave = false;
    poll("START");
    poll("VOLT,1.00,V");
    poll("END");
    context->setupViewOpen = true;
    // The open setup view blocks saving by hand too; the same call works once it is closed.
    context->saveData();
    EXPECT_TRUE(saved(data).empty());
    context->setupViewOpen = false;
    context->saveData();
    EXPECT_EQ(saved(data).size(), 1u);
}

// Interval logging saves once per whole interval after START; END stops it
// without saving. A wall clock set back an hour changes nothing.
TEST_F(BTContextTest, IntervalLoggingSavesOncePerIntervalAndNotAtEnd) {
    for (bool clockSetBack : {false, true}) {
        SCOPED_TRACE(clockSetBack ? "wall clock set back" : "steady wall clock");
        BTData* data = begin();
        // The polls cover 25.4 s, so two whole intervals pass, at k = 100 and k = 200. The third
        // would need 30 s and END comes first.
        context->interval = 10;
        poll("START");
        EXPECT_NE(context->logStart, 0u);
        for (int k = 1; k <= 254; ++k) {
            poll(k % 10 == 0 ? "VOLT," + std::to_string(k / 10) + ",V" : "");
            // Five seconds in, the wall clock drops an hour; the expected records are the same for
            // both rounds.
            if (clockSetBack && k == 50) engine::Clock::advanceFakeUs(-3600LL * 1000000);
        }
        poll("END");
        // The reading that arrives with the poll completing the interval is the one saved: k = 100
        // carries "VOLT,10,V".
        EXPECT_EQ(saved(data), (std::vector<std::string>{"VOLT,10,V", "VOLT,20,V"}));
        // END puts the interval back to -1, so logging has to be switched on again for each
        // measurement.
        EXPECT_EQ(context->interval, -1);
        EXPECT_EQ(context->logStart, 0u);
        context->endTransaction();
    }
}

// The interval goes by the clock and not by new readings, and a missed interval is counted without
// another copy of the same reading.
TEST_F(BTContextTest, IntervalAdvancesWithoutRecordsAndLatePollSavesOnce) {
    BTData* data = begin();
    context->interval = 1;
    poll("START");
    poll("VOLT,1,V");
    engine::Clock::advanceFakeUs(3500000); // a late poll: three intervals at once
    // This poll is told 0.1 s as usual, but the clock stands 3.7 s after START, which makes three
    // whole intervals of 1 s.
    poll();
    EXPECT_EQ(saved(data).size(), 1u);
    // All three intervals are counted although one record was saved, so the next save is due at
    // the fourth.
    EXPECT_EQ(context->logCount, 3u);
}

// For this model END does not close the measurement, SAVE does. What is saved is the reading
// before SAVE, not the SAVE record itself.
TEST_F(BTContextTest, Q111EndIsAReadingAndSaveCloses) {
    BTData* data = begin("Q111");
    poll("START,VOLT");
    // The field after START is stored as the measuring function.
    EXPECT_EQ(CommonUtils::getKeyValueforString("meas.func", ""), "VOLT");
    poll("d,t,VOLT,AC,600V,230,V");
    poll("END"); // a reading for this model
    EXPECT_TRUE(context->measuring);
    EXPECT_TRUE(saved(data).empty());
    poll("d,t,VOLT,AC,600V,231,V");
    poll("SAVE,H,xxxxxxxxxxxx");
    EXPECT_EQ(saved(data), (std::vector<std::string>{"d,t,VOLT,AC,600V,231,V"}));
    EXPECT_FALSE(context->measuring);
}

TEST_F(BTContextTest, AModelThatAnswersMarkersDecidesAloneWhatARecordIs) {
    using btframework::ModelDelegate;
    // Markers by the first field alone, as a model whose records carry a status.
    contexttest::model("Q105")->marker = [](const std::string& r) {
        // rfind with position 0 tests the beginning of the record, so a marker further in does not
        // count.
        return r.rfind("S,", 0) == 0   ? ModelDelegate::MARKER_START
               : r.rfind("E,", 0) == 0 ? ModelDelegate::MARKER_END
                                       : ModelDelegate::MARKER_NONE;
    };
    BTData* data = begin();
    poll("S,x");
    EXPECT_TRUE(context->measuring);
    // Holds the words START, END and SAVE inside a field. Searching for them would open or close
    // the measurement; the marker of the model says it is a plain reading.
    const std::string reading = "R,1.00,V,SERIAL-START-END-SAVE";
    poll(reading);
    EXPECT_EQ(context->latest, reading);
    EXPECT_TRUE(context->measuring);
    poll("E,");
    EXPECT_EQ(saved(data), (std::vector<std::string>{reading}));
    EXPECT_FALSE(context->measuring);
}

// Suspending and ending both set the leave state to LEAVING. Resuming takes the link back into
// use, while after an end the state becomes LEFT once a poll finds the link down.
TEST_F(BTContextTest, TransactionsAndTheLeaveState) {
    BTData* data = begin();
    // Kept apart from fake, which is cleared further down.
    FakeDevice* first = fake;
    EXPECT_EQ(context->state, BTContext::RUNNING);
    EXPECT_FALSE(context->beginTransaction(data, -2)); // one at a time
    EXPECT_EQ(context->mode, -1);
    // Refused because nothing was suspended.
    EXPECT_FALSE(context->resumeTransaction());
    EXPECT_TRUE(context->suspendTransaction());
    EXPECT_EQ(context->leaveState, BTContext::LEAVING);
    EXPECT_TRUE(context->resumeTransaction());
    EXPECT_EQ(context->leaveState, BTContext::LINK_IN_USE);

    EXPECT_TRUE(context->endTransaction());
    EXPECT_EQ(context->leaveState, BTContext::LEAVING);
    EXPECT_EQ(context->model, nullptr);
    first->linked = false;
    // The transaction is over, yet the context still polls its device; that is how it learns that
    // the link is gone.
    poll();
    EXPECT_EQ(context->leaveState, BTContext::LEFT);
    EXPECT_FALSE(context->endTransaction());

    // A data set without an address keeps the previous device.
    std::string id = "Q105", name = "OVKQ105DLBT", file = "other.csv", r = root();
    BTData* noAddress = BTData::create(id, name, file, r);
    // The factory would set this again, so a null pointer after the begin shows that no new device
    // was made.
    fake = nullptr;
    EXPECT_TRUE(context->beginTransaction(noAddress, 0));
    EXPECT_EQ(fake, nullptr);
    EXPECT_EQ(context->device, first);
}

// Only the running transaction's own data set is taken over: under the new
// return code, with the device and link as they were.
TEST_F(BTContextTest, ATransactionIsTakenOverOnItsOwnDataSetOnly) {
    std::string id = "Q105", name = "OVKQ105DLBT", file = "other.csv", r = root();
    BTData* other = BTData::create(id, name, file, r);
    // Tried before begin(), so there is no transaction to take over.
    EXPECT_FALSE(context->takeOverTransaction(other, -4)) << "no transaction runs";
    BTData* data = begin();
    FakeDevice* device = fake;
    EXPECT_FALSE(context->takeOverTransaction(other, -4));
    EXPECT_FALSE(context->takeOverTransaction(nullptr, -4));
    // The refused calls must leave the running return code as it was.
    EXPECT_EQ(context->mode, -1);
    EXPECT_TRUE(context->takeOverTransaction(data, -4));
    EXPECT_EQ(context->mode, -4);
    EXPECT_EQ(context->state, BTContext::RUNNING);
    EXPECT_EQ(context->leaveState, BTContext::LINK_IN_USE);
    // The same device goes on, so the link is not dropped and built up again.
    EXPECT_EQ(context->device, device);
    EXPECT_TRUE(context->endTransaction());
    EXPECT_FALSE(context->takeOverTransaction(data, -4)) << "the ended one";
}

// Both settings are stored under keys that begin with the model name, and the next transaction for
// that model reads them back.
TEST_F(BTContextTest, BuzzerAndVisibleColumnsAreRememberedPerModel) {
    begin();
    EXPECT_TRUE(context->buzzerOn);
    EXPECT_EQ(context->visibleColumns, (std::vector<std::string>{"datalist.datetime", "datalist.value"}));
    context->setBuzzer(false);
    std::vector<std::string> none;
    context->setHeaderVisible(none);
    EXPECT_EQ(CommonUtils::getKeyValueforString("Q105.buzzer", ""), "off");
    // An empty choice is stored as the word "none". That keeps it apart from no choice at all,
    // which shows the two default columns.
    EXPECT_EQ(CommonUtils::getKeyValueforString("Q105.header.visible", ""), "none");
    context->endTransaction();

    begin();
    EXPECT_FALSE(context->buzzerOn);
    // "none" is read back as an empty list and not as a column of that name.
    EXPECT_TRUE(context->visibleColumns.empty());
    std::vector<std::string> two = {"datalist.datetime", "datalist.value"};
    context->setHeaderVisible(two);
    // A comma follows every name, the last one too.
    EXPECT_EQ(CommonUtils::getKeyValueforString("Q105.header.visible", ""), "datalist.datetime,datalist.value,");
    EXPECT_TRUE(context->getHeaderVisible("datalist.value"));
    EXPECT_FALSE(context->getHeaderVisible("datalist.serialno"));
    // Splitting at the commas gives an empty entry after the last one, so the loaded list is one
    // longer than the list set.
    EXPECT_EQ(context->loadHeaderVisible(), (std::vector<std::string>{"datalist.datetime", "datalist.value", ""}));
}

TEST_F(BTContextTest, DisplayBuilderWithBlinkOnlyForTheModelsThatShowIt) {
    for (const char* id : {"Q105", "Q111"}) {
        SCOPED_TRACE(id);
        begin(id);
        context->blink = false;
        context->createDisplay(1.0f);
        // With blink false Q111 is told so and notes "blink off"; Q105 goes through the builder
        // that has no blink.
        EXPECT_EQ(contexttest::model(id)->display, std::string(id) == "Q111" ? "blink off" : "plain");
        context->endTransaction();
    }
    // Clears the note left by the loop, so the last check can show that no builder ran.
    contexttest::model("Q105")->display.clear();
    EXPECT_EQ(context->createDisplay(1.0f), nullptr); // no model outside a transaction
    EXPECT_TRUE(contexttest::model("Q105")->display.empty());
}

// A box's record index is the number of boxes in earlier pictures plus its own number. An index
// below the record count replaces that record, any other appends.
TEST_F(BTContextTest, DrawingModeFillsBoxesAppendingOrReplacingRecords) {
    FakeDrawing drawing;
    drawing.boxes = {2, 3};
    // The context reaches this local object through the shared instance, so the pointer must be
    // taken out before the test ends.
    DrawingDocument::setInstance(&drawing);
    int saves = 0;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "EVENT_SAVE_DATA", [&](engine::EventCustom*) { ++saves; });
    std::string id = "drawing", name = "OVKQ105DLBT", file = "d.csv", r = root();
    BTData* data = BTData::create(id, name, file, r);
    context->setDeviceNoCheck(true);
    ASSERT_TRUE(context->beginTransaction(data, -4));
    EXPECT_FLOAT_EQ(context->getDataListHeight({}, 10.0f), 20.0f); // the drawing answers

    const struct {
        int tag, box;
        const char* record;
        std::vector<std::string> records;
        bool autoSave;
    } fills[] = {
        {200, 0, "a", {"a"}, true},           // index 0 = record count: appended
        {200, 1, "b", {"a", "b"}, false},     // the view's last box stops automatic saving
        {200, 0, "c", {"c", "b"}, true},      // an earlier box: replaced
        {400, 1, "d", {"c", "b", "d"}, true}, // index 2 + 1 past the records: appended
        {600, 0, "e", {"c", "b", "d"}, true}, // no such view: nothing saved
    };
    for (const auto& f : fills) {
        SCOPED_TRACE(f.record);
        drawing.tag = f.tag;
        drawing.box = f.box;
        context->latest = f.record;
        // Set for each row, because filling the last box of a view turns it off.
        context->autoSave = true;
        context->saveDrawingData();
        EXPECT_EQ(*data->getRepogitory(), f.records);
        EXPECT_EQ(context->autoSave, f.autoSave);
    }
    // Four of the five rows save; "e" names view 600, but there are just two pictures, so it posts
    // nothing.
    EXPECT_EQ(saves, 4);
    EXPECT_EQ(context->rowTag, 400 + 3);
    // The last write came from "d": picture 1, entry 1, record number 3.
    EXPECT_EQ(drawing.fileWrites.back(), (std::vector<int>{1, 1, 3}));

    context->latest = "-";
    // The view is still 600, where "e" left automatic saving on, so it is the record "-" that
    // turns it off.
    context->saveDrawingData();
    EXPECT_FALSE(context->autoSave);
    DrawingDocument::setInstance(nullptr);
}

// The second dash in "RIRO103VU-0012-3" plays no part, a name without a dash is returned whole,
// and one that starts with a dash gives an empty key.
TEST_F(BTContextTest, ModelNameIsTheKeyBeforeTheFirstDash) {
    const std::pair<std::string, std::string> cases[] = {
        {"RIRO103VU-0012-3", "RIRO103VU"}, {"RIRO103VU", "RIRO103VU"}, {"-12", ""}, {"", ""}};
    for (auto [advertised, key] : cases) EXPECT_EQ(BTContext::getModelName(advertised), key);
}

} // namespace
