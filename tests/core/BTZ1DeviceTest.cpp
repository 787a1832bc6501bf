// The short framed protocol against a simulated instrument.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BTZ1Device.h"
#include "core/LinkTestSupport.h"
#include "sim/ShortFramedInstrument.h"

using namespace btframework;

namespace {

// Runs a BTZ1Device against a simulated instrument that logs the payloads it receives, so each
// test can compare the device's state with the commands that really arrived. linked() adds the
// instrument to the host and starts the connection. The tests then advance the device with
// runUntil, run or step until the awaited status shows or a time limit passes. Muting one command
// on the instrument brings out the paths where a reply stays away.
class BTZ1DeviceTest : public linktest::LinkFixture {
protected:
    BTZ1Device* linked() {
        instrument = std::make_shared<sim::ShortFramedInstrument>("VORI107RE", "3", "AA:20");
        host->addPeripheral(instrument);
        std::string serial = "3", address = "AA:20";
        auto* device = keep(BTZ1Device::create(&delegate, serial, address));
        device->connect();
        return device;
    }

    std::shared_ptr<sim::ShortFramedInstrument> instrument;
};

TEST_F(BTZ1DeviceTest, HandshakeLinesAndGoodbye) {
    auto* device = linked();
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() == CONNECTED; }, 5.0));
    EXPECT_EQ(instrument->receivedPayloads(), (std::vector<std::string>{"Z1", "B1"}));

    // Frames in the connected state change nothing; lines become records.
    std::string echo = "B173";
    device->doCommand(echo.data(), static_cast<int>(echo.size()));
    EXPECT_EQ(device->getState(), BTZ1Device::CONNECTED_STATE);
    instrument->sendLine("VORI107RE,OK");
    run(device, 0.3);
    EXPECT_EQ(device->retrieveData(), "rec:VORI107RE,OK");

    device->disconnect();
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() == DISCONNECTED; }, 5.0));
    // The log is cumulative, so the goodbye shows as B2 and Z2 behind the Z1 and B1 of the
    // handshake.
    EXPECT_EQ(instrument->receivedPayloads(), (std::vector<std::string>{"Z1", "B1", "B2", "Z2"}));
    EXPECT_EQ(device->getState(), BTZ1Device::IDLE);
}

TEST_F(BTZ1DeviceTest, UnansweredHandshakeDropsTheLinkAfterThreeSeconds) {
    auto* device = linked();
    // Must come before the first simulated step, or the instrument would already have answered Z1.
    instrument->ignoreCommand("Z1");
    ASSERT_TRUE(runUntil(
        device, [&] { return !instrument->receivedPayloads().empty(); }, 3.0));
    const uint64_t sentAt = device->getTick();
    // A "B1" reply while waiting for "Z1" is ignored.
    std::string wrong = "B173";
    device->doCommand(wrong.data(), static_cast<int>(wrong.size()));
    EXPECT_EQ(device->getState(), BTZ1Device::HANDSHAKE_WAIT_OPEN);
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() != 2; }, 4.0));
    // sentAt is read only once the payload was seen to arrive, so part of the three seconds may
    // have passed by then; 100 ticks of slack cover that.
    EXPECT_GE(device->getTick() - sentAt, 2900u);
    EXPECT_EQ(device->getState(), BTZ1Device::IDLE);
}

TEST_F(BTZ1DeviceTest, GoodbyeWithoutFinalReplyEndsIdleWithTheLinkDropped) {
    auto* device = linked();
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() == CONNECTED; }, 5.0));
    // Muted only after CONNECTED, so the handshake runs normally and just the last step of the
    // goodbye goes unanswered.
    instrument->ignoreCommand("Z2");
    device->disconnect();
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() == 0; }, 5.0));
    EXPECT_GE(device->getTick(), 3000u);
    EXPECT_EQ(device->getState(), BTZ1Device::IDLE);
    step(device, 0.1f); // the device sees the host link down
    EXPECT_EQ(device->getStatus(), DISCONNECTED);
}

} // namespace
