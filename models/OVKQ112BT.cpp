#include "models/OVKQ112BT.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/AppShell.h"
#include "core/BT10Device.h"
#include "core/BTDataManager.h"
#include "core/BTDataRipository.h"
#include "core/LocalizedString.h"
#include "core/NativeInterface.h"
#include "core/StringUtils.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "models/InstallationCsvBody.h"
#include "models/InstallationDataList.h"
#include "models/InstallationLineConverter.h"
#include "models/OVKQ112BTCsvHeaders.h"
#include "models/OVKQ112BTMemoryRecord.h"
#include "models/OVKQ112BTRecords.h"
#include "models/OVKQ112BTSetupStore.h"
#include "models/OVKQ112BTSetupView.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"
#include "widgets/ModalSelection.h"

namespace {

using Codec = InstallationSettingsCodec;

// Upper limits of the range cache's bounds, per common range id.
struct RangeLimitRow {
    int id;
    double limit;
};
// Row i sets up rangeCache[i] in onBeginTransaction, so the order of the rows matters and the id
// is not a lookup key. A table with too few rows still compiles and leaves the missing ones with
// id 0 and limit 0.
constexpr RangeLimitRow RANGE_LIMITS[OVKQ112BT::RANGE_COUNT] = {
    {100, 209.95}, {110, 209.95},  {120, 209.95},  {130, 209.95},
    {140, 209.95}, {150, 1049.05}, {160, 2099.05}, {200, 2099.05},
};

// Settings written by applyAll: every command of the table that is written.
constexpr const char* LAST_CODE = "BP";

// The function-local static is made on first use and shared by all objects of the class. It starts
// as an empty function, which toast tests for before calling it.
std::function<void(const std::string&)>& toastSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::string text(const char* key, const char* fallback) {
    return btframework::LocalizedString::getString(key, fallback);
}

} // namespace

OVKQ112BT::OVKQ112BT()
    : InstallationTester(
          {"Q112", "OVKQ112BT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status"},
          OVKQ112BTRecords::tables()) {}

bool OVKQ112BT::init() {
    if (!view_) view_ = new OVKQ112BTSetupView(this);
    return MeterModel::init();
}

// device and downloadTarget are reference counted and hold one retain each, given back here; view_
// is a plain object owned through its pointer.
OVKQ112BT::~OVKQ112BT() {
    if (device) device->release();
    if (downloadTarget) downloadTarget->release();
    delete view_;
}

void OVKQ112BT::setToastSink(std::function<void(const std::string&)> sink) { toastSink() = std::move(sink); }

void OVKQ112BT::onBeginTransaction(bool notReport) {
    for (int i = 0; i < RANGE_COUNT; ++i)
        rangeCache[std::size_t(i)].begin(notReport, RANGE_LIMITS[i].id, RANGE_LIMITS[i].limit);
}

// A new link starts with nothing known about the instrument: both setup blocks go back to defaults
// and settingsKnown_ is cleared, so applyAll asks for confirmation until settings have been read
// or loaded from a slot.
btframework::BTDevice* OVKQ112BT::createDevice(std::string& serialNo, std::string& address) {
    setupReady = true;
    editedSetup = OVKQ112BTSetupData::defaults();
    confirmedSetup = OVKQ112BTSetupData::defaults();
    settingsKnown_ = false;
    transfer_ = Transfer::None;
    outcome_ = Outcome::None;
    // The previous link's reference is given back before the pointer is overwritten; the retain
    // below gives the new link the reference that a later call or the destructor releases.
    if (device) device->release();
    device = btframework::BT10Device::create(this, serialNo, address);
    if (device) device->retain();
    return device;
}

