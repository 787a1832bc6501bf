/*
 * Drives one instrument link from periodic polls and turns the host's byte stream into frames,
 * lines and queued records. Each poll advances the clock, compares the host's link state with the
 * link's own, moves the hand-shake or goodbye one step, reports a status change, then drains the
 * received bytes. Bytes collect in one buffer until a terminator cuts them; finished pieces go to
 * the protocol subclass, which hands text back through appendData for the delegate to convert. The
 * last attempted address is shared by all links in the process.
 */
#include "core/BTDevice.h"

#include <cmath>

#include "core/BLE.h"
#include "core/BTDeviceDelegate.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"

namespace btframework {

namespace {

constexpr unsigned char STX = 0x02;
constexpr unsigned char ETX = 0x03;
constexpr unsigned char LF = 0x0A;
constexpr unsigned char CR = 0x0D;
constexpr int LOG_LIMIT = 255;

// The instrument that sends readings before its hand-shake has finished.
const char* const EARLY_MODEL = "DEDA111ZO";

std::string& lastConnectedAddress() {
    static std::string address;
    return address;
}

bool containsWithin(const char* text, int length, const char* needle, int limit) {
    std::string head(text, static_cast<size_t>(length < limit ? length : limit));
    return head.find(needle) != std::string::npos;
}

} // namespace

BTDevice::~BTDevice() = default;

bool BTDevice::init(BTDeviceDelegate* model, std::string& serial, std::string& address) {
    // Held as a bare pointer without a retain, so the delegate has to stay alive for as long as
    // the link is polled.
    delegate = model;
    serialNo = serial;
    _address = address;
    return true;
}

void BTDevice::reset() { status = DISCONNECTED; }

void BTDevice::setSettings(SettingData*) {}

void BTDevice::send(const std::string&, const std::string&) {}

bool BTDevice::getWait() { return wait; }

bool BTDevice::connect() {
    if (inert()) return true;
    wantsConnection = true;
    // With the status already 2, runWanted finds nothing to do and doConnect is not called for
    // this link.
    if (BLE::GetStatus() == CONNECTED) status = CONNECTED;
    return true;
}

bool BTDevice::disconnect() {
    if (inert()) return true;
    wantsConnection = false;
    // Forgetting the address lets the next attempt show CONNECTING again, even for the same
    // instrument.
    lastConnectedAddress().clear();
    return true;
}

int BTDevice::send(const unsigned char* bytes, int length) {
    logTraffic("W", bytes, length);
    return BLE::Write(const_cast<unsigned char*>(bytes), length);
}

std::string BTDevice::retrieveData() { return repository.pop(); }

void BTDevice::appendData(const std::string& line) {
    const int s = status;
    bool keep = false;
    // Lines that arrive after disconnect() are dropped here, even if the status has not changed
    // yet.
    if (s == CONNECTED && wantsConnection) {
        keep = true;
    } else if (s == CONNECTING) {
        keep = line.find(EARLY_MODEL) != std::string::npos && line.find("START") != std::string::npos;
    }
    if (!keep || !delegate) return;
    if (noCheck) {
        std::string record = delegate->convertToDrawingRecordData(line, this);
        // Listeners get a pointer to this local string, which is gone once the function returns;
        // they must copy what they keep.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_SEND_BTDATA, &record);
        repository.push(record);
        return;
    }
    repository.push(delegate->convertToRecordData(line, this));
}

void BTDevice::updateTick(float dt) {
    // A bad time step moves no time.
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    // The fraction carries over so that short steps do not lose time: dt 0.0167 gives 16.7, so
    // tick grows by 16 and 0.7 stays; the next equal step makes 17.4 and adds 17.
    double x = static_cast<double>(tickFraction) + static_cast<double>(dt) * 1000.0;
    double whole = std::floor(x);
    if (whole > 0) {
        tick += static_cast<uint64_t>(whole);
        tickFraction = static_cast<float>(x - whole);
    } else {
        tickFraction = static_cast<float>(x);
    }
}

void BTDevice::polling(float dt) {
    updateTick(dt);
    if (inert()) return;
    const int h = BLE::GetStatus();
    const int o = status;
    if (wantsConnection) {
        runWanted(h, o);
    } else {
        runUnwanted(h, o);
    }
    const int now = status;
    // Compares the status before and after the step, so the delegate hears of at most one change
    // per poll, and hears it before this poll's bytes are delivered.
    if (delegate && now != o) delegate->onStatusChaged(static_cast<BTStatus>(o), static_cast<BTStatus>(now));
    if (h != CONNECTED) return;
    for (int c = BLE::getc(0); c >= 0; c = BLE::getc(0)) receiveByte(static_cast<unsigned char>(c));
}

void BTDevice::runWanted(int h, int o) {
    switch (h) {
    case DISCONNECTED:
        if (o != DISCONNECTED) {
            // Zero means no attempt yet. After a link lost at tick 5000, the next attempt comes on
            // the first poll at tick 6000 or later.
            loseLink("BLE_STATE_DISCONNECTED");
        } else if (lastAttempt == 0 || tick - lastAttempt >= ATTEMPT_INTERVAL_MS) {
            repository.clear();
            BLE::Connect(_address); // a refused request counts as an attempt
            engine::log("BLE_STATE_DISCONNECTED");
            engine::log("BLE::Connect(this->_address)");
            // A repeated attempt for the same address leaves the status at 0, so retries to an
            // absent instrument do not flip it between 0 and 1 each time.
            if (_address != lastConnectedAddress()) {
                status = CONNECTING;
                lastConnectedAddress() = _address;
            }
            lastAttempt = attemptStart = tick;
        }
        break;
    case CONNECTING:
        if (attemptStart != 0 && tick - attemptStart >= ATTEMPT_TIMEOUT_MS) {
            loseLink("BLE_STATE_CONNECTING");
            // Zero disarms the time-out, so a host that goes on reporting "connecting" is not told
            // to disconnect on every poll.
            attemptStart = 0;
        }
        break;
    case CONNECTED:
        if (o != CONNECTED) {
            // Called once per poll until it returns true; the status stays CONNECTING meanwhile.
            if (doConnect()) {
                engine::log("this->status = BTStatus ::CONNECTED");
                lastAttempt = 0;
                status = CONNECTED;
            } else {
                status = CONNECTING;
            }
        }
        break;
    case OTHER: status = OTHER; break;
    default: break;
    }
}

void BTDevice::loseLink(const char* hostState) {
    reset();
    BLE::Disconnect(_address);
    engine::log("%s", hostState);
    engine::log("BLE::Disconnect(this->_address)");
    status = DISCONNECTED;
    lastAttempt = tick;
}

void BTDevice::runUnwanted(int h, int o) {
    switch (h) {
    case DISCONNECTED: reset(); break;
    case CONNECTING:
        status = CONNECTING;
        BLE::Disconnect(_address);
        break;
    case CONNECTED:
        // An unfinished hand-shake gets no goodbye; the host link is simply dropped.
        if (o == CONNECTING) {
            BLE::Disconnect(_address);
        } else {
            // OTHER during the goodbye keeps appendData from queueing late lines.
            status = OTHER;
            if (doDisconnect()) BLE::Disconnect(_address);
        }
        break;
    case OTHER: status = OTHER; break;
    default: break;
    }
}

void BTDevice::cut() {
    writePos = 0;
    stxPos = -1;
    crPos = -1;
}

void BTDevice::receiveByte(unsigned char b) {
    logTraffic("r", &b, 1);
    if (!resyncing_ && writePos >= RECEIVE_BUFFER_SIZE) {
        engine::log("BTDevice: %d bytes without a frame or line end; dropped until the next terminator",
                    RECEIVE_BUFFER_SIZE);
        // Remembers a CR in the last buffered byte, so an LF arriving next still counts as the
        // line end.
        resyncSawCr_ = crPos == writePos - 1;
        cut();
        resyncing_ = true;
    }
    if (resyncing_) {
        if (b == STX) {
            resyncing_ = false;
            buffer[0] = b;
            stxPos = 0;
            writePos = 1;
        } else if (b == ETX || (b == LF && resyncSawCr_)) {
            resyncing_ = false;
        } else {
            resyncSawCr_ = b == CR;
        }
        return;
    }

    buffer[writePos] = b;
    switch (b) {
    case STX: stxPos = writePos++; break;
    case ETX: {
        // Without an open STX, an ETX is kept as an ordinary byte of the line.
        if (stxPos < 0) {
            ++writePos;
            break;
        }
        char payload[RECEIVE_BUFFER_SIZE];
        int n = 0;
        // writePos still points at the ETX, so the loop stops before it: "A", STX, "1", "0", ETX
        // has stxPos 1 and writePos 4, giving "10".
        for (int i = stxPos + 1; i < writePos; ++i) {
            if (buffer[i] != 0) payload[n++] = static_cast<char>(buffer[i]);
        }
        // Cutting before the handler runs gives it an empty buffer; the payload is a local copy
        // without a closing NUL, so handlers must go by its length.
        cut();
        logTraffic("R", reinterpret_cast<const unsigned char*>(payload), n);
        onReceivedStxEtx(payload, n);
        break;
    }
    case CR: crPos = writePos++; break;
    case LF:
        // Needs the CR directly before: "OK" CR LF has crPos 2 and writePos 3. The test for 0
        // matters, since an LF as the very first byte would otherwise match -1 with 0 - 1.
        if (crPos >= 0 && crPos == writePos - 1) {
            deliverLine();
        } else {
            ++writePos;
        }
        break;
    default: ++writePos; break;
    }
}

void BTDevice::deliverLine() {
    // NUL bytes are left out, as from a frame: a record never holds one.
    char line[RECEIVE_BUFFER_SIZE];
    int n = 0;
    for (int i = 0; i < crPos; ++i) {
        if (buffer[i] != 0) line[n++] = static_cast<char>(buffer[i]);
    }
    cut();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
    const int s = status;
    // While connecting, other lines are dropped without a line-level log entry; in the remaining
    // states they are logged as "Rx".
    if (s == CONNECTED || (s == CONNECTING && containsWithin(line, n, EARLY_MODEL, LOG_LIMIT))) {
        logTraffic("R", bytes, n);
        onReceivedCrlf(line, n);
    } else if (s != CONNECTING) {
        logTraffic("Rx", bytes, n);
    }
}

const std::string& BTDevice::getLastConnectedAddress() { return lastConnectedAddress(); }

void BTDevice::clearLastConnectedAddress() { lastConnectedAddress().clear(); }

void BTDevice::logTraffic(const char* direction, const unsigned char* bytes, int length) {
    std::string text;
    // The limit counts bytes, not characters of text, as a control byte grows to a mark such as
    // "{STX}". For 300 bytes, 255 are shown, then "..." and "(300bytes)".
    const int shown = length < LOG_LIMIT ? length : LOG_LIMIT;
    for (int i = 0; i < shown; ++i) {
        switch (bytes[i]) {
        case STX: text += "{STX}"; break;
        case ETX: text += "{ETX}"; break;
        case LF: text += "{LF}"; break;
        case CR: text += "{CR}"; break;
        case 0: text += "{NUL}"; break; // would end the log text
        default: text += static_cast<char>(bytes[i]); break;
        }
    }
    engine::log("[DEBUG] %s: %s%s(%dbytes)", direction, text.c_str(), length > LOG_LIMIT ? "..." : "", length);
}

} // namespace btframework
