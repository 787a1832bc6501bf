/*
 * Plays scripted sessions on simulated instruments and compares the exact bytes they send. Time
 * moves only when a test calls advance(), so due times can be checked from just before to the very
 * moment. The handshake has to bring an instrument into data mode before its script runs, and
 * readAll() then empties whatever has been queued. Since reading uses the bytes up, each
 * expectation covers only what was sent since the read before it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "InstrumentDriver.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/ShortFramedInstrument.h"

namespace {

using simtest::command;
using simtest::readAll;

// One pass lasts 1.5 s: two lines at 1.0 s and the closing one at 1.5 s. It repeats unless the
// caller adds once(), and the times in the tests below are worked out from these figures.
sim::Script session() {
    sim::Script s;
    s.wait(1).line("RIRO103VU,START").line("RIRO103VU,測定,1.234,V").wait(0.5).line("RIRO103VU,END");
    return s;
}

TEST(ScriptedFeed, LinesArriveInShiftJisWithCrLfAtTheirTimes) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A", session().once());
    meter.onConnected();
    meter.advance(5); // script time does not run before data mode
    // Negative and NaN steps must leave the clock alone, so now() stays at exactly 5.
    meter.advance(-1);
    meter.advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(meter.now(), 5.0);
    EXPECT_EQ(meter.scriptPosition(), 0u);
    command(meter, "10");
    command(meter, "B1");
    // Ten doubles of 0.1 add up to slightly less than 1.0, so the lines are on time in the tenth
    // step only if that rounding error is absorbed.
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

// Ten seconds go far past the 1.5 s session; once() keeps further passes out of the result.
TEST(ScriptedFeed, OneLongAdvancePlaysEveryStepInOrder) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session().once());
    simtest::connectToDataMode(meter);
    meter.advance(10);
    EXPECT_EQ(readAll(meter), "RIRO103VU,START\r\nRIRO103VU,\x91\xAA\x92\xE8,1.234,V\r\nRIRO103VU,END\r\n");
}

// The 3 s spent stopped do not count. The pass stands at 1.0 s when B2 arrives, so the closing
// line is due 0.5 s after B1, and a line sent by hand is refused in between.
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
    meter.advance(0.5);
    EXPECT_EQ(readAll(meter), "RIRO103VU,END\r\n");
}

const char* const PASS = "RIRO103VU,START\r\nRIRO103VU,\x91\xAA\x92\xE8,1.234,V\r\nRIRO103VU,END\r\n";

TEST(ScriptedFeed, EveryConnectionPlaysARepeatingSessionFromItsStart) {
    // Disconnected mid-session, or dropped by a fault switch: the next
    // connection starts over.
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "disconnected");
        sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session());
        simtest::connectToDataMode(meter);
        // Stops 0.3 s before the closing line is due. Had the next connection carried on from
        // here, that line would show up within the 0.99 s checked below.
        meter.advance(1.2);
        readAll(meter);
        if (dropped) {
            meter.dropLink(1);
            EXPECT_TRUE(meter.linkDropped());
        } else {
            meter.onDisconnected();
        }
        meter.advance(10);
        simtest::connectToDataMode(meter);
        meter.advance(0.99);
        EXPECT_EQ(readAll(meter), "");
        meter.advance(0.51);
        EXPECT_EQ(readAll(meter), PASS);
    }
}

// Unlike a repeating session, this one keeps its place across connections: 1.2 s before the break
// plus 0.29 s is still short of 1.5 s, and the last 0.01 s completes it. Once finished, it stays
// silent on later connections.
TEST(ScriptedFeed, SessionPlayedOnceContinuesAfterReconnecting) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session().once());
    simtest::connectToDataMode(meter);
    meter.advance(1.2);
    readAll(meter);
    meter.onDisconnected();
    meter.advance(10);
    simtest::connectToDataMode(meter);
    meter.advance(0.29);
    EXPECT_EQ(readAll(meter), "");
    meter.advance(0.01);
    EXPECT_EQ(readAll(meter), "RIRO103VU,END\r\n");
    EXPECT_TRUE(meter.scriptFinished());
    meter.onDisconnected();
    simtest::connectToDataMode(meter);
    meter.advance(100);
    EXPECT_EQ(readAll(meter), "");
}

TEST(ScriptedFeed, RepeatingSessionPlaysAgainWhileConnected) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session());
    simtest::connectToDataMode(meter);
    meter.advance(1.5);
    EXPECT_EQ(readAll(meter), PASS);
    // The second pass waits its second again, then plays; a pass paused by
    // the app's stop goes on where it was.
    meter.advance(0.99);
    EXPECT_EQ(readAll(meter), "");
    command(meter, "B2");
    meter.advance(5);
    command(meter, "B1");
    meter.advance(0.01);
    EXPECT_EQ(readAll(meter), "RIRO103VU,START\r\nRIRO103VU,\x91\xAA\x92\xE8,1.234,V\r\n");
    meter.advance(0.49);
    readAll(meter);
    // The second pass has just ended, so 15 s holds exactly ten whole passes of 1.5 s.
    meter.advance(10 * 1.5);
    EXPECT_EQ(readAll(meter).size(), std::string(PASS).size() * 10);
}

// With no waits, a repeating pass could start over endlessly within a single advance(). A rest of
// REPEAT_REST microseconds between passes prevents that.
TEST(ScriptedFeed, PassThatWaitsForNoTimeRestsBeforeItRepeats) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", sim::Script().line("A").line("B"));
    // The handshake is written out here because connectToDataMode() throws away the answer to B1,
    // and the first pass arrives together with it.
    meter.onConnected();
    command(meter, "Z1");
    EXPECT_EQ(command(meter, "B1"), simtest::framed("B173") + "A\r\nB\r\n");
    meter.advance(double(sim::Script::REPEAT_REST) / 1e6 - 0.01);
    EXPECT_EQ(readAll(meter), "");
    meter.advance(0.01);
    EXPECT_EQ(readAll(meter), "A\r\nB\r\n");
    // An empty session has nothing to repeat.
    sim::ShortFramedInstrument silent("RIRO103VU", "1", "B");
    simtest::connectToDataMode(silent);
    silent.advance(10);
    EXPECT_EQ(readAll(silent), "");
}

TEST(ScriptedFeed, MeasureNowSendsTheNextReadingAtOnce) {
    sim::ShortFramedInstrument meter(
        "RIRO103VU", "1", "A",
        sim::Script().wait(5).line("K,START").line("K,1").wait(5).line("K,2").wait(5).line("K,END").once());
    EXPECT_FALSE(meter.measureNow()); // not streaming
    EXPECT_EQ(meter.nextReading(), "K,1");
    simtest::connectToDataMode(meter);
    EXPECT_TRUE(meter.measureNow()); // the marker goes along
    EXPECT_EQ(readAll(meter), "K,START\r\nK,1\r\n");
    EXPECT_EQ(meter.nextReading(), "K,2");
    // The session's own time goes on from the reading.
    meter.advance(4.99);
    EXPECT_EQ(readAll(meter), "");
    meter.advance(0.01);
    EXPECT_EQ(readAll(meter), "K,2\r\n");
    // Returns false, yet the closing marker that was still to come is sent all the same.
    EXPECT_FALSE(meter.measureNow()); // no reading left in a session played once
    EXPECT_EQ(readAll(meter), "K,END\r\n");
    EXPECT_EQ(meter.nextReading(), "K,1");

    // A repeating session starts its next pass for it.
    sim::ShortFramedInstrument again("RIRO103VU", "1", "A", sim::Script().wait(5).line("K,1").wait(5));
    simtest::connectToDataMode(again);
    // K,1 is sent at 5 s and the closing wait ends the pass at 10 s, so measureNow() has to reach
    // into the next pass and skip its opening wait.
    again.advance(10);
    EXPECT_EQ(readAll(again), "K,1\r\n");
    EXPECT_TRUE(again.measureNow());
    EXPECT_EQ(readAll(again), "K,1\r\n");
    // Only markers: nothing counts as a reading.
    sim::ShortFramedInstrument markers("RIRO103VU", "1", "A", sim::Script().line("K,START").line("K,END"));
    simtest::connectToDataMode(markers);
    readAll(markers);
    EXPECT_FALSE(markers.measureNow());
    EXPECT_EQ(markers.nextReading(), "");
}

// By these cases, START or END must be a whole field after a device name. More text may follow
// START, but values after END make the line a reading.
TEST(ScriptedFeed, MarkersAreTheLinesThatOnlyOpenOrCloseAMeasurement) {
    const std::pair<const char*, bool> cases[] = {
        {"OVKQ101RBT,START", true},
        {"OVKQ108A ,END", true},
        {"OVKQ105DLBT,START,VOLT", true},
        {"OVKQ112BT,VOLTS,END", true},
        {"OVKQ112BT,VOLTS,END,230,V", false},
        {"OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS", false},
        {"START", false},
        {"K,STARTED", false},
    };
    for (const auto& [line, marker] : cases) EXPECT_EQ(sim::Instrument::isMarker(line), marker) << line;
}

TEST(ScriptedFeed, NewScriptStartsFromItsFirstStep) {
    sim::ShortFramedInstrument meter("RIRO103VU", "1", "A", session());
    simtest::connectToDataMode(meter);
    meter.advance(10);
    readAll(meter);
    // The new first line goes out with no advance() in between, as it has no wait before it.
    meter.setScript(sim::Script().line("RIRO103VU,START"));
    EXPECT_EQ(readAll(meter), "RIRO103VU,START\r\n");
}

TEST(ScriptedFeed, SendLineSendsAtOnceInDataMode) {
    sim::LengthFramedInstrument meter("RIRO103VU", "1", "A");
    simtest::connectToDataMode(meter);
    EXPECT_TRUE(meter.sendLine("RIRO103VU,1.0,V"));
    // The byte 0xFF is not valid UTF-8, so the line has no Shift-JIS form; it is refused and
    // leaves nothing in the output.
    EXPECT_FALSE(meter.sendLine("\xFF"));
    EXPECT_EQ(readAll(meter), "RIRO103VU,1.0,V\r\n");
}

} // namespace
