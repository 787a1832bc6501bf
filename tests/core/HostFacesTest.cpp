// The Bluetooth LE face's byte buffers and the picture callback, against the
// bridge and the simulated host.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bridge/Registry.h"
#include "core/BLE.h"
#include "core/DrawViewNativeInterface.h"
#include "core/EventListenerSendSelectedSprite.h"
#include "core/LinkTestSupport.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"

using namespace btframework;
using bridge::Value;

namespace {

// A "meterapp/host/BLE" of the test's own: reads hand out what is queued,
// writes are kept.
class ByteHost : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        auto& reg = bridge::Registry::getInstance();
        // Drops whatever an earlier test registered under this path, so that only the three
        // methods added below answer.
        reg.removeClass(BLE::CLASS_PATH);
        reg.registerMethod(BLE::CLASS_PATH, "read", "([B)I", [this](std::vector<Value>& a) {
            ++reads;
            bridge::Bytes* out = a[0].bytes();
            // Hands out no more than the caller's buffer holds. What is taken leaves the queue, so
            // bytes that do not fit wait for the next read; with an empty queue the answer is 0.
            int n = static_cast<int>(std::min(out->size(), incoming.size()));
            std::copy(incoming.begin(), incoming.begin() + n, out->begin());
            incoming.erase(0, static_cast<size_t>(n));
            return Value(n);
        });
        reg.registerMethod(BLE::CLASS_PATH, "write", "([B)I", [this](std::vector<Value>& a) {
            writes.emplace_back(a[0].bytes()->begin(), a[0].bytes()->end());
            return Value(static_cast<int>(a[0].bytes()->size()));
        });
        reg.registerMethod(BLE::CLASS_PATH, "connect", "(Ljava/lang/String;)Z",
                           [](std::vector<Value>&) { return Value(true); });
        // The BLE buffers are static and outlive a test, so they are emptied here and again in
        // TearDown.
        BLE::clearBuffers();
    }
    void TearDown() override {
        // The registered lambdas hold this fixture's address and must be gone before the fixture
        // is destroyed.
        bridge::Registry::getInstance().removeClass(BLE::CLASS_PATH);
        BLE::clearBuffers();
    }

    std::string incoming;
    std::vector<std::string> writes;
    int reads = 0;
};

TEST_F(ByteHost, GetcHandsOutOneReadThenReadsAgain) {
    EXPECT_EQ(BLE::getc(0), -1);
    EXPECT_EQ(BLE::receivedPending(), 0);
    incoming = "0123456789";
    // The first getc above has already asked the host once; counting starts anew for the ten
    // bytes.
    reads = 0;
    std::string got;
    for (int i = 0; i < 10; ++i) got += static_cast<char>(BLE::getc(0));
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(reads, 1);
    // The tenth getc emptied the buffer, so this one asks the host a second time, finds nothing
    // and gives -1.
    EXPECT_EQ(BLE::getc(0), -1);
    EXPECT_EQ(reads, 2);
}

TEST_F(ByteHost, ConnectDropsBytesOfAnEarlierLink) {
    incoming = "abc";
    // One read moves all of "abc" out of the queue: 'a' is returned, while 'b' and 'c' stay in the
    // BLE buffer for Connect to drop.
    EXPECT_EQ(BLE::getc(0), 'a');
    std::string address = "AA";
    EXPECT_TRUE(BLE::Connect(address));
    EXPECT_EQ(BLE::receivedPending(), 0);
    EXPECT_EQ(BLE::getc(0), -1);
}

TEST_F(ByteHost, PutcWritesAFullBufferFirst) {
    EXPECT_EQ(BLE::flash(), 0);
    // Filling the buffer to its last place sends nothing yet; the byte that finds it full triggers
    // the write.
    for (int i = 0; i < BLE::SEND_BUFFER_SIZE; ++i) BLE::putc('x');
    EXPECT_TRUE(writes.empty());
    // 0x141 & 0xFF is 0x41, the letter 'A' that heads the last write below.
    BLE::putc(0x141); // the low 8 bits are kept
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], std::string(1024, 'x'));
    EXPECT_EQ(BLE::sendPending(), 1);
    EXPECT_EQ(BLE::puts("BC"), 2);
    // One byte was pending and puts added two, so the flush reports and sends three.
    EXPECT_EQ(BLE::flash(), 3);
    EXPECT_EQ(writes.back(), "ABC");
}

TEST(BLEFace, MissingHostGivesTheDefaults) {
    engine::Log::setQuiet(true);
    bridge::Registry::getInstance().removeClass(BLE::CLASS_PATH);
    std::string address = "AA";
    unsigned char buffer[4] = {};
    EXPECT_FALSE(BLE::Connect(address));
    EXPECT_EQ(BLE::GetStatus(), 0);
    EXPECT_EQ(BLE::GetDeviceCount(), 0);
    EXPECT_EQ(BLE::GetDeviceName(0), "");
    EXPECT_EQ(BLE::Write(buffer, 4), -1);
    EXPECT_EQ(BLE::Read(buffer, 4), -1);
    EXPECT_EQ(BLE::getc(0), -1);
}

class PictureCallbackTest : public linktest::LinkFixture {};

TEST_F(PictureCallbackTest, PickedPicturePostsItsPathDuringTheDispatch) {
    const std::string picture = tmp + "/picked.png";
    std::ofstream(picture) << "png";
    host->setPictureFile(picture);
    DrawViewNativeInterface::registerNatives();
    std::vector<std::string> paths;
    // The listener copies the string at once, so the check below does not depend on the pointer
    // after the dispatch.
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EventListenerSendSelectedSprite::EVENT_SELECTED_PICTURE,
        [&](engine::EventCustom* e) { paths.push_back(*static_cast<std::string*>(e->getUserData())); });

    DrawViewNativeInterface::showImageUI(true);
    host->tick(0.1);
    EXPECT_EQ(paths, std::vector<std::string>{picture});
    const auto lines = host->logLines();
    ASSERT_FALSE(lines.empty());
    // The three escaped bytes are the UTF-8 form of the full-width colon U+FF1A.
    EXPECT_EQ(lines.back(), "sendImageData\xEF\xBC\x9A" + picture);
}

} // namespace
