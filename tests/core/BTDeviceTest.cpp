// The device link's state machine, clock and byte cutter, against the
// simulated host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/Registry.h"
#include "core/BLE.h"
#include "core/BTDevice.h"
#include "core/LinkTestSupport.h"
#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "sim/LengthFramedInstrument.h"

using namespace btframework;
using linktest::bytes;

namespace {

// A link whose hand-shake finishes when `handshakeDone` says so; it keeps
// what the cutter delivers.
class CutterDevice : public BTDevice {
public:
    CutterDevice() = default;
    bool init(BTDeviceDelegate* d, std::string& serial, std::string& address) {
        return BTDevice::init(d, serial, address);
    }
    // Strings come by value because init takes non-const references: a test can pass literals, and
    // the copies here are what init binds to.
    static CutterDevice* create(BTDeviceDelegate* d, std::string serial, std::string address) {
        return engine::createAutoreleased<CutterDevice>(d, serial, address);
    }

    void onReceivedStxEtx(const char* payload, int length) override { frames.emplace_back(payload, length); }
    // The line is noted first and only then offered to appendData, so `lines` shows what the
    // protocol received even when appendData keeps no record of it.
    void onReceivedCrlf(const char* line, int length) override {
        lines.emplace_back(line, length);
        appendData(lines.back());
    }
    // Left false, this holds the device in CONNECTING although the host already reports status 2;
    // goodbyeDone does the same for status 3 on the way out.
    bool doConnect() override { return handshakeDone; }
    bool doDisconnect() override { return goodbyeDone; }
    bool doDownloadData(BTDeviceDownloadDelegate*) override { return false; }
    void doBackgraund() override {}
    void doFourgraund() override {}
    void applyDevSettings() override {}
    void clearSettings() override {}

    bool handshakeDone = true;
    bool goodbyeDone = true;
    std::vector<std::string> frames;
    std::vector<std::string> lines;
};

class BTDeviceTest : public linktest::LinkFixture {
protected:
    // Records the device clock at every "connect" the host receives.
    void watchConnects(BTDevice* device) {
        // Takes the place of the host's own "connect" handler: it notes the device clock, then
        // passes the address on and returns the host's answer, so the link behaves as before. Call
        // it before device->connect(), or the first attempt is missed.
        bridge::Registry::getInstance().registerMethod(BLE::CLASS_PATH, "connect", "(Ljava/lang/String;)Z",
                                                       [this, device](std::vector<bridge::Value>& a) {
                                                           connects.push_back(device->getTick());
                                                           return bridge::Value(host->connect(a[0].toString()));
                                                       });
    }

    // A cutter device linked to a generic instrument, status 2.
    CutterDevice* linkedCutter() {
        instrument = std::make_shared<sim::LengthFramedInstrument>("OVKQ105DLBT", "77", "AA:01");
        host->addPeripheral(instrument);
        auto* device = keep(CutterDevice::create(&delegate, "77", "AA:01"));
        device->connect();
        // EXPECT and not ASSERT, since a fatal assertion needs a void function. If the link fails,
        // the device is still returned and the calling test goes on.
        EXPECT_TRUE(runUntil(
            device, [&] { return device->getStatus() == CONNECTED; }, 2.0));
        return device;
    }

    std::vector<uint64_t> connects;
    std::shared_ptr<sim::LengthFramedInstrument> instrument;
};

TEST_F(BTDeviceTest, ConnectionAttemptsComeAtLeastOneSecondApart) {
    auto* device = keep(CutterDevice::create(&delegate, "1", "NO:SUCH:DEVICE"));
    watchConnects(device);
    device->connect();
    // In 3.5 s the attempts fall at about 0, 1, 2 and 3 s, which gives the four expected below.
    run(device, 3.5, 0.01f);
    ASSERT_EQ(connects.size(), 4u);
    EXPECT_LE(connects[0], 10u); // the first poll attempts at once
    for (size_t i = 1; i < connects.size(); ++i) {
        EXPECT_GE(connects[i] - connects[i - 1], 1000u);
        // The wait can only be seen to be over at a 10 ms step, so a gap may run one step past
        // 1000 ms, to 1010.
        EXPECT_LT(connects[i] - connects[i - 1], 1011u);
    }
}

TEST_F(BTDeviceTest, AttemptStuckConnectingIsGivenUpAfterThirtySeconds) {
    // The delay is far longer than the thirty-second limit, so the host cannot finish the
    // connection first and only the limit can end the attempt.
    host->setConnectDelay(100.0); // the host stays "connecting"
    addInstrument(std::make_shared<sim::LengthFramedInstrument>("OVKQ105DLBT", "1", "AA:02"));
    auto* device = keep(CutterDevice::create(&delegate, "1", "AA:02"));
    watchConnects(device);
    device->connect();
    step(device, 0.1f);
    ASSERT_EQ(device->getStatus(), CONNECTING);
    const uint64_t started = connects.at(0);
    // With the 0.1 s step above this makes 29.9 s, just short of the limit, so the device must
    // still be waiting.
    run(device, 29.8);
    EXPECT_EQ(device->getStatus(), CONNECTING);
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() == DISCONNECTED; }, 1.0));
    EXPECT_GE(device->getTick() - started, 30000u);
    // The limit is measured from the tick of the connect call, not from the start of the test. The
    // bound leaves 100 ms for the step in which the device notices it.
    EXPECT_LT(device->getTick() - started, 30101u);
    EXPECT_EQ(delegate.changes.back(), std::make_pair(1, 0));
    EXPECT_EQ(host->getStatus(), 0);
    // The next attempt follows a second later; the same address keeps status 0.
    ASSERT_TRUE(runUntil(
        device, [&] { return connects.size() == 2; }, 1.5));
    EXPECT_EQ(device->getStatus(), DISCONNECTED);
}

