// The Q112 memory download against the instrument's simulator: counts,
// wrong echoes, a link lost before and during the download, and a record
// whose reply never comes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/BT10Device.h"
#include "core/LinkTestSupport.h"
#include "models/OVKQ112BT.h"
#include "sim/OVKQ112BTSimulator.h"

namespace {

using O = OVKQ112BT::Outcome;

std::vector<std::string> records(int n) {
    // Numbered from 0, so the text of a record matches the index it is requested by: index 002
    // returns "REC2". The tests compare this raw text and need no real measurement fields.
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) r.push_back("REC" + std::to_string(i));
    return r;
}

// Each test gets a new model that is not registered with the model manager, so no download state
// carries over from one test to the next.
class OVKQ112BTDownloadTest : public linktest::LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        instrument = std::make_shared<sim::OVKQ112BTSimulator>("2212001", "AA:12");
        host->addPeripheral(instrument);
        model = OVKQ112BT::create();
        // Balanced by the release in TearDown, which checks for null because it runs even after a
        // failed SetUp.
        model->retain();
        std::string serial = "2212001", address = "AA:12";
        device = model->createDevice(serial, address);
        ASSERT_NE(device, nullptr);
        device->connect();
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getStatus() == btframework::CONNECTED; }, 5.0));
        run(device, 1.2);
    }
    void TearDown() override {
        if (model) model->release();
        LinkFixture::TearDown();
    }
    bool finish(double seconds = 600.0) {
        // Ends on success and failure alike; a false result means the download was still Busy when
        // the simulated time ran out.
        return runUntil(
            device, [&] { return model->getOutcome() != O::Busy; }, seconds, 0.05f);
    }
    std::vector<std::string> sentCodes() const {
        std::vector<std::string> codes;
        // Keeps the two-character command only, so "B30" counts as "B3" whatever argument follows.
        for (const std::string& c : instrument->receivedPayloads()) codes.push_back(c.substr(0, 2));
        return codes;
    }

    std::shared_ptr<sim::OVKQ112BTSimulator> instrument;
    OVKQ112BT* model = nullptr;
    btframework::BTDevice* device = nullptr;
};

