#pragma once
// The system's face of the host class "meterapp/host/BLE": Bluetooth LE scan,
// one link by address, its status, and byte transport. Each operation calls
// one static host method through the native bridge; a missing method gives
// the default (false, 0, "", -1) and a platform log line.
//
// Buffered byte access (main thread only, for the one active device link):
// getc() hands out received bytes from a 4,096-byte receive buffer, refilling
// it with one Read when it is empty; putc()/puts()/flash() gather bytes in a
// 1,024-byte send buffer. A successful Connect empties both buffers.

#include "bridge/HostMethods.h"
#include <string>

namespace btframework {

class BLE {
public:
    static constexpr const char* CLASS_PATH = bridge::host::BLE_CLASS;
    static constexpr int RECEIVE_BUFFER_SIZE = 4096;
    static constexpr int SEND_BUFFER_SIZE = 1024;

    static bool IsEnable();
    static bool ClearScan();
    static bool StartScan();
    static bool StopScan();
    static int GetDeviceCount();
    static std::string GetDeviceName(int index);
    static std::string GetDeviceAddress(int index);
    // True when the host accepted the request; both byte buffers are emptied then.
    static bool Connect(std::string& address);
    static bool Disconnect(std::string& address);
    // 0 disconnected, 1 connecting, 2 connected, 3 another state.
    static int GetStatus();
    // The host's count, or -1.
    static int Write(unsigned char* bytes, int length);
    // Fills up to length bytes; the count placed (at most length), or a
    // negative result (-1 when the method is missing).
    static int Read(unsigned char* bytes, int length);

    // The next received byte (0..255). With the buffer empty it reads once:
    // a negative result is returned as it is; nothing read gives -1 when
    // wait >= 0, while a negative wait reads again until bytes or an error come.
    static int getc(int wait);
    // Stores the low 8 bits; with 1,024 bytes pending they are written first
    // (a negative write result is returned and the byte is not stored).
    static int putc(int byte);
    // putc for each character of a NUL-terminated text; the count of characters.
    static int puts(const char* text);
    // Writes the pending bytes; the write result, 0 when nothing was pending.
    static int flash();

    // Counters of the two buffers (for tests).
    static int receivedPending();
    static int sendPending();
    // Empties both buffers.
    static void clearBuffers();
};

} // namespace btframework