// Three steps of 0.4 ms add up to 1.2 ms: the clock reads 0 at 0.4 and 0.8, then 1. Cutting each
// step to whole milliseconds by itself would leave it at 0 for good.
TEST_F(BTDeviceTest, ClockCarriesFractionsOfAMillisecond) {
    auto* device = keep(CutterDevice::create(&delegate, "1", "X"));
    device->updateTick(0.0004f);
    device->updateTick(0.0004f);
    EXPECT_EQ(device->getTick(), 0u);
    device->updateTick(0.0004f);
    EXPECT_EQ(device->getTick(), 1u);
    device->updateTick(-1.0f); // a bad step moves no time
    EXPECT_EQ(device->getTick(), 1u);
}

TEST_F(BTDeviceTest, CutterDeliversFramesAndLines) {
    // One row of the table: the raw bytes sent, the frames and lines that must come out, and
    // whether the log must tell of dropped input. `dropped` defaults to false, so ordinary rows
    // leave it out.
    struct Case {
        const char* what;
        std::string sent;
        std::vector<std::string> frames;
        std::vector<std::string> lines;
        bool dropped = false;
    };
    // 12 + 1100 + 2 = 1114 bytes with the CR and LF. The last row of the table shows the size that
    // still fits: 1022 characters plus CR LF, 1024 in all.
    const std::string longLine = "OVKQ105DLBT," + std::string(1100, '9') + "\r\n";
    const std::string longFrame = "\x02" + std::string(1100, 'F') + "\x03";
    // Literals are split after \x02 and \x03 where a hex digit follows, because a hex escape takes
    // in every such digit: "\x03B" would be the single byte 0x3B. Rows with NUL bytes give a
    // length or a character list, as a plain literal would end at the first NUL.
    const std::vector<Case> cases = {
        {"NUL bytes are left out of a frame", std::string("\x02XY\0Z\x03", 6), {"XYZ"}, {}},
        {"NUL bytes are left out of a line", std::string{'3', '\0', '4', '5', '\0', '\r', '\n'}, {}, {"345"}},
        {"an ETX without STX is an ordinary byte",
         "A\x03"
         "B\r\n",
         {},
         {"A\x03"
          "B"}},
        {"an LF without CR is an ordinary byte", "A\nB\r\n", {}, {"A\nB"}},
        {"frames and lines follow each other",
         "\x02"
         "007B10A\x03"
         "L1\r\nL2\r\n",
         {"007B10A"},
         {"L1", "L2"}},
        {"an over-long line is dropped", longLine + "OK\r\n", {}, {"OK"}, true},
        {"an over-long frame is dropped",
         longFrame + "\x02"
                     "F2\x03",
         {"F2"},
         {},
         true},
        {"a frame right after an over-long line",
         longLine.substr(0, 1050) + "\x02"
                                    "F3\x03",
         {"F3"},
         {},
         true},
        {"a line that just fits", std::string(1022, 'x') + "\r\n", {}, {std::string(1022, 'x')}},
    };
    // One device serves all rows, so each row also proves that the one before left nothing behind
    // in the cutter, such as an unfinished drop.
    auto* device = linkedCutter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->frames.clear();
        device->lines.clear();
        // Without this, the message of an earlier over-long row would still be found and the next
        // row with dropped = false would fail.
        engine::Log::clear();
        instrument->injectGarbage(bytes(c.sent));
        run(device, 0.5);
        EXPECT_EQ(device->frames, c.frames);
        EXPECT_EQ(device->lines, c.lines);
        // Compared with the flag both ways: a missing message fails an over-long row, and an
        // unexpected one fails an ordinary row.
        EXPECT_EQ(engine::Log::contains("dropped until the next terminator"), c.dropped);
    }
}

