/*
 * Plays timed scripts of measurement lines through simulated instruments and checks when each line
 * can be read. Script time runs only while the link is up and in data mode, so it stands still
 * before the handshake, after B2 and while disconnected, and then goes on where it stopped.
 * Reading empties the output, so each check sees just what was sent since the last one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "InstrumentDriver.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/ShortFramedInstrument.h"

namespace {

using simtest::command;
using simtest::readAll;

sim::Script session() {
    sim::Script s;
    // Two lines are due together at 1 s and the last at 1.5 s of script time.
    s.wait(1).line("RIRO103VU,START").line("RIRO103VU,測定,1.234,V").wait(0.5).line("RIRO103VU,END");
    return s;
}

TEST(ScriptedFeed, LinesArriveInShiftJisWithCrLfAtTheirTimes) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A", session());
    meter.onConnected();
    meter.advance(5); // script time does not run before data mode
    // Negative and NaN steps are ignored, so the clock stays at 5.0.
    meter.advance(-1);
    meter.advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(meter.now(), 5.0);
    EXPECT_EQ(meter.scriptPosition(), 0u);
    command(meter, "10");
    command(meter, "B1");
    // Ten steps of 0.1 don't add up to exactly 1 in floating point, yet the lines must be out
    // after the tenth.
    for (int i = 0; i < 9; ++i) meter.advance(0.1);
    EXPECT_EQ(readAll(meter), "");
    meter.advance(0.1);
    EXPECT_EQ(readAll(meter), "RIRO103VU,START\r\nRIRO103VU,\x91\xAA\x92\xE8,1.234,V\r\n");
    meter.advance(0.49);
    EXPECT_EQ(readAll(meter), "");
    EXPECT_FALSE(meter.scriptFinished());
    meter.advance(0.01);
    EXPECT_EQ(readAll(meter), "RIRO103VU,END\r\n");
    EXPECT_TRUE(meter.scriptFinished());
}

TEST(ScriptedFeed, OneLongAdvancePlaysEveryStepInOrder) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session());
    simtest::connectToDataMode(meter);
    meter.advance(10);
    EXPECT_EQ(readAll(meter), "RIRO103VU,START\r\nRIRO103VU,\x91\xAA\x92\xE8,1.234,V\r\nRIRO103VU,END\r\n");
}

TEST(ScriptedFeed, StopStreamingPausesTheScriptUntilDataModeAgain) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session());
    simtest::connectToDataMode(meter);
    meter.advance(1);
    readAll(meter);
    command(meter, "B2");
    meter.advance(3);
    EXPECT_EQ(readAll(meter), "");
    EXPECT_FALSE(meter.sendLine("RIRO103VU,X"));
    command(meter, "B1");
    // The 3 s in command mode used up none of the wait, so the full half second is still due.
    meter.advance(0.5);
    EXPECT_EQ(readAll(meter), "RIRO103VU,END\r\n");
}

TEST(ScriptedFeed, LostLinkPausesTheScriptAndItContinuesAfterReconnecting) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session());
    simtest::connectToDataMode(meter);
    // Uses 0.2 s of the second wait. The remaining 0.3 s are split below into 0.29 and 0.01.
    meter.advance(1.2);
    readAll(meter);
    meter.onDisconnected();
    meter.advance(10);
    simtest::connectToDataMode(meter);
    meter.advance(0.29);
    EXPECT_EQ(readAll(meter), "");
    meter.advance(0.01);
    EXPECT_EQ(readAll(meter), "RIRO103VU,END\r\n");
}

TEST(ScriptedFeed, NewScriptStartsFromItsFirstStep) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session());
    simtest::connectToDataMode(meter);
    meter.advance(10);
    readAll(meter);
    meter.setScript(sim::Script().line("RIRO103VU,START"));
    // The first step has no wait, so its line is there without any advance().
    EXPECT_EQ(readAll(meter), "RIRO103VU,START\r\n");
}

TEST(ScriptedFeed, SendLineSendsAtOnceInDataMode) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    simtest::connectToDataMode(meter);
    EXPECT_TRUE(meter.sendLine("RIRO103VU,1.0,V"));
    // A lone 0xFF is not valid UTF-8, so the line is refused and none of it is sent.
    EXPECT_FALSE(meter.sendLine("\xFF"));
    EXPECT_EQ(readAll(meter), "RIRO103VU,1.0,V\r\n");
}

} // namespace
