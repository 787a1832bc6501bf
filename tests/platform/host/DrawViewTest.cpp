// The simulated "meterapp/host/DrawView": picker, camera, pictures, gallery, log.
#include "host/Base64.h"
#include "host/SimulatedHost.h"

#include "HostTestSupport.h"

#include "engine/Image.h"

#include <gtest/gtest.h>

#include <filesystem>

using bridge::Value;
using hosttest::readText;
using simhost::HostConfig;
using simhost::SimulatedHost;
using testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

const char* DV = SimulatedHost::DRAW_VIEW_CLASS;
const char* STR_TO_STR = "(Ljava/lang/String;)Ljava/lang/String;";
const char* TWO_STR = "(Ljava/lang/String;Ljava/lang/String;)V";

// A 3x2 picture with distinct, partly transparent pixels.
void writeTestPng(const std::string& path) {
    // Six pixels of four bytes each, row by row: 3 * 2 * 4 = 24 bytes. The fourth pixel has alpha
    // 128, and the fifth has alpha 0 but still carries the colour 200, 100, 50.
    const unsigned char rgba[] = {
        255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 128, 200, 100, 50, 0, 255, 255, 255, 255,
    };
    engine::Image image;
    // A failed ASSERT returns only from this helper. The caller carries on, with the test already
    // marked as failed.
    ASSERT_TRUE(image.initWithRawData(rgba, 3, 2));
    ASSERT_TRUE(image.saveToPNG(path, true));
}

class DrawViewTest : public ::testing::Test {
protected:
    DrawViewTest() {
        HostConfig cfg;
        cfg.documentsDir = dir.file("Documents");
        cfg.galleryDir = dir.file("Gallery");
        cfg.pictureFile = dir.file("picked.png");
        // The host is built from an empty HostConfig, so the temp folder's paths have to be set
        // before a test makes its first call.
        host.setConfig(cfg);
        host.install();
        reg.registerNative(SimulatedHost::PICTURE_CALLBACK,
                           [this](const std::string& path) { answers.push_back(path); });
        writeTestPng(dir.file("picked.png"));
    }

    // Looks the method up by class, name and exact JNI signature, as the app would. It returns a
    // value, so it can't use ASSERT: a failed call is reported with EXPECT and gives an empty
    // Value, and the test goes on.
    Value call(const char* name, const char* sig, std::vector<Value> args = {}) {
        auto r = reg.call(DV, name, sig, args);
        EXPECT_TRUE(r) << name << " " << sig;
        if (!r) return Value();
        return std::move(*r);
    }

    TempFolder dir;
    bridge::Registry reg;
    // Declared after the registry it refers to, so it is destroyed first and can still take its
    // methods out of a living registry.
    SimulatedHost host{HostConfig{}, reg};
    std::vector<std::string> answers;
};

TEST_F(DrawViewTest, PickerAnswersThroughTheNativeCallbackOnTheNextTick) {
    call("showImageUI", "()V");
    // The call itself must not answer. The path comes with the next tick, and the second tick
    // below shows that one request gives one answer.
    EXPECT_TRUE(answers.empty());
    host.tick(1.0 / 60);
    EXPECT_EQ(answers, std::vector<std::string>{dir.file("picked.png")});
    host.tick(1.0 / 60);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(DrawViewTest, CameraUsesItsOwnFileAndAPickDuringAnAnswerWaitsATick) {
    writeTestPng(dir.file("camera.png"));
    host.setCameraFile(dir.file("camera.png"));
    // Registering under the same key replaces the fixture's callback; if both ran, the first tick
    // would leave two entries in answers.
    reg.registerNative(SimulatedHost::PICTURE_CALLBACK, [this](const std::string& path) {
        answers.push_back(path);
        // Only the first answer asks again, otherwise each tick would start another pick. The new
        // request is made while the host is still delivering, and must wait for the following
        // tick.
        if (answers.size() == 1) host.showImageUI(); // the user picks again at once
    });
    call("showCameraUI", "()V");
    host.tick(0.016);
    EXPECT_EQ(answers, std::vector<std::string>{dir.file("camera.png")});
    host.tick(0.016);
    EXPECT_EQ(answers, (std::vector<std::string>{dir.file("camera.png"), dir.file("picked.png")}));
}

// Neither a path without a file nor an empty path reaches the callback: a cancelled pick is
// silence, not an empty answer.
TEST_F(DrawViewTest, MissingPictureCountsAsCancelled) {
    host.setPictureFile(dir.file("nothing.png"));
    call("showImageUI", "()V");
    host.tick(0.016);
    host.setPictureFile("");
    call("showImageUI", "()V");
    host.tick(0.016);
    EXPECT_TRUE(answers.empty());
}

TEST_F(DrawViewTest, PngBase64RoundTripKeepsEveryPixel) {
    std::string b64 = call("encodeToPngBase64", STR_TO_STR, {Value(dir.file("picked.png"))}).toString();
    ASSERT_FALSE(b64.empty());
    // Nothing here creates the "restored" folder, so decodeByBase64 has to do it.
    const std::string out = dir.file("restored/copy.png");
    call("decodeByBase64", TWO_STR, {Value(b64), Value(out)});

    engine::Image a, b;
    ASSERT_TRUE(a.initWithImageFile(dir.file("picked.png")));
    ASSERT_TRUE(b.initWithImageFile(out));
    ASSERT_EQ(b.getWidth(), 3);
    ASSERT_EQ(b.getHeight(), 2);
    // std::equal gets no end for the second range, so the lengths must match before the pixels are
    // compared. Pixels are compared rather than file bytes, because two PNG files of one picture
    // may differ.
    ASSERT_EQ(a.getDataLen(), b.getDataLen());
    EXPECT_TRUE(std::equal(a.getData(), a.getData() + a.getDataLen(), b.getData()));
}

TEST_F(DrawViewTest, JpegBase64IsAJpegOfTheSameSize) {
    std::string b64 = call("encodeToJpegBase64", STR_TO_STR, {Value(dir.file("picked.png"))}).toString();
    auto bytes = simhost::Base64::decode(b64);
    ASSERT_TRUE(bytes);
    // Stops the test before the indexing below could read past the end.
    ASSERT_GE(bytes->size(), 3u);
    // FF D8 opens every JPEG file. JPEG loses detail, so only the size of the picture is compared,
    // not its pixels.
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8);
    engine::Image image;
    ASSERT_TRUE(image.initWithImageData(bytes->data(), bytes->size()));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
}

