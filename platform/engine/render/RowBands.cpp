#include "engine/render/RowBands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

int RowBands::workersFor(long long work, long long perWorker, int count) {
    const long long cores = std::max(1u, std::min(MAX_WORKERS, std::thread::hardware_concurrency()));
    return int(std::max(1LL, std::min({cores, perWorker > 0 ? work / perWorker : 1LL, (long long)count})));
}

void RowBands::run(int count, int workers, const std::function<void(int first, int end)>& band) {
    if (count <= 0) return;
    workers = std::clamp(workers, 1, count);
    std::vector<std::thread> helpers;
    for (int i = 1; i < workers; ++i) {
        const int first = int((long long)count * i / workers), end = int((long long)count * (i + 1) / workers);
        try {
            helpers.emplace_back(band, first, end);
        } catch (const std::system_error&) {
            band(first, end); // no thread to be had: done here
        }
    }
    band(0, int((long long)count / workers));
    for (std::thread& helper : helpers) helper.join();
}

} // namespace engine
