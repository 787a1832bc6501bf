// The Q112 settings block, its codec and the settings exchange against the
// instrument's simulator, one table row per case.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BT10Device.h"
#include "core/LinkTestSupport.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "models/InstallationSettingsCodec.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTSetupData.h"
#include "sim/OVKQ112BTSimulator.h"

namespace {

using Codec = InstallationSettingsCodec;
using Result = InstallationSettingsCodec::ReplyResult;
using S = OVKQ112BTSetupData;

// Reads the default block through its byte offsets and compares it with literal numbers, so a
// shifted field or a changed default is named by its row. Reserved places are checked as well
// because some are not zero: bytes 11 and 12 hold 1 and limit slot 7 holds 20000.
TEST(OVKQ112BTSetupDataTest, DefaultImageHoldsEveryFieldAtItsOffset) {
    const S& d = S::defaults();
    struct Row {
        const char* name;
        // Wide enough for bytes, 16-bit words and the 32-bit tag, which therefore share one table.
        unsigned value, expected;
    };
    const std::vector<Row> rows = {
        {"tag", d.u32(0), S::TAG},
        {"languageId", d.u16(S::LANGUAGE_ID), 0x0409},
        {"reserved 10", d.u8(10), 0},
        {"reserved 11", d.u8(11), 1},
        {"reserved 12", d.u8(12), 1},
        {"lcdContrast", d.u8(S::LCD_CONTRAST), 50},
        {"lcdBacklight", d.u8(S::LCD_BACKLIGHT), 50},
        {"autoMemory", d.u8(S::AUTO_MEMORY), 1},
        {"insuFunction 9 (SPD)", d.u8(S::insuFunction(9)), 1},
        {"insuLock 4", d.u8(S::insuLock(4)), 0},
        {"insuLock 5", d.u8(S::insuLock(5)), 1},
        {"insuLock 6", d.u8(S::insuLock(6)), 1},
        {"insuUpperLimit 0", d.u16(S::insuUpperLimit(0)), 200},
        {"insuUpperLimit 2", d.u16(S::insuUpperLimit(2)), 2000},
        {"insuUpperLimit 5", d.u16(S::insuUpperLimit(5)), 10000},
        {"insuUpperLimit 6", d.u16(S::insuUpperLimit(6)), 20000},
        {"insuComparator 4", d.u16(S::insuComparator(4)), 2},
        {"insuComparator 6", d.u16(S::insuComparator(6)), 60},
        {"reserved limit slot 7", d.u16(S::insuUpperLimit(7)), 20000},
        {"reserved comparator slot 8", d.u16(S::insuComparator(8)), 1},
        {"reserved limit slot 9", d.u16(S::insuUpperLimit(9)), 0},
        {"rcdFunction 17", d.u8(S::RCD_FUNCTION + 17), 1},
        {"rcdPolarity 1", d.u8(S::RCD_POLARITY + 1), 1},
        {"rcdHalfTime", d.u16(S::RCD_HALF_TIME), 2000},
        {"earthComparator E-CHECK", d.u16(S::earthComparator(2)), 1000},
        {"earth reserved 131", d.u8(131), 0},
        {"contBuzzerLimit", d.u16(S::CONT_BUZZER_LIMIT), 500},
        {"evseProgram 0", d.u8(S::EVSE_PROGRAM), 0},
        {"evseProgramSwitch", d.u8(S::EVSE_PROGRAM_SWITCH), 0},
        {"last byte", d.u8(S::SIZE - 1), 0},
    };
    for (const Row& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
}

// Counts for each byte of the block how many command fields claim it. The counters stand outside
// both loops, so an overlap is found between two commands as well as within one. Bytes that no
// command claims are allowed.
TEST(OVKQ112BTSetupDataTest, EveryCommandFieldLiesInsideTheBlockAndNoTwoOverlap) {
    std::vector<int> owner(S::SIZE, 0);
    for (const SettingsCommand& c : S::commands()) {
        for (const SettingsField& f : c.fields) {
            // Dec5 and Hex4 fields are stored as 16-bit words; the other kinds take one byte. A
            // word at offset 20 thus claims bytes 20 and 21, and a new two-byte kind would have to
            // be added here.
            const int bytes = (f.kind == SettingsFieldKind::Dec5 || f.kind == SettingsFieldKind::Hex4) ? 2 : 1;
            for (int b = 0; b < bytes; ++b) {
                // An assertion, because the next line uses the same position as an index.
                ASSERT_LT(f.offset + b, int(S::SIZE)) << c.code;
                // The increment returns the count before this claim: 0 for the first field on a
                // byte, 1 for a second one, which fails.
                EXPECT_EQ(owner[f.offset + b]++, 0) << c.code << " at " << f.offset + b;
            }
        }
    }
}

// One reply for one command, with the result it must give and a single field to look at
// afterwards. The flag wide tells whether that field is read as a word or as a byte.
struct ReplyCase {
    const char* name;
    const char* code;
    const char* data;
    Result result;
    std::size_t offset; // the field checked
    unsigned expected;  // its value afterwards (unchanged when refused)
    bool wide;
};

// The first character of a reply is skipped and the rest is cut into fixed widths. In
// "x1111111000" flags 1 to 7 go to slots 0 to 6, the 8th to slot 9, the 9th to slot 7 and the 10th
// to slot 8. Decimal fields refuse a letter, while a hexadecimal field counts it as 0, so 041G
// gives 0x0410. In the BG row six limits of 100 are good but the seventh, 99999, exceeds 65535;
// slot 0 must then still hold 200.
TEST(InstallationSettingsCodecTest, ReadRepliesAreStoredOrRefusedWhole) {
    const std::vector<ReplyCase> cases = {
        {"BE seven ones turn on 25-1000 V", "BE", "x1111111000", Result::Stored, S::insuFunction(6), 1, false},
        {"BE: the 8th flag is the SPD slot 9", "BE", "x1111111000", Result::Stored, S::insuFunction(9), 0, false},
        {"BE: the EVSE 125 V slot 7", "BE", "x1111111000", Result::Stored, S::insuFunction(7), 0, false},
        {"BE: a flag other than 0 is on", "BE", "x111111100X", Result::Stored, S::insuFunction(8), 1, false},
        {"BA hexadecimal", "BA", "x0411", Result::Stored, S::LANGUAGE_ID, 0x0411, true},
        {"BA other character counts 0", "BA", "x041G", Result::Stored, S::LANGUAGE_ID, 0x0410, true},
        {"BA lower case", "BA", "x0a1f", Result::Stored, S::LANGUAGE_ID, 0x0A1F, true},
        {"BJ first character ignored", "BJ", "x02000", Result::Stored, S::RCD_HALF_TIME, 2000, true},
        {"BJ 65535 just fits", "BJ", "x65535", Result::Stored, S::RCD_HALF_TIME, 65535, true},
        {"BJ 65536 refused", "BJ", "x65536", Result::TooLarge, S::RCD_HALF_TIME, 2000, true},
        {"BJ 99999 refused", "BJ", "x99999", Result::TooLarge, S::RCD_HALF_TIME, 2000, true},
        {"BJ short reply refused", "BJ", "x0300", Result::TooShort, S::RCD_HALF_TIME, 2000, true},
        {"BJ letter in a number refused", "BJ", "x03a00", Result::NotANumber, S::RCD_HALF_TIME, 2000, true},
        {"BC 255 fits a byte", "BC", "x255", Result::Stored, S::LCD_CONTRAST, 255, false},
        {"BC 256 refused", "BC", "x256", Result::TooLarge, S::LCD_CONTRAST, 50, false},
        {"BG: a field refused keeps the earlier ones", "BG", "x00100001000010000100001000010099999", Result::TooLarge,
         S::insuUpperLimit(0), 200, true},
        {"BM third number", "BM", "x001000020000300", Result::Stored, S::earthComparator(2), 300, true},
        {"BP step 10", "BP", "x00000000000000000083", Result::Stored, S::EVSE_PROGRAM + 9, 83, false},
        {"BP one step short", "BP", "x000000000000000000", Result::TooShort, S::EVSE_PROGRAM, 0, false},
        {"BO only the leading character", "BO", "x", Result::TooShort, S::EVSE_PROGRAM_SWITCH, 0, false},
        {"extra characters are ignored", "BN", "x01234zz", Result::Stored, S::CONT_BUZZER_LIMIT, 1234, true},
    };
    for (const ReplyCase& c : cases) {
        // A fresh copy for each case, so nothing stored by one reply can satisfy the next.
        S block = S::defaults();
        const SettingsCommand* cmd = S::command(c.code);
        // Stops before the pointer is dereferenced if the table of commands lacks the code.
        ASSERT_NE(cmd, nullptr) << c.name;
        EXPECT_EQ(Codec::storeReply(*cmd, c.data, block.bytes.data(), block.bytes.size()), c.result) << c.name;
        EXPECT_EQ(c.wide ? block.u16(c.offset) : block.u8(c.offset), c.expected) << c.name;
        if (c.result != Result::Stored) {
            // Compares the whole block, not just the checked field, so a reply stored in part
            // before its refusal is caught.
            EXPECT_EQ(block, S::defaults()) << c.name << ": the block was touched";
        }
    }
}

// A write is the character 0 followed by the fields in the widths used for replies: the half time
// of 2000 goes out as "0" and "02000". BG sends seven limits of five digits, 36 characters in all,
// so the reserved slots 7 to 9 are not transmitted.
TEST(InstallationSettingsCodecTest, WritesCarryTheDefaultsInTheirLayouts) {
    struct Row {
        const char* code;
        const char* parameter;
    };
    const std::vector<Row> rows = {
        {"BE", "01111111111"},
        {"BF", "00000011"},
        {"BG", "000200002000200002000020001000020000"},
        {"BH", "000001000010000100001000020000400060"},
        {"BI", "011111111111111111111"},
        {"BJ", "002000"},
        {"BL", "0111"},
        {"BM", "0010000100001000"},
        {"BN", "000500"},
        {"BO", "00"},
        {"BP", "000000000000000000000"},
        {"BA", "00409"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Codec::writeParameter(*S::command(r.code), S::defaults().bytes.data()), r.parameter) << r.code;
    // The SPD flag (slot 9) goes out 8th, before the EVSE voltages.
    S block = S::defaults();
    // Switching off slot 9 alone shows the order: after the leading 0 come seven ones, then this
    // 0, then the ones of slots 7 and 8.
    block.setU8(S::insuFunction(9), 0);
    EXPECT_EQ(Codec::writeParameter(*S::command("BE"), block.bytes.data()), "01111111011");
}

// The model against the simulator on the framed link.
class OVKQ112BTExchangeTest : public linktest::LinkFixture {
protected:
    // The base class goes first because the host that the simulator is added to belongs to it. The
    // retain() is paired with the release() in TearDown and keeps the model alive for the whole
    // test.
    void SetUp() override {
        LinkFixture::SetUp();
        instrument = std::make_shared<sim::OVKQ112BTSimulator>("2212001", "AA:12");
        host->addPeripheral(instrument);
        model = OVKQ112BT::create();
        model->retain();
    }
    void TearDown() override {
        // The check covers a SetUp that ended before the model was made. The model is released
        // while the link of the base class still exists.
        if (model) model->release();
        LinkFixture::TearDown();
    }
    // Connects the model to the simulator, using the same serial and address that SetUp gave it.
    // createDevice also puts the settings back to their defaults, which the table test relies on
    // when it calls this once per case. Returns null if no device was made, so callers assert on
    // the result.
    btframework::BTDevice* connect() {
        std::string serial = "2212001", address = "AA:12";
        btframework::BTDevice* device = model->createDevice(serial, address);
        if (!device) return nullptr;
        device->connect();
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(runUntil(
            device, [&] { return device->getStatus() == btframework::CONNECTED; }, 5.0));
        run(device, 1.2); // past the first-command pause
        return device;
    }
    // Waits until the model has left Busy, up to 30 seconds, then runs one more second so that
    // commands following the result can still go out. A timeout is not reported here; the outcome
    // then stays Busy and the caller's own check fails.
    void finish(btframework::BTDevice* device) {
        runUntil(
            device, [&] { return model->getOutcome() != OVKQ112BT::Outcome::Busy; }, 30.0);
        run(device, 1.0);
    }

    // Shared with the host, so a test can go on setting faults and reading what was written after
    // the simulator has been added.
    std::shared_ptr<sim::OVKQ112BTSimulator> instrument;
    OVKQ112BT* model = nullptr;
};

// Before a device exists both blocks are zero and the model is not ready. createDevice alone,
// without a connection, brings in the defaults and makes it ready, so code that shows settings has
// to ask readySetup() first.
TEST_F(OVKQ112BTExchangeTest, FreshModelIsNotReadyAndHoldsZeroBlocks) {
    EXPECT_FALSE(model->readySetup());
    EXPECT_EQ(model->getEditedSetup(), S{});
    EXPECT_EQ(model->getConfirmedSetup(), S{});
    EXPECT_TRUE(model->hasSetupView(false));
    EXPECT_FALSE(model->hasSetupView(true));
    std::string serial = "1", address = "AA:12";
    ASSERT_NE(model->createDevice(serial, address), nullptr);
    EXPECT_TRUE(model->readySetup());
    EXPECT_EQ(model->getEditedSetup(), S::defaults());
    EXPECT_EQ(model->getConfirmedSetup(), S::defaults());
}

TEST_F(OVKQ112BTExchangeTest, RepliesOfOtherCodesChangeNothing) {
    std::string serial = "1", address = "AA:12";
    model->createDevice(serial, address);
    // Puts the model into a running transfer, the state in which a reply would be counted.
    model->readAll();
    // The data would be a valid half time of 7000 for BJ. A comparison of only the first
    // characters would accept "BJX", so the code has to match as a whole, and a foreign reply must
    // neither advance nor fail the transfer.
    for (const char* code : {"B3", "BJX", "B", "B5X"}) model->onReceived(code, "x07000");
    EXPECT_EQ(model->getEditedSetup(), S::defaults());
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::Busy);
}

// The fault is set on the instrument before connecting, the operation runs once connected, and the
// check looks at both sides after the outcome has been compared.
struct ExchangeCase {
    const char* name;
    std::function<void(sim::OVKQ112BTSimulator&)> fault;
    std::function<void(OVKQ112BT&)> operation;
    OVKQ112BT::Outcome outcome;
    std::function<void(const OVKQ112BT&, const sim::OVKQ112BTSimulator&)> check;
};

TEST_F(OVKQ112BTExchangeTest, EveryCommandAndFaultOfTheSettingsExchange) {
    using O = OVKQ112BT::Outcome;
    auto none = [](sim::OVKQ112BTSimulator&) {};
    auto read = [](OVKQ112BT& m) { EXPECT_TRUE(m.readAll()); };
    // What a failed read must leave: no claim to hold the instrument's settings, a notice for the
    // user, and the confirmed block still at its defaults although some replies had already
    // arrived.
    auto unchangedRead = [](const OVKQ112BT& m, const sim::OVKQ112BTSimulator&) {
        EXPECT_FALSE(m.hasInstrumentSettings());
        EXPECT_FALSE(m.getPendingNotice().empty());
        EXPECT_EQ(m.getConfirmedSetup(), S::defaults());
    };
    const std::vector<ExchangeCase> cases = {
        {"a complete read stores every command",
         [](sim::OVKQ112BTSimulator& s) {
             s.setData("BJ", "04000");
             s.setData("BA", "0411");
             s.setData("BP", "14240125351502162653");
         },
         read, O::Complete,
         [](const OVKQ112BT& m, const sim::OVKQ112BTSimulator&) {
             EXPECT_EQ(m.getEditedSetup().u16(S::RCD_HALF_TIME), 4000);
             EXPECT_EQ(m.getEditedSetup().u16(S::LANGUAGE_ID), 0x0411);
             // The program text has two digits for each of ten steps, so offset 9 is the last
             // pair, 53.
             EXPECT_EQ(m.getEditedSetup().u8(S::EVSE_PROGRAM + 9), 53);
             EXPECT_EQ(m.getConfirmedSetup(), m.getEditedSetup());
             EXPECT_TRUE(m.hasInstrumentSettings());
             EXPECT_EQ(m.getPendingNotice(), "The settings were read from the instrument.");
         }},
        {"a short read reply fails the read", [](sim::OVKQ112BTSimulator& s) { s.shortReply("BG"); }, read, O::Failed,
         unchangedRead},
        {"a reply neither data nor 0 fails the read", [](sim::OVKQ112BTSimulator& s) { s.oddReply("BK"); }, read,
         O::Failed, unchangedRead},
        {"a value above 16 bits fails the read", [](sim::OVKQ112BTSimulator& s) { s.setData("BN", "70000"); }, read,
         O::Failed,
         [&](const OVKQ112BT& m, const sim::OVKQ112BTSimulator& s) {
             unchangedRead(m, s);
             // 70000 does not fit 16 bits. Cut down to them it would be 4464, so the old 500 shows
             // that nothing was stored.
             EXPECT_EQ(m.getEditedSetup().u16(S::CONT_BUZZER_LIMIT), 500);
         }},
        {"no reply: the link gives up and the read fails", [](sim::OVKQ112BTSimulator& s) { s.ignoreCommand("BP"); },
         read, O::Failed, unchangedRead},
        {"a drop in the middle fails the read", [](sim::OVKQ112BTSimulator& s) { s.dropLinkAfter(6, 1.0); }, read,
         O::Failed, unchangedRead},
        {"applying unread settings asks first and sends nothing", none,
         [](OVKQ112BT& m) { EXPECT_EQ(m.applyAll(), OVKQ112BT::Outcome::NeedsConfirmation); }, O::NeedsConfirmation,
         [](const OVKQ112BT&, const sim::OVKQ112BTSimulator& s) { EXPECT_TRUE(s.writes().empty()); }},
        {"a confirmed apply writes the eleven commands", none,
         [](OVKQ112BT& m) {
             // The edits make the result recognisable on the instrument: 3000 arrives as "03000"
             // and step 2 as the second pair of "0083" followed by zeros.
             m.editSetup().setU16(S::RCD_HALF_TIME, 3000);
             m.editSetup().setU8(S::EVSE_PROGRAM + 1, 83);
             EXPECT_EQ(m.applyAll(true), OVKQ112BT::Outcome::Busy);
         },
         O::Complete,
         [](const OVKQ112BT& m, const sim::OVKQ112BTSimulator& s) {
             EXPECT_EQ(s.writes().size(), 11u);
             // The language is read but not written back, which is why the count stays at eleven.
             EXPECT_EQ(s.writes().count("BA"), 0u);
             EXPECT_EQ(s.data("BJ"), "03000");
             EXPECT_EQ(s.data("BP"), "00830000000000000000");
             EXPECT_EQ(m.getConfirmedSetup(), m.getEditedSetup());
         }},
        {"a read then an apply writes what was read", none,
         [&](OVKQ112BT& m) {
             ASSERT_TRUE(m.readAll());
             // The read has to be complete before the apply, since only a complete read lets
             // applyAll() start without a confirmation.
             ASSERT_TRUE(runUntil(
                 m.getDevice(), [&] { return m.getOutcome() != O::Busy; }, 30.0));
             ASSERT_EQ(m.getOutcome(), O::Complete);
             m.editSetup().setU8(S::insuFunction(9), 0);
             // No confirmation is passed here, unlike in the row before; Busy shows that none was
             // needed.
             EXPECT_EQ(m.applyAll(), OVKQ112BT::Outcome::Busy);
         },
         O::Complete,
         [](const OVKQ112BT&, const sim::OVKQ112BTSimulator& s) { EXPECT_EQ(s.data("BE"), "1111111011"); }},
        {"a refused write is not reported complete", [](sim::OVKQ112BTSimulator& s) { s.oddReply("BM"); },
         [](OVKQ112BT& m) {
             m.editSetup().setU16(S::earthComparator(0), 777);
             m.editSetup().setU16(S::CONT_BUZZER_LIMIT, 900);
             m.applyAll(true);
         },
         O::Failed,
         [](const OVKQ112BT& m, const sim::OVKQ112BTSimulator& s) {
             // The new values stay out of the confirmed block because the instrument has not
             // accepted them all. This holds for the buzzer limit too, whose command comes after
             // the refused one.
             EXPECT_EQ(m.getConfirmedSetup().u16(S::earthComparator(0)), 1000);
             EXPECT_EQ(m.getConfirmedSetup().u16(S::CONT_BUZZER_LIMIT), 500);
             // The failure empties the link's queue: no later write goes out.
             EXPECT_EQ(s.data("BN"), "00500");
             EXPECT_FALSE(m.getTransferError().empty());
         }},
        {"the clock is set", none, [](OVKQ112BT& m) { EXPECT_TRUE(m.applyDatetime()); }, O::Complete,
         [](const OVKQ112BT&, const sim::OVKQ112BTSimulator& s) {
             // Asserted before the element is read; exactly one clock text may go out for one
             // call.
             ASSERT_EQ(s.clockTexts().size(), 1u);
             const std::string& t = s.clockTexts()[0];
             EXPECT_EQ(t.size(), 16u) << t;
             EXPECT_EQ(t.front(), '0');
             EXPECT_EQ(t.back(), ',');
         }},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: old faults are removed, then the factory data is restored, and only
        // then is the case's fault set. Restoring the data last would undo values such as the
        // 70000 for BN.
        instrument->clearFaults();
        for (const auto& [code, text] : sim::OVKQ112BTSimulator::factoryData()) instrument->setData(code, text);
        c.fault(*instrument);
        btframework::BTDevice* device = connect();
        ASSERT_NE(device, nullptr);
        c.operation(*model);
        finish(device);
        EXPECT_EQ(model->getOutcome(), c.outcome);
        c.check(*model, *instrument);
        // The link is closed and given three seconds to settle, so the next case starts with a new
        // connection to the same instrument.
        device->disconnect();
        run(device, 3.0);
    }
}

// A failed read keeps the user's edits, rebuilds the view at once with the
// failure as its notice, and leaves nothing behind that the next transfer
// would count.
TEST_F(OVKQ112BTExchangeTest, AFailedReadKeepsTheEditsAndLeavesNothingForTheNextTransfer) {
    using O = OVKQ112BT::Outcome;
    int rebuilds = 0;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The handler holds a reference to the local counter, so it is removed at the end of the test,
    // before that variable goes away.
    auto* listener = dispatcher->addCustomEventListener(OVKQ112BT::EVENT_INIT_SETTINGVIEW,
                                                        [&](engine::EventCustom*) { ++rebuilds; });
    btframework::BTDevice* device = connect();
    ASSERT_NE(device, nullptr);
    // A complete read comes first, so that the later failure meets settings already known to come
    // from the instrument.
    ASSERT_TRUE(model->readAll());
    finish(device);
    ASSERT_EQ(model->getOutcome(), O::Complete);
    model->editSetup().setU8(S::insuFunction(0), 0); // the user switches 25 V off

    instrument->shortReply("BG"); // after BE, which holds the 25 V flag
    // Forgets the rebuild of the successful read, so that exactly one can be expected for the
    // failure.
    rebuilds = 0;
    ASSERT_TRUE(model->readAll());
    finish(device);
    ASSERT_EQ(model->getOutcome(), O::Failed);
    // BE was answered with 25 V on before BG failed. The edit can only survive if replies are held
    // apart from the edited block until the whole read has succeeded.
    EXPECT_EQ(model->getEditedSetup().u8(S::insuFunction(0)), 0) << "the failed read overwrote the edit";
    EXPECT_EQ(rebuilds, 1) << "the failure is shown at once";
    EXPECT_EQ(model->getPendingNotice(), model->getTransferError());
    auto* link = model->getDevice();
    // The commands still waiting when the read failed must be gone, and none may be in flight;
    // their replies would otherwise fall into the next transfer.
    EXPECT_EQ(link->getPendingCount(), 0) << "only the end of the transfer (B3 0) went out";
    EXPECT_TRUE(link->getCommandInFlight().empty());

    // At once a second read: nothing of the first one is counted.
    instrument->clearFaults();
    ASSERT_TRUE(model->readAll());
    finish(device);
    EXPECT_EQ(model->getOutcome(), O::Complete) << model->getTransferError();

    // A failed read, then an apply: every write goes out and is acknowledged.
    model->editSetup().setU8(S::insuFunction(0), 0);
    instrument->shortReply("BD");
    ASSERT_TRUE(model->readAll());
    finish(device);
    ASSERT_EQ(model->getOutcome(), O::Failed);
    instrument->clearFaults();
    // Accepted without a confirmation although the last read failed: the earlier complete read
    // still counts.
    ASSERT_EQ(model->applyAll(), O::Busy);
    finish(device);
    EXPECT_EQ(model->getOutcome(), O::Complete) << model->getTransferError();
    // The first character of BE is slot 0, the 25 V flag.
    EXPECT_EQ(instrument->data("BE").substr(0, 1), "0") << "Apply wrote what the screen shows: 25 V off";
    dispatcher->removeEventListener(listener);
}

TEST_F(OVKQ112BTExchangeTest, InitialisingRestoresDefaultsAndSendsNothing) {
    btframework::BTDevice* device = connect();
    ASSERT_NE(device, nullptr);
    model->editSetup().setU16(S::RCD_HALF_TIME, 1234);
    model->initSettupData();
    // Gives a command that was wrongly queued the time to reach the instrument; without it the
    // count of 0 below would prove nothing.
    run(device, 2.0);
    EXPECT_EQ(model->getEditedSetup(), S::defaults());
    EXPECT_EQ(model->getConfirmedSetup(), S::defaults());
    EXPECT_TRUE(model->readySetup());
    // Taking the notice also clears it, so it is shown once; the next line finds it empty.
    EXPECT_EQ(model->takePendingNotice(), "The settings were reset to their defaults.");
    EXPECT_TRUE(model->getPendingNotice().empty());
    EXPECT_EQ(instrument->commandsThisLink(), 0u);
}

} // namespace
