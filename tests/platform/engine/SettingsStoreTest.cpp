/*
 * Checks the settings store by setting values, flushing, and loading the same folder again, which
 * stands for a restart of the app. Setters and deletions change only what is in memory; flush
 * carries them to the file, and reloadFrom throws away whatever was not flushed. The store is one
 * instance shared by the tests, so the fixture points it at a fresh temporary folder each time.
 * Some tests also write files into that folder by hand, or make a write fail, to see what the next
 * load or flush makes of it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

using engine::FileUtils;
using engine::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        store_ = SettingsStore::getInstance();
        // The shared store may still hold the values of the test before; loading from the new
        // folder replaces them.
        store_->reloadFrom(tmp_.path());
    }
    void TearDown() override { store_->reloadFrom(tmp_.path()); } // drop anything pending
    std::string file() const { return tmp_.path() + SettingsStore::FILE_NAME; }

    testsupport::TempFolder tmp_;
    SettingsStore* store_ = nullptr;
};

TEST_F(SettingsStoreTest, MissingKeysGiveDefaults) {
    EXPECT_EQ(store_->getStringForKey("none"), "");
    EXPECT_EQ(store_->getStringForKey("none", "fb"), "fb");
    EXPECT_EQ(store_->getIntegerForKey("none"), 0);
    EXPECT_EQ(store_->getIntegerForKey("none", 7), 7);
    EXPECT_EQ(store_->getFloatForKey("none", 1.5f), 1.5f);
    EXPECT_EQ(store_->getDoubleForKey("none", 2.5), 2.5);
    EXPECT_TRUE(store_->getBoolForKey("none", true));
    EXPECT_TRUE(store_->getDataForKey("none").empty());
    // Comes after the reads on purpose: asking for a key with a default must not create it.
    EXPECT_FALSE(store_->hasKey("none"));
}

TEST_F(SettingsStoreTest, TypedValuesSurviveRestart) {
    store_->setStringForKey("meas.func", "ACV");
    store_->setIntegerForKey("sheet.auto", -42);
    // 0.1f and 1.0 / 3.0 have no exact short decimal form, yet the checks after the reload compare
    // with ==. The stored text must carry enough digits to give back the same bits: 9 significant
    // digits do for a float, 17 for a double.
    store_->setFloatForKey("meas.fontSize", 0.1f);
    store_->setDoubleForKey("d", 1.0 / 3.0);
    store_->setBoolForKey("Q101.buzzer", true);
    store_->setIntegerForKey("max", std::numeric_limits<int>::max());
    ASSERT_TRUE(store_->flush());

    store_->reloadFrom(tmp_.path());
    EXPECT_EQ(store_->getStringForKey("meas.func"), "ACV");
    EXPECT_EQ(store_->getIntegerForKey("sheet.auto"), -42);
    EXPECT_EQ(store_->getFloatForKey("meas.fontSize"), 0.1f);
    EXPECT_EQ(store_->getDoubleForKey("d"), 1.0 / 3.0);
    EXPECT_TRUE(store_->getBoolForKey("Q101.buzzer"));
    EXPECT_EQ(store_->getIntegerForKey("max"), std::numeric_limits<int>::max());
}

TEST_F(SettingsStoreTest, UnflushedChangesAreLostOnCrashButFlushedOnesStay) {
    store_->setStringForKey("kept", "1");
    ASSERT_TRUE(store_->flush());
    store_->setStringForKey("lost", "2");
    // The deletion is pending just like the new value, so the reload brings "kept" back with its
    // old text.
    store_->deleteValueForKey("kept");
    store_->reloadFrom(tmp_.path()); // as if the process died here
    EXPECT_EQ(store_->getStringForKey("kept"), "1");
    EXPECT_FALSE(store_->hasKey("lost"));

    // The same deletion, now flushed, has to last.
    store_->deleteValueForKey("kept");
    ASSERT_TRUE(store_->flush());
    store_->reloadFrom(tmp_.path());
    EXPECT_FALSE(store_->hasKey("kept"));
}

TEST_F(SettingsStoreTest, HalfWrittenTemporaryFileLeavesPreviousSettingsReadable) {
    store_->setStringForKey("devsup.common.1.ubound", "100");
    ASSERT_TRUE(store_->flush());
    const std::string before = FileUtils::getInstance()->getStringFromFile(file());

    // A crash in the middle of the next flush leaves a partial temporary file;
    // beside it lie files that only look like one.
    const std::string tmp = tmp_.path() + "." + SettingsStore::FILE_NAME + ".tmp-Ab12Cd";
    // Near misses of the temporary name: the first ends in five characters after ".tmp-" where the
    // real one has six, the second belongs to another file. A looser match in the clean-up would
    // delete them.
    const std::vector<std::string> others = {tmp_.path() + "." + SettingsStore::FILE_NAME + ".tmp-Ab12C",
                                             tmp_.path() + ".other.txt.tmp-Ab12Cd"};
    for (const std::string& path : others) ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("x", path));
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(before.substr(0, before.size() / 2), tmp));
    store_->reloadFrom(tmp_.path());
    EXPECT_EQ(store_->getStringForKey("devsup.common.1.ubound"), "100");
    // Loading removes the leftover of its own file, and nothing else.
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(tmp));
    for (const std::string& path : others) EXPECT_TRUE(FileUtils::getInstance()->isFileExist(path)) << path;

    // The next flush must still work after a leftover was found and removed.
    store_->setStringForKey("devsup.common.1.ubound", "200");
    ASSERT_TRUE(store_->flush());
    store_->reloadFrom(tmp_.path());
    EXPECT_EQ(store_->getStringForKey("devsup.common.1.ubound"), "200");
}

using testsupport::FileSizeLimit;

TEST_F(SettingsStoreTest, FailedWriteKeepsPreviousFileAndRetriesLater) {
    store_->setIntegerForKey("n", 1);
    ASSERT_TRUE(store_->flush());
    const std::string before = FileUtils::getInstance()->getStringFromFile(file());

    // The temporary file cannot be written: the write stops before the rename.
    store_->setIntegerForKey("n", 2);
    {
        // The limit lasts only for this block, so the flush further down can write again.
        FileSizeLimit limit;
        EXPECT_FALSE(store_->flush());
    }
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(file()), before);
    // With the settings file alone in the folder, the failed flush has also removed its temporary
    // file.
    EXPECT_EQ(FileUtils::getInstance()->listFiles(tmp_.path()), std::vector<std::string>{file()});
    EXPECT_EQ(store_->getIntegerForKey("n"), 2);

    // No setter ran since the failure, so the failed flush must have kept the change marked as
    // unsaved; otherwise this call would write nothing and the reload would give 1.
    EXPECT_TRUE(store_->flush());
    store_->reloadFrom(tmp_.path());
    EXPECT_EQ(store_->getIntegerForKey("n"), 2);
}

TEST_F(SettingsStoreTest, OddBytesInKeysAndValuesRoundTrip) {
    // Keys and values share a line, parted by a space, so spaces, line breaks and the percent sign
    // itself need escaping: an unescaped "%41" would come back as "A". The strings with a nul byte
    // give their lengths, 7 and 9, because a plain literal would end at the nul.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty key"},
        {"space key", "line\nbreak\r\nand tab\t"},
        {"%41", "%41 is not A"},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"日本語.キー", "測定値 Ω ＋"},
        {"high", "\xff\xfe\x80"},
        {"empty", ""},
    };
    for (const auto& [k, v] : cases) store_->setStringForKey(k, v);
    const std::vector<std::uint8_t> blob = {0, 1, 2, 0xff, '\n', ' ', '%', 0x7f};
    store_->setDataForKey("devsup.Q112bt.settings.d", blob);
    ASSERT_TRUE(store_->flush());

    store_->reloadFrom(tmp_.path());
    // The default "missing" tells a lost key from a stored empty value.
    for (const auto& [k, v] : cases) EXPECT_EQ(store_->getStringForKey(k, "missing"), v) << k;
    EXPECT_EQ(store_->getDataForKey("devsup.Q112bt.settings.d"), blob);
}

TEST_F(SettingsStoreTest, TextOfAnotherTypeGivesTheDefault) {
    // A number must take up the whole text, so "12abc" is not read as 12. The type used for
    // setting is not held against the reader: "12" set as a string reads as an integer and as a
    // double.
    store_->setStringForKey("s", "12abc");
    store_->setStringForKey("i", "12");
    EXPECT_EQ(store_->getIntegerForKey("s", -1), -1);
    EXPECT_EQ(store_->getFloatForKey("s", -1.0f), -1.0f);
    EXPECT_FALSE(store_->getBoolForKey("s", false));
    EXPECT_EQ(store_->getIntegerForKey("i"), 12);
    EXPECT_EQ(store_->getDoubleForKey("i"), 12.0);
    store_->setIntegerForKey("big", 1);
    // Larger than the greatest 32-bit int, 2147483647, so the default comes back and not a wrapped
    // or clamped number.
    store_->setStringForKey("big", "99999999999");
    EXPECT_EQ(store_->getIntegerForKey("big", 5), 5);
}

TEST_F(SettingsStoreTest, MalformedLinesAreSkippedAndTheRestKept) {
    // A header line, then good entries among broken ones: no space, an escape that is not
    // hexadecimal, and an escape cut short. "win" ends in a carriage return that must not become
    // part of its value, and %E6%B8%AC are the three UTF-8 bytes of 測.
    const std::string text = std::string("meterapp-settings 1\n") + "good value\n"
                                                                    "no-space-here\n"
                                                                    "bad%zz x\n"
                                                                    "cut %4\n"
                                                                    "win ok\r\n"
                                                                    "last %E6%B8%AC"; // no final newline
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(text, file()));
    store_->reloadFrom(tmp_.path());
    EXPECT_EQ(store_->getStringForKey("good"), "value");
    EXPECT_EQ(store_->getStringForKey("win"), "ok");
    EXPECT_EQ(store_->getStringForKey("last"), "測");
    EXPECT_FALSE(store_->hasKey("no-space-here"));
    EXPECT_FALSE(store_->hasKey("bad%zz"));
    EXPECT_FALSE(store_->hasKey("cut"));
}

TEST_F(SettingsStoreTest, DefaultFileIsInTheWritableFolder) {
    // Given without a final slash and never created here: the store's path must still come out as
    // "w/" plus the file name, and the folder must exist by the time flush writes.
    FileUtils::getInstance()->setWritablePath(tmp_.path() + "w");
    store_->reloadFrom("");
    EXPECT_EQ(store_->getFilePath(), tmp_.path() + "w/" + SettingsStore::FILE_NAME);
    store_->setBoolForKey("b", false);
    ASSERT_TRUE(store_->flush());
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(tmp_.path() + "w/" + SettingsStore::FILE_NAME));
    // FileUtils is shared too, so the path is reset before the temporary folder goes away.
    FileUtils::getInstance()->setWritablePath("");
}

} // namespace
