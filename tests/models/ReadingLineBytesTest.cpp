// Reading lines as bytes on each model's own link, one row a line: a NUL is
// left out as the link leaves it out of a frame; a value holding a byte
// outside its syntax (a CR, a byte the link could not read, letters) and a
// line cut short make no record, and the log says why.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MeterTestSupport.h"
#include "core/BTDevice.h"
#include "engine/Log.h"
#include "models/DEDA111ZO.h"
#include "models/DUVA108DAV.h"
#include "models/OVKQ101RBT.h"
#include "models/OVKQ102RBT.h"
#include "models/OVKQ104BT.h"
#include "models/OVKQ105DLBT.h"
#include "models/OVKQ106BT.h"
#include "models/OVKQ109BT.h"
#include "models/OVKQ110BT.h"
#include "models/RAZI108ZA.h"
#include "models/RIRO103VU.h"
#include "models/VORI107RE.h"
#include "sim/DEDA111ZOSimulator.h"
#include "sim/DUVA108DAVSimulator.h"
#include "sim/OVKQ101RBTSimulator.h"
#include "sim/OVKQ102RBTSimulator.h"
#include "sim/OVKQ104BTSimulator.h"
#include "sim/OVKQ105DLBTSimulator.h"
#include "sim/OVKQ106BTSimulator.h"
#include "sim/OVKQ109BTSimulator.h"
#include "sim/OVKQ110BTSimulator.h"
#include "sim/RAZI108ZASimulator.h"
#include "sim/RIRO103VUSimulator.h"
#include "sim/ShiftJis.h"
#include "sim/VORI107RESimulator.h"

namespace {

using modeltest::ModelTest;

// One line sent as its instrument sends it (Shift-JIS, then CR LF), with
// "{NUL}", "{CR}", "{FF}" and "{FE}" standing for those bytes; the record
// field to look at and its text, or null when the line makes no record.
struct Row {
    const char* what;
    std::string line;
    // Counts from 0 over the record split at its commas, with date and time first; for RIRO103VU
    // the range is 2 and the value 3. Not looked at when expected is null.
    std::size_t field;
    // Null and "" differ: "" asks for a record whose field is empty, as in the first OVKQ101RBT
    // row.
    const char* expected;
};

// Encodes first and puts the special bytes in afterwards, since 0xFF and 0xFE are not valid in
// UTF-8 and could not pass through the conversion. "3{CR}45" ends up as 3, a CR byte, 4, 5.
std::string wireBytes(const std::string& utf8) {
    std::string bytes = sim::ShiftJis::fromUtf8(utf8).value_or("");
    const struct {
        const char* name;
        // A std::string keeps its length, so the NUL built by count stays one byte; as a C string
        // it would be empty.
        std::string byte;
    } named[] = {{"{NUL}", std::string(1, '\0')}, {"{CR}", "\r"}, {"{FF}", "\xFF"}, {"{FE}", "\xFE"}};
    // The search starts over after each replacement and comes to an end because no replacement
    // contains a name in braces.
    for (const auto& n : named)
        for (auto at = bytes.find(n.name); at != std::string::npos; at = bytes.find(n.name))
            bytes.replace(at, std::string(n.name).size(), n.byte);
    // The line end is added last, so a CR from "{CR}" stays alone inside the line.
    return bytes + "\r\n";
}

// Runs rows through the whole path: simulated instrument, host, device, the model's parser and the
// device's record queue. The rows of one play share one connection and one model, so what a model
// remembers from a row is still there for the next.
class ReadingLineBytesTest : public ModelTest {
protected:
    // Sends each row's line to the model's link from its simulator (no script
    // of its own) and checks what the link queues for it.
    template <typename Model, typename Simulator>
    void play(const std::vector<Row>& rows) {
        engine::Log::setQuiet(true);
        // The address ModelWithLink connects to.
        auto instrument = std::make_shared<Simulator>(modeltest::SERIAL, "C4:7F:51:00:00:01", sim::Script{});
        // The instrument has to be on the host before the device tries to connect to it.
        host->addPeripheral(instrument);
        modeltest::ModelWithLink<Model> linked;
        btframework::BTDevice* device = linked.device;
        ASSERT_NE(device, nullptr);
        device->connect();
        poll(device, 2.0);
        ASSERT_EQ(device->getStatus(), btframework::CONNECTED) << linked.model->modelName;
        for (const Row& row : rows) {
            SCOPED_TRACE(linked.model->modelName + ": " + row.what);
            // Cleared for each row, so a message found below was logged for this line and not for
            // an earlier one.
            engine::Log::clear();
            const std::string bytes = wireBytes(row.line);
            // Good lines take this way too: the bytes are those of wireBytes, line end included.
            instrument->injectGarbage({bytes.begin(), bytes.end()});
            poll(device, 0.3);
            std::vector<std::string> records;
            // Empties the queue, so no record is left over for the next row. Empty strings are
            // dropped and do not count as records.
            while (device->getRecordCount() > 0)
                if (std::string r = device->retrieveData(); !r.empty()) records.push_back(r);
            if (!row.expected) {
                // The text after << is evaluated only when the check fails, and then there is a
                // first record to show.
                EXPECT_TRUE(records.empty()) << records.front();
                // A refusal must also be logged under the model's name; a line dropped in silence
                // fails the row.
                EXPECT_TRUE(engine::Log::contains(linked.model->modelName + ": a reading line"));
                continue;
            }
            // Fatal, since records[0] is read next; a failure here also skips the remaining rows
            // of this play.
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(field(fields(records[0]), row.field), row.expected) << records[0];
        }
        // The next play in the same test puts another instrument at the same address on the same
        // host, so this connection is closed and given half a second first.
        device->disconnect();
        poll(device, 0.5);
    }