// A download can outlive a lost link once its record count is known; every other transfer fails
// with the link.
void OVKQ112BT::onStatusChaged(btframework::BTStatus, btframework::BTStatus newStatus) {
    // A link dropped because a command went unanswered ends the transfer: a
    // resumed download would only ask again for what is never answered.
    const std::string givenUp =
        device && newStatus == btframework::DISCONNECTED ? device->getGivenUpCommand() : std::string();
    if (!givenUp.empty() && transfer_ != Transfer::None) {
        const std::string error = text("Q112.noAnswer", "The instrument did not answer: ") + givenUp;
        // A download has to end through endDownload, which first saves what was collected and
        // resets the download state, and then calls failTransfer itself.
        if (transfer_ == Transfer::Download) {
            endDownload(Outcome::Failed, error, true);
        } else {
            failTransfer(error, true);
        }
        return;
    }
    if (transfer_ == Transfer::Download) {
        // A count of 0 means that the B5 reply has not come yet, so there is no position to resume
        // from.
        if (newStatus == btframework::DISCONNECTED && downloadCount == 0) {
            endDownload(Outcome::Failed, text("Q112.linkLost", "The link to the instrument was lost."), true);
        } else if (newStatus == btframework::CONNECTED && downloadCount != 0) {
            // Resumes after a reconnect. downloadIndex was kept, so the reply to B5 leads straight
            // to the next missing record: if the link dropped while record 40 was awaited, "040"
            // is asked for again.
            sendCommand("B3", "1");
            sendCommand("B5", "");
        }
        return;
    }
    if (newStatus == btframework::DISCONNECTED && transfer_ != Transfer::None)
        failTransfer(text("Q112.linkLost", "The link to the instrument was lost."), true);
}

void OVKQ112BT::onReceived(const std::string& code, const std::string& data) {
    engine::log("[rcv] %s:%s", code.c_str(), data.c_str());
    if (code.size() != 2) return;
    // B5 (record count) and B6 (one record) are handled apart from the settings table and are
    // dropped when no download is running, for example when they arrive after it was given up.
    if (code == "B5" || code == "B6") {
        if (transfer_ == Transfer::Download) downloadReply(code, data);
        return;
    }
    if (code == "BB") {
        if (transfer_ != Transfer::Clock) return;
        toast(text("Q112.message1", "The instrument's clock was set."));
        finishTransfer();
        return;
    }
    // Codes the table does not know give a null pointer and are ignored.
    if (const SettingsCommand* cmd = OVKQ112BTSetupData::command(code)) settingsReply(*cmd, data);
}

void OVKQ112BT::settingsReply(const SettingsCommand& cmd, const std::string& data) {
    const std::string code = cmd.code;
    if (transfer_ == Transfer::Reading) {
        if (data.size() < 2) {
            failTransfer(text("Q112.readError", "The instrument's reply was refused: ") + code + " \"" + data + "\"");
            return;
        }
        const auto result = Codec::storeReply(cmd, data, readSetup_.bytes.data(), readSetup_.bytes.size());
        if (result != Codec::ReplyResult::Stored) {
            const Codec::Reason reason = Codec::reasonOf(result);
            failTransfer(text("Q112.readError", "The instrument's reply was refused: ") + code + " (" +
                         text(reason.key, reason.fallback) + ")");
            return;
        }
        ++repliesSeen_;
        if (code != LAST_CODE) return;
        std::size_t expected = OVKQ112BTSetupData::commands().size();
        if (repliesSeen_ != expected) {
            failTransfer(text("Q112.readIncomplete", "The settings were not read completely."));
            return;
        }
        editedSetup = readSetup_;
        confirmedSetup = readSetup_;
        setupReady = true;
        settingsKnown_ = true;
        pendingNotice = text("Q112.message2", "The settings were read from the instrument.");
        transfer_ = Transfer::None;
        outcome_ = Outcome::Complete;
        refreshItems();
    } else if (transfer_ == Transfer::Writing) {
        if (data != "0") {
            failTransfer(text("Q112.writeError", "The instrument did not accept the settings: ") + code + " \"" + data +
                         "\"");
            return;
        }
        Codec::copyFields(cmd, editedSetup.bytes.data(), confirmedSetup.bytes.data());
        ++repliesSeen_;
        if (code != LAST_CODE) return;
        std::size_t expected = 0;
        for (const SettingsCommand& c : OVKQ112BTSetupData::commands()) expected += c.written;
        if (repliesSeen_ != expected) {
            failTransfer(text("Q112.writeIncomplete", "The settings were not written completely."));
            return;
        }
        toast(text("Q112.message3", "The settings were written to the instrument."));
        finishTransfer();
    }
    // Outside a transfer a reply belongs to nothing and is ignored.
}

// Claims the single transfer slot. With no device or with another transfer running it returns
// false and changes nothing, so callers must reset their own state only after it succeeds.
bool OVKQ112BT::beginTransfer(Transfer kind) {
    if (!device || transfer_ != Transfer::None) return false;
    transfer_ = kind;
    outcome_ = Outcome::Busy;
    repliesSeen_ = 0;
    transferError_.clear();
    openWaitDisp();
    return true;
}

