/*
 * Drives simulated instruments through link loss, stalls, delays and damaged or oversized output,
 * and checks which bytes the host side would read. No real time passes: advance() moves the
 * instrument's clock, so each limit is tested just before and at its end. Commands go in as framed
 * payloads, and replies and measurement lines come out of the same byte stream. Lines normally
 * need data mode, which is why most tests first go through the handshake.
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

TEST(Fault, TimedDropRefusesTheLinkForItsTime) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    simtest::connectToDataMode(meter);
    meter.dropLink(2);
    EXPECT_TRUE(meter.linkDropped());
    EXPECT_EQ(meter.mode(), Mode::Idle);
    // A connection attempt during the drop has no effect and isn't remembered: once the time is
    // over, the host has to connect again.
    meter.onConnected(); // refused
    EXPECT_FALSE(meter.linkUp());
    meter.advance(1.9);
    EXPECT_TRUE(meter.linkDropped());
    meter.advance(0.1);
    EXPECT_FALSE(meter.linkDropped());
    meter.onConnected();
    EXPECT_EQ(command(meter, "10"), framed("00710F8"));
}

TEST(Fault, DropWhileUnlinkedEndsOnTimeWithoutBeingAsked) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    // linkDropped() is not called here, so the drop has to run out through advance() alone, on a
    // meter that was never connected.
    meter.dropLink(1);
    meter.advance(1);
    meter.onConnected();
    EXPECT_TRUE(meter.linkUp());
}

TEST(Fault, DropWithoutTimeLastsUntilRestored) {
    sim::ShortFramedInstrument meter("OVKQ106BT", "1", "A");
    meter.onConnected();
    meter.dropLink();
    // However long the time, a drop without a length ends only through restoreLink().
    meter.advance(1000);
    EXPECT_TRUE(meter.linkDropped());
    meter.restoreLink();
    EXPECT_FALSE(meter.linkDropped());
}

TEST(Fault, ScriptedDropIsSeenByTheHostEvenWhenShort) {
    // The script sends "A" and cuts the link in the same instant, so "A" is lost before it can be
    // read.
    sim::ShortFramedInstrument meter("OVKQ106BT", "1", "A", sim::Script().line("A").drop(0).line("B"));
    simtest::connectToDataMode(meter);
    EXPECT_EQ(readAll(meter), ""); // the line went with the link
    meter.advance(1);
    // The drop has length zero, yet it is still reported a second later, so a host that polls
    // slowly can't miss it. The advance after this query ends it.
    EXPECT_TRUE(meter.linkDropped());
    meter.advance(0.1);
    EXPECT_FALSE(meter.linkDropped());
    meter.onConnected();
    command(meter, "Z1");
    // The script goes on behind the drop: "B" follows the reply to B1, and "A" is not sent again.
    EXPECT_EQ(command(meter, "B1"), framed("B173") + "B\r\n");
}

TEST(Fault, StallHoldsRepliesAndLinesUntilItEnds) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A", sim::Script().wait(0.5).line("L"));
    meter.onConnected();
    meter.stall(2);
    EXPECT_TRUE(meter.stalled());
    EXPECT_EQ(command(meter, "10"), "");
    EXPECT_EQ(command(meter, "B1"), "");
    meter.advance(1.99);
    EXPECT_EQ(readAll(meter), "");
    meter.advance(0.01);
    // Both commands were handled during the stall and their replies held back in order. The
    // script's 0.5 s wait starts only now, so "L" needs another half second.
    EXPECT_EQ(readAll(meter), framed("00710F8") + framed("007B10A"));
    meter.advance(0.5);
    EXPECT_EQ(readAll(meter), "L\r\n");
}

TEST(Fault, ReplyDelayHoldsRepliesButNotLines) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    simtest::connectToDataMode(meter);
    // Set after the handshake, whose replies would otherwise be late as well.
    meter.setReplyDelay(0.5);
    EXPECT_EQ(command(meter, "BA01"), "");
    meter.sendLine("L");
    // The line overtakes the reply that is still waiting.
    EXPECT_EQ(readAll(meter), "L\r\n");
    meter.advance(0.4);
    EXPECT_EQ(readAll(meter), "");
    meter.advance(0.1);
    EXPECT_EQ(readAll(meter), sim::LengthFrame::encode("BA01"));
    EXPECT_THROW(meter.setReplyDelay(-1), std::invalid_argument);
}

TEST(Fault, CorruptChecksumIsOneAboveTheRightOne) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    sim::ShortFramedInstrument clamp("OVKQ106BT", "1", "B");
    meter.onConnected();
    clamp.onConnected();
    meter.setCorruptChecksums(true);
    clamp.setCorruptChecksums(true);
    // The last two characters are the checksum: F8 becomes F9, and for the clamp 8B becomes 8C.
    EXPECT_EQ(command(meter, "10"), framed("00710F9"));
    EXPECT_EQ(command(clamp, "Z1"), framed("Z18C"));
    meter.setCorruptChecksums(false);
    EXPECT_EQ(command(meter, "B1"), framed("007B10A"));
}

TEST(Fault, GarbageGoesOutInOrder) {
    sim::ShortFramedInstrument clamp("OVKQ106BT", "1", "B", sim::Script().garbage({0xFF, 0x00}).line("L"));
    clamp.onConnected();
    command(clamp, "Z1");
    // Written directly, because command() would already read the output that has to be compared as
    // a whole.
    clamp.onWrite(bytes(sim::ShortFrame::encode("B1")));
    clamp.injectGarbage({'x', 0x02});
    // The explicit length of 7 is needed: the text holds a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(readAll(clamp), framed("B173") + std::string("\xFF\x00L\r\nx\x02", 7));
}

TEST(Fault, OversizedLineOutgrowsTheAppsBuffer) {
    sim::ShortFramedInstrument clamp("OVKQ106BT", "1", "B", sim::Script().longLine(2000));
    clamp.onConnected();
    // Goes out although the clamp is only connected and not yet in data mode.
    clamp.sendOversizedLine();
    std::string line = readAll(clamp);
    // The 2 extra bytes are CR LF.
    ASSERT_EQ(line.size(), sim::Instrument::OVERSIZED_LINE + 2);
    EXPECT_EQ(line.substr(0, 10), "OVKQ106BT,");
    EXPECT_EQ(line.substr(line.size() - 3), "9\r\n");
    EXPECT_GT(sim::Instrument::OVERSIZED_LINE, 1024u);
    command(clamp, "Z1");
    EXPECT_EQ(command(clamp, "B1").size(), 6u + 2002u); // the reply, then the scripted line
}

TEST(Fault, ReadLimitSplitsRepliesAcrossReads) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    meter.onConnected();
    meter.setMaxBytesPerRead(3);
    meter.onWrite(bytes(sim::LengthFrame::encode("10")));
    std::vector<std::size_t> sizes;
    std::string got;
    while (true) {
        auto piece = meter.read(4096);
        if (piece.empty()) break;
        sizes.push_back(piece.size());
        got.append(piece.begin(), piece.end());
    }
    EXPECT_EQ(got, framed("00710F8"));
    // The framed reply is 7 characters plus STX and ETX, so 9 bytes come as three reads of 3.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 3}));
    EXPECT_EQ(meter.read(0).size(), 0u);
}

TEST(Fault, IgnoredCommandGetsNoReplyAndChangesNothing) {
    sim::ShortFramedInstrument clamp("OVKQ106BT", "1", "B");
    simtest::connectToDataMode(clamp);
    command(clamp, "B2");
    clamp.ignoreCommand("Z2");
    EXPECT_EQ(command(clamp, "Z2"), "");
    EXPECT_EQ(clamp.mode(), Mode::Command);
    // The command did arrive and is recorded; only its effect and its reply are left out.
    EXPECT_EQ(clamp.receivedPayloads().back(), "Z2");
    clamp.clearIgnoredCommands();
    EXPECT_EQ(command(clamp, "Z2"), framed("Z28C"));
}

} // namespace
