// The simulated "meterapp/host/BLE": scan, link states and byte transport.
#include "host/SimulatedHost.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

using bridge::Bytes;
using bridge::Value;
using hosttest::ScriptedPeripheral;
using simhost::HostConfig;
using simhost::SimulatedHost;

namespace {

const char* BLE = SimulatedHost::BLE_CLASS;

// Calls go through the registry by class, method name and signature, while the test plays the
// outside world through host and the scripted peripherals. Simulated time moves only with
// host.tick, so each delay can be checked just before and just after it ends.
class BleTest : public ::testing::Test {
protected:
    BleTest() {
        HostConfig cfg;
        cfg.scanDelay = 0.3;
        cfg.connectDelay = 0.5;
        cfg.readLimit = 20;
        host.setConfig(cfg);
        host.install();
        host.addPeripheral(meter);
        host.addPeripheral(clamp);
        // Known to the host but out of range, until a test calls setInRange.
        host.addPeripheral(far, false);
    }

    // A failed call is reported here and yields an empty Value, so the test goes on and the
    // helpers below fall back to their defaults.
    Value call(const char* name, const char* sig, std::vector<Value> args = {}) {
        auto r = reg.call(BLE, name, sig, args);
        EXPECT_TRUE(r) << name;
        if (!r) return Value();
        return std::move(*r);
    }
    // 0 is no link, 1 connecting, 2 connected and 3 disconnecting. The fallback -9 is none of
    // these, so a failed call cannot pass for a state.
    int status() { return call("getStatus", "()I").toInt(-9); }
    bool connect(const std::string& a) { return call("connect", "(Ljava/lang/String;)Z", {Value(a)}).toBool(); }
    bool disconnect(const std::string& a) { return call("disconnect", "(Ljava/lang/String;)Z", {Value(a)}).toBool(); }
    int count() { return call("getDeviceCount", "()I").toInt(-9); }
    std::string name(int i) { return call("getDeviceName", "(I)Ljava/lang/String;", {Value(i)}).toString(); }
    std::string address(int i) { return call("getDeviceAddress", "(I)Ljava/lang/String;", {Value(i)}).toString(); }

    // Needs the meter in range and not dropped. The ASSERTs leave only this helper, not the test
    // that called it.
    void connectMeter() {
        ASSERT_TRUE(connect("AA:01"));
        host.tick(0.5);
        ASSERT_EQ(status(), 2);
    }

    // Reads through the bridge with an array of n bytes; returns the count and the bytes.
    std::pair<int, std::string> read(std::size_t n) {
        // Does not use call(), because the array has to be looked at after the read. The '#' fill
        // shows which bytes were left untouched.
        std::vector<Value> args{Value(Bytes(n, '#'))};
        auto r = reg.call(BLE, "read", "([B)I", args);
        const Bytes& b = *args[0].bytes();
        EXPECT_EQ(b.size(), n); // the array keeps its length
        return {r ? r->toInt() : -9, std::string(b.begin(), b.end())};
    }

