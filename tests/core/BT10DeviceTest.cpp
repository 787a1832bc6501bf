// The framed protocol with length against a simulated instrument: hand-shake,
// data-mode commands, resends, time-outs and goodbye.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/BT10Device.h"
#include "core/LinkTestSupport.h"
#include "sim/LengthFramedInstrument.h"

using namespace btframework;

namespace {

// Answers every data-mode command with a reply of another code.
class WrongReplyInstrument : public sim::LengthFramedInstrument {
public:
    using LengthFramedInstrument::LengthFramedInstrument;

protected:
    void onCommand(const std::string&, const std::string&) override { sendFrame("ZZ00"); }
};

// Builds one simulated instrument and one device linked to it; a test picks the instrument's type
// through linked().
class BT10DeviceTest : public linktest::LinkFixture {
protected:
    // connect() only starts the link, so a test that needs data mode must wait with connected()
    // afterwards. The serial and address given to the device are those of the peripheral added to
    // the host.
    template <typename Instrument = sim::LengthFramedInstrument>
    BT10Device* linked() {
        auto made = std::make_shared<Instrument>("OVKQ105DLBT", "9", "AA:10");
        instrument = made;
        host->addPeripheral(made);
        std::string serial = "9", address = "AA:10";
        auto* device = keep(BT10Device::create(&delegate, serial, address));
        device->connect();
        return device;
    }
    bool connected(BT10Device* device) {
        return runUntil(
            device, [&] { return device->getStatus() == CONNECTED; }, 5.0);
    }
    // Compares whole payloads, code and value together, so sent("BA") does not count "BA1234".
    int sent(const std::string& payload) const {
        const auto& all = instrument->receivedPayloads();
        return static_cast<int>(std::count(all.begin(), all.end(), payload));
    }

    std::shared_ptr<sim::LengthFramedInstrument> instrument;
};

TEST_F(BT10DeviceTest, HandshakeThenCommandRepliesReachTheModel) {
    auto* device = linked();
    ASSERT_TRUE(connected(device));
    EXPECT_EQ(instrument->receivedPayloads(), (std::vector<std::string>{"10", "B1"}));
    EXPECT_EQ(device->getState(), BT10Device::DATA_MODE);

    // The first command goes out 1,000 ms after the "B1" reply.
    device->send("BA", "1234");
    // At 0.8 s the pause is still running; the further 1.0 s allowed below reaches past its end.
    run(device, 0.8);
    EXPECT_EQ(sent("BA1234"), 0);
    ASSERT_TRUE(runUntil(
        device, [&] { return !delegate.replies.empty(); }, 1.0));
    // The reply arrives split into its two-character code and the value after it.
    EXPECT_EQ(delegate.replies.front(), std::make_pair(std::string("BA"), std::string("1234")));
    EXPECT_TRUE(device->getCommandInFlight().empty());
}

TEST_F(BT10DeviceTest, StatusFollowsLostLinkAndReconnection) {
    auto* device = linked();
    ASSERT_TRUE(connected(device));
    // Pairs of old and new status: from 0 (disconnected) to 1 (connecting) to 2 (connected).
    EXPECT_EQ(delegate.changes, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));

    // After a lost link the same address stays at 0 until the hand-shake runs.
    delegate.changes.clear();
    instrument->dropLink(0.3);
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() == 1; }, 3.0));
    EXPECT_EQ(device->getStatus(), DISCONNECTED);
    ASSERT_TRUE(connected(device));
    EXPECT_EQ(delegate.changes, (std::vector<std::pair<int, int>>{{2, 0}, {0, 1}, {1, 2}}));

    // Goodbye, then the next connect shows "connecting" at once.
    device->disconnect();
    // disconnect() does not end the link at once: "B2" and "11" go out first, once each, so the
    // status has to be waited for.
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() == DISCONNECTED; }, 5.0));
    EXPECT_EQ(sent("B2"), 1);
    EXPECT_EQ(sent("11"), 1);
    EXPECT_EQ(device->getState(), BT10Device::IDLE);
    device->connect();
    step(device, 0.1f);
    EXPECT_EQ(device->getStatus(), CONNECTING);
}