void OVKQ112BT::finishTransfer() {
    transfer_ = Transfer::None;
    outcome_ = Outcome::Complete;
    closeWaitDisp();
}

void OVKQ112BT::failTransfer(const std::string& error, bool linkLost) {
    engine::log("[Q112] transfer failed: %s", error.c_str());
    // Remembered because transfer_ is cleared next, while the choice of the closing command below
    // still depends on the kind.
    const Transfer failed = transfer_;
    transfer_ = Transfer::None;
    outcome_ = Outcome::Failed;
    transferError_ = error;
    // Nothing the failed transfer queued goes out or is counted by the next
    // one; a transfer the instrument was told of is ended there.
    if (device) {
        // The queue is emptied before the closing command is sent; the other way round, the cancel
        // could take that command with it. A clock transfer is left out because applyDatetime
        // never sends the opening B3 "1".
        device->cancelCommands();
        if (!linkLost && failed != Transfer::Clock && device->getStatus() == btframework::CONNECTED)
            sendCommand("B3", "0");
    }
    // The view is rebuilt from the user's block at once and shows the failure.
    pendingNotice = error;
    // Closes the wait display as well, so no separate call is needed.
    refreshItems();
}

void OVKQ112BT::sendCommand(const std::string& code, const std::string& parameter) {
    if (device) device->send(code, parameter);
}

// Queues a query, parameter "9", for every command of the table, between B3 "1" and B3 "0". It
// returns at once; the result is settled in settingsReply.
bool OVKQ112BT::readAll() {
    if (!beginTransfer(Transfer::Reading)) return false;
    // Replies go into a scratch block, taken whole only when the read completes.
    readSetup_ = editedSetup;
    sendCommand("B3", "1");
    for (const SettingsCommand& c : OVKQ112BTSetupData::commands()) sendCommand(c.code, "9");
    sendCommand("B3", "0");
    return true;
}

// Returns NeedsConfirmation and sends nothing while the instrument's settings are unknown, since a
// write would replace them unseen. Otherwise it returns Busy once the commands are queued, or
// Failed if no transfer could begin; in that last case outcome_ keeps the state of the transfer
// already running.
OVKQ112BT::Outcome OVKQ112BT::applyAll(bool confirmed) {
    if (!settingsKnown_ && !confirmed) {
        outcome_ = Outcome::NeedsConfirmation;
        return outcome_;
    }
    if (!beginTransfer(Transfer::Writing)) return Outcome::Failed;
    sendCommand("B3", "1");
    for (const SettingsCommand& c : OVKQ112BTSetupData::commands()) {
        if (c.written) sendCommand(c.code, Codec::writeParameter(c, editedSetup.bytes.data()));
    }
    sendCommand("B3", "0");
    return outcome_;
}

bool OVKQ112BT::applyDatetime() {
    if (!beginTransfer(Transfer::Clock)) return false;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[40];
    // Builds 16 characters: a 0, the four-digit year, two digits each for month, day, hour, minute
    // and second, and a closing comma. tm_year counts from 1900 and tm_mon from 0, hence the
    // additions; five past nine and seven seconds gives "090507".
    std::snprintf(buf, sizeof buf, "0%d%02d%02d%02d%02d%02d,", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    sendCommand("BB", buf);
    return true;
}

// Format 0 collects the records in a CSV data set, any other value in one MRV2 text. Only the
// count is asked for here; downloadReply requests the records one by one.
bool OVKQ112BT::startDownload(int format) {
    if (!beginTransfer(Transfer::Download)) return false;
    downloadFormat = format;
    downloadCount = 0;
    downloadIndex = 0;
    engine::safeRelease(downloadTarget); // one an abandoned download left
    downloadTarget = nullptr;
    downloadText.clear();
    downloadRecords_.clear();
    echoRetries_ = 0;
    sendCommand("B3", "1");
    sendCommand("B5", "");
    return true;
}

void OVKQ112BT::requestRecord() {
    char index[8];
    // Three digits with leading zeros, so index 7 goes out as "007", the same form in which
    // downloadReply expects the echo.
    std::snprintf(index, sizeof index, "%03d", downloadIndex);
    sendCommand("B6", index);
}

void OVKQ112BT::showDownloadProgress() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    auto* busy = scene ? dynamic_cast<btframework::ModalBusy*>(scene->getChildByName(WAITING_NAME)) : nullptr;
    if (!busy || downloadCount <= 0) return;
    // With the count and with each record: 100% when the last one is in.
    busy->setProgress((downloadIndex * 100 + 100) / downloadCount);
    const int arrived = std::min(downloadIndex + (recordArrived_ ? 1 : 0), int(downloadCount));
    busy->setCaption(std::to_string(arrived) + " / " + std::to_string(downloadCount));
}

