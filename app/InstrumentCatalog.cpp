/*
 * Turns an instrument given by kind, name key and serial into a simulator object, driven by one
 * static table. find() looks a row up by name, check() refuses an unknown kind or a wrong key, and
 * create() runs check() first, then loads the script and calls the row's maker. The makers bring
 * different constructors under one function pointer type and decide what an absent script means.
 */
#include "app/InstrumentCatalog.h"

#include <cstdio>
#include <strings.h>

#include "sim/DEDA111ZOSimulator.h"
#include "sim/DUVA108DAVSimulator.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/OVKQ101RBTSimulator.h"
#include "sim/OVKQ102RBTSimulator.h"
#include "sim/OVKQ104BTSimulator.h"
#include "sim/OVKQ105DLBTSimulator.h"
#include "sim/OVKQ106BTSimulator.h"
#include "sim/OVKQ109BTSimulator.h"
#include "sim/OVKQ110BTSimulator.h"
#include "sim/OVKQ112BTSimulator.h"
#include "sim/OVKQ113BTSimulator.h"
#include "sim/RAZI108ZASimulator.h"
#include "sim/RIRO103VUSimulator.h"
#include "sim/ShortFramedInstrument.h"
#include "sim/VORI107RESimulator.h"

namespace {

// A generic framing has no session of its own, so an absent script becomes an empty one.
template <class Generic>
std::shared_ptr<sim::Instrument> makeGeneric(const std::string& key, const std::string& serial,
                                             const std::string& address, std::optional<sim::Script> script) {
    return std::make_shared<Generic>(key, serial, address, script ? std::move(*script) : sim::Script{});
}

// The key goes unused because a model brings its own, and check() has made sure the two agree.
// Without a script the shorter constructor is called, so the model's default applies and no empty
// script replaces it.
template <class Model>
std::shared_ptr<sim::Instrument> makeModel(const std::string&, const std::string& serial, const std::string& address,
                                           std::optional<sim::Script> script) {
    if (script) return std::make_shared<Model>(serial, address, std::move(*script));
    return std::make_shared<Model>(serial, address);
}

// Model Q112's simulator plays no session unless asked; here its live one.
std::shared_ptr<sim::Instrument> makeQ112(const std::string&, const std::string& serial, const std::string& address,
                                          std::optional<sim::Script> script) {
    return std::make_shared<sim::OVKQ112BTSimulator>(
        serial, address, script ? std::move(*script) : sim::OVKQ112BTSimulator::defaultScript());
}

// NAME_KEY is both the name typed for the kind and the key it must advertise, so the two can't
// drift apart in a model's row.
template <class Model>
InstrumentCatalog::Kind model(const char* framing, const char* description) {
    return {Model::NAME_KEY, framing, Model::NAME_KEY, description, &makeModel<Model>};
}

} // namespace

const std::vector<InstrumentCatalog::Kind>& InstrumentCatalog::kinds() {
    // Built on the first call and kept to the end of the program, so the pointers find() gives out
    // stay valid.
    static const std::vector<Kind> table = {
        {"generic-length", "length", nullptr, "generic instrument, any name key",
         &makeGeneric<sim::LengthFramedInstrument>},
        {"generic-short", "short", nullptr, "generic instrument, any name key",
         &makeGeneric<sim::ShortFramedInstrument>},
        model<sim::OVKQ101RBTSimulator>("short", "digital multimeter"),
        model<sim::OVKQ102RBTSimulator>("length", "leakage clamp meter"),
        model<sim::OVKQ104BTSimulator>("length", "insulation and continuity tester"),
        model<sim::OVKQ105DLBTSimulator>("length", "earth tester, three ranges and earth voltage"),
        model<sim::OVKQ106BTSimulator>("short", "earth tester, one range and earth voltage"),
        model<sim::OVKQ110BTSimulator>("length", "lux meter"),
        model<sim::RIRO103VUSimulator>("length", "insulation tester"),
        model<sim::DEDA111ZOSimulator>("length", "voltage, earth and insulation tester with instrument settings"),
        model<sim::VORI107RESimulator>("short", "wiring tester"),
        model<sim::RAZI108ZASimulator>("short", "wiring tester, two and three poles"),
        model<sim::DUVA108DAVSimulator>("short", "wiring tester with voltage function"),
        model<sim::OVKQ109BTSimulator>("short", "phase checker"),
        {sim::OVKQ112BTSimulator::NAME_KEY, "length", sim::OVKQ112BTSimulator::NAME_KEY,
         "installation tester with settings, a memory of results and charging-station tests", &makeQ112},
        model<sim::OVKQ113BTSimulator>("length", "installation tester with loop and RCD tests"),
    };
    return table;
}

