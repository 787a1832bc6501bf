// Localised texts, string helpers and preference helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/CommonUtils.h"
#include "core/DataTestFixture.h"
#include "core/LocalizedString.h"
#include "core/StringUtils.h"
#include "engine/Application.h"

using btframework::CommonUtils;
using btframework::LocalizedString;
using btframework::StringUtils;

namespace {

// Each call starts from an empty table, so no case sees the entries of the one before.
std::map<std::string, std::string> parse(const std::string& text) {
    std::map<std::string, std::string> table;
    LocalizedString::parse(text, table);
    return table;
}

} // namespace

TEST(StringsFileParser, ReadsEntriesCommentsAndEscapes) {
    // Each row pairs a file text with the whole table it must give, so an extra entry fails as
    // surely as a missing one. The backslashes are doubled for C++: the parser itself sees a
    // backslash and an n, and has to turn them into a line feed.
    struct Case {
        const char* name;
        const char* text;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"entry with trailing comment", "\"msgbox.ok\" = \"OK\"; // the button\n", {{"msgbox.ok", "OK"}}},
        {"blanks around", "  \t\"a\"\t=   \"b\" ;  \n", {{"a", "b"}}},
        {"line feed escape", "\"k\" = \"one\\ntwo\";", {{"k", "one\ntwo"}}},
        {"quote escape", "\"k\" = \"say \\\"hi\\\"\";", {{"k", "say \"hi\""}}},
        {"first definition wins", "\"k\" = \"first\";\n\"k\" = \"second\";\n", {{"k", "first"}}},
        {"line comment", "// \"k\" = \"v\";\n\"x\" = \"y\";", {{"x", "y"}}},
        {"block comment over lines", "/* start\n\"a\" = \"1\";\n\"b\" = \"2\";\nend */\n\"c\" = \"3\";", {{"c", "3"}}},
        {"block comment on one line", "/* note */\n\"a\" = \"1\";", {{"a", "1"}}},
        {"empty and blank lines", "\n   \n\t\n\"a\" = \"1\";", {{"a", "1"}}},
        {"line without equals", "just words\n\"a\" = \"1\";", {{"a", "1"}}},
        {"text with equals sign", "\"k\" = \"a=b\";", {{"k", "a=b"}}},
        {"CR LF line ends", "\"a\" = \"1\";\r\n\"b\" = \"2\";\r\n", {{"a", "1"}, {"b", "2"}}},
        {"unquoted parts stay", "key = value", {{"key", "value"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.name;
}

class LocalizedTextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        // The search paths belong to a shared object, so the old ones are kept for TearDown to put
        // back.
        savedPaths = files->getSearchPaths();
        files->setSearchPaths({METER_ASSET_DIR});
        // Forgets texts already loaded; otherwise a lookup could answer from files found through
        // the earlier paths.
        LocalizedString::reset();
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        engine::Application::resetPlatformSettings();
        // Comes after paths and language are restored, so that the texts of this test do not reach
        // the next one.
        LocalizedString::reset();
    }
    static std::map<std::string, std::string> load(const char* name) {
        // Reads the file by its full path and parses it directly, so neither the current language
        // nor the table held by LocalizedString plays a part.
        return parse(engine::FileUtils::getInstance()->getStringFromFile(std::string(METER_ASSET_DIR) + "/" + name));
    }
    std::vector<std::string> savedPaths;
    engine::Application app;
};

TEST_F(LocalizedTextFiles, FollowLanguageChangeAtNextLookup) {
    engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
    EXPECT_STREQ(LocalizedString::getString("scene.newdata"), "New data");
    // No reset follows the change: the next lookup has to notice the new language by itself.
    engine::Application::setCurrentLanguage(engine::LanguageType::JAPANESE);
    EXPECT_STREQ(LocalizedString::getString("scene.newdata"), "新規データ");
    // A missing key gives an empty text, not null, unless the caller passes a fallback.
    EXPECT_STREQ(LocalizedString::getString("no.such.key"), "");
    EXPECT_STREQ(LocalizedString::getString("no.such.key", "fallback"), "fallback");
}

TEST_F(LocalizedTextFiles, BothFilesHoldTheSameKeysAndEveryCoreKey) {
    auto en = load("localize/en.strings");
    auto ja = load("localize/ja.strings");
    std::set<std::string> enKeys, jaKeys;
    for (auto& [k, v] : en) {
        enKeys.insert(k);
        // An empty entry would look just like a missing key to getString, so neither file may hold
        // one.
        EXPECT_FALSE(v.empty()) << k;
    }
    for (auto& [k, v] : ja) {
        jaKeys.insert(k);
        EXPECT_FALSE(v.empty()) << k;
    }
    // Comparing whole sets catches a key missing from either side.
    EXPECT_EQ(enKeys, jaKeys);
    for (const char* key :
         {"msgbox.ok",      "scene.newdata",     "modalmenu.openotherapps", "modalmenu.openexcel", "err.openerror",
          "function.volts", "function.earth",    "function.phase",          "function.volt",       "function.insu",
          "function.cont",  "function.megg",     "datalist.datetime",       "datalist.function",   "datalist.range",
          "datalist.value", "datalist.location", "datalist.comment1",       "datalist.comment2",   "datalist.serialno",
          "datalist.model"}) {
        // Looking in one set is enough, as the two were just compared.
        EXPECT_TRUE(enKeys.count(key)) << key;
    }
}

// Every literal key the app's code looks up (getString("k"...) or a local
// text("k"...) helper, not a member text() of other objects) is in both
// files. A key ending in "." is a prefix the code completes.
TEST_F(LocalizedTextFiles, EveryKeyTheCodeLooksUpIsInBothFiles) {
    auto en = load("localize/en.strings");
    auto ja = load("localize/ja.strings");
    // The first group demands the start or a character other than a point, '>' or a word
    // character, so item.text("k"), item->text("k") and context("k") are passed over while
    // LocalizedString::getString("k") counts. The third group is the key. The raw string needs its
    // "re" delimiter because the pattern itself contains a closing bracket followed by a quote.
    const std::regex lookup(R"re((^|[^.>\w])(getString|text)\(\s*"([^"\\]+)")re");
    std::set<std::string> missing;
    std::size_t seen = 0;
    for (const char* dir : {"core", "widgets", "models", "report", "spreadsheet", "drawing", "screens", "app"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(METER_SOURCE_DIR) + "/" + dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream body;
            body << in.rdbuf();
            // The file is searched as one text, so a call whose key stands on the line after the
            // bracket is still found.
            const std::string code = body.str();
            for (std::sregex_iterator it(code.begin(), code.end(), lookup), end; it != end; ++it) {
                const std::string key = (*it)[3];
                // The pattern asks for at least one character in the key, so back() has something
                // to read. A prefix such as "function." is no key in itself and cannot be looked
                // up here.
                if (key.back() == '.') continue;
                ++seen;
                // The set reports a key once for each language and file name, however often that
                // file uses it.
                if (!en.count(key)) missing.insert("en: " + key + " (" + entry.path().filename().string() + ")");
                if (!ja.count(key)) missing.insert("ja: " + key + " (" + entry.path().filename().string() + ")");
            }
        }
    }
    // Without this, a pattern that stopped matching would find no keys, miss none and let the test
    // pass.
    EXPECT_GT(seen, 100u) << "the scan finds the code's look-ups";
    for (const std::string& m : missing) ADD_FAILURE() << "missing text " << m;
}

// Pieces are always one more than the delimiters found: "a,,b," has three commas and gives four
// pieces, and an empty text gives one empty piece. In "a--b-c" the single dash is not a delimiter,
// and an empty delimiter leaves the text whole.
TEST(StringUtilsSplit, KeepsEmptyPiecesAndUsesWholeDelimiter) {
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {"a--b-c", "--", {"a", "b-c"}},
        {"abc", "", {"abc"}},
        {"2024/3/5 7:08:09", " ", {"2024/3/5", "7:08:09"}},
    };
    for (const auto& c : cases) {
        // The vector starts with an old entry, which split has to clear rather than append to.
        std::vector<std::string> out{"stale"};
        StringUtils::split(c.text, c.delimiter, out);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
}

TEST(StringUtilsFormats, TrimNumbersAndDates) {
    EXPECT_EQ(StringUtils::trim("  ;x; ", StringUtils::TRIM_CHARS), "x");
    // A text made up only of trimmed characters ends up empty.
    EXPECT_EQ(StringUtils::trim(";;", StringUtils::TRIM_CHARS), "");
    // With no characters to trim, even blanks stay.
    EXPECT_EQ(StringUtils::trim(" a ", ""), " a ");
    EXPECT_EQ(StringUtils::trim("\"a,b\"\r\n", StringUtils::TRIM_CHARS), "a,b");

    // The sign must not count as a digit, so -12 gets no comma and -1000 gets one. INT_MIN is the
    // hard case: its positive counterpart does not fit in an int, so simply negating it would
    // overflow.
    std::pair<int, const char*> numbers[] = {{0, "0"},
                                             {999, "999"},
                                             {1000, "1,000"},
                                             {-12, "-12"},
                                             {-1000, "-1,000"},
                                             {1234567, "1,234,567"},
                                             {INT_MIN, "-2,147,483,648"},
                                             {INT_MAX, "2,147,483,647"}};
    for (auto& [n, text] : numbers) EXPECT_EQ(StringUtils::convertCommaSeparatedNumber(n), text);

    tm t{};
    // Counted from 1900 and from month 0, these give 2024 and March; single digits are padded to
    // two in the text.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(StringUtils::convertLongDatetimeFormat(t), "2024/03/05 07:08:09");
    EXPECT_EQ(StringUtils::format("%dS", 10), "10S");
}

using PreferenceAndFileHelpers = coretest::DataFolderTest;

TEST_F(PreferenceAndFileHelpers, LoadCsvDropsThreeLinesTrimsAndSkipsSignature) {
    std::string path = tmp + "/values.csv";
    // The three H lines are dropped. Of the rest, the quotes and semicolon around a are trimmed,
    // the blank line stays as an empty entry, and b counts although no line end follows it. The
    // escape after \xBF ends by itself, because H is not a hex digit.
    writeFile(path, "\xEF\xBB\xBFH1\r\nH2\r\nH3\r\n\"a\";\r\n\r\nb");
    EXPECT_EQ(StringUtils::loadCsv(path), (std::vector<std::string>{"a", "", "b"}));
    std::string missing = tmp + "/none.csv";
    // A file that does not exist gives an empty list.
    EXPECT_TRUE(StringUtils::loadCsv(missing).empty());
}

TEST_F(PreferenceAndFileHelpers, SavePreferenceStoresTypedValuesAndFlushes) {
    CommonUtils::savePreference("Q103.buzzer", std::string("off"));
    CommonUtils::savePreference("meas.fontSize", 24.5f);
    CommonUtils::savePreference("shape.activeTag", 3);
    auto* store = engine::SettingsStore::getInstance();
    // The default passed here differs from the stored text, so an "off" can only come from the
    // store.
    EXPECT_EQ(CommonUtils::getKeyValueforString("Q103.buzzer", "on"), "off");
    EXPECT_FLOAT_EQ(store->getFloatForKey("meas.fontSize"), 24.5f);
    EXPECT_EQ(store->getIntegerForKey("shape.activeTag"), 3);
    // Flushed: a fresh read of the folder still has them.
    store->reloadFrom(tmp + "/writable/");
    EXPECT_EQ(CommonUtils::getKeyValueforString("Q103.buzzer", "on"), "off");
    CommonUtils::deleteValueForKey("Q103.buzzer");
    // With the key gone, the same call falls back to its default.
    EXPECT_EQ(CommonUtils::getKeyValueforString("Q103.buzzer", "on"), "on");
}

TEST_F(PreferenceAndFileHelpers, RemovesOnlyFreehandWorkPicturesAndSyncsThem) {
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    writeFile(writable + "freehandImage1.png", "x");
    // A second picture in the same folder shows that files are chosen by name and not by their
    // ending.
    writeFile(writable + "keep.png", "x");
    CommonUtils::removeEditorFreehandImage();
    EXPECT_FALSE(std::filesystem::exists(writable + "freehandImage1.png"));
    EXPECT_TRUE(std::filesystem::exists(writable + "keep.png"));
    // The exact list is compared: the removed picture is passed to the host once, and the kept one
    // not at all.
    EXPECT_EQ(host->syncedFiles(), (std::vector<std::string>{writable + "freehandImage1.png"}));
}

TEST(CommonUtilsNow, GivesHourMinuteSecondAndMilliseconds) {
    std::string now = CommonUtils::Now();
    // "HH:MM SS秒mmmミリ秒"
    ASSERT_GE(now.size(), 8u);
    EXPECT_EQ(now[2], ':');
    EXPECT_EQ(now[5], ' ');
    EXPECT_NE(now.find("秒"), std::string::npos);
    EXPECT_NE(now.find("ミリ秒"), std::string::npos);
}
