// The runner: starts the app as the phone would, on the simulated host.
#include <iostream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "app/RunnerOptions.h"

int main(int argc, char** argv) {
    const std::string program = argc > 0 ? argv[0] : "meterapp";
    RunnerOptions defaults;
    defaults.assetsDir = METER_ASSET_DIR;
    // A person runs this: the phone's screen opens in a browser.
    defaults.view = true;
    std::string error;
    const auto options = RunnerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), defaults, &error);
    if (!options) {
        std::cerr << "meterapp: " << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << RunnerOptions::usage(program);
        return 0;
    }
    Runner runner(*options, std::cout, std::cerr);
    Runner::installSignalHandlers();
    return runner.run();
}
