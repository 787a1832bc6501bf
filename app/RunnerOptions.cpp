/*
 * Turns command-line words into a RunnerOptions, and holds the help text that describes them.
 * parse copies the defaults, sorts each word into help, flag or option with a value, and hands the
 * valued ones to applyValue, which converts, checks the range and stores. Instruments go through
 * parseInstrument, which splits the text and then asks InstrumentCatalog. The first problem ends
 * the parse: a message goes to the caller's error string and the answer is an empty optional, so a
 * half-filled result never gets out.
 */
#include "app/RunnerOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "app/InstrumentCatalog.h"

namespace {

// Both limits are inclusive, and the checks and their messages read the same constants, so a
// changed limit shows up in both.
constexpr int MAX_FRAME_SIDE = 16384;
constexpr int MAX_DPI = 10000;
// Shared by parseInstrument's error and the usage text; the splitting itself does not read it, so
// a new form needs both changed.
constexpr const char* INSTRUMENT_FORM = "KIND:KEY-SERIAL[:SCRIPTFILE]";

// Takes a null error pointer for a caller that wants no message. The false lets bool functions
// write "return fail(...)"; those that answer an optional ignore it and return nullopt themselves.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The whole text must be a decimal number. "12px" stops before the end and is refused, as are
// "+5", " 5" and a number too big for int. "-5" does parse, so each caller has to check its own
// lower bound.
std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Takes a std::string, not a view as parseInt does, because strtod needs the terminating zero.
std::optional<double> parseSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text without a number leaves end at the start, and "2s" leaves it at the "s"; both are
    // refused. The isfinite test turns away "inf", "nan" and "1e999", which strtod accepts. A NaN
    // must not get past here: the caller's "<= 0" test would be false for it.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Changes options only once both sides are good. "1080x1920" splits at index 4 into 1080 and 1920.
// "1080x" leaves an empty height and "1080x1920x2" a height of "1920x2", and parseInt refuses
// both.
bool parseFrame(const std::string& text, RunnerOptions& options, std::string* error) {
    const auto x = text.find_first_of("xX");
    std::optional<int> w, h;
    if (x != std::string::npos) {
        w = parseInt(std::string_view(text).substr(0, x));
        h = parseInt(std::string_view(text).substr(x + 1));
    }
    // The empty tests come first, so the dereferences after them are reached only when both
    // numbers exist.
    if (!w || !h || *w < 1 || *h < 1 || *w > MAX_FRAME_SIDE || *h > MAX_FRAME_SIDE) {
        return fail(error, "--frame wants WIDTHxHEIGHT in pixels (1 to " + std::to_string(MAX_FRAME_SIDE) +
                               "), e.g. 1080x1920, not \"" + text + "\"");
    }
    options.frameWidth = *w;
    options.frameHeight = *h;
    return true;
}

// Applies one option that takes a value.
bool applyValue(const std::string& name, const std::string& value, RunnerOptions& options, std::string* error) {
    // Folder and file names are stored as given; nothing here looks at the disk. For options that
    // hold one value, the last one given wins.
    if (name == "--assets") {
        options.assetsDir = value;
    } else if (name == "--documents") {
        options.documentsDir = value;
    } else if (name == "--writable") {
        options.writableDir = value;
    } else if (name == "--frame") {
        return parseFrame(value, options, error);
    } else if (name == "--dpi") {
        const auto dpi = parseInt(value);
        if (!dpi || *dpi < 1 || *dpi > MAX_DPI) {
            return fail(error,
                        "--dpi wants a whole number from 1 to " + std::to_string(MAX_DPI) + ", not \"" + value + "\"");
        }
        options.dpi = *dpi;
    } else if (name == "--language") {
        if (value != "en" && value != "ja") return fail(error, "--language wants en or ja, not \"" + value + "\"");
        options.language = value;
    } else if (name == "--instrument") {
        // parseInstrument has already written the message when it answers empty, so it is not
        // replaced here. Each use adds to the list, after whatever the defaults held.
        auto instrument = RunnerOptions::parseInstrument(value, error);
        if (!instrument) return false;
        options.instruments.push_back(std::move(*instrument));
    } else if (name == "--script") {
        options.scriptFile = value;
    } else if (name == "--port" || name == "--view-port") {
        // One check serves both ports, and the message names the option that was used. 0 is
        // allowed and asks for any free port.
        const auto port = parseInt(value);
        if (!port || *port < 0 || *port > 65535) {
            return fail(error, name + " wants a port number from 0 to 65535, not \"" + value + "\"");
        }
        (name == "--port" ? options.port : options.viewPort) = *port;
        // Naming a port also turns the view on, so the order counts: "--no-view --view-port 9000"
        // ends with the view on, the reverse order with it off.
        if (name == "--view-port") options.view = true;
    } else if (name == "--picture") {
        options.pictureFile = value;
    } else if (name == "--seconds") {
        const auto seconds = parseSeconds(value);
        if (!seconds || *seconds <= 0) {
            return fail(error, "--seconds wants a number of seconds above 0, not \"" + value + "\"");
        }
        options.seconds = *seconds;
    }
    // A name that matches no branch also ends here as a success. Every name listed in takesValue
    // therefore needs a branch above, or its value would be dropped silently.
    return true;
}

// Asked before a value is looked for, so an unknown option in last place is reported as unknown
// and not as lacking a value.
bool takesValue(const std::string& name) {
    static const std::set<std::string> names = {"--assets",  "--documents", "--writable",   "--frame",
                                                "--dpi",     "--language",  "--instrument", "--script",
                                                "--seconds", "--port",      "--picture",    "--view-port"};
    return names.count(name) != 0;
}

} // namespace