TEST_F(BTDeviceTest, LinesBecomeRecordsOnlyWhileConnected) {
    auto* device = linkedCutter();
    instrument->injectGarbage(bytes("X\r\n"));
    run(device, 0.3);
    EXPECT_EQ(device->getRecordCount(), 1);
    EXPECT_EQ(device->retrieveData(), "rec:X");
    // Reading a record takes it out of the queue, so the second call finds nothing and returns an
    // empty string.
    EXPECT_EQ(device->retrieveData(), "");

    // While the goodbye runs (status 3) a line is logged "Rx" and dropped.
    device->goodbyeDone = false;
    device->disconnect();
    step(device, 0.1f);
    ASSERT_EQ(device->getStatus(), OTHER);
    device->lines.clear();
    instrument->injectGarbage(bytes("Y\r\n"));
    run(device, 0.3);
    EXPECT_TRUE(device->lines.empty());
    EXPECT_EQ(device->getRecordCount(), 0);
    // The count covers the text alone: "Y" is 1 byte, the CR and LF are not included.
    EXPECT_TRUE(engine::Log::contains("[DEBUG] Rx: Y(1bytes)"));

    // While connecting only the early instrument's lines reach the protocol,
    // and only its START line is kept.
    device->goodbyeDone = true;
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() == 0; }, 1.0));
    // Must be set before connect(), otherwise the hand-shake would finish at once and the device
    // would pass CONNECTING before the lines are sent.
    device->handshakeDone = false;
    device->connect();
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() == 2; }, 2.0));
    step(device, 0.1f);
    ASSERT_EQ(device->getStatus(), CONNECTING);
    instrument->injectGarbage(bytes("DEDA111ZO,START\r\nDEDA111ZO,1.0\r\nOTHER\r\n"));
    run(device, 0.3);
    // Three lines went in. OTHER never reaches onReceivedCrlf; "DEDA111ZO,1.0" reaches it, but
    // appendData makes no record of it, so the count below is 1.
    EXPECT_EQ(device->lines, (std::vector<std::string>{"DEDA111ZO,START", "DEDA111ZO,1.0"}));
    EXPECT_EQ(device->getRecordCount(), 1);
    EXPECT_EQ(device->retrieveData(), "rec:DEDA111ZO,START");
}

TEST_F(BTDeviceTest, DrawingModeIsInertUntilTheDrawingLinkOpensThenPostsDrawingRecords) {
    instrument = std::make_shared<sim::LengthFramedInstrument>("OVKQ105DLBT", "77", "AA:01");
    host->addPeripheral(instrument);
    auto* device = keep(CutterDevice::create(&delegate, "77", "AA:01"));
    std::vector<std::string> posted;
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    engine::EventListenerCustom* listener =
        events->addCustomEventListener(BTDevice::EVENT_SEND_BTDATA, [&](engine::EventCustom* e) {
            // The event carries a pointer to a std::string, so the text is copied here and not
            // kept by address.
            posted.push_back(*static_cast<std::string*>(e->getUserData()));
        });

    device->setNoCheck(true);
    device->connect();
    run(device, 1.0);
    EXPECT_EQ(device->getStatus(), DISCONNECTED) << "no-check alone never connects";
    EXPECT_EQ(host->getStatus(), 0);

    // No-check stays on: it is the two flags together that let the link open.
    device->setDrawingLink(true);
    device->connect();
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() == CONNECTED; }, 2.0));
    instrument->injectGarbage(bytes("X\r\n"));
    run(device, 0.3);
    EXPECT_EQ(posted, (std::vector<std::string>{"drawing:X"})) << "converted for drawings and posted";
    EXPECT_EQ(device->retrieveData(), "drawing:X") << "and queued";
    EXPECT_TRUE(delegate.lines.empty()) << "not converted as a measuring record";

    device->disconnect();
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() == 0; }, 2.0))
        << "the drawing link disconnects";
    // The listener holds a reference to the local `posted`, so it has to leave the shared
    // dispatcher before the test returns.
    events->removeEventListener(listener);
}

TEST_F(BTDeviceTest, TrafficLogNamesControlBytesAndCutsAt255) {
    engine::Log::clear();
    // Six bytes: STX, A, B, CR, LF, ETX. The number in the log counts these raw bytes, not the
    // longer text with the names in braces.
    BTDevice::logTraffic("W",
                         reinterpret_cast<const unsigned char*>("\x02"
                                                                "AB\r\n\x03"),
                         6);
    EXPECT_TRUE(engine::Log::contains("[DEBUG] W: {STX}AB{CR}{LF}{ETX}(6bytes)"));
    std::string big(300, 'q');
    BTDevice::logTraffic("R", reinterpret_cast<const unsigned char*>(big.data()), 300);
    // 300 bytes are cut to the first 255 and "...", while the count still gives the full 300.
    EXPECT_TRUE(engine::Log::contains("[DEBUG] R: " + std::string(255, 'q') + "...(300bytes)"));
}

} // namespace
