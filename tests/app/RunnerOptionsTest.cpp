/*
 * Checks how command-line arguments become RunnerOptions, with no runner started. Most tests go
 * through a small helper that parses over fixed defaults, then look at the returned options or,
 * when parsing fails, at the error text. The last tests compare the help text with two other
 * sources, the instrument catalog and the README's "Running" section, so a new option or
 * instrument kind has to be added in each place. The helpers above the README test cut out that
 * section, collect its backquoted pieces and reduce texts to sets of option names.
 */
#include "app/RunnerOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "app/InstrumentCatalog.h"

namespace {

// The assets folder set here is passed as an argument by no test, so finding it in the result
// shows that parsing keeps the defaults it was given.
std::optional<RunnerOptions> parse(const std::vector<std::string>& args, std::string* error) {
    RunnerOptions defaults;
    defaults.assetsDir = "/built/assets";
    return RunnerOptions::parse(args, defaults, error);
}

TEST(RunnerOptionsTest, ParsesEveryOptionOverTheDefaults) {
    std::string error;
    // Values come in both spellings, as the next argument and after "=", and --instrument is given
    // twice to show that it adds up instead of replacing.
    auto options = parse({"--documents",
                          "/d",
                          "--writable=/w",
                          "--frame",
                          "800x480",
                          "--dpi",
                          "160",
                          "--language",
                          "ja",
                          "--instrument",
                          "generic-short:VORI107RE-0815",
                          "--instrument=OVKQ102RBT:OVKQ102RBT-7:feed.txt",
                          "--script",
                          "s.txt",
                          "--seconds",
                          "2.5",
                          "--fast",
                          "--port",
                          "0",
                          "--picture",
                          "plan.jpg",
                          "--draw-directly",
                          "--mark-repaints"},
                         &error);
    // The assertion ends the test here on failure, so the lines below never read an empty
    // optional.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->assetsDir, "/built/assets");
    EXPECT_EQ(options->documentsDir, "/d");
    EXPECT_EQ(options->writableDir, "/w");
    EXPECT_EQ(options->frameWidth, 800);
    EXPECT_EQ(options->frameHeight, 480);
    EXPECT_EQ(options->dpi, 160);
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->language, "ja");
    // The instruments keep the order of the command line. "OVKQ102RBT:OVKQ102RBT-7:feed.txt" gives
    // kind, key, serial "7" and script file; without a third part the script file is empty.
    EXPECT_EQ(options->instruments,
              (std::vector<RunnerOptions::Instrument>{{"generic-short", "VORI107RE", "0815", ""},
                                                      {"OVKQ102RBT", "OVKQ102RBT", "7", "feed.txt"}}));
    EXPECT_EQ(options->scriptFile, "s.txt");
    EXPECT_EQ(options->pictureFile, "plan.jpg");
    ASSERT_TRUE(options->seconds);
    EXPECT_DOUBLE_EQ(*options->seconds, 2.5);
    EXPECT_TRUE(options->fast);
    EXPECT_TRUE(options->drawDirectly);
    EXPECT_TRUE(options->markRepaints);
    EXPECT_FALSE(options->help);

    auto plain = parse({}, &error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frameWidth, 1080);
    EXPECT_EQ(plain->frameHeight, 1920);
    EXPECT_EQ(plain->dpi, 420);
    EXPECT_FALSE(plain->seconds);
    EXPECT_FALSE(plain->fast);
    EXPECT_FALSE(plain->drawDirectly);
    EXPECT_FALSE(plain->markRepaints);
    // Asking for help counts as a successful parse with the flag set, not as an error.
    EXPECT_TRUE(parse({"-h"}, &error)->help);
}

