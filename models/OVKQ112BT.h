#pragma once
// Instrument model Q112, the installation tester with charging-station tests.
// Its link speaks the framed protocol with length (BT10Device); besides the
// measurement lines it reads and writes the instrument's settings block
// (OVKQ112BTSetupData) with the commands of InstallationSettingsCodec.
//
// A settings transfer, in steps:
//   1. readAll / applyAll / applyDatetime open the busy display ("waiting",
//      rotation locked) and queue B3 "1", the commands, B3 "0".
//   2. Each reply comes back through onReceived. A read reply stores its
//      command's fields into editedSetup; an acknowledgement ("0") copies the
//      written fields into confirmedSetup.
//   3. The BP reply ends the transfer. A read is complete only when every
//      reply of it was stored; a write only when every command was
//      acknowledged. Then the notice or toast of success is given.
// A reply refused (too short, not a number, too large) or of the wrong kind
// (an acknowledgement during a read, data during a write), a lost link or
// a command the link gave up (unanswered for BT10Device::GIVE_UP_MS; a
// download is not resumed for it), or the user giving the wait up ends the
// transfer as failed: the busy display
// goes, the error becomes the notice, and nothing is reported complete.
//
// applyAll on settings never read from the instrument (nor loaded from a
// named set) is refused with NeedsConfirmation unless the caller passes
// confirmed = true after asking the user, so the defaults never silently
// overwrite the instrument's settings.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/BTStatus.h"
#include "models/InstallationTester.h"
#include "models/OVKQ112BTDisplay.h"
#include "models/OVKQ112BTSetupData.h"
#include "models/RangeLimit.h"
#include "widgets/ModalSelectionDelegate.h"

namespace btframework {
class BT10Device;
class BTData;
} // namespace btframework

class OVKQ112BTSetupView;

class OVKQ112BT : public InstallationTester, public btframework::ModalSelectionDelegate {
public:
    static constexpr const char* EVENT_INIT_SETTINGVIEW = "EVENT_INIT_SETTINGVIEW";
    static constexpr const char* WAITING_NAME = "waiting";
    static constexpr int RANGE_COUNT = 8;

    enum class Transfer { None, Reading, Writing, Clock, Download };
    // Records one download can address (indexes 000 to 999).
    static constexpr int MAX_DOWNLOAD = 1000;
    // Requests for one record whose echo comes back wrong before the download ends.
    static constexpr int MAX_ECHO_RETRIES = 3;
    enum class Outcome { None, Busy, Complete, Failed, NeedsConfirmation };

    static OVKQ112BT* create() { return createModel<OVKQ112BT>(); }
    OVKQ112BT();
    bool init();
    ~OVKQ112BT() override;

    bool hasSetupView(bool askedByRangeSetup) override { return !askedByRangeSetup; }
    bool isMinMaxEnabled() override { return true; }
    bool readySetup() override { return setupReady; }
    void onBeginTransaction(bool notReport) override;
    void onEndTransaction() override {}
    void onSuspendTransaction() override {}
    void onResumeTransaction() override {}
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    void onStatusChaged(btframework::BTStatus oldStatus, btframework::BTStatus newStatus) override;
    void onReceived(const std::string& code, const std::string& data) override;

    // Settings exchange.
    bool readAll();
    Outcome applyAll(bool confirmed = false);
    bool applyDatetime();
    void initSettupData();
    void refreshItems();
    void openWaitDisp();
    void closeWaitDisp();