const InstrumentCatalog::Kind* InstrumentCatalog::find(std::string_view name) {
    for (const Kind& kind : kinds()) {
        const std::string_view candidate = kind.name;
        // strncasecmp looks at no more than name.size() characters, so without the size test
        // "generic" would match "generic-length".
        if (candidate.size() == name.size() && ::strncasecmp(candidate.data(), name.data(), name.size()) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

bool InstrumentCatalog::check(const RunnerOptions::Instrument& instrument, std::string* error) {
    const Kind* kind = find(instrument.kind);
    if (!kind) {
        if (error) *error = "unknown instrument kind \"" + instrument.kind + "\" (see --help for the kinds)";
        return false;
    }
    // A null nameKey takes any key. Otherwise the key must match exactly, case included, although
    // find() ignored case for the kind.
    if (kind->nameKey && instrument.key != kind->nameKey) {
        if (error) {
            *error = "instrument kind " + std::string(kind->name) + " advertises as " + kind->nameKey +
                     "-SERIAL, not " + instrument.key + "-SERIAL";
        }
        return false;
    }
    return true;
}

std::vector<RunnerOptions::Instrument> InstrumentCatalog::defaults() {
    return {
        {sim::OVKQ101RBTSimulator::NAME_KEY, sim::OVKQ101RBTSimulator::NAME_KEY, "2208133", ""},
        {sim::OVKQ102RBTSimulator::NAME_KEY, sim::OVKQ102RBTSimulator::NAME_KEY, "2310452", ""},
    };
}

std::string InstrumentCatalog::addressFor(std::size_t index) {
    char text[32];
    // The place counted from 1 fills the last two bytes, high byte first: index 0 gives 00:01,
    // index 255 counts as 256 and gives 01:00. Both are masked to 8 bits, so addresses repeat
    // after 65536 instruments.
    std::snprintf(text, sizeof text, "02:00:00:00:%02X:%02X", static_cast<unsigned>((index + 1) >> 8 & 0xFF),
                  static_cast<unsigned>((index + 1) & 0xFF));
    return text;
}

std::shared_ptr<sim::Instrument> InstrumentCatalog::create(const RunnerOptions::Instrument& instrument,
                                                           std::size_t index, std::string* error) {
    if (!check(instrument, error)) return nullptr;
    std::optional<sim::Script> script;
    if (!instrument.scriptFile.empty()) {
        std::string why;
        // With no file named, script stays empty and the maker falls back to the kind's own. A
        // named file that fails to load ends the creation instead of falling back.
        script = sim::Script::load(instrument.scriptFile, &why);
        if (!script) {
            if (error) *error = "instrument " + instrument.bluetoothName() + ": " + why;
            return nullptr;
        }
    }
    // check() has already found this kind, so find() can't return null here.
    auto made = find(instrument.kind)->make(instrument.key, instrument.serial, addressFor(index), std::move(script));
    // A fault step the instrument has no switch for is refused here, not
    // skipped in the middle of a session.
    for (const sim::Script::Step& step : made->script().steps()) {
        // Switching the fault off serves as the probe: the answer tells whether the switch exists,
        // without turning a fault on.
        if (step.kind != sim::Script::Step::Kind::Fault || made->setFault(step.words, false)) continue;
        if (error) {
            std::string words;
            for (const std::string& w : step.words) words += (words.empty() ? "" : " ") + w;
            *error = "instrument " + instrument.bluetoothName() + ": " + instrument.kind + " has no fault switch \"" +
                     words + "\"";
        }
        return nullptr;
    }
    return made;
}

std::string InstrumentCatalog::describe() {
    std::string text;
    for (const Kind& kind : kinds()) {
        char line[160];
        // Name and framing are padded to 16 and 6 characters so the descriptions line up. A row
        // over 159 characters would be cut and lose its newline.
        std::snprintf(line, sizeof line, "  %-16s %-6s %s\n", kind.name, kind.framing, kind.description);
        text += line;
    }
    return text;
}