// Drives the download: a B5 reply sets the count and asks for the record at downloadIndex, and
// each valid B6 reply stores its record and asks for the next, until the index reaches the count.
void OVKQ112BT::downloadReply(const std::string& code, const std::string& data) {
    if (code == "B5") {
        char* end = nullptr;
        const long count = std::strtol(data.c_str(), &end, 10);
        // The whole text must be a number that is not negative, so "12x" or an empty reply counts
        // as 0; larger counts are cut to MAX_DOWNLOAD.
        downloadCount = (data.empty() || *end != '\0' || count < 0) ? 0 : int(std::min<long>(count, MAX_DOWNLOAD));
        if (count > MAX_DOWNLOAD)
            engine::log("[Q112] %ld records announced, the first %d downloaded", count, MAX_DOWNLOAD);
        if (downloadCount == 0 && downloadIndex == 0) {
            endDownload(Outcome::Complete, "");
        } else if (downloadIndex >= downloadCount) {
            endDownload(Outcome::Complete, "");
        } else {
            recordArrived_ = false;
            showDownloadProgress();
            requestRecord();
            // Done for the first record only: a resumed download that already holds records must
            // keep its text and file name.
            if (downloadIndex == 0) beginDownloadTarget();
        }
        return;
    }
    // B6: the echo of the index asked for, then the record.
    const std::string echo = data.substr(0, 3);
    char* end = nullptr;
    const long index = std::strtol(echo.c_str(), &end, 10);
    // A late or repeated reply must not be stored in place of the record asked for. The length
    // test also refuses an empty echo, which strtol would read as 0 and so take for the first
    // record.
    if (echo.size() != 3 || *end != '\0' || index != downloadIndex) {
        // Counts failures in a row, as a matching echo sets the counter back to 0.
        if (++echoRetries_ > MAX_ECHO_RETRIES) {
            endDownload(Outcome::Failed, text("Q112.downloadError", "The instrument's records could not be read."));
        } else if (downloadIndex < downloadCount) {
            requestRecord();
        }
        return;
    }
    echoRetries_ = 0;
    recordArrived_ = true;
    showDownloadProgress();
    // downloadRecords_ keeps the record without its three-digit echo, whereas the converter below
    // receives the full reply, echo included.
    if (data.size() > 3) downloadRecords_.push_back(data.substr(3));
    storeDownloaded(_convertForSave(downloadFormat, data));
    // Advances even when the conversion rejected the record, so one unusable record does not hold
    // up the rest.
    ++downloadIndex;
    if (downloadIndex < downloadCount) {
        requestRecord();
    } else {
        endDownload(Outcome::Complete, "");
    }
}

void OVKQ112BT::endDownload(Outcome result, const std::string& error, bool linkLost) {
    // Records were announced, in this connection or before a resume.
    const bool counted = downloadCount != 0 || downloadIndex != 0;
    const int announced = downloadCount;
    writeDownloadTarget(result == Outcome::Complete);
    const std::size_t held =
        downloadTarget && !downloadedPath_.empty() ? downloadTarget->getRepogitory()->size() : std::size_t(0);
    if (result != Outcome::Failed) sendCommand("B3", "0"); // a failure ends it in failTransfer
    downloadCount = 0;
    downloadIndex = 0;
    if (downloadTarget) downloadTarget->release();
    downloadTarget = nullptr;
    downloadText.clear();
    const std::string shown = downloadName;
    downloadName.clear();
    downloadPath.clear();
    echoRetries_ = 0;
    if (result == Outcome::Failed) {
        // A data set that holds what was read stays listed: the notice names it.
        failTransfer(held ? error + "\n" + keptRecordsText(shown, held, announced) : error, linkLost);
        return;
    }
    finishTransfer();
    if (!counted) return; // nothing stored in the instrument: nothing made, nothing to say
    std::string message =
        shown.empty() ? text("Q112.item.dl.none", "No stored result could be converted.")
                      : text("Q112.item.dl.comp", "The memory was downloaded.") + std::string("\nQ112/\n・") + shown;
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        if (auto* box = btframework::MessageBox::create(message, text("scene.confirm", "Confirm"), 0x40, nullptr))
            scene->addChild(box, 100);
    }
}