    // Memory download, in steps:
    //   1. startDownload: busy display, B3 "1", B5 (the count).
    //   2. The B5 reply: 0 ends at once, creating nothing; a count above 1,000
    //      downloads the first 1,000; otherwise B6 "000".
    //   3. Each B6 reply whose first three characters echo the index asked
    //      for is one record (the text after the echo); a wrong echo asks
    //      again, at most MAX_ECHO_RETRIES times, then the download ends with
    //      what it has, as failed.
    //   4. After the last record: B3 "0", busy display gone, Complete.
    // A link lost before the count is known ends the download (failed, nothing
    // kept); one lost while collecting keeps the records and the index, and
    // the next connection resumes with B3 "1" and B5; giving up the wait ends
    // it with what was collected.
    // Each record is converted (_convertForSave). CSV: the first record that
    // converts creates the new data set, so a download that stores nothing
    // leaves no empty set; at the end the set is written and read back.
    // ".mrv2": the lines are collected after the header and the file is
    // written whole (atomically, by the host) only when the download is
    // complete. Then the lists are refreshed and a box names the file.
    bool startDownload(int format);
    const std::vector<std::string>& getDownloadedRecords() const { return downloadRecords_; }
    int getDownloadCount() const { return downloadCount; }
    int getDownloadIndex() const { return downloadIndex; }

    // Memory records to CSV records (format 0) or ".mrv2" lines (any other),
    // empty for a record that gives nothing (OVKQ112BTMemoryRecord).
    std::string _convertForSave(int format, const std::string& reply);
    std::string _convertForSaveCSV(const std::vector<std::string>& fields);
    std::string _convertForSaveMRV2(const std::vector<std::string>& fields);
    // Full path of the data set or ".mrv2" file the last download wrote; "" none.
    const std::string& getDownloadedPath() const { return downloadedPath_; }

    // The device setup view (OVKQ112BTSetupView): built into the screen's
    // list; its taps, the program-step and download-format choosers.
    void createDeviceSetupView(engine::ui::ListView* list, btframework::SettingData* settings, bool flag) override;
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    int getSelectionCount(const btframework::ModalSelection* selection) override;
    std::string getSelectionText(const btframework::ModalSelection* selection, int index) override;
    int getSelectionIndex(const btframework::ModalSelection* selection) override;
    void setSelectionIndex(const btframework::ModalSelection* selection, int index) override;
    void onChangeSelectionIndex(const btframework::ModalSelection*, int) override {}
    OVKQ112BTSetupView* getSetupView() const { return view_; }

    // Where toasts go; the screens set it (the model cannot reach them). Null: log only.
    static void setToastSink(std::function<void(const std::string&)> sink);

    const OVKQ112BTSetupData& getEditedSetup() const { return editedSetup; }
    OVKQ112BTSetupData& editSetup() { return editedSetup; }
    const OVKQ112BTSetupData& getConfirmedSetup() const { return confirmedSetup; }
    // Named sets (OVKQ112BTSetupStore): saving stores editedSetup under the
    // slot (toast "Q112.message7"); loading replaces the stored part of
    // editedSetup, copies it whole into confirmedSetup, counts as known
    // settings and rebuilds the view with the notice "Q112.message6".
    bool saveSetupData(int slot, const std::string& title);
    bool loadSetupData(int slot);
    bool hasInstrumentSettings() const { return settingsKnown_; }
    Transfer getTransfer() const { return transfer_; }
    Outcome getOutcome() const { return outcome_; }
    const std::string& getTransferError() const { return transferError_; }
    // The notice the setup view shows once; taking it clears it.
    std::string takePendingNotice();
    const std::string& getPendingNotice() const { return pendingNotice; }
    // The range limits of the range ids 100 to 160 and 200, in that order.
    const std::array<RangeLimit, RANGE_COUNT>& getRangeCache() const { return rangeCache; }
    btframework::BT10Device* getDevice() const { return device; }

    // --- Records, data file body, data lists, drawing records ------------------
    // InstallationTester with Q112's tables: line and record formats in
    // OVKQ112BTRecords.h (record fields: its Field).
    // 1.5 times the height for a drawing record of the RCD auto sequence.
    virtual float getDrawingDataListHeight(const std::vector<std::string>& fields, float height);