TEST(RunnerOptionsTest, ThePhoneViewIsOnByItsPortAndOffByNoView) {
    std::string error;
    // Parsed directly instead of through the helper, because these defaults must have the view
    // already on.
    RunnerOptions viewing;
    viewing.view = true;
    const auto defaults = RunnerOptions::parse({}, viewing, &error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_TRUE(defaults->view);
    EXPECT_EQ(defaults->viewPort, RunnerOptions::DEFAULT_VIEW_PORT);
    const auto off = RunnerOptions::parse({"--no-view"}, viewing, &error);
    ASSERT_TRUE(off) << error;
    EXPECT_FALSE(off->view);
    // Options made in code have it off; asking for a port turns it on.
    EXPECT_FALSE(parse({}, &error)->view);
    // Port 0 is a valid value and still turns the view on. The 9000 beside it shows that --port
    // and --view-port fill separate fields.
    const auto free = parse({"--view-port=0", "--port", "9000"}, &error);
    ASSERT_TRUE(free) << error;
    EXPECT_TRUE(free->view);
    EXPECT_EQ(free->viewPort, 0);
    EXPECT_EQ(free->port, 9000);
}

TEST(RunnerOptionsTest, VerboseAsksForTheByteTraces) {
    std::string error;
    EXPECT_FALSE(parse({}, &error)->verbose);
    EXPECT_TRUE(parse({"--verbose"}, &error)->verbose);
    EXPECT_FALSE(parse({"--verbose=yes"}, &error));
    // The whole message is compared here, while the table of bad options below looks only for a
    // part of it.
    EXPECT_EQ(error, "--verbose takes no value");
}

TEST(RunnerOptionsTest, BadOptionsGiveAMessageNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Numbers are tried at and just past their limits (65536, -1, 0) and with trailing text
    // ("1s"). The last two rows need more than the syntax: a key that belongs to another model
    // than the kind, and one name, A-1, used by two instruments of different kinds.
    const Case cases[] = {
        {{"--fram", "1x1"}, "unknown option \"--fram\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--frame"}, "--frame needs a value"},
        {{"--frame", "1080"}, "--frame wants WIDTHxHEIGHT"},
        {{"--frame", "0x1920"}, "--frame wants WIDTHxHEIGHT"},
        {{"--frame", "1080x-5"}, "--frame wants WIDTHxHEIGHT"},
        {{"--frame", "99999x10"}, "--frame wants WIDTHxHEIGHT"},
        {{"--dpi", "4.2"}, "--dpi wants a whole number"},
        {{"--dpi", "0"}, "--dpi wants a whole number"},
        {{"--port", "65536"}, "--port wants a port number from 0 to 65535"},
        {{"--port", "-1"}, "--port wants a port number from 0 to 65535"},
        {{"--language", "fr"}, "--language wants en or ja, not \"fr\""},
        {{"--seconds", "0"}, "--seconds wants a number of seconds above 0"},
        {{"--seconds", "nan"}, "--seconds wants a number of seconds above 0"},
        {{"--seconds", "1s"}, "--seconds wants a number of seconds above 0"},
        {{"--fast=yes"}, "--fast takes no value"},
        {{"--no-view=1"}, "--no-view takes no value"},
        {{"--draw-directly=on"}, "--draw-directly takes no value"},
        {{"--mark-repaints=1"}, "--mark-repaints takes no value"},
        {{"--view-port", "http"}, "--view-port wants a port number from 0 to 65535"},
        {{"--view-port"}, "--view-port needs a value"},
        {{"--instrument", "generic-length"}, "--instrument wants KIND:KEY-SERIAL[:SCRIPTFILE]"},
        {{"--instrument", "generic-length:NOSERIAL"}, "no \"-\" before the serial"},
        {{"--instrument", "generic-length:KEY-"}, "empty serial number"},
        {{"--instrument", "generic-length:-12"}, "empty name key"},
        {{"--instrument", "generic-length:KEY-1:"}, "empty script file name"},
        {{"--instrument", "toaster:KEY-1"}, "unknown instrument kind \"toaster\""},
        {{"--instrument", "OVKQ101RBT:OVKQ110BT-1"}, "advertises as OVKQ101RBT-SERIAL"},
        {{"--instrument", "generic-short:A-1", "--instrument", "generic-length:A-1"}, "A-1 is given twice"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so that a message left by an earlier one cannot satisfy the
        // search.
        std::string error;
        // The first argument labels a failure, so every case needs at least one.
        EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

TEST(RunnerOptionsTest, InstrumentValueSplitsAtTheLastDashAndKeepsColonsInTheScriptPath) {
    std::string error;
    auto dashed = RunnerOptions::parseInstrument("generic-short:X-Y-7", &error);
    ASSERT_TRUE(dashed) << error;
    EXPECT_EQ(dashed->key, "X-Y");
    EXPECT_EQ(dashed->serial, "7");
    EXPECT_EQ(dashed->bluetoothName(), "X-Y-7");

    // Only the first two colons separate: "generic-length", then "K-1", and all the rest is the
    // path, its own colon included.
    auto withPath = RunnerOptions::parseInstrument("generic-length:K-1:/tmp/a:b.txt", &error);
    ASSERT_TRUE(withPath) << error;
    EXPECT_EQ(withPath->scriptFile, "/tmp/a:b.txt");

    // Kinds match ignoring case; a model's key must be its own.
    EXPECT_TRUE(RunnerOptions::parseInstrument("ovkq101rbt:OVKQ101RBT-1", &error)) << error;
}

TEST(RunnerOptionsTest, UsageListsEveryInstrumentKind) {
    const std::string text = RunnerOptions::usage("meterapp");
    for (const auto& kind : InstrumentCatalog::kinds()) {
        EXPECT_NE(text.find(kind.name), std::string::npos) << kind.name;
    }
}

// The README's "Running" section: the text from its heading to the next.
std::string readmeRunning() {
    // METER_SOURCE_DIR must be a string literal, since it is joined to the file name at compile
    // time. A README that cannot be opened reads as empty text and ends in the "" return below.
    std::ifstream in(METER_SOURCE_DIR "/README.md", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t start = text.find("\n## Running\n");
    if (start == std::string::npos) return "";
    // Searching from start + 1 passes over the section's own heading. Deeper "###" headings do not
    // match and stay inside. When no heading follows, npos minus start is still longer than the
    // rest, and substr stops at the end of the text.
    return text.substr(start, text.find("\n## ", start + 1) - start);
}

// What a text gives in backquotes.
std::vector<std::string> quoted(const std::string& text) {
    // The class also matches line ends, so a quoted piece may run over two lines.
    static const std::regex code("`([^`]+)`");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1]);
    }
    return out;
}

// The pattern must have a first group, which holds the name. The set drops order and repeats, so
// two texts compare equal however often they mention an option.
std::set<std::string> optionNames(const std::string& text, const std::regex& pattern) {
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        out.insert((*it)[1]);
    }
    return out;
}

