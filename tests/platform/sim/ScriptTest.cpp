/*
 * Checks how session scripts are built, either from text through parse() and load() or step by
 * step through the builder calls. Both ways give a list of steps with times in whole microseconds
 * and line text already converted to Shift-JIS. They report trouble differently: parsing returns
 * nothing and fills in an error message, while the builder throws std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sim/Script.h"

namespace {

using Kind = sim::Script::Step::Kind;

TEST(Script, ParsesEveryStepKind) {
    std::string error;
    // Mixes CRLF and LF endings, indented steps and a last line without a line break, all of which
    // must parse.
    auto script = sim::Script::parse("# a session\r\n"
                                     "\r\n"
                                     "  wait 1.5\r\n"
                                     "line RIRO103VU,START\r\n"
                                     "line OVKQ108A , 1.2 V  \n"
                                     "line\n"
                                     "drop\n"
                                     "drop 2\n"
                                     "stall 0.25\n"
                                     "garbage 41 ff 00\n"
                                     "longline 1100\n"
                                     "fault  noanswer   BA",
                                     &error);
    ASSERT_TRUE(script) << error;
    const auto& s = script->steps();
    // Twelve lines of text give ten steps, because the comment and the blank line make none.
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[0].kind, Kind::Wait);
    EXPECT_EQ(s[0].micros, 1500000);
    EXPECT_EQ(s[1].kind, Kind::Line);
    EXPECT_EQ(s[1].text, "RIRO103VU,START");
    EXPECT_EQ(s[2].text, "OVKQ108A , 1.2 V  "); // blanks inside and after kept
    EXPECT_EQ(s[3].kind, Kind::Line);
    EXPECT_EQ(s[3].text, "");
    EXPECT_EQ(s[4].kind, Kind::Drop);
    // A drop without a time lasts until further notice; with one, the seconds become microseconds,
    // so 2 gives 2000000.
    EXPECT_EQ(s[4].micros, sim::Script::FOREVER);
    EXPECT_EQ(s[5].micros, 2000000);
    EXPECT_EQ(s[6].kind, Kind::Stall);
    EXPECT_EQ(s[6].micros, 250000);
    EXPECT_EQ(s[7].kind, Kind::Garbage);
    // The length is passed because the zero byte would otherwise end the string after two bytes.
    EXPECT_EQ(s[7].bytes, std::string("\x41\xFF\x00", 3));
    EXPECT_EQ(s[8].kind, Kind::LongLine);
    EXPECT_EQ(s[8].length, 1100u);
    EXPECT_EQ(s[9].kind, Kind::Fault);
    EXPECT_EQ(s[9].words, (std::vector<std::string>{"noanswer", "BA"}));
}

// Repeating is the default when no ending is named. A comment after "once" does not count as a
// step, so "once" is still the last one there.
TEST(Script, LastStepDecidesWhetherTheSessionRepeats) {
    const std::pair<const char*, sim::Script::Ending> cases[] = {
        {"line A\nwait 1", sim::Script::Ending::Repeat},
        {"line A\nrepeat", sim::Script::Ending::Repeat},
        {"line A\n  once  \n# the end\n", sim::Script::Ending::Once},
        {"once", sim::Script::Ending::Once},
    };
    for (const auto& [text, ending] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        auto script = sim::Script::parse(text, &error);
        ASSERT_TRUE(script) << error;
        EXPECT_EQ(script->ending(), ending);
    }
    // The length of a pass is the sum of its waits, 1 + 0.5 s; the line between them adds nothing.
    EXPECT_EQ(sim::Script().wait(1).line("A").wait(0.5).passMicros(), 1500000);
}

TEST(Script, LineIsStoredInShiftJis) {
    sim::Script script;
    script.line("測定");
    EXPECT_EQ(script.steps()[0].bytes, "\x91\xAA\x92\xE8");
    // Not valid UTF-8, so it fails before any Shift-JIS form could be looked for.
    EXPECT_THROW(script.line("\xFF"), std::invalid_argument);
    EXPECT_THROW(script.line("😀"), std::invalid_argument); // no CP932 form
}

TEST(Script, BadStepNamesItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Comments and blank lines count towards the line number. "nan" reads as a number and fails
    // the range check, whereas "1s" is no number at all. A misplaced ending is reported at its own
    // line, not at the step that follows it.
    const Case cases[] = {
        {"wiat 1", "line 1: unknown step \"wiat\""},
        {"# ok\nwait", "line 2: wrong number of arguments for \"wait\""},
        {"wait 1 2", "line 1: wrong number of arguments for \"wait\""},
        {"wait -1", "line 1: time of -1 s is not between 0 and 86400 s"},
        {"wait 1s", "line 1: \"1s\" is not a number of seconds"},
        {"stall nan", "line 1: time of nan s is not between 0 and 86400 s"},
        {"drop 1e9", "line 1: time of 1e+09 s is not between 0 and 86400 s"},
        {"garbage", "line 1: \"garbage\" needs at least one byte"},
        {"garbage 4G", "line 1: \"4G\" is not a hexadecimal byte"},
        {"garbage 100", "line 1: \"100\" is not a hexadecimal byte"},
        {"longline 0", "line 1: a long line needs at least one byte"},
        {"longline -5", "line 1: \"-5\" is not a byte count"},
        {"fault", "line 1: \"fault\" needs the name of a fault switch"},
        {"\n\nline \xFF", "line 3: line text has no Shift-JIS form"},
        {"once 1", "line 1: wrong number of arguments for \"once\""},
        {"line A\nonce\n# fine\n\nwait 1", "line 2: \"once\" must be the last step"},
        {"repeat\nonce", "line 1: \"repeat\" must be the last step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(sim::Script::parse(c.text, &error));
        // Only the start of the message is compared, so it may go on with further detail.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(Script, BuilderRejectsBadTimes) {
    sim::Script script;
    EXPECT_THROW(script.wait(-0.1), std::invalid_argument);
    EXPECT_THROW(script.stall(std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_THROW(script.longLine(0), std::invalid_argument);
    // A rejected step must leave the script as it was, with nothing half added.
    EXPECT_TRUE(script.empty());
}

TEST(Script, LoadsAFileAndReportsOneThatIsMissing) {
    auto path = std::filesystem::temp_directory_path() / "sim_script_test.txt";
    {
        // The inner block closes the stream, which flushes the text to disk before load() opens
        // the file.
        std::ofstream out(path);
        out << "wait 1\nline X,START\n";
    }
    std::string error;
    auto script = sim::Script::load(path.string(), &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->steps().size(), 2u);
    std::filesystem::remove(path);

    // The same path serves as the missing file once it has been removed.
    EXPECT_FALSE(sim::Script::load(path.string(), &error));
    EXPECT_EQ(error, "cannot open script \"" + path.string() + "\"");
}

} // namespace