    // --- Measurement windows (OVKQ112BTWindows.cpp) ------------------------------
    // updateMeasWindow runs every per-Function window below in this order;
    // each shows its rows for its own Function and removes them for any
    // other (InstallationWindow tells the steps).
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoMark) override;
    // The main plate's text as last shown; "" for "ELB AUTO" and for a
    // record without a Function.
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;
    // Ranks the continuity and insulation readings (InstallationValueParser).
    static float toFloat(const std::string& value, const std::string& unit);

    using WindowFields = InstallationWindow::Fields;
    using WindowUpdater = InstallationWindow::Updater;
    WindowUpdater _VOLTS_updateMeasWindow;
    WindowUpdater _EV_VOLTS_updateMeasWindow;
    WindowUpdater _PHASE_updateMeasWindow;
    WindowUpdater _EARTH_updateMeasWindow;
    WindowUpdater _EV_EARTH_updateMeasWindow;
    WindowUpdater _CONT_updateMeasWindow;
    WindowUpdater _INSU_updateMeasWindow;
    WindowUpdater _EV_INSU_updateMeasWindow;
    WindowUpdater _SPD_updateMeasWindow;
    WindowUpdater _RCD_updateMeasWindow;
    WindowUpdater _RCD_AUTO_updateMeasWindow;
    WindowUpdater _RCD_AUTO0_updateMeasWindow;
    WindowUpdater _RCD_AUTO180_updateMeasWindow;
    WindowUpdater _EV_RCD_AUTO0_updateMeasWindow;
    WindowUpdater _EV_RCD_AUTO180_updateMeasWindow;
    WindowUpdater _EV_CPLT_updateMeasWindow;
    WindowUpdater _EV_LOCK_updateMeasWindow;
    // Record display (OVKQ112BTDisplay): the face of one record, rebuilt on
    // every frame; timeStep advances the face's animations.
    engine::Node* createDisplay(const std::string& record, bool measuring, float timeStep) override;
    OVKQ112BTDisplay& display() { return display_; }

private:
    // The limit of a range code (100..160, 200); null for another code.
    const RangeLimit* rangeEntry(int code) const;

    void downloadReply(const std::string& code, const std::string& data);
    void requestRecord();
    // The busy display's bar and its count of records come so far.
    void showDownloadProgress();
    // A failed or given-up CSV download keeps the data set of the records
    // read so far, and its notice says so after the error.
    void endDownload(Outcome result, const std::string& error, bool linkLost = false);
    // "The records read so far were kept in", the folder and name, "3 of 10 records".
    static std::string keptRecordsText(const std::string& name, std::size_t held, int announced);
    void beginDownloadTarget();
    void storeDownloaded(const std::string& line);
    void writeDownloadTarget(bool complete);
    void settingsReply(const SettingsCommand& cmd, const std::string& data);
    bool beginTransfer(Transfer kind);
    void finishTransfer();
    // Ends the transfer as failed; linkLost: the link (and its queue) is gone.
    void failTransfer(const std::string& error, bool linkLost = false);
    void toast(const std::string& text);
    void sendCommand(const std::string& code, const std::string& parameter);

    bool setupReady = false;
    OVKQ112BTSetupData confirmedSetup;
    OVKQ112BTSetupData editedSetup;
    OVKQ112BTSetupData readSetup_;             // what a read collects until it completes
    btframework::BT10Device* device = nullptr; // retained while kept
    std::string pendingNotice;
    std::int32_t downloadFormat = 0, downloadCount = 0, downloadIndex = 0;
    std::string downloadText;
    btframework::BTData* downloadTarget = nullptr;
    std::string downloadPath, downloadName;
    std::array<RangeLimit, RANGE_COUNT> rangeCache{};
    std::vector<std::string> downloadRecords_;
    int echoRetries_ = 0;
    bool recordArrived_ = false; // the record at downloadIndex is in
    std::string downloadedPath_;
    OVKQ112BTSetupView* view_ = nullptr; // owned

    bool settingsKnown_ = false; // read complete or a named set loaded
    Transfer transfer_ = Transfer::None;
    Outcome outcome_ = Outcome::None;
    std::size_t repliesSeen_ = 0;
    std::string transferError_;

    OVKQ112BTDisplay display_;
};
