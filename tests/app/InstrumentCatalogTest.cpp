/*
 * Checks how the instrument catalog turns a kind and an option entry into a simulated instrument.
 * Kinds are looked up by name or walked in order, wrapped into an entry with a fixed serial, and
 * handed to create() with their place in the list. A successful create() yields an instrument
 * whose name, address, framing and script are compared with the entry. A refused one yields null
 * and an error text. Script files are written into a temporary folder first, since create() reads
 * them while building the instrument.
 */
#include "app/InstrumentCatalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "support/TempFolder.h"

namespace {

// A kind without a name key is advertised under GENERIC. An empty script path leaves the kind its
// own session, or silence for a generic one.
RunnerOptions::Instrument entry(const InstrumentCatalog::Kind& kind, std::string script = "") {
    return {kind.name, kind.nameKey ? kind.nameKey : "GENERIC", "4411", std::move(script)};
}

TEST(InstrumentCatalogTest, EveryKindMakesAnInstrumentOfItsFramingAdvertisedAsKeyDashSerial) {
    ASSERT_FALSE(InstrumentCatalog::kinds().empty());
    std::size_t index = 0;
    for (const auto& kind : InstrumentCatalog::kinds()) {
        std::string error;
        auto instrument = InstrumentCatalog::create(entry(kind), index, &error);
        ASSERT_TRUE(instrument) << kind.name << ": " << error;
        EXPECT_EQ(instrument->bluetoothName(), entry(kind).bluetoothName()) << kind.name;
        EXPECT_EQ(instrument->address(), InstrumentCatalog::addressFor(index));
        // Any framing text other than "short" counts as Length here, so a third framing would need
        // its own branch.
        const auto framing =
            std::string(kind.framing) == "short" ? sim::Instrument::Framing::Short : sim::Instrument::Framing::Length;
        EXPECT_EQ(instrument->framing(), framing) << kind.name;
        // A model simulator plays its own session; a generic one is silent.
        EXPECT_EQ(instrument->script().empty(), kind.nameKey == nullptr) << kind.name;
        ++index;
    }
}

TEST(InstrumentCatalogTest, DefaultsAreOneValidInstrumentOfEachFraming) {
    std::set<sim::Instrument::Framing> framings;
    const auto defaults = InstrumentCatalog::defaults();
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        std::string error;
        auto instrument = InstrumentCatalog::create(defaults[i], i, &error);
        ASSERT_TRUE(instrument) << error;
        framings.insert(instrument->framing());
    }
    // Two entries and two distinct framings together prove one of each; either check alone would
    // let a duplicate or an extra entry through.
    EXPECT_EQ(defaults.size(), 2u);
    EXPECT_EQ(framings.size(), 2u);
}

TEST(InstrumentCatalogTest, AScriptFileReplacesTheKindsSessionAndItsErrorsNameTheInstrument) {
    testsupport::TempFolder dir;
    const std::string good = dir.path() + "good.txt";
    const std::string bad = dir.path() + "bad.txt";
    std::ofstream(good) << "wait 1\nline OVKQ110BT,200, 1234,lx,\n";
    std::ofstream(bad) << "wait 1\nwiat 2\n";
    const auto* lux = InstrumentCatalog::find("ovkq110bt");
    ASSERT_NE(lux, nullptr);

    std::string error;
    auto instrument = InstrumentCatalog::create(entry(*lux, good), 0, &error);
    ASSERT_TRUE(instrument) << error;
    ASSERT_EQ(instrument->script().steps().size(), 2u);
    // The text after "line " must survive unchanged, including the inner space and the trailing
    // comma.
    EXPECT_EQ(instrument->script().steps()[1].text, "OVKQ110BT,200, 1234,lx,");

    EXPECT_FALSE(InstrumentCatalog::create(entry(*lux, bad), 0, &error));
    EXPECT_NE(error.find("instrument OVKQ110BT-4411: "), std::string::npos) << error;
    // The misspelt "wiat" stands on the second line, so script errors count lines from 1.
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;

    EXPECT_FALSE(InstrumentCatalog::create(entry(*lux, dir.path() + "missing.txt"), 0, &error));
    EXPECT_NE(error.find("cannot open script"), std::string::npos) << error;
}

TEST(InstrumentCatalogTest, AFaultStepIsTakenOnlyWhenTheInstrumentHasThatSwitch) {
    struct Case {
        const char* kind;
        const char* step;
        bool taken;
    };
    const Case cases[] = {
        {"generic-length", "fault noanswer BA", true},
        {"generic-short", "fault clear", true},
        {"generic-length", "fault wronganswer BB", false}, // a Q111 switch
        {"DEDA111ZO", "fault noanswer BA", true},
        {"DEDA111ZO", "fault wronganswer BB", true},
        {"DEDA111ZO", "fault dropwrite 10", true},
        {"DEDA111ZO", "fault dropwrite 10 1.5", true},
        {"DEDA111ZO", "fault dropwrite 0", false},
        {"DEDA111ZO", "fault dropwrite ten", false},
        {"DEDA111ZO", "fault dropwrite 3 -1", false},
        {"DEDA111ZO", "fault noanswer", false},
        {"DEDA111ZO", "fault unplug", false},
    };
    testsupport::TempFolder dir;
    const std::string file = dir.path() + "faults.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.step);
        // The temporary stream closes at the end of this statement, so the step is on disk before
        // create() reads it. Reopening truncates the file, which lets one path serve each case.
        std::ofstream(file) << "wait 1\n" << c.step << "\n";
        const auto* kind = InstrumentCatalog::find(c.kind);
        ASSERT_NE(kind, nullptr);
        std::string error;
        auto instrument = InstrumentCatalog::create(entry(*kind, file), 0, &error);
        EXPECT_EQ(instrument != nullptr, c.taken) << error;
        if (!c.taken) {
            // Skipping the six characters of "fault " leaves the switch with its arguments: "fault
            // dropwrite 0" must be reported as "dropwrite 0". A bad argument thus gives the same
            // message as an unknown switch.
            EXPECT_NE(error.find("has no fault switch \"" + std::string(c.step + 6) + "\""), std::string::npos)
                << error;
        }
    }
}

TEST(InstrumentCatalogTest, EveryPlaceInTheListHasItsOwnAddress) {
    std::set<std::string> addresses;
    // 300 places go beyond what one byte can number, so the carry into the next byte is covered
    // too.
    for (std::size_t i = 0; i < 300; ++i) addresses.insert(InstrumentCatalog::addressFor(i));
    EXPECT_EQ(addresses.size(), 300u);
    EXPECT_EQ(InstrumentCatalog::addressFor(0), "02:00:00:00:00:01");
    // The address holds the index plus one: 255 becomes 256, hex 0100, hence the ending 01:00.
    EXPECT_EQ(InstrumentCatalog::addressFor(255), "02:00:00:00:01:00");
}

} // namespace
