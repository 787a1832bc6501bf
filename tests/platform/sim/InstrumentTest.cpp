/*
 * Drives simulated instruments through connect, hand-shake, data mode and goodbye, and checks the
 * bytes they answer and the mode they land in. Whole commands go through the driver's command,
 * which frames a payload for the instrument and collects the answer; tests of split, corrupt or
 * unread frames call onWrite and the read functions themselves. Hand-shake replies are spelled out
 * with their checksums, so a mistake shared by encoder and instrument would still show. Frames
 * written while the link is down are not heard.
 */
#include <gtest/gtest.h>

#include "InstrumentDriver.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/ShortFramedInstrument.h"

namespace {

using simtest::bytes;
using simtest::command;
using simtest::framed;
using simtest::readAll;
using Mode = sim::Instrument::Mode;

struct HandShakeStep {
    std::string command;
    std::string reply; // between STX and ETX
    Mode after;
};

// Comparing the whole of what command read back also catches surplus bytes after a reply.
void runHandShake(sim::Instrument& instrument, const std::vector<HandShakeStep>& steps) {
    instrument.onConnected();
    EXPECT_EQ(instrument.mode(), Mode::Idle);
    for (const HandShakeStep& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(command(instrument, step.command), framed(step.reply));
        EXPECT_EQ(instrument.mode(), step.after);
    }
}

TEST(Instrument, LengthFramedHandShakeAndGoodbyeRepeatEachCommand) {
    sim::LengthFramedInstrument meter("RIRO103VU", "123456", "00:11:22:33:44:55");
    EXPECT_EQ(meter.bluetoothName(), "RIRO103VU-123456");
    EXPECT_EQ(meter.address(), "00:11:22:33:44:55");
    // The content is a three-digit hexadecimal length of the whole content, then the payload, then
    // the low byte of the sum of the characters before it. For "B1", 0x30 + 0x30 + 0x37 + 0x42 +
    // 0x31 is 0x10A, which leaves 0A.
    runHandShake(meter, {{"10", "00710F8", Mode::Command},
                         {"B1", "007B10A", Mode::Data},
                         {"B2", "007B20B", Mode::Command},
                         {"11", "00711F9", Mode::Idle}});
    std::vector<std::string> sent = {"10", "B1", "B2", "11"};
    EXPECT_EQ(meter.receivedPayloads(), sent);
}

TEST(Instrument, ShortFramedHandShakeAndGoodbyeRepeatEachCommand) {
    sim::ShortFramedInstrument meter("OVKQ101RBT", "000042", "AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(meter.bluetoothName(), "OVKQ101RBT-000042");
    // No length here: the checksum follows the payload directly, 0x5A + 0x31 = 0x8B for "Z1".
    runHandShake(meter, {{"Z1", "Z18B", Mode::Command},
                         {"B1", "B173", Mode::Data},
                         {"B2", "B274", Mode::Command},
                         {"Z2", "Z28C", Mode::Idle}});
}

TEST(Instrument, FrameSplitAcrossWritesIsAnsweredOnceComplete) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    meter.onConnected();
    std::string stream = "noise" + sim::LengthFrame::encode("10");
    // Stops one byte short of the end, so the ETX is what releases the answer; the characters
    // before STX must not disturb the frame.
    for (std::size_t i = 0; i + 1 < stream.size(); ++i) {
        meter.onWrite(bytes(stream.substr(i, 1)));
        EXPECT_EQ(meter.pendingBytes(), 0u);
    }
    meter.onWrite(bytes(stream.substr(stream.size() - 1)));
    EXPECT_EQ(readAll(meter), framed("00710F8"));
}

TEST(Instrument, CorruptFrameIsIgnoredAndTheNextOneAnswered) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    meter.onConnected();
    meter.onWrite(bytes(framed("00710F9"))); // wrong checksum
    EXPECT_EQ(readAll(meter), "");
    EXPECT_EQ(meter.mode(), Mode::Idle);
    EXPECT_EQ(meter.rejectedFrames(), 1u);
    EXPECT_TRUE(meter.receivedPayloads().empty());

    sim::ShortFramedInstrument clamp("OVKQ106BT", "1", "B");
    clamp.onConnected();
    // Both frames arrive in one write: dropping the first, whose sum is 8B and not 8C, must not
    // take the second with it.
    clamp.onWrite(bytes(framed("Z18C") + framed("Z18B")));
    EXPECT_EQ(readAll(clamp), framed("Z18B"));
    EXPECT_EQ(clamp.rejectedFrames(), 1u);
}

TEST(Instrument, DataModeCommandIsEchoedWithItsData) {
    sim::LengthFramedInstrument tester("OVKQ112BT", "1", "A");
    simtest::connectToDataMode(tester);
    EXPECT_EQ(command(tester, "BA01"), sim::LengthFrame::encode("BA01"));
    EXPECT_EQ(tester.mode(), Mode::Data);
}

class AnsweringTester : public sim::LengthFramedInstrument {
public:
    AnsweringTester() : LengthFramedInstrument("OVKQ112BT", "1", "A") {}
    std::vector<std::pair<std::string, std::string>> heard;

protected:
    // Replaces the base class's echo. The hand-shake does not come through here, and sendFrame
    // adds length and checksum itself: RD1234 goes out with length 00B, for 3 + 6 + 2 characters.
    void onCommand(const std::string& cmd, const std::string& data) override {
        heard.emplace_back(cmd, data);
        if (cmd == "RD") sendFrame("RD1234");
    }
};

TEST(Instrument, ModelSimulatorAnswersItsOwnCommands) {
    AnsweringTester tester;
    simtest::connectToDataMode(tester);
    EXPECT_EQ(command(tester, "RD07"), framed("00BRD123402"));
    EXPECT_EQ(command(tester, "XX"), ""); // the model stays silent
    EXPECT_EQ(tester.heard, (std::vector<std::pair<std::string, std::string>>{{"RD", "07"}, {"XX", ""}}));
}

TEST(Instrument, NewConnectionStartsIdleWithNothingQueued) {
    sim::ShortFramedInstrument clamp("OVKQ106BT", "1", "B");
    simtest::connectToDataMode(clamp);
    // Leaves a reply queued, so the empty read after onDisconnected proves that the queue was
    // cleared.
    clamp.onWrite(bytes(sim::ShortFrame::encode("B2"))); // reply left unread
    clamp.onDisconnected();
    EXPECT_EQ(clamp.read(4096).size(), 0u);
    clamp.onWrite(bytes(sim::ShortFrame::encode("Z1"))); // not heard while down
    clamp.onConnected();
    EXPECT_EQ(clamp.mode(), Mode::Idle);
    EXPECT_EQ(readAll(clamp), "");
}

} // namespace