TEST_F(BT10DeviceTest, UnansweredCommandIsResentThreeTimesThenLinkDropped) {
    auto* device = linked();
    ASSERT_TRUE(connected(device));
    instrument->ignoreCommand("BA");
    engine::Log::clear();
    device->send("BA", "");
    // Four sendings are the first one and three resends.
    ASSERT_TRUE(runUntil(
        device, [&] { return sent("BA") == 4; }, 20.0));
    EXPECT_EQ(linktest::countLogLines("[RETRY!!!]"), 3);
    // The third resend still has its own wait to run, so the link is up here and drops only when
    // that wait also ends without an answer.
    EXPECT_EQ(host->getStatus(), 2);
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() != 2; }, 3.5));
    EXPECT_TRUE(engine::Log::contains("[HAKI!!!]"));
    // The drop empties the queue as well as the command in flight, so nothing old goes out on the
    // next link.
    EXPECT_EQ(device->getPendingCount(), 0);
    EXPECT_TRUE(device->getCommandInFlight().empty());
}

TEST_F(BT10DeviceTest, ReplyOfAnotherCodeLeavesTheTimeOutRunning) {
    auto* device = linked<WrongReplyInstrument>();
    ASSERT_TRUE(connected(device));
    device->send("BA", "");
    device->send("BB", "");
    // A second "BA" proves that the "ZZ00" reply did not stop the time-out. It was not taken for
    // an answer either, since the model got no reply.
    ASSERT_TRUE(runUntil(
        device, [&] { return sent("BA") == 2; }, 6.0));
    EXPECT_TRUE(delegate.replies.empty());
    EXPECT_EQ(sent("BB"), 0); // the queue waits for the answer to BA
}

TEST_F(BT10DeviceTest, HandshakeReplyOutOfOrderIsIgnoredAndTimesOut) {
    auto* device = linked();
    // Set before any time is run, so the instrument is already deaf to "B1" when the hand-shake
    // gets there.
    instrument->ignoreCommand("B1");
    ASSERT_TRUE(runUntil(
        device, [&] { return sent("B1") == 1; }, 3.0));
    const uint64_t sentAt = device->getTick();
    // An echo of "10" while waiting for "007B1" changes nothing.
    std::string echo = "00710F8";
    // Handed straight to the device, as if the frame had just arrived from the link.
    device->doCommand(echo.data(), static_cast<int>(echo.size()));
    EXPECT_EQ(device->getState(), BT10Device::HANDSHAKE_WAIT_B1);
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() != 2; }, 4.0));
    // The lower bound shows that the echo did not end the wait early; the 4.0 s limit above bounds
    // it from the other side.
    EXPECT_GE(device->getTick() - sentAt, 2900u);
    EXPECT_EQ(device->getState(), BT10Device::IDLE);
    EXPECT_NE(device->getStatus(), CONNECTED);
}

TEST_F(BT10DeviceTest, OverlongCommandIsRefusedAndTheQueueGoesOn) {
    auto* device = linked();
    ASSERT_TRUE(connected(device));
    // The code's two characters count too: 2 + 200 = 202. The refused command must not stay in
    // flight, or "BA" would wait for an answer that cannot come.
    device->send("BX", std::string(200, '1'));
    device->send("BA", "7");
    ASSERT_TRUE(runUntil(
        device, [&] { return !delegate.replies.empty(); }, 4.0));
    EXPECT_EQ(delegate.replies.front(), std::make_pair(std::string("BA"), std::string("7")));
    EXPECT_EQ(instrument->receivedPayloads().size(), 3u); // 10, B1, BA7
    EXPECT_TRUE(engine::Log::contains("payload of 202 characters refused"));
}

TEST_F(BT10DeviceTest, ReadingLinesBecomeRecords) {
    auto* device = linked();
    ASSERT_TRUE(connected(device));
    // No command was sent before it: a reading line needs no request.
    instrument->sendLine("OVKQ105DLBT,AC,230,V");
    run(device, 0.3);
    EXPECT_EQ(device->retrieveData(), "rec:OVKQ105DLBT,AC,230,V");
}

} // namespace