// --help and the README name the same options, and every step and fault form
// the README gives for line and touch scripts stands in --help as it is spelt
// there (line breaks aside).
TEST(RunnerOptionsTest, UsageAgreesWithTheReadme) {
    const std::string running = readmeRunning();
    ASSERT_FALSE(running.empty()) << "README.md has no \"## Running\" section";
    const std::string usage = RunnerOptions::usage("meterapp");

    std::string readmeCode;
    // The line end keeps neighbouring pieces apart, so that two names cannot run together into
    // one.
    for (const std::string& form : quoted(running)) readmeCode += form + "\n";
    // In the README an option counts anywhere inside backquotes; in the help only at the start of
    // a line indented by two spaces, so a mention within a description does not count. A name
    // missing on either side fails.
    EXPECT_EQ(optionNames(readmeCode, std::regex("(--[a-z][a-z-]*)")),
              optionNames(usage, std::regex("\n  (--[a-z][a-z-]*)")));

    // A form that the help wraps over two lines becomes one line with single spaces and can be
    // found whole.
    const std::string flatUsage = std::regex_replace(usage, std::regex("\\s+"), " ");
    for (const char* bullet : {"\n- `--instrument ", "\n- `--script "}) {
        const size_t start = running.find(bullet);
        ASSERT_NE(start, std::string::npos) << bullet;
        // Takes the bullet's one line, without the line end before it.
        const std::string text = running.substr(start + 1, running.find("\n", start + 1) - start - 1);
        for (const std::string& form : quoted(text)) {
            // Option names were already compared above; what remains are the steps and value
            // forms.
            if (form.starts_with("--")) continue;
            EXPECT_TRUE(flatUsage.find(form) != std::string::npos) << "--help lacks `" << form << "`";
        }
    }
}

} // namespace