std::optional<RunnerOptions::Instrument> RunnerOptions::parseInstrument(const std::string& text, std::string* error) {
    // Answers nullopt itself, so each check below can report and leave in one statement. The form
    // is wrapped in std::string because two character pointers cannot be added.
    const auto bad = [&](const std::string& why) {
        fail(error, "--instrument wants " + std::string(INSTRUMENT_FORM) + ", not \"" + text + "\" (" + why + ")");
        return std::nullopt;
    };
    // For "K:AB-12-0034:run.txt" the first colon gives the kind "K" and the second the script
    // "run.txt", leaving "AB-12-0034". Colons after the second belong to the script's file name.
    const auto colon = text.find(':');
    if (colon == std::string::npos) return bad("no name after the kind");
    Instrument instrument;
    instrument.kind = text.substr(0, colon);
    std::string name = text.substr(colon + 1);
    const auto second = name.find(':');
    if (second != std::string::npos) {
        instrument.scriptFile = name.substr(second + 1);
        // Cut before the dash is searched for, or a dash in the script's file name would be taken
        // as the one before the serial.
        name.resize(second);
        if (instrument.scriptFile.empty()) return bad("empty script file name");
    }
    // The last dash divides, so a key may hold dashes but a serial may not: "AB-12-0034" becomes
    // key "AB-12" and serial "0034".
    const auto dash = name.rfind('-');
    if (dash == std::string::npos) return bad("the name has no \"-\" before the serial number");
    instrument.key = name.substr(0, dash);
    instrument.serial = name.substr(dash + 1);
    if (instrument.kind.empty()) return bad("empty kind");
    if (instrument.key.empty()) return bad("empty name key");
    if (instrument.serial.empty()) return bad("empty serial number");
    // Comes last, so the catalogue is only asked about a kind, key and serial that are not empty.
    if (!InstrumentCatalog::check(instrument, error)) return std::nullopt;
    return instrument;
}

std::optional<RunnerOptions> RunnerOptions::parse(const std::vector<std::string>& args, const RunnerOptions& defaults,
                                                  std::string* error) {
    RunnerOptions options = defaults;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before the "--" check, which would refuse "-h". Parsing goes on afterwards, so a
        // bad argument later in the line still fails.
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            fail(error, "unexpected argument \"" + arg + "\" (see --help)");
            return std::nullopt;
        }
        std::string name = arg;
        std::optional<std::string> value;
        // Splits at the first "=", so "--script=a=b" has the value "a=b".
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (name == "--fast" || name == "--no-view" || name == "--verbose" || name == "--draw-directly" ||
            name == "--mark-repaints") {
            // Tests whether a value was given, not whether it has text: "--fast=" is refused too.
            if (value) {
                fail(error, name + " takes no value");
                return std::nullopt;
            }
            if (name == "--fast") options.fast = true;
            if (name == "--no-view") options.view = false;
            if (name == "--verbose") options.verbose = true;
            if (name == "--draw-directly") options.drawDirectly = true;
            if (name == "--mark-repaints") options.markRepaints = true;
            continue;
        }
        if (!takesValue(name)) {
            fail(error, "unknown option \"" + name + "\" (see --help)");
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                fail(error, name + " needs a value (see --help)");
                return std::nullopt;
            }
            // Takes the next word whatever it looks like and steps past it: "--seconds --fast"
            // tries "--fast" as the number and fails.
            value = args[++i];
        }
        if (!applyValue(name, *value, options, error)) return std::nullopt;
    }
    // Runs after the loop so that it covers instruments from the defaults as well as those from
    // the arguments.
    std::set<std::string> names;
    for (const Instrument& instrument : options.instruments) {
        if (!names.insert(instrument.bluetoothName()).second) {
            fail(error, "instrument " + instrument.bluetoothName() + " is given twice");
            return std::nullopt;
        }
    }
    return options;
}

