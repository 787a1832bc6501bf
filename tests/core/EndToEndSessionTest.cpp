// A scripted session of an instrument of each framing, through the simulated
// host, the device link and the measurement context, into the data file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/BTContext.h"
#include "core/ContextTestSupport.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/ShortFramedInstrument.h"

using namespace btframework;

namespace {

class EndToEndSessionTest : public contexttest::ContextFixture {
protected:
    // The timing is the point of the script. In the first block one value stands for 0.3 s before
    // END; in the second START, two values and END follow without a wait. One record a block is
    // expected: 1.01, then 2.03, the last value of its block.
    static sim::Script session(const std::string& tag) {
        sim::Script s;
        s.wait(1.0)
            .line(tag + ",START")
            .wait(0.3)
            .line(tag + ",VOLT,1.01,V")
            .wait(0.3)
            .line(tag + ",END")
            .wait(0.5)
            .line(tag + ",START")
            .line(tag + ",VOLT,2.02,V")
            .line(tag + ",VOLT,2.03,V")
            .line(tag + ",END")
            .once();
        return s;
    }

    // An ASSERT here leaves this helper alone, not the test. The path is set at the very end, so
    // after an early return it is still empty and the caller's check of it fails too.
    void play(const std::shared_ptr<sim::Instrument>& instrument, const char* modelId) {
        host->addPeripheral(instrument);
        BTData* data = dataSet(modelId, instrument->serial(), instrument->address());
        ASSERT_TRUE(context->beginTransaction(data, -1));
        EXPECT_TRUE(context->autoSave);
        // The script waits 2.1 s in all (1.0 + 0.3 + 0.3 + 0.5), and 150 frames of 0.1 s give it
        // 15 s before the test gives up.
        for (int i = 0; i < 150 && !instrument->scriptFinished(); ++i) frame();
        ASSERT_TRUE(instrument->scriptFinished());
        for (int i = 0; i < 10; ++i) frame(); // the last records are taken
        ASSERT_TRUE(context->endTransaction());
        // Leaving takes frames of its own after endTransaction, so the state is polled for up to 5
        // s.
        for (int i = 0; i < 50 && context->leaveState != BTContext::LEFT; ++i) frame();
        EXPECT_EQ(context->leaveState, BTContext::LEFT);
        path = data->getCsvFilePath();
    }

    // The host moves first, so that what arrives in a tick is there for the poll of the same
    // frame.
    void frame() {
        host->tick(0.1);
        context->polling(0.1f);
    }

    std::string path;
};

TEST_F(EndToEndSessionTest, LengthFramedInstrumentSessionWritesTheDataFile) {
    auto instrument =
        std::make_shared<sim::LengthFramedInstrument>("OVKQ105DLBT", "4411", "AA:30", session("OVKQ105DLBT"));
    play(instrument, "Q105");
    EXPECT_EQ(path, root() + "Q105/session.csv");
    EXPECT_EQ(readFile(path), "OVKQ105DLBT,4411,AA:30\r\n"
                              "FileComment,\r\n"
                              "No,Function,Value,Unit\r\n"
                              "1,VOLT,1.01,V\r\n"
                              "2,VOLT,2.03,V\r\n");
    // The framings differ in the first and last payload, 10 and 11 here against Z1 and Z2 there;
    // B1 and B2 between them are the same.
    EXPECT_EQ(instrument->receivedPayloads(), (std::vector<std::string>{"10", "B1", "B2", "11"}));
}

TEST_F(EndToEndSessionTest, ShortFramedInstrumentSessionWritesTheDataFile) {
    auto instrument = std::make_shared<sim::ShortFramedInstrument>("VORI107RE", "0815", "AA:31", session("VORI107RE"));
    play(instrument, "Q107");
    EXPECT_EQ(path, root() + "Q107/session.csv");
    EXPECT_EQ(readFile(path), "VORI107RE,0815,AA:31\r\n"
                              "FileComment,\r\n"
                              "No,Function,Value,Unit\r\n"
                              "1,VOLT,1.01,V\r\n"
                              "2,VOLT,2.03,V\r\n");
    EXPECT_EQ(instrument->receivedPayloads(), (std::vector<std::string>{"Z1", "B1", "B2", "Z2"}));
}

} // namespace
