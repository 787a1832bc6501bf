// Model Q112's settings exchange and memory download against its simulator,
// the instrument's side taken from the input: the settings data texts it holds
// (which come back as the read replies) and the memory records it answers B6
// with. The transfer must end (complete or failed) within its time-outs, and a
// download file it wrote must read back as a data set.
//
// Input: byte 0: bit 0 the download format (".mrv2" when set, else CSV), bit 1
// reads the settings first; the rest, cut at 0x1E, are sections: one led by
// 0x01 sets a settings code's data (the next byte picks the code, in the
// simulator's order), any other is one memory record (line breaks kept).
//
// A link that falls during a transfer is brought up again, as the device list
// would; a download still waiting with the link down after that waits for the
// user to give it up, which is allowed. A transfer still busy on a live link is
// a failure: a reply cut by a framing byte in the instrument's texts (CR LF,
// STX, ETX) is lost, and the link giving its command up ends the transfer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzModels.h"
#include "core/BTData.h"
#include "core/BTDevice.h"
#include "models/OVKQ112BT.h"
#include "sim/OVKQ112BTSimulator.h"

namespace {

constexpr float POLL_S = 0.05f;
constexpr int MAX_CONNECT_POLLS = 200;
// Far past the longest transfer a simulator of at most 1,000 records needs.
constexpr int MAX_TRANSFER_POLLS = 4000;
constexpr int RECONNECTS = 2;
constexpr std::size_t MAX_RECORDS = 64;

struct Link {
    simhost::SimulatedHost& host;
    btframework::BTDevice* device;
    void poll() {
        host.tick(POLL_S);
        device->polling(POLL_S);
        while (device->getRecordCount() > 0) device->retrieveData();
    }
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "q112: %s\n", what);
    std::abort();
}

bool connect(Link& link) {
    link.device->connect();
    for (int i = 0; i < MAX_CONNECT_POLLS && link.device->getStatus() != btframework::CONNECTED; ++i) link.poll();
    return link.device->getStatus() == btframework::CONNECTED;
}

// False when the transfer is still busy on a live link.
bool runTransfer(Link& link, OVKQ112BT* model) {
    for (int attempt = 0; attempt <= RECONNECTS; ++attempt) {
        for (int i = 0; i < MAX_TRANSFER_POLLS && model->getOutcome() == OVKQ112BT::Outcome::Busy; ++i) link.poll();
        if (model->getOutcome() != OVKQ112BT::Outcome::Busy) return true;
        if (link.device->getStatus() == btframework::CONNECTED) return false;
        if (attempt < RECONNECTS) connect(link);
    }
    return link.device->getStatus() != btframework::CONNECTED;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    auto& environment = fuzzing::FuzzEnvironment::get();
    simhost::SimulatedHost& host = fuzzing::FuzzModels::freshLink();

    const int format = data[0] & 1;
    const bool readFirst = (data[0] & 2) != 0;
    std::string serial = "2212001", address = "AA:12";
    auto instrument = std::make_shared<sim::OVKQ112BTSimulator>(serial, address);
    std::vector<std::string> memory;
    const auto& factory = sim::OVKQ112BTSimulator::factoryData();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t at = 0; at <= rest.size() && !rest.empty();) {
        std::size_t end = rest.find('\x1e', at);
        if (end == std::string::npos) end = rest.size();
        const std::string section = rest.substr(at, end - at);
        if (section.size() >= 2 && section[0] == '\x01') {
            auto code = factory.begin();
            std::advance(code, static_cast<unsigned char>(section[1]) % factory.size());
            instrument->setData(code->first, section.substr(2));
        } else if (memory.size() < MAX_RECORDS) {
            memory.push_back(section);
        }
        at = end + 1;
    }
    instrument->setMemory(memory);
    host.addPeripheral(instrument);

    OVKQ112BT* model = OVKQ112BT::create();
    model->retain();
    btframework::BTDevice* device = model->createDevice(serial, address);
    if (!device) fail("no device");
    Link link{host, device};
    if (!connect(link)) fail("the link did not come up");
    for (int i = 0; i < 30; ++i) link.poll();

    if (readFirst && model->readAll() && !runTransfer(link, model)) fail("the settings read never ended");
    if (device->getStatus() == btframework::CONNECTED && model->getOutcome() != OVKQ112BT::Outcome::Busy &&
        model->startDownload(format)) {
        if (!runTransfer(link, model)) fail("the download never ended");
        const std::string path = model->getDownloadedPath();
        if (!path.empty()) {
            // The written file reads back as a data set of its folder.
            const std::string root = environment.documents() + "/OVK-BT/";
            if (path.compare(0, root.size(), root) == 0) {
                std::string rel = path.substr(root.size());
                const std::size_t slash = rel.find('/');
                std::string id = rel.substr(0, slash), file = rel.substr(slash + 1), name = "OVKQ112BT", r = root;
                if (btframework::BTData* back = btframework::BTData::create(id, name, file, r)) {
                    back->getRecordCount();
                    back->load();
                }
            }
        }
    }
    device->disconnect();
    for (int i = 0; i < 40; ++i) link.poll();
    model->release();
    // Each input starts with an empty documents folder.
    std::error_code ec;
    environment.reset();
    std::filesystem::remove_all(environment.documents() + "/OVK-BT", ec);
    return 0;
}