    // Declared before host, which is constructed with it.
    bridge::Registry reg;
    SimulatedHost host{HostConfig{}, reg};
    std::shared_ptr<ScriptedPeripheral> meter = std::make_shared<ScriptedPeripheral>("Q101-1234567", "AA:01");
    std::shared_ptr<ScriptedPeripheral> clamp = std::make_shared<ScriptedPeripheral>("Q102-7654321", "AA:02");
    std::shared_ptr<ScriptedPeripheral> far = std::make_shared<ScriptedPeripheral>("Q104-0000001", "AA:03");
};

TEST_F(BleTest, ScanListsPeripheralsInRangeAfterTheScanDelay) {
    EXPECT_TRUE(call("isEnable", "()Z").toBool());
    EXPECT_TRUE(call("startScan", "()Z").toBool());
    host.tick(0.2);
    EXPECT_EQ(count(), 0);
    // Completes the 0.3 s scan delay: 0.2 + 0.1.
    host.tick(0.1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(name(0), "Q101-1234567");
    EXPECT_EQ(address(0), "AA:01");
    EXPECT_EQ(name(1), "Q102-7654321");
    EXPECT_EQ(address(1), "AA:02");
    // An index outside the list, past the end or negative, gives an empty string.
    EXPECT_EQ(name(2), "");
    EXPECT_EQ(address(-1), "");

    host.setInRange("AA:03", true); // comes into range while scanning
    // The scan delay is already over, so a single short tick is enough to list the newcomer.
    host.tick(0.016);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(address(2), "AA:03");

    // Found devices stay listed after the scan stops, until cleared.
    EXPECT_TRUE(call("stopScan", "()Z").toBool());
    host.tick(1.0);
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(call("clearScan", "()Z").toBool());
    EXPECT_EQ(count(), 0);
    host.tick(1.0);
    EXPECT_EQ(count(), 0); // not scanning

    // A rescan after clearing waits for the scan delay again.
    call("startScan", "()Z");
    host.tick(0.1);
    EXPECT_EQ(count(), 0);
    host.tick(0.2);
    // All three, since AA:03 is still in range from above.
    EXPECT_EQ(count(), 3);
}

TEST_F(BleTest, NothingWorksWithBluetoothOff) {
    host.updateConfig([](HostConfig& c) { c.bluetoothEnabled = false; });
    EXPECT_FALSE(call("isEnable", "()Z").toBool());
    EXPECT_FALSE(call("startScan", "()Z").toBool());
    host.tick(1.0);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(connect("AA:01"));
    EXPECT_EQ(status(), 0);
}

TEST_F(BleTest, ConnectIsConnectingUntilTheDelayThenConnected) {
    // An unknown or empty address is refused at once and leaves the state at 0.
    EXPECT_FALSE(connect("FF:FF"));
    EXPECT_FALSE(connect(""));
    EXPECT_EQ(status(), 0);

    EXPECT_TRUE(connect("AA:01"));
    EXPECT_EQ(status(), 1);
    // 0.45 s of the 0.5 s delay. The peripheral hears of the connection only when the delay is
    // over.
    host.tick(0.25);
    host.tick(0.2);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(meter->connects, 0);
    host.tick(0.05);
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(meter->connects, 1);
    EXPECT_EQ(host.linkedAddress(), "AA:01");

    EXPECT_TRUE(connect("AA:01")); // already up: nothing changes
    EXPECT_EQ(status(), 2);
    // Only the linked address can be disconnected; naming another leaves the link up, and a second
    // disconnect finds nothing to end.
    EXPECT_FALSE(disconnect("AA:02"));
    EXPECT_TRUE(disconnect("AA:01"));
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(meter->disconnects, 1);
    EXPECT_FALSE(disconnect("AA:01"));
}

TEST_F(BleTest, RefusedOrUnreachableConnectionFailsAfterTheDelay) {
    meter->dropped = true;
    // True means only that the attempt has begun; whether the peripheral answers shows when the
    // delay ends.
    EXPECT_TRUE(connect("AA:01"));
    EXPECT_EQ(status(), 1);
    host.tick(0.5);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(meter->connects, 0);

    EXPECT_TRUE(connect("AA:03")); // known but out of range
    host.tick(0.5);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(far->connects, 0);
}

TEST_F(BleTest, LinkThatDropsOrLeavesRangeEndsTheConnection) {
    connectMeter();
    meter->dropped = true;
    // The loss is noticed by the next tick, and the peripheral is told of it just as after a
    // requested disconnect.
    host.tick(0.016);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(meter->disconnects, 1);
    EXPECT_EQ(call("write", "([B)I", {Value(Bytes{1})}).toInt(), -1);

    // Without this reset the new connection would fail after its delay.
    meter->dropped = false;
    connectMeter();
    host.setInRange("AA:01", false);
    host.tick(0.016);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(meter->disconnects, 2);

    host.setInRange("AA:01", true);
    connectMeter();
    // Removal ends the link at once, with no tick in between.
    EXPECT_TRUE(host.removePeripheral("AA:01"));
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(meter->disconnects, 3);
}

TEST_F(BleTest, ConnectingToAnotherPeripheralEndsTheCurrentLink) {
    connectMeter();
    EXPECT_TRUE(connect("AA:02"));
    // The old link is ended when the new attempt starts, not when it succeeds.
    EXPECT_EQ(meter->disconnects, 1);
    EXPECT_EQ(status(), 1);
    host.tick(0.5);
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(host.linkedAddress(), "AA:02");
}

TEST_F(BleTest, DisconnectDelayShowsTheOtherState) {
    host.updateConfig([](HostConfig& c) { c.disconnectDelay = 0.2; });
    connectMeter();
    EXPECT_TRUE(disconnect("AA:01"));
    EXPECT_EQ(status(), 3);
    // Half of the 0.2 s delay; the second 0.1 completes it.
    host.tick(0.1);
    EXPECT_EQ(status(), 3);
    host.tick(0.1);
    EXPECT_EQ(status(), 0);
}

TEST_F(BleTest, WriteAndReadNeedTheLinkAndReadTakesAtMostTheLimit) {
    // -1 means no link, unlike 0, which is a valid count of bytes over a link that is up.
    EXPECT_EQ(call("write", "([B)I", {Value(Bytes{'A'})}).toInt(), -1);
    EXPECT_EQ(read(16).first, -1);
    EXPECT_TRUE(connect("AA:01"));
    EXPECT_EQ(read(16).first, -1); // still connecting
    host.tick(0.5);

    EXPECT_EQ(call("write", "([B)I", {Value(Bytes{'S', 'T', 'X'})}).toInt(), 3);
    EXPECT_EQ(call("write", "([B)I", {Value(Bytes{})}).toInt(), 0);
    EXPECT_EQ(std::string(meter->written.begin(), meter->written.end()), "STX");

    EXPECT_EQ(read(16).first, 0);                        // nothing waiting
    meter->send("0123456789abcdefghijklmnopqrstuvwxyz"); // 36 bytes
    // The 36 bytes leave in three reads of 8, 20 and 8: first the array is the limit, then
    // readLimit, then what remains. Order is kept and nothing is lost between reads.
    auto r = read(8);
    EXPECT_EQ(r.first, 8);
    EXPECT_EQ(r.second, "01234567");
    r = read(64); // limited to 20 per read
    EXPECT_EQ(r.first, 20);
    EXPECT_EQ(r.second.substr(0, 20), "89abcdefghijklmnopqr");
    EXPECT_EQ(r.second.substr(20), std::string(44, '#')); // the rest is left alone
    r = read(64);
    EXPECT_EQ(r.first, 8);
    EXPECT_EQ(r.second.substr(0, 8), "stuvwxyz");
    EXPECT_EQ(read(0).first, 0);
}

TEST_F(BleTest, EchoPeripheralAnswersThroughTheBridge) {
    meter->echo = true;
    connectMeter();
    call("write", "([B)I", {Value(Bytes{'P', 'I', 'N', 'G'})});
    // The echo is ready straight after the write, without a tick.
    auto r = read(4);
    EXPECT_EQ(r.first, 4);
    EXPECT_EQ(r.second, "PING");
}

TEST_F(BleTest, TickAdvancesPeripheralsInRangeAndTheLinkedOne) {
    host.tick(0.5);
    EXPECT_DOUBLE_EQ(meter->elapsed, 0.5);
    // Not linked, yet it advances because it is in range; far stays at 0.
    EXPECT_DOUBLE_EQ(clamp->elapsed, 0.5);
    EXPECT_DOUBLE_EQ(far->elapsed, 0.0);
    host.tick(-1.0); // time never runs backwards
    EXPECT_DOUBLE_EQ(meter->elapsed, 0.5);
    EXPECT_DOUBLE_EQ(host.time(), 0.5);
}

} // namespace