TEST_F(OVKQ112BTDownloadTest, CountsOfNoneOneAThousandAndMoreThanTheIndexCanAddress) {
    struct Case {
        int stored;
        int announced; // -1: the memory's size
        std::size_t expected;
    };
    // In the last case the instrument announces 1500 records, but the three-digit index ends at
    // 999, so 1000 are expected.
    const std::vector<Case> cases = {{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {1000, -1, 1000}, {1500, 1500, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        instrument->clearFaults();
        instrument->setMemory(records(c.stored));
        instrument->announceCount(c.announced);
        ASSERT_TRUE(model->startDownload(0));
        ASSERT_TRUE(finish());
        EXPECT_EQ(model->getOutcome(), O::Complete);
        ASSERT_EQ(model->getDownloadedRecords().size(), c.expected);
        if (c.expected) {
            EXPECT_EQ(model->getDownloadedRecords().front(), "REC0");
            EXPECT_EQ(model->getDownloadedRecords().back(), "REC" + std::to_string(c.expected - 1));
            // The "00" prefix is enough for the small cases: 1 record ends at "000" and 2 end at
            // "001".
            EXPECT_EQ(instrument->recordRequests().back(),
                      c.expected == 1000 ? "999" : "00" + std::to_string(c.expected - 1));
        } else {
            EXPECT_TRUE(instrument->recordRequests().empty());
        }
        // The outcome can settle before the closing command has reached the instrument, so the
        // link runs one more second.
        run(device, 1.0);
        EXPECT_EQ(instrument->receivedPayloads().back(), "B30") << "the download ends with B3 0";
        EXPECT_EQ(model->getDownloadCount(), 0);
    }
}

TEST_F(OVKQ112BTDownloadTest, AWrongEchoAsksAgainButOnlyABoundedNumberOfTimes) {
    instrument->setMemory(records(3));
    instrument->badEchoes(2);
    ASSERT_TRUE(model->startDownload(0));
    ASSERT_TRUE(finish());
    EXPECT_EQ(model->getOutcome(), O::Complete);
    EXPECT_EQ(model->getDownloadedRecords(), records(3));
    // Two wrong echoes cost two repeats of index 000; the third request is accepted and the index
    // moves on. A retry never skips or doubles a record.
    EXPECT_EQ(instrument->recordRequests(), (std::vector<std::string>{"000", "000", "000", "001", "002"}));

    instrument->clearFaults();
    instrument->badEchoes(1000);
    ASSERT_TRUE(model->startDownload(0));
    ASSERT_TRUE(finish());
    EXPECT_EQ(model->getOutcome(), O::Failed);
    // One first request plus the permitted retries, all spent on the first record, so nothing is
    // kept. The size covers this second download alone.
    EXPECT_EQ(instrument->recordRequests().size(), std::size_t(OVKQ112BT::MAX_ECHO_RETRIES + 1));
    EXPECT_TRUE(model->getDownloadedRecords().empty());
}

TEST_F(OVKQ112BTDownloadTest, ALinkLostWhileCollectingResumesWhereItStopped) {
    instrument->setMemory(records(10));
    // B3, B5, then B6 000-002 answered; the link falls as B6 003 arrives.
    instrument->dropLinkAfter(6, 1.0);
    ASSERT_TRUE(model->startDownload(0));
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() != btframework::CONNECTED; }, 20.0));
    EXPECT_EQ(model->getOutcome(), O::Busy) << "the download waits for the link";
    // Records 0 to 2 are held, so the index already points at the next one to ask for.
    EXPECT_EQ(model->getDownloadIndex(), 3);
    // The link may come back without help; a connection is requested only if 10 seconds pass
    // without one.
    if (!runUntil(
            device, [&] { return device->getStatus() == btframework::CONNECTED; }, 10.0)) {
        device->connect();
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getStatus() == btframework::CONNECTED; }, 10.0));
    }
    ASSERT_TRUE(finish());
    EXPECT_EQ(model->getOutcome(), O::Complete);
    EXPECT_EQ(model->getDownloadedRecords(), records(10));
    const auto& req = instrument->recordRequests();
    ASSERT_GE(req.size(), 5u);
    // The request lost with the link was never heard; after the drop the
    // next request is for record 3, and no record is asked for twice.
    EXPECT_EQ(std::count(req.begin(), req.end(), "003"), 1);
    // Ten requests for ten records: the one lost with the link was not heard, and the records
    // already held are not fetched again.
    EXPECT_EQ(req.size(), 10u);
    const auto codes = sentCodes();
    // One B5 was sent before the loss and one after it.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "B5"), 2) << "the count is asked for again on resuming";
    EXPECT_EQ(std::count(req.begin(), req.end(), "002"), 1);
}

TEST_F(OVKQ112BTDownloadTest, ALinkLostBeforeTheCountEndsTheDownloadWithNothingKept) {
    instrument->setMemory(records(4));
    // Without a count there is no position to resume from, so this loss ends the download instead
    // of leaving it Busy.
    instrument->dropLinkAfter(2, 1.0); // as B5 arrives
    ASSERT_TRUE(model->startDownload(0));
    ASSERT_TRUE(finish(30.0));
    EXPECT_EQ(model->getOutcome(), O::Failed);
    EXPECT_TRUE(model->getDownloadedRecords().empty());
    EXPECT_FALSE(model->getTransferError().empty());
    EXPECT_EQ(model->getTransfer(), OVKQ112BT::Transfer::None);
}

TEST_F(OVKQ112BTDownloadTest, ARecordWhoseReplyIsLostEndsTheDownloadAsFailed) {
    // A line break inside a record cuts its reply: the request is never answered.
    instrument->setMemory({"REC0", "REC\r\n1", "REC2"});
    ASSERT_TRUE(model->startDownload(0));
    // The link gives the request up after its resends; the download is not resumed.
    ASSERT_TRUE(finish(btframework::BT10Device::GIVE_UP_MS / 1000.0 + 10.0)) << "the download still waits";
    EXPECT_EQ(model->getOutcome(), O::Failed);
    // The error text must name the command that went unanswered.
    EXPECT_NE(model->getTransferError().find("B6"), std::string::npos) << model->getTransferError();
    EXPECT_EQ(model->getTransfer(), OVKQ112BT::Transfer::None);
}

} // namespace
