/*
 * Simulates a Bluetooth LE radio with a scan list and a single link, driven by simulated time.
 * Calls from the host change the state at once, while whatever takes time (a link coming up, the
 * wait after a disconnect, devices being found) is finished by advance(). The link shares
 * ownership of its peripheral with the slot and finds that slot again by linkAddress_, so both are
 * set and cleared together. linkTime_ serves the connecting and the disconnecting wait in turn,
 * since status_ is in only one of them.
 */
#include "host/BleRadio.h"

#include <algorithm>

namespace simhost {

// The pointer leads into slots_, so it is good only until a slot is added or removed.
BleRadio::Slot* BleRadio::slot(const std::string& address) {
    for (Slot& s : slots_) {
        if (s.address == address) return &s;
    }
    return nullptr;
}

void BleRadio::addPeripheral(std::shared_ptr<Peripheral> peripheral, bool inRange) {
    if (!peripheral) return;
    std::string address = peripheral->address();
    if (Slot* existing = slot(address)) {
        // A known address keeps its place in the list. The link survives when the same object is
        // added again and ends when another one takes its place.
        if (existing->peripheral == link_ && existing->peripheral != peripheral) dropLink();
        existing->peripheral = std::move(peripheral);
        existing->inRange = inRange;
        return;
    }
    slots_.push_back({std::move(peripheral), std::move(address), inRange});
}

bool BleRadio::removePeripheral(const std::string& address) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.address == address; });
    if (it == slots_.end()) return false;
    if (it->peripheral == link_) dropLink();
    slots_.erase(it);
    return true;
}

// A link is not ended here; the next advance() notices the lost range.
bool BleRadio::setInRange(const std::string& address, bool inRange) {
    Slot* s = slot(address);
    if (!s) return false;
    s->inRange = inRange;
    return true;
}

bool BleRadio::startScan(const HostConfig& config) {
    if (!config.bluetoothEnabled) return false;
    // Starting a scan that already runs keeps the time it has gathered.
    if (!scanning_) {
        scanning_ = true;
        scanTime_ = 0.0;
    }
    return true;
}

bool BleRadio::stopScan(const HostConfig& config) {
    // The scan stops even with Bluetooth off; the switch only decides the answer.
    scanning_ = false;
    return config.bluetoothEnabled;
}

bool BleRadio::clearScan(const HostConfig& config) {
    found_.clear();
    scanTime_ = 0.0;
    return config.bluetoothEnabled;
}

int BleRadio::deviceCount() const { return static_cast<int>(found_.size()); }

std::string BleRadio::deviceName(int index) const {
    if (index < 0 || index >= deviceCount()) return std::string();
    return found_[static_cast<std::size_t>(index)].name;
}

std::string BleRadio::deviceAddress(int index) const {
    if (index < 0 || index >= deviceCount()) return std::string();
    return found_[static_cast<std::size_t>(index)].address;
}

bool BleRadio::connect(const std::string& address, const HostConfig& config) {
    if (!config.bluetoothEnabled) return false;
    Slot* s = slot(address);
    if (!s) return false;
    // Asking again for the same peripheral is accepted without restarting the connect delay.
    if (s->peripheral == link_ && (status_ == Connecting || status_ == Connected)) return true;
    // An attempt still under way is simply replaced below, as its peripheral never heard
    // onConnected() and needs no onDisconnected().
    if (status_ == Connected) dropLink();
    status_ = Connecting;
    link_ = s->peripheral;
    linkAddress_ = address;
    linkTime_ = 0.0;
    return true;
}

bool BleRadio::disconnect(const std::string& address, const HostConfig& config) {
    // Only the address of the current link or attempt is accepted, so a second disconnect()
    // answers false.
    if ((status_ != Connecting && status_ != Connected) || address != linkAddress_) return false;
    if (status_ == Connected) link_->onDisconnected();
    link_.reset();
    linkAddress_.clear();
    linkTime_ = 0.0;
    status_ = config.disconnectDelay > 0.0 ? Other : Disconnected;
    return true;
}

std::string BleRadio::linkedAddress() const { return status_ == Connected ? linkAddress_ : std::string(); }

// The state is cleared before onDisconnected() is called, so the radio already reports no link by
// then; the local pointer keeps the peripheral alive for the call.
void BleRadio::dropLink() {
    const bool wasConnected = status_ == Connected;
    std::shared_ptr<Peripheral> old = std::move(link_);
    link_.reset();
    linkAddress_.clear();
    if (status_ == Connecting || status_ == Connected) status_ = Disconnected;
    if (wasConnected && old) old->onDisconnected();
}

int BleRadio::write(const std::vector<uint8_t>& bytes) {
    if (status_ != Connected) return -1;
    // An empty write answers 0 and does not reach the peripheral.
    if (!bytes.empty()) link_->onWrite(bytes);
    return static_cast<int>(bytes.size());
}

int BleRadio::read(std::vector<uint8_t>& bytes, std::size_t limit) {
    if (status_ != Connected) return -1;
    // The size of bytes is the room on offer: 512 bytes with a limit of 244 ask the peripheral for
    // 244. What lies beyond the bytes received stays unchanged.
    const std::size_t n = std::min(bytes.size(), limit);
    if (n == 0) return 0;
    std::vector<uint8_t> got = link_->read(n);
    // Guards the copy against a peripheral that hands over more than asked.
    const std::size_t m = std::min(got.size(), n);
    std::copy(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(m), bytes.begin());
    return static_cast<int>(m);
}

void BleRadio::advance(double dt, const HostConfig& config) {
    // Peripherals move first, so linkDropped() below is asked after they have lived through this
    // step.
    for (Slot& s : slots_) {
        if (s.inRange || s.peripheral == link_) s.peripheral->advance(dt);
    }

    // One status change at most per call, and time left over is not carried on. With a
    // connectDelay of 0.5 and steps of 0.2 the attempt is settled in the third step, at 0.6.
    if (status_ == Connecting) {
        linkTime_ += dt;
        if (linkTime_ >= config.connectDelay) {
            Slot* s = slot(linkAddress_);
            if (!s || !s->inRange || link_->linkDropped()) {
                dropLink(); // the attempt failed
            } else {
                status_ = Connected;
                link_->onConnected();
            }
        }
    } else if (status_ == Connected) {
        Slot* s = slot(linkAddress_);
        if (!s || !s->inRange || link_->linkDropped()) dropLink();
    } else if (status_ == Other) {
        linkTime_ += dt;
        if (linkTime_ >= config.disconnectDelay) status_ = Disconnected;
    }

    if (scanning_) {
        scanTime_ += dt;
        if (scanTime_ >= config.scanDelay) {
            // Runs on every step after the delay, which is how late arrivals get listed. The
            // address decides what is known, so an entry keeps the name it was found with.
            for (const Slot& s : slots_) {
                if (!s.inRange) continue;
                bool known =
                    std::any_of(found_.begin(), found_.end(), [&](const Found& f) { return f.address == s.address; });
                if (!known) found_.push_back({s.peripheral->bluetoothName(), s.address});
            }
        }
    }
}

} // namespace simhost
