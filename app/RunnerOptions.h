#pragma once
// The runner's command line.
//
//   RunnerOptions defaults;
//   defaults.assetsDir = METER_ASSET_DIR;
//   std::string error;
//   auto options = RunnerOptions::parse(args, defaults, &error);  // args without the program name
//   if (!options) { std::cerr << "meterapp: " << error << "\n"; return 2; }
//
// Options (each value may also be given as --option=value):
//   --assets DIR        the built assets folder (the engine's resource root)
//   --documents DIR     the host's documents folder
//   --writable DIR      the engine's writable folder
//   --frame WxH         the screen in pixels (default 1080x1920)
//   --dpi N             the screen density (default 420)
//   --language en|ja    the phone's language (default: from $LANG)
//   --instrument KIND:KEY-SERIAL[:SCRIPTFILE]
//                       a simulated instrument in range (repeatable); without
//                       any, the catalogue's default pair is in range
//   --script FILE       a script of touches, typing, waits and screenshots
//   --picture FILE      the picture the host's picture picker and camera answer with
//   --seconds N         stop after N seconds of frame time
//   --port N            the app's HTTP server port on 127.0.0.1 (default
//                       8081; 0 takes any free port, for tests)
//   --view-port N       the phone view's port on 127.0.0.1 (default 8082; 0 takes
//                       any free port)
//   --no-view           no phone view (the command line's default opens it;
//                       a RunnerOptions made in code has it off)
//   --fast              frames as fast as possible with a fixed time step; the
//                       engine's clock follows the frames' time
//   --verbose           the instruments' byte traces on the error stream too
//   --draw-directly     every frame drawn directly (engine::Renderer::setDrawsDirectly)
//   --mark-repaints     screenshots outline what kept pictures painted anew
//                       (engine::Renderer::setMarksRepaints)
//   --help              the usage text
//
// Parsing checks the forms and the instrument kinds (see InstrumentCatalog);
// it opens no file.

#include <optional>
#include <string>
#include <vector>

class RunnerOptions {
public:
    // One --instrument: advertised as "<key>-<serial>", playing the line script
    // in scriptFile ("" = the kind's own script, if any).
    struct Instrument {
        std::string kind;
        std::string key;
        std::string serial;
        std::string scriptFile;

        std::string bluetoothName() const { return key + "-" + serial; }
        bool operator==(const Instrument&) const = default;
    };

    std::string assetsDir;
    std::string documentsDir; // "" = the host's default
    std::string writableDir;  // "" = the engine's default
    int frameWidth = 1080;
    int frameHeight = 1920;
    int dpi = 420;
    std::string language; // "", "en" or "ja"
    std::vector<Instrument> instruments;
    std::string scriptFile;
    std::string pictureFile; // "" = the host's default
    std::optional<double> seconds;
    int port = 8081;
    // The browser view of the phone's screen (PhoneView) and its port.
    static constexpr int DEFAULT_VIEW_PORT = 8082;
    bool view = false;
    int viewPort = DEFAULT_VIEW_PORT;
    bool fast = false;
    // With fast: a frame's saves may still be syncing to disk when the next
    // frame starts, as in real time (benchmarks). Without, each fast frame
    // ends once its saves have landed, so that replays do not depend on the
    // disk's speed. In code only; real-time runs never wait for the disk.
    bool writesOverlapFrames = false;
    // The engine's "[DEBUG]" byte traces go to the error stream too (they
    // are always kept in the log's ring).
    bool verbose = false;
    bool drawDirectly = false;
    bool markRepaints = false;
    bool help = false;

    // Parses the arguments over the given defaults; on failure returns nullopt
    // and a message naming the option.
    static std::optional<RunnerOptions> parse(const std::vector<std::string>& args, const RunnerOptions& defaults,
                                              std::string* error);
    // Parses one --instrument value.
    static std::optional<Instrument> parseInstrument(const std::string& text, std::string* error);
    // The --help text.
    static std::string usage(const std::string& program);
};