TEST_F(DrawViewTest, EncodingAMissingOrBrokenPictureGivesEmptyText) {
    // Starts with the real PNG signature, so a check of the first bytes alone would accept it; the
    // failure comes from decoding.
    hosttest::writeText(dir.file("broken.png"), "\x89PNG\r\n\x1a\n not really");
    for (const char* name : {"encodeToJpegBase64", "encodeToPngBase64"}) {
        EXPECT_EQ(call(name, STR_TO_STR, {Value(dir.file("none.png"))}).toString(), "");
        EXPECT_EQ(call(name, STR_TO_STR, {Value(dir.file("broken.png"))}).toString(), "");
        EXPECT_EQ(call(name, STR_TO_STR, {Value("")}).toString(), "");
    }
}

TEST_F(DrawViewTest, InvalidBase64WritesNothing) {
    const std::string target = dir.file("keep.png");
    hosttest::writeText(target, "old");
    // In turn: a character outside the alphabet, a lone character that holds only six bits,
    // padding followed by more data, no text, and padding alone. Each must leave an existing file
    // as it was and create no new one.
    for (const char* text : {"abc$", "A", "QUJD=QUJD", "", "===="}) {
        call("decodeByBase64", TWO_STR, {Value(text), Value(target)});
        EXPECT_EQ(readText(target), "old") << text;
        call("decodeByBase64", TWO_STR, {Value(text), Value(dir.file("new.png"))});
        EXPECT_FALSE(fs::exists(dir.file("new.png"))) << text;
    }
}

TEST_F(DrawViewTest, ImageSaveCopiesIntoTheGalleryUnderAFreeName) {
    call("imageSave", "(Ljava/lang/String;)V", {Value(dir.file("picked.png"))});
    // The name is taken by now, so this copy becomes picked-1.png. The missing source after it
    // adds nothing, which leaves two files in the folder.
    call("imageSave", "(Ljava/lang/String;)V", {Value(dir.file("picked.png"))});
    call("imageSave", "(Ljava/lang/String;)V", {Value(dir.file("missing.png"))});
    const std::string original = readText(dir.file("picked.png"));
    EXPECT_EQ(readText(dir.file("Gallery/picked.png")), original);
    EXPECT_EQ(readText(dir.file("Gallery/picked-1.png")), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("Gallery")), fs::directory_iterator()), 2);
}

TEST_F(DrawViewTest, LogLinesAreKeptInOrder) {
    call("log", "(Ljava/lang/String;)V", {Value("scene.newdata click")});
    // A null string still takes its place in the log, as an empty line.
    call("log", "(Ljava/lang/String;)V", {Value::nullString()});
    EXPECT_EQ(host.logLines(), (std::vector<std::string>{"scene.newdata click", ""}));
}

TEST(SimulatedHostInstall, RegistersEveryHostMethodAndRemovesThemOnDestruction) {
    const char* S1 = "(Ljava/lang/String;)Ljava/lang/String;";
    bridge::Registry reg;
    {
        SimulatedHost host(HostConfig{}, reg);
        host.install();
        for (const bridge::HostMethod& m : bridge::host::ALL)
            EXPECT_TRUE(reg.findMethod(m.classPath, m.name, m.signature)) << m.name << " " << m.signature;
        // The location name is looked up through getCurrentLocation with a String argument, so
        // this name must stay unknown.
        EXPECT_FALSE(reg.findMethod(SimulatedHost::NATIVE_INTERFACE_CLASS, "getLocationName", S1));
    }
    for (const bridge::HostMethod& m : bridge::host::ALL)
        EXPECT_FALSE(reg.findMethod(m.classPath, m.name, m.signature)) << m.name;
    // The class entry has to go too, not just its methods.
    EXPECT_FALSE(reg.hasClass(SimulatedHost::BLE_CLASS));
}

} // namespace