    // Moves simulated time in steps of 0.1 s, so 0.3 makes three. The host goes first in each
    // step, and the device then polls what that step has brought.
    void poll(btframework::BTDevice* device, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            host->tick(0.1);
            device->polling(0.1f);
        }
    }

    // No row expects "?", so a record that is too short fails its row instead of being read past
    // its end.
    static std::string field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : "?"; }
};

TEST_F(ReadingLineBytesTest, WiringTestersAndThePhaseChecker) {
    // The NUL row gives 345, but a CR in the same place must not: joining the digits around it
    // would make up a plausible reading. The record is not in line order here: the value moves
    // from place 2 of the line to 4, value2 from 5 to 6.
    play<VORI107RE, sim::VORI107RESimulator>({
        {"a reading", "VORI107RE,3W,101,V,正常,1.5,V,", 4, "101"},
        {"a NUL inside the value", "VORI107RE,3W,3{NUL}45,V,正常,1.5,V,", 4, "345"},
        {"a CR inside the value", "VORI107RE,3W,3{CR}45,V,正常,1.5,V,", 4, nullptr},
        {"unreadable bytes before the value", "VORI107RE,3W,{FF}{FE}45,V,正常,1.5,V,", 4, nullptr},
        {"a CR inside value2", "VORI107RE,3W,101,V,正常,1{CR}5,V,", 6, nullptr},
        {"beyond the range", "VORI107RE,3W,101,V,正常,Hi,V,NOISE", 6, "Hi"},
        {"a cut line", "VORI107RE,3W,345", 4, nullptr},
        {"a marker as it comes", "VORI107RE,START", 2, "START"},
    });
    // The cut line holds two well-formed values, 345 and 6.7, and is refused for its shape: nine
    // fields where a full line has eleven.
    play<RAZI108ZA, sim::RAZI108ZASimulator>({
        {"a reading", "RAZI108ZA,3P,正常,101,V,1.5,V,,,,", 4, "101"},
        {"a NUL inside the value", "RAZI108ZA,2P,正常,3{NUL}45,V,,,,,,", 4, "345"},
        {"a CR inside the value", "RAZI108ZA,3P,正常,3{CR}45,V,1.5,V,,,,", 4, nullptr},
        {"unreadable bytes before the value", "RAZI108ZA,2P,正常,{FF}{FE}45,V,,,,,,", 4, nullptr},
        {"a cut line", "RAZI108ZA,3P,L-N逆接続,345,V,6.7,V,ON,", 9, nullptr},
        {"a marker as it comes (the latitude runs on)", "RAZI108ZA,START", 2, "START35.500000"},
    });
    // These lines start with a tag that differs from the class name and has a space before its
    // comma. Each value is followed by its unit, so the first is at 4 and value4 at 10, even with
    // the ones between left empty.
    play<DUVA108DAV, sim::DUVA108DAVSimulator>({
        {"a reading", "OVKQ108A ,3P,正常,101,V,,,,,1.5,V,,,,,,", 10, "1.5"},
        {"a NUL inside value4", "OVKQ108A ,3P,正常,101,V,,,,,1.{NUL}5,V,,,,,,", 10, "1.5"},
        {"a CR inside value4", "OVKQ108A ,3P,正常,101,V,,,,,1{CR}5,V,,,,,,", 10, nullptr},
        {"unreadable bytes before the value", "OVKQ108A ,1P,正常,{FF}{FE}45,V,101,V,101,V,,,,,,ON,ON,", 4, nullptr},
        {"a cut line", "OVKQ108A ,3P,正常,101,V,", 4, nullptr},
    });
    play<OVKQ109BT, sim::OVKQ109BTSimulator>({
        {"a reading", "OVKQ109BT,Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,", 4, "201"},
        {"a CR inside the value", "OVKQ109BT,Δ結線,正常,3{CR}45,V,203,V,200,V,0.4,V,正相,,", 4, nullptr},
        {"unreadable bytes before value3", "OVKQ109BT,単相,正常,101,V,101,V,{FF}{FE}45,V,0.3,V,,,", 8, nullptr},
        {"a cut line", "OVKQ109BT,Δ結線,正常,201,V,203", 4, nullptr},
    });
}

