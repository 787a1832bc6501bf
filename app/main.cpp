// The runner: starts the app as the host would, on the simulated host.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("meterapp: runner not built yet\n");
    return 0;
}
