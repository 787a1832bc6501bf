// Model Q111's settings writer against replies taken from the input: the link
// comes up with a silent instrument, a set of settings is armed, and the
// input's bytes arrive as the instrument's output, in chunks, between polls.
// Whatever arrives, the write must end (done or failed) once the instrument
// has been silent past the reply time-out, and the link must say goodbye.
//
// Input: byte 0: bits 0-2 the chunk size (1 << n bytes), bit 3 arms the write
// only after the first chunk, bit 4 puts the instrument's simulator on the
// other end (its own replies then mix with the input's); byte 1 onwards: the
// byte stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzModels.h"
#include "core/BT10SettingDevice.h"
#include "core/SettingData.h"
#include "models/DEDA111ZO.h"
#include "models/DEDA111ZOSettings.h"
#include "sim/DEDA111ZOSimulator.h"
#include "sim/LengthFramedInstrument.h"

namespace {

constexpr float POLL_S = 0.1f;
constexpr int MAX_CONNECT_POLLS = 100;
// A write of 24 commands, each answered at once or timed out after 3 s.
constexpr int TAIL_POLLS = 24 * 32;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "q111: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    auto& environment = fuzzing::FuzzEnvironment::get();
    simhost::SimulatedHost& host = fuzzing::FuzzModels::freshLink();

    DEDA111ZO* model = DEDA111ZO::create();
    model->retain();
    std::string serial = "1911001", address = "C4:7F:51:11:10:01";
    auto* device = dynamic_cast<btframework::BT10SettingDevice*>(model->createDevice(serial, address));
    if (!device) fail("no settings device");
    std::shared_ptr<sim::Instrument> instrument;
    if (data[0] & 16) {
        instrument = std::make_shared<sim::DEDA111ZOSimulator>(serial, address, sim::Script());
    } else {
        instrument = std::make_shared<sim::LengthFramedInstrument>(model->modelName, serial, address);
    }
    host.addPeripheral(instrument);
    auto poll = [&] {
        host.tick(POLL_S);
        device->polling(POLL_S);
        while (device->getRecordCount() > 0) device->retrieveData();
    };
    device->connect();
    for (int i = 0; i < MAX_CONNECT_POLLS && device->getStatus() != btframework::CONNECTED; ++i) poll();
    if (device->getStatus() != btframework::CONNECTED) fail("the hand-shake did not finish");

    btframework::SettingData* settings = DEDA111ZOSettings::createDefaults();
    const std::size_t chunk = std::size_t{1} << (data[0] & 7);
    const bool armLate = (data[0] & 8) != 0;
    if (!armLate) device->setSettings(settings);
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        instrument->injectGarbage(std::vector<uint8_t>(data + at, data + at + n));
        poll();
        if (armLate && at == 1) device->setSettings(settings);
    }
    if (armLate && size <= 1) device->setSettings(settings);
    for (int i = 0; i < TAIL_POLLS && device->getWriteResult() == btframework::BT10SettingDevice::WRITE_WRITING; ++i)
        poll();
    if (device->getStatus() == btframework::CONNECTED &&
        device->getWriteResult() == btframework::BT10SettingDevice::WRITE_WRITING)
        fail("the write never ended");
    device->disconnect();
    for (int i = 0; i < 40; ++i) poll();
    settings->release();
    model->release();
    environment.reset();
    return 0;
}