// A voltage stands one field later in its line than an insulation or earth value, yet lands at
// index 5 of the record like them.
TEST_F(ReadingLineBytesTest, TesterQ111) {
    play<DEDA111ZO, sim::DEDA111ZOSimulator>({
        {"an insulation reading", "DEDA111ZO,DATA,MEGG,MEGG,,512.0", 5, "512.0"},
        {"letters before the value", "DEDA111ZO,DATA,MEGG,MEGG,,abc.6", 5, nullptr},
        {"a CR inside the value", "DEDA111ZO,DATA,EARTH,EARTH,,2{CR}1.5,ON", 5, nullptr},
        {"a voltage reading", "DEDA111ZO,DATA,VOLT,VOLT,DC,,-5.2", 5, "-5.2"},
        {"unreadable bytes in a voltage", "DEDA111ZO,DATA,VOLT,VOLT,AC,,{FF}{FE}12", 5, nullptr},
        {"a cut line", "DEDA111ZO,DATA,MEGG,MEGG,", 5, nullptr},
    });
}

TEST_F(ReadingLineBytesTest, MetersAndEarthTesters) {
    // The order of these rows matters: the first reading leaves field 10 empty and the one after
    // it fills the field. The sign, a field of its own in the line, goes between the blank and the
    // digits, giving " +1.503"; "  OL" gets no sign.
    play<OVKQ101RBT, sim::OVKQ101RBTSimulator>({
        {"a first reading", "OVKQ101RBT,DCV,,AUTO,+, 1.502,V", 10, ""},
        {"a settled reading", "OVKQ101RBT,DCV,,AUTO,+, 1.503,V", 10, " +1.503"},
        {"a CR inside the value", "OVKQ101RBT,DCV,,AUTO,+, 3{CR}45,V", 10, nullptr},
        {"a cut line", "OVKQ101RBT,DCV,,AUTO,+, 1.5", 10, nullptr},
        {"over range", "OVKQ101RBT,DCV,,AUTO,+,  OL,V", 10, "  OL"},
    });
    // Leading blanks belong to the value and stay in the record, here and for OVKQ104BT and
    // OVKQ110BT.
    play<OVKQ102RBT, sim::OVKQ102RBTSimulator>({
        {"a reading", "OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS", 3, " 0.35"},
        {"a CR inside the value", "OVKQ102RBT,40mA, 0.{CR}35,mA,WIDE,RMS", 3, nullptr},
        {"a cut line", "OVKQ102RBT,40mA, 0", 3, nullptr},
    });
    play<RIRO103VU, sim::RIRO103VUSimulator>({
        {"a reading", "RIRO103VU,500V,>209.9,MOhm", 3, ">209.9"},
        {"unreadable bytes before the value", "RIRO103VU,500V,{FF}{FE}45,MOhm", 3, nullptr},
        {"a cut line", "RIRO103VU,500V", 3, nullptr},
    });
    play<OVKQ104BT, sim::OVKQ104BTSimulator>({
        {"a reading", "OVKQ104BT,500V,01,03,  52.4,MΩ", 5, "  52.4"},
        {"a CR inside the value", "OVKQ104BT,500V,01,03,  5{CR}2.4,MΩ", 5, nullptr},
        {"a cut line", "OVKQ104BT,500V,01,03", 5, nullptr},
    });
    // "-CR-" has no braces, so it is sent as those four characters; it is accepted as a message in
    // the value's place, while a real CR byte among digits is refused.
    play<OVKQ105DLBT, sim::OVKQ105DLBTSimulator>({
        {"an earth reading", "OVKQ105DLBT,200Ohm,12.34,Ohm,OFF", 3, "12.34"},
        {"an instrument message", "OVKQ105DLBT,20Ohm,-CR-,Ohm", 3, "-CR-"},
        {"a CR inside the value", "OVKQ105DLBT,200Ohm,1{CR}2.34,Ohm", 3, nullptr},
        {"a cut voltage line", "OVKQ105DLBT,VOLT,12.3", 3, nullptr},
    });
    play<OVKQ106BT, sim::OVKQ106BTSimulator>({
        {"an earth reading", "OVKQ106BT,12.34,Ohm", 3, "12.34"},
        {"unreadable bytes before the value", "OVKQ106BT,{FF}{FE}45,Ohm", 3, nullptr},
        {"a CR inside a voltage", "OVKQ106BT,VOLT,3{CR}2,V,AC", 3, nullptr},
    });
    // The over-range text keeps the blanks on both sides, and an empty last field does not make
    // the line a cut one.
    play<OVKQ110BT, sim::OVKQ110BTSimulator>({
        {"a reading", "OVKQ110BT,2000, 0742,lx,AUTO-RANGE", 3, " 0742"},
        {"over range", "OVKQ110BT,200, -OL- ,lx,", 3, " -OL- "},
        {"a CR inside the value", "OVKQ110BT,2000, 07{CR}42,lx,AUTO-RANGE", 3, nullptr},
        {"a cut line", "OVKQ110BT,2000", 3, nullptr},
    });
}

} // namespace
