#pragma once
// The simulated instruments the runner can put in radio range, one table row
// per kind: the two generic framings (any name key, silent unless given a
// line script) and every model simulator (its own name key and, without a
// script file, its own measurement session). A new simulator is one row in
// InstrumentCatalog.cpp.
//
// Every instrument gets an address of its own from its place in the list
// ("02:00:00:00:00:01", ...), so the same kind may be in range more than once.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunnerOptions.h"
#include "sim/Instrument.h"
#include "sim/Script.h"

class InstrumentCatalog {
public:
    using Maker = std::shared_ptr<sim::Instrument> (*)(const std::string& key, const std::string& serial,
                                                       const std::string& address, std::optional<sim::Script> script);
    struct Kind {
        const char* name;    // the KIND of --instrument (matched ignoring case)
        const char* framing; // "length" or "short"
        const char* nameKey; // a model simulator's own name key; null: any key
        const char* description;
        Maker make; // script nullopt: the kind's own script
    };

    static const std::vector<Kind>& kinds();
    static const Kind* find(std::string_view name);

    // Checks the kind exists and, for a model simulator, that the key is its own.
    static bool check(const RunnerOptions::Instrument& instrument, std::string* error);
    // In range when no instrument is given: one model simulator of each framing.
    static std::vector<RunnerOptions::Instrument> defaults();
    // The address of the index-th instrument (from 0).
    static std::string addressFor(std::size_t index);
    // Makes the instrument, reading its script file if it has one; null and a
    // message on a bad kind or an unreadable or malformed script.
    static std::shared_ptr<sim::Instrument> create(const RunnerOptions::Instrument& instrument, std::size_t index,
                                                   std::string* error);
    // The kinds as lines for --help.
    static std::string describe();
};
