// The receive path of both framings with a model attached: a simulated
// instrument of the model's framing takes the link through its hand-shake,
// then the input's bytes arrive as the instrument's output, in chunks, between
// polls; the device cuts them into frames and lines, the model turns lines
// into records, and each record is shown on the model's display. At the end
// the link runs its goodbye with whatever is still in flight. Before any
// input byte arrives, the hand-shake must finish.
//
// Input: byte 0 picks the model (FuzzModels order, which also picks the link
// class and so the framing), byte 1: bit 0 sends the bytes as soon as the host
// link is up (into the hand-shake) instead of after it, bits 1-3 the chunk size
// (1 << n bytes); the rest is the byte stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzModels.h"
#include "core/BTDevice.h"
#include "core/BTZ1Device.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/ShortFramedInstrument.h"

namespace {

constexpr float POLL_S = 0.1f;
// Polls allowed for the hand-shake (it takes about 25 with the host's zero delays).
constexpr int MAX_CONNECT_POLLS = 100;
// Polls after the stream: past the 3 s reply time-out, then the goodbye.
constexpr int TAIL_POLLS = 35;
constexpr int GOODBYE_POLLS = 35;

struct Link {
    simhost::SimulatedHost& host;
    btframework::ModelDelegate* model;
    btframework::BTDevice* device;

    void poll() {
        host.tick(POLL_S);
        device->polling(POLL_S);
        while (device->getRecordCount() > 0) model->createDisplay(device->retrieveData(), true, true, 1.0f);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    auto& environment = fuzzing::FuzzEnvironment::get();
    simhost::SimulatedHost& host = fuzzing::FuzzModels::freshLink();

    btframework::ModelDelegate* model = fuzzing::FuzzModels::make(data[0]);
    std::string serial = "2310452", address = "C4:7F:51:00:00:01";
    btframework::BTDevice* device = model->createDevice(serial, address);
    if (!device) {
        environment.reset();
        return 0;
    }
    std::shared_ptr<sim::Instrument> instrument;
    if (dynamic_cast<btframework::BTZ1Device*>(device)) {
        instrument = std::make_shared<sim::ShortFramedInstrument>(model->modelName, serial, address);
    } else {
        instrument = std::make_shared<sim::LengthFramedInstrument>(model->modelName, serial, address);
    }
    host.addPeripheral(instrument);

    const bool intoHandshake = (data[1] & 1) != 0;
    const std::size_t chunk = std::size_t{1} << ((data[1] >> 1) & 7);
    Link link{host, model, device};
    device->connect();
    for (int i = 0; i < MAX_CONNECT_POLLS; ++i) {
        if (intoHandshake ? instrument->linkUp() : device->getStatus() == btframework::CONNECTED) break;
        link.poll();
    }
    if (!intoHandshake && device->getStatus() != btframework::CONNECTED) {
        std::fprintf(stderr, "link: %s did not finish its hand-shake with a silent instrument\n",
                     model->modelName.c_str());
        std::abort();
    }
    for (std::size_t at = 2; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        instrument->injectGarbage(std::vector<uint8_t>(data + at, data + at + n));
        link.poll();
    }
    for (int i = 0; i < TAIL_POLLS; ++i) link.poll();
    device->disconnect();
    for (int i = 0; i < GOODBYE_POLLS; ++i) link.poll();

    environment.reset();
    return 0;
}
