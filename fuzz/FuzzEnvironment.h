#pragma once
// What every harness that reaches the app's singletons sets up once (this
// library defines LLVMFuzzerInitialize, which does it before the first input)
// and puts back after each input so that a run is reproducible from its input
// alone:
//   - a private temporary folder (removed at exit) holding the documents,
//     gallery and writable folders; nothing outside it is written;
//   - a simulated host on the bridge (fixed position, links up without delay);
//   - the built assets on the file search path, a fixed clock, a quiet log.
// reset() drops what an input may have left: log lines, the settings store's
// memory (read again from the temporary folder), the clock, auto-released
// objects. freshHost() replaces the host, for harnesses that use its time.

#include <memory>
#include <string>

#include "host/SimulatedHost.h"

namespace fuzzing {

class FuzzEnvironment {
public:
    // Sets everything up on the first call.
    static FuzzEnvironment& get();

    // The temporary folder, ending in "/".
    const std::string& folder() const { return folder_; }
    std::string documents() const { return folder_ + "Documents"; }
    std::string writable() const { return folder_ + "writable/"; }
    simhost::SimulatedHost& host() { return *host_; }

    void reset();
    // A new host (time 0, no peripherals) in place of the old one.
    simhost::SimulatedHost& freshHost();

private:
    FuzzEnvironment();
    simhost::HostConfig config() const;

    std::string folder_;
    std::unique_ptr<simhost::SimulatedHost> host_;
};

} // namespace fuzzing
