#pragma once
// The link to one instrument: the abstract base of the protocol classes
// BT10Device, BTZ1Device and BT10SettingDevice. A model makes the link
// (ModelDelegate::createDevice); the measurement context retains it, calls
// connect()/disconnect(), polls it every 0.1 s and takes one record per poll.
//
// What the base does on each poll(dt):
//   1. advances its millisecond clock by dt (fractions carried over);
//   2. runs the link state machine against the host's status (BLE::GetStatus):
//      while a connection is wanted it makes an attempt when none was made yet
//      or more than 999 ms have passed since the last one, abandons an attempt
//      that stays "connecting" for more than 29,999 ms, and runs the
//      protocol's hand-shake (doConnect) once the host link is up; once it is
//      not wanted it runs the goodbye (doDisconnect) and drops the host link;
//   3. tells the delegate of a status change (onStatusChaged);
//   4. while the host link is up, reads the received bytes and cuts them into
//      STX..ETX frames (onReceivedStxEtx) and CR LF lines (onReceivedCrlf,
//      which the protocols convert from Shift-JIS and hand to appendData,
//      which has the model turn each line into a queued record); NUL bytes
//      are left out of both, so no record holds one.
// The receive buffer holds 1,024 bytes since the last cut. A frame or line
// that does not fit is dropped with a log line, and the cutter waits for the
// next ETX, CR LF or STX before it takes bytes again: what an instrument sends
// never writes past the buffer.
//
// Traffic is logged as "[DEBUG] %s: %s%s(%dbytes)": direction ("W" written,
// "R" a frame or line passed on, "Rx" a line received while not connected,
// "r" one received byte), the bytes (at most 255, control bytes as {STX},
// {ETX}, {CR}, {LF}), "..." beyond 255, and the byte count. The state lines
// ("BLE_STATE_DISCONNECTED", "BLE::Connect(this->_address)",
// "this->status = BTStatus ::CONNECTED", "BLE::Disconnect(this->_address)")
// are fixed texts that log readers match: keep them as they stand.
//
// Drawing mode: a device with the no-check flag stays inert (never connects,
// never reads, queues nothing) unless its drawing link is opened. With the
// drawing link open it connects and reads like any other, and each reading
// line is converted for drawings (convertToDrawingRecordData), posted as
// "EVENT_SEND_BTDATA" with the drawing record as its text, and queued.
//
// Main thread only, except `status`, which the range-setup view's connect
// waiter reads from its own thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "core/BTStatus.h"
#include "core/DeviceDataRepository.h"
#include "engine/Ref.h"

namespace btframework {

class BTDeviceDelegate;
class BTDeviceDownloadDelegate;
class BTDeviceCommandDelegate;
class SettingData;

class BTDevice : public engine::Ref {
public:
    static constexpr int RECEIVE_BUFFER_SIZE = 1024;
    // Time between connection attempts, and how long one may take (ms).
    static constexpr uint64_t ATTEMPT_INTERVAL_MS = 1000;
    static constexpr uint64_t ATTEMPT_TIMEOUT_MS = 30000;

    ~BTDevice() override;

    bool init(BTDeviceDelegate* delegate, std::string& serial, std::string& address);

    // One received frame's payload (between STX and ETX, without NULs).
    virtual void onReceivedStxEtx(const char* payload, int length) = 0;
    // One received line without its CR LF and NULs (Shift-JIS bytes).
    virtual void onReceivedCrlf(const char* line, int length) = 0;
    // One step of the hand-shake; true once it has finished.
    virtual bool doConnect() = 0;
    // One step of the goodbye; true once it has finished.
    virtual bool doDisconnect() = 0;
    // Back to disconnected (the protocols also return their sequencer to idle).
    virtual void reset();
    virtual bool doDownloadData(BTDeviceDownloadDelegate* delegate) = 0;
    // The names of these two, spelling included, are the interface's own:
    // keep them, do not "correct" them.
    virtual void doBackgraund() = 0;
    virtual void doFourgraund() = 0;
    virtual void applyDevSettings() = 0;
    // Hands over instrument settings; nothing in the base.
    virtual void setSettings(SettingData* settings);
    virtual void clearSettings() = 0;
    // Queues a command for the data-mode exchange; nothing in the base.
    virtual void send(const std::string& code, const std::string& data);
    virtual void polling(float dt);
    // True while a settings write waits for the instrument.
    virtual bool getWait();

    // Wants the link. With the host link already up the status is 2 at once.
    bool connect();
    // No longer wants the link; the goodbye runs on the following polls.
    bool disconnect();
    // Logs ("W") and writes the bytes; the host's result.
    int send(const unsigned char* bytes, int length);
    // The oldest queued record, or "".
    std::string retrieveData();
    // Records waiting in the queue.
    int getRecordCount() const { return repository.count; }
    // One received line in UTF-8: converted by the delegate and queued while
    // connected (or, while connecting, only a DEDA111ZO "START" line).
    void appendData(const std::string& line);
    // Advances the millisecond clock by dt seconds.
    void updateTick(float dt);

    BTStatus getStatus() const { return static_cast<BTStatus>(status.load()); }
    uint64_t getTick() const { return tick; }
    const std::string& getAddress() const { return _address; }
    const std::string& getSerialNo() const { return serialNo; }
    BTDeviceDelegate* getDelegate() const { return delegate; }
    // Drawing mode: the device stays inert (never connects, queues nothing).
    void setNoCheck(bool on) { noCheck = on; }
    bool isNoCheck() const { return noCheck; }
    // Drawing mode with an instrument: the no-check device connects, reads
    // and hands its readings to the drawing display (see the top).
    void setDrawingLink(bool on) { drawingLink_ = on; }
    bool hasDrawingLink() const { return drawingLink_; }
    static constexpr const char* EVENT_SEND_BTDATA = "EVENT_SEND_BTDATA";

    // The address of the link last attempted (process-wide; emptied by
    // disconnect()). A new attempt for the same address keeps the status at 0
    // until the hand-shake runs.
    static const std::string& getLastConnectedAddress();
    static void clearLastConnectedAddress();

    // One traffic log line (see the top of this file).
    static void logTraffic(const char* direction, const unsigned char* bytes, int length);

    // The link state, read by other threads.
    std::atomic<int> status{DISCONNECTED};

protected:
    BTDevice() = default;

    // Handles one received byte (cutter).
    void receiveByte(unsigned char byte);

    DeviceDataRepository repository;
    float tickFraction = 0.0f;
    uint64_t tick = 0;
    uint64_t lastAttempt = 0;
    uint64_t attemptStart = 0;
    std::string serialNo;
    std::string _address;
    bool wantsConnection = false;
    bool wait = false;
    BTDeviceDelegate* delegate = nullptr;
    int stxPos = -1;
    int crPos = -1;
    unsigned char buffer[RECEIVE_BUFFER_SIZE] = {};
    int writePos = 0;
    bool noCheck = false;

private:
    void cut();
    void runWanted(int hostStatus, int oldStatus);
    void runUnwanted(int hostStatus, int oldStatus);
    // A lost link or an abandoned attempt: reset, drop the host link, status 0.
    void loseLink(const char* hostState);
    void deliverLine();

    // Inert: drawing mode without its drawing link.
    bool inert() const { return noCheck && !drawingLink_; }

    bool drawingLink_ = false;
    // Set after an overflow: bytes are dropped until the next terminator.
    bool resyncing_ = false;
    bool resyncSawCr_ = false;
};

} // namespace btframework