std::string OVKQ112BT::keptRecordsText(const std::string& name, std::size_t held, int announced) {
    std::string count = text("Q112.item.dl.held", "%1 of %2 records");
    count = replaceFirst(replaceFirst(count, "%1", std::to_string(held)), "%2", std::to_string(announced));
    return text("Q112.item.dl.kept", "The records read so far were kept in") + "\nQ112/\n・" + name + "\n" + count;
}

void OVKQ112BT::beginDownloadTarget() {
    // CSV: the data set is made with its first record (storeDownloaded).
    if (downloadFormat == 0) return;
    // The app's clock, as the CSV names use, so that simulated time names files too.
    const std::tm t = engine::Clock::localTime();
    downloadText = OVKQ112BTMemoryRecord::mrv2Header(t);
    downloadName = OVKQ112BTMemoryRecord::mrv2FileName(t);
    downloadPath = btframework::BTDataManager::getInstance(false)->getStorageRoot() + modelID + "/" + downloadName;
}

// Adds one converted record to the target: a CRLF-ended line of the MRV2 text, or an entry of the
// CSV data set, which reaches the disk only in writeDownloadTarget.
void OVKQ112BT::storeDownloaded(const std::string& line) {
    if (line.empty()) return; // a record the conversion rejects is skipped
    if (downloadFormat != 0) {
        downloadText += line + OVKQ112BTMemoryRecord::CRLF;
        return;
    }
    if (!downloadTarget) {
        std::string id = modelID, name = modelName;
        std::string serial = device ? device->getSerialNo() : std::string();
        std::string address = device ? device->getAddress() : std::string();
        // Made only when a usable record exists, so a download without one leaves no empty data
        // set behind.
        downloadTarget = btframework::BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 0);
        if (!downloadTarget) {
            engine::log("[Q112] the downloaded data set could not be made");
            return;
        }
        downloadTarget->retain();
        downloadName = downloadTarget->getName();
    }
    downloadTarget->getRepogitory()->push_back(line);
}

// The two formats differ when a download breaks off: a CSV data set is saved with the records it
// has, an MRV2 file is written only if complete. downloadedPath_ stays empty unless something was
// written.
void OVKQ112BT::writeDownloadTarget(bool complete) {
    downloadedPath_.clear();
    if (downloadTarget) {
        // What was collected is kept even when the download did not finish.
        if (downloadTarget->flashToDisk()) {
            downloadTarget->load();
            downloadedPath_ = downloadTarget->getCsvFilePath();
        } else {
            engine::log("[Q112] the downloaded data set could not be written");
        }
        btframework::BTDataManager::getInstance(false)->refreshAll();
    } else if (downloadFormat != 0 && complete && !downloadText.empty() && !downloadPath.empty()) {
        btframework::NativeInterface::writeToFile(downloadText, downloadPath);
        btframework::NativeInterface::syncFile(downloadPath);
        downloadedPath_ = downloadPath;
        btframework::BTDataManager::getInstance(false)->refreshAll();
    }
}

std::string OVKQ112BT::_convertForSave(int format, const std::string& reply) {
    std::vector<std::string> fields;
    btframework::StringUtils::split(reply, ",", fields);
    return format == 0 ? _convertForSaveCSV(fields) : _convertForSaveMRV2(fields);
}

std::string OVKQ112BT::_convertForSaveCSV(const std::vector<std::string>& fields) {
    return OVKQ112BTMemoryRecord::toCsv(fields, device ? device->getSerialNo() : std::string());
}

std::string OVKQ112BT::_convertForSaveMRV2(const std::vector<std::string>& fields) {
    return OVKQ112BTMemoryRecord::toMrv2(fields);
}

