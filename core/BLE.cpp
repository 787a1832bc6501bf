/*
 * Passes Bluetooth LE requests to the host through HostBridge and puts two byte buffers on top of
 * the block transfers. Received bytes go from Read into the receive buffer and leave singly
 * through getc; outgoing bytes gather through putc and puts until the buffer is full or flash
 * hands them to Write. The buffers are file-level state without a lock, shared by all callers, so
 * a successful Connect empties them to keep bytes of an earlier link out of the new one.
 */
#include "core/BLE.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/HostBridge.h"

namespace btframework {

namespace {

unsigned char receiveBuffer[BLE::RECEIVE_BUFFER_SIZE];
// Index of the next byte getc hands out; it has a meaning only while receiveCount is above 0.
int readPosition = 0;
int receiveCount = 0; // bytes not yet taken

unsigned char sendBuffer[BLE::SEND_BUFFER_SIZE];
int sendCount = 0;

} // namespace

bool BLE::IsEnable() { return HostBridge::callBool(bridge::host::ble::isEnable); }
bool BLE::ClearScan() { return HostBridge::callBool(bridge::host::ble::clearScan); }
bool BLE::StartScan() { return HostBridge::callBool(bridge::host::ble::startScan); }
bool BLE::StopScan() { return HostBridge::callBool(bridge::host::ble::stopScan); }
int BLE::GetDeviceCount() { return HostBridge::callInt(bridge::host::ble::getDeviceCount); }

std::string BLE::GetDeviceName(int index) {
    return HostBridge::callString(bridge::host::ble::getDeviceName, {bridge::Value(index)});
}

std::string BLE::GetDeviceAddress(int index) {
    return HostBridge::callString(bridge::host::ble::getDeviceAddress, {bridge::Value(index)});
}

bool BLE::Connect(std::string& address) {
    bool accepted = HostBridge::callBool(bridge::host::ble::connect, {bridge::Value(address)});
    if (accepted) clearBuffers();
    return accepted;
}

bool BLE::Disconnect(std::string& address) {
    return HostBridge::callBool(bridge::host::ble::disconnect, {bridge::Value(address)});
}

int BLE::GetStatus() { return HostBridge::callInt(bridge::host::ble::getStatus); }

int BLE::Write(unsigned char* bytes, int length) {
    if (length < 0 || (!bytes && length > 0)) return -1;
    std::vector<bridge::Value> args{bridge::Value(bridge::Bytes(bytes, bytes + length))};
    auto r = HostBridge::call(bridge::host::ble::write, args);
    return r ? r->toInt(-1) : -1;
}

int BLE::Read(unsigned char* bytes, int length) {
    if (length < 0 || (!bytes && length > 0)) return -1;
    // The host's bytes are read back from this argument after the call, so it is sized to the
    // request beforehand.
    std::vector<bridge::Value> args{bridge::Value(bridge::Bytes(static_cast<size_t>(length)))};
    auto r = HostBridge::call(bridge::host::ble::read, args);
    if (!r) return -1;
    int count = r->toInt(-1);
    if (count <= 0) return count;
    // Never more than the caller's buffer or what the host actually placed.
    const bridge::Bytes* filled = args[0].bytes();
    int available = filled ? static_cast<int>(filled->size()) : 0;
    // With length 20, a host count of 30 and an array of 20 bytes, 20 are copied: memcpy overruns
    // neither its source nor its target.
    count = std::min({count, length, available});
    if (count > 0) std::memcpy(bytes, filled->data(), static_cast<size_t>(count));
    return count;
}

int BLE::getc(int wait) {
    while (receiveCount <= 0) {
        readPosition = 0;
        receiveCount = 0;
        int r = Read(receiveBuffer, RECEIVE_BUFFER_SIZE);
        if (r < 0) return r;
        if (r == 0) {
            if (wait >= 0) return -1;
            continue;
        }
        receiveCount = r;
    }
    --receiveCount;
    // The buffer is unsigned, so a byte 0xFF comes back as 255 and cannot be taken for the error
    // -1.
    return receiveBuffer[readPosition++];
}

int BLE::putc(int byte) {
    if (sendCount >= SEND_BUFFER_SIZE) {
        int r = Write(sendBuffer, sendCount);
        // Emptied whatever the result: after a failed write these bytes are dropped, not kept for
        // another try.
        sendCount = 0;
        if (r < 0) return r;
    }
    sendBuffer[sendCount++] = static_cast<unsigned char>(byte & 0xFF);
    return byte & 0xFF;
}

int BLE::puts(const char* text) {
    if (!text) return 0;
    int n = 0;
    for (; text[n] != '\0'; ++n) putc(static_cast<unsigned char>(text[n]));
    return n;
}

int BLE::flash() {
    if (sendCount == 0) return 0;
    int r = Write(sendBuffer, sendCount);
    sendCount = 0;
    return r;
}

int BLE::receivedPending() { return receiveCount; }
int BLE::sendPending() { return sendCount; }

// Only the counters go back to 0; pending outgoing bytes are discarded without being written.
void BLE::clearBuffers() {
    readPosition = 0;
    receiveCount = 0;
    sendCount = 0;
}

} // namespace btframework