// The instrument form and the list of kinds are filled in from code. The default sizes, density
// and ports are plain text here, so a changed default has to be changed here by hand.
std::string RunnerOptions::usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Starts the app on the simulated phone (headless) and runs it in real time until\n"
           "Ctrl-C, the script's \"quit\" or --seconds.\n"
           "\n"
           "Options:\n"
           "  --assets DIR        built assets folder (default: the build's); folders may be\n"
           "                      given relative to the current folder\n"
           "  --documents DIR     the phone's documents folder (default: the host's)\n"
           "  --writable DIR      the app's writable folder (default: the engine's)\n"
           "  --frame WxH         screen size in pixels (default 1080x1920)\n"
           "  --dpi N             screen density (default 420)\n"
           "  --language en|ja    the phone's language (default: from $LANG)\n"
           "  --picture FILE      the picture the host's picker and camera answer with\n"
           "  --instrument " +
           std::string(INSTRUMENT_FORM) +
           "\n"
           "                      a simulated instrument in range, advertised as KEY-SERIAL and\n"
           "                      playing the line script in SCRIPTFILE (repeatable; default: one\n"
           "                      multimeter and one clamp meter, one of each framing)\n"
           "  --script FILE       replay a script of touches, typing, waits and screenshots\n"
           "  --seconds N         stop after N seconds\n"
           "  --port N            the app's HTTP server port on 127.0.0.1 (default 8081; 0: any free)\n"
           "  --view-port N       the phone view's port on 127.0.0.1 (default 8082; 0: any free):\n"
           "                      open the printed address in a browser to see and use the phone\n"
           "  --no-view           no phone view\n"
           "  --fast              run frames as fast as possible with a fixed 1/60 s step; the\n"
           "                      app's clock follows the frames' time\n"
           "  --verbose           also print the instruments' byte traces (\"[DEBUG] ...\"), as\n"
           "                      METER_DEBUG=1 in the environment does\n"
           "  --draw-directly     draw every frame directly: no kept picture, drawn copy or\n"
           "                      derived picture is used (what the kept ones must equal)\n"
           "  --mark-repaints     outline, in each screenshot, the boxes that kept pictures\n"
           "                      painted anew for it (tinted magenta; the rest was copied)\n"
           "  --help              this text\n"
           "\n"
           "Instrument kinds (KEY is free for the generic ones, the model's own otherwise):\n" +
           InstrumentCatalog::describe() +
           "\n"
           "Line scripts (one step a line): line TEXT | wait S | drop [S] | stall S |\n"
           "  garbage HEX... | longline BYTES | fault NAME [ARGS] (a fault switch: noanswer CODE,\n"
           "  clear; DEDA111ZO also wronganswer CODE, dropwrite N [S]; OVKQ112BT also\n"
           "  shortreply CODE [N], its read reply of CODE one character short, every time or\n"
           "  only the N-th read from then on); the last step may be repeat (the default: from\n"
           "  the start on each connection, again when it ends) or once (played once, going on\n"
           "  after a reconnection)\n"
           "Touch scripts (screen pixels, y down): tap X Y | drag X1 Y1 X2 Y2 [STEPS] |\n"
           "  pinch X Y D1 D2 [STEPS] | type TEXT | pick FILE (the web import page's choice of a\n"
           "  workbook) | picture FILE (the picture the host's picker or camera hands in) |\n"
           "  delete [N] (the last N characters of the edit box, default 1) | clear\n"
           "  (all of them) | return | wait S | pause S (real time, no frame) | settle [S] (no\n"
           "  frame until the app's workers have handed back, at most S) | screenshot FILE.png |\n"
           "  background | foreground | rotate | quit\n"
           "\n"
           "Printed as it happens: each screen change, connection and disconnection, saved\n"
           "data file, screenshot and host action, one line each.\n";
}