// settingsKnown_ is left alone: going back to defaults says nothing about the instrument, so
// applyAll still asks if it would have asked before.
void OVKQ112BT::initSettupData() {
    editedSetup = OVKQ112BTSetupData::defaults();
    confirmedSetup = OVKQ112BTSetupData::defaults();
    pendingNotice = text("Q112.message8", "The settings were reset to their defaults.");
    refreshItems();
}

bool OVKQ112BT::saveSetupData(int slot, const std::string& title) {
    if (!OVKQ112BTSetupStore::save(slot, title, editedSetup)) return false;
    toast(text("Q112.message7", "The settings were saved."));
    return true;
}

bool OVKQ112BT::loadSetupData(int slot) {
    // Loads into a copy, so a slot that cannot be loaded leaves the current edits unchanged.
    OVKQ112BTSetupData block = editedSetup;
    if (!OVKQ112BTSetupStore::load(slot, block)) return false;
    editedSetup = block;
    confirmedSetup = editedSetup;
    // Loaded settings count as known, so applyAll writes them without asking for confirmation.
    settingsKnown_ = true;
    pendingNotice = text("Q112.message6", "The saved settings were loaded.");
    refreshItems();
    return true;
}

// Swapping empties the stored notice, so each one is handed out once even if the view is rebuilt
// several times.
std::string OVKQ112BT::takePendingNotice() {
    std::string notice;
    notice.swap(pendingNotice);
    return notice;
}

void OVKQ112BT::refreshItems() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_INIT_SETTINGVIEW);
    closeWaitDisp();
}

void OVKQ112BT::openWaitDisp() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene) {
        if (auto* busy = btframework::ModalBusy::create()) {
            busy->setName(WAITING_NAME);
            // Giving the wait up ends the transfer as failed.
            busy->setWayOut(btframework::ModalBusy::WAY_OUT_DELAY, [this] {
                // The transfer may have changed or ended since the display was opened, so its kind
                // is looked up when the user gives up; with none running, nothing happens.
                if (transfer_ == Transfer::Download) {
                    endDownload(Outcome::Failed, text("Q112.gaveUp", "The transfer was given up."));
                } else if (transfer_ != Transfer::None) {
                    failTransfer(text("Q112.gaveUp", "The transfer was given up."));
                }
            });
            scene->addChild(busy, 10);
        }
    }
    AppShell::lockRotation(btframework::LOCK_NONE);
}

void OVKQ112BT::closeWaitDisp() {
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->removeChildByName(WAITING_NAME, true);
    AppShell::unlockRotation();
}

void OVKQ112BT::toast(const std::string& message) {
    engine::log("[toast] %s", message.c_str());
    if (toastSink()) toastSink()(message);
}

// --- Records, data file body, data lists, drawing records ----------------------------

float OVKQ112BT::getDrawingDataListHeight(const std::vector<std::string>& fields, float height) {
    return fields.size() > Drawing::FUNCTION && contains(fields[Drawing::FUNCTION], "ELB AUTO") ? height * 1.5f
                                                                                                : height;
}

// --- device setup view ---------------------------------------------------------------------------

void OVKQ112BT::createDeviceSetupView(engine::ui::ListView* list, btframework::SettingData*, bool) {
    // Relies on init having created view_; the touch and selection methods below do too.
    view_->build(list);
}

void OVKQ112BT::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    view_->onTouch(sender, type);
}

// One set of selection methods serves every setting: the tag of the selection tells the view which
// one is meant. A null selection gives 0 or an empty text, and setting an index on it does
// nothing.
int OVKQ112BT::getSelectionCount(const btframework::ModalSelection* selection) {
    return selection ? view_->getSelectionCount(selection->getTag()) : 0;
}

std::string OVKQ112BT::getSelectionText(const btframework::ModalSelection* selection, int index) {
    return selection ? view_->getSelectionText(selection->getTag(), index) : "";
}

int OVKQ112BT::getSelectionIndex(const btframework::ModalSelection* selection) {
    return selection ? view_->getSelectionIndex(selection->getTag()) : 0;
}

void OVKQ112BT::setSelectionIndex(const btframework::ModalSelection* selection, int index) {
    if (selection) view_->setSelectionIndex(selection->getTag(), index);
}

// --- Record display ------------------------------------------------------------------

engine::Node* OVKQ112BT::createDisplay(const std::string& record, bool, float timeStep) {
    // The unnamed flag is not passed on, so the picture depends on the record and the time step
    // alone.
    return display_.create(record, timeStep);
}
