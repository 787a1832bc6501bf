#include "core/BTContext.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "core/BTData.h"
#include "core/BTDevice.h"
#include "core/CommonUtils.h"
#include "core/DrawingDocument.h"
#include "core/DrawingRecordLayout.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/SettingData.h"
#include "core/StringUtils.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"

namespace btframework {

namespace {

const char* const Q111 = "DEDA111ZO";
const char* const SAVE_STR = "meas.save_str";
const char* const MEAS_FUNC = "meas.func";

BTContext*& instance() {
    static BTContext* context = nullptr;
    return context;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Monotonic microseconds for interval logging. Under the engine's fake clock
// (tests) that clock stands in, so logging can be driven step by step.
int64_t monotonicUs() {
    if (engine::Clock::isFake()) return engine::Clock::realtimeUs();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A Q111 record worth saving: long enough, with a sixth field that is not empty.
bool hasSixthField(const std::string& record) {
    std::vector<std::string> fields;
    StringUtils::split(record, ",", fields);
    return fields.size() >= 6 && !fields[5].empty();
}

} // namespace

// The exit handler is registered from a static initialiser, so it is added once even when the
// context is destroyed and made again. Deleting null does nothing, so the handler may run after an
// explicit destroyInstance.
BTContext* BTContext::getInstance() {
    if (!instance()) {
        instance() = new BTContext();
        static const bool cleanup = [] {
            std::atexit([] { destroyInstance(); });
            return true;
        }();
        (void)cleanup;
    }
    return instance();
}

void BTContext::destroyInstance() {
    delete instance();
    instance() = nullptr;
}

// Gives back the references this object retained. The model is only pointed at, so it is not
// released here.
BTContext::~BTContext() {
    clearDrawingItems();
    engine::safeRelease(settingsSet_);
    engine::safeRelease(device);
    engine::safeRelease(data);
}

// The two lists hold the same objects under two types, since DrawingFileItem is incomplete here
// and cannot be converted to Ref. New items are retained before old ones are released: an item in
// both lists could otherwise drop to zero references and be freed in between.
void BTContext::holdDrawingItems(std::vector<drawing::DrawingFileItem*> items, std::vector<engine::Ref*> refs) {
    for (engine::Ref* ref : refs)
        if (ref) ref->retain();
    for (engine::Ref* ref : drawingItemRefs_)
        if (ref) ref->release();
    drawingItems_ = std::move(items);
    drawingItemRefs_ = std::move(refs);
}

void BTContext::setSettingsSet(SettingData* set) { engine::assignRetained(settingsSet_, set); }

int64_t BTContext::getTickUs() { return engine::Clock::realtimeUs(); }

// A name without a hyphen comes back whole, because find then gives npos and substr takes
// everything.
std::string BTContext::getModelName(std::string& name) { return name.substr(0, name.find('-')); }

// Preference keys depend on the mode and the current model, so the same setting is kept separately
// for each model and for drawing mode. Outside drawing mode a model must be set, or the prefix is
// empty.
std::string BTContext::settingsPrefix() const {
    if (deviceNoCheck) return "drawing";
    return model ? model->modelID : std::string();
}

// False without a data set, so the branches for one special model are skipped then.
bool BTContext::isDataModel(const char* name) const { return data && data->getModelName() == name; }

bool BTContext::beginTransaction(BTData* set, int returnCode) {
    if (state != NONE || !set) return false;
    state = RUNNING;
    latest.clear();

    std::string modelName = set->getModelName();
    std::string serial = set->getSerialNo();
    std::string address = set->getAddress();
    std::tm now = engine::Clock::localTime();

    // The model has to be found before the column and buzzer settings are loaded below, since
    // settingsPrefix builds their keys from its modelID.
    model = ModelManager::getModel(modelName);
    if (model) model->onBeginTransaction(set->getModelID() != "report");

    // The tm fields count years from 1900 and months from 0, so tm_year 100 with tm_mon 0 starts
    // the text with "2000/01/". The closing comma is part of the stored text.
    beginTime = StringUtils::format("%d/%02d/%02d-%02d:%02d:%02d,", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                                    now.tm_hour, now.tm_min, now.tm_sec);
    mode = returnCode;
    leaveState = LINK_IN_USE;
    engine::assignRetained(data, set);

    visibleColumns = loadHeaderVisible();
    beep = false;

    tickUs = getTickUs();
    interval = -1;
    buzzerOn = CommonUtils::getKeyValueforString(settingsPrefix() + ".buzzer", "") != "off";

    if (!address.empty()) {
        // Drops the reference to the previous device before a new one is made; without a model the
        // field then stays null.
        engine::safeRelease(device);
        device = nullptr;
        if (model) {
            device = model->createDevice(serial, address);
            if (device) {
                // The no-check flag is set before connect, so that the device already has it when
                // it is asked to connect. The retain keeps the device alive between polls and is
                // balanced by the release above or in the destructor.
                device->setNoCheck(deviceNoCheck);
                device->retain();
                device->connect();
            }
        }
    }
    // Reads the file's records into memory. A later flash writes the file from that list, so a
    // reading appended to an unloaded list would replace the earlier records instead of following
    // them.
    data->load();
    return true;
}

// Disconnecting takes time: LEAVING becomes LEFT in a later poll, once the device reports
// DISCONNECTED. Without a device there is nothing to wait for. The first check keeps a suspended
// transaction that is then ended from disconnecting twice.
void BTContext::askDeviceToLeave() {
    if (leaveState != LINK_IN_USE) return;
    if (device) {
        device->disconnect();
        leaveState = LEAVING;
    } else {
        leaveState = LEFT;
    }
}

bool BTContext::takeOverTransaction(BTData* set, int returnCode) {
    if (state == NONE || !set || set != data) return false;
    mode = returnCode;
    return true;
}

// The data set and device stay retained after the end, so polls can still see the link close. The
// model is cleared last, after it has been told.
bool BTContext::endTransaction() {
    if (state == NONE) return false;
    state = NONE;
    askDeviceToLeave();
    if (model) model->onEndTransaction();
    model = nullptr;
    return true;
}

bool BTContext::suspendTransaction() {
    if (state != RUNNING) return false;
    state = SUSPENDED;
    if (model) model->onSuspendTransaction();
    askDeviceToLeave();
    return true;
}

bool BTContext::resumeTransaction() {
    if (state != SUSPENDED) return false;
    state = RUNNING;
    if (model) model->onResumeTransaction();
    // Back to LINK_IN_USE before connecting, so that a poll which still sees DISCONNECTED does not
    // count the link as left.
    leaveState = LINK_IN_USE;
    if (device) device->connect();
    return true;
}

void BTContext::setBuzzer(bool on) {
    buzzerOn = on;
    CommonUtils::savePreference(settingsPrefix() + ".buzzer", on ? "on" : "off");
}

void BTContext::setDeviceNoCheck(bool on) { deviceNoCheck = on; }

void BTContext::pollingDrawing(float dt) {
    if (!device) return;
    device->polling(dt);
    if (leaveState == LEAVING && device->getStatus() == DISCONNECTED) leaveState = LEFT;
}

bool BTContext::openDrawingLink() {
    if (!device) return false;
    device->setDrawingLink(true);
    device->connect();
    return true;
}

// With START, R1, END, R2, END queued and automatic saving on, the first call places R1 and
// returns true, leaving R2 for the next call. With saving off, one call empties the queue and
// returns false.
bool BTContext::takeDrawingRecord() {
    while (device && device->getRecordCount() > 0) {
        const std::string record = device->retrieveData();
        if (record.empty()) continue;
        if (contains(record, "START")) {
            latest.clear();
        } else if (contains(record, "END") || contains(record, "SAVE")) {
            // The decision is kept in a variable because saveDrawingData may change autoSave and
            // latest is cleared before the return value is chosen.
            const bool save = autoSave && !latest.empty();
            if (save) saveDrawingData();
            latest.clear();
            // One box a poll, so that the record list rebuilds each filled row.
            if (save) return true;
        } else {
            latest = record;
        }
    }
    return false;
}

// The order matters: the device is polled first so that fresh records are queued, then one is
// classified, and interval logging comes last so that a save due now uses the reading just taken.
void BTContext::polling(float dt) {
    tickUs = getTickUs();
    if (!device) return;
    device->polling(dt);
    if (leaveState == LEAVING && device->getStatus() == DISCONNECTED) leaveState = LEFT;
    if (device->getRecordCount() > 0) classify(device->retrieveData());
    advanceIntervalLogging();
}

// A marker given by the model wins over the text. In the text test START is checked first, so a
// record holding both START and END begins a measurement.
void BTContext::classify(const std::string& record) {
    const int marker = model ? model->markerOf(record) : ModelDelegate::MARKER_BY_TEXT;
    if (marker != ModelDelegate::MARKER_BY_TEXT) {
        if (marker == ModelDelegate::MARKER_START) {
            startMeasurement(record);
        } else if (marker == ModelDelegate::MARKER_END) {
            closeMeasurement(record);
        } else {
            takeReading(record);
        }
    } else if (contains(record, "START")) {
        startMeasurement(record);
    } else if ((contains(record, "END") && !isDataModel(Q111)) || contains(record, "SAVE")) {
        closeMeasurement(record);
    } else {
        takeReading(record);
    }
}

// The old reading is cleared so that a close without a new reading has nothing of the last
// measurement to save.
void BTContext::startMeasurement(const std::string& record) {
    latest.clear();
    measuring = true;
    if (isDataModel(Q111)) {
        // The first match in this order wins: a record with both MEGG and VOLT stores MEGG.
        for (const char* function : {"MEGG", "VOLT", "EARTH"}) {
            if (contains(record, function)) {
                CommonUtils::savePreference(MEAS_FUNC, function);
                break;
            }
        }
    }
    // A further START while logging runs does not reset the elapsed time.
    if (interval >= 1 && logStart == 0) startIntervalLogging();
}

void BTContext::closeMeasurement(const std::string& record) {
    // With an interval chosen, closing saves no reading. Stopping also resets the interval to -1,
    // so the next measurement is saved once at its close unless an interval is chosen again.
    if (autoSave && interval >= 1) {
        if (logStart != 0) stopIntervalLogging();
    } else if (autoSave) {
        if (!isDataModel(Q111)) {
            saveData();
        } else if (record.size() >= 16) {
            // When the reading is a VOLT one under EARTH or MEGG, nothing is added to the data
            // set; the closing record is only kept in the preferences, and only if it carries the
            // function's own value.
            if (contains(latest, "EARTH,VOLT") || contains(latest, "MEGG,VOLT")) {
                if (contains(record, "MEGG,MEGG") || contains(record, "EARTH,EARTH")) {
                    CommonUtils::savePreference(SAVE_STR, record);
                }
            } else {
                // saveData runs before the new record is stored, because for a short reading it
                // falls back on the record kept under SAVE_STR and must see the earlier one.
                saveData();
                CommonUtils::savePreference(SAVE_STR, record);
            }
        }
    } else if (isDataModel(Q111) && contains(record, "SAVE,H")) {
        CommonUtils::savePreference(SAVE_STR, record);
    }
    measuring = false;
    beep = false;
    // Comes after the saving above, which needs latest. A model with auto hold keeps its last
    // reading for display.
    if (model && !model->isAutoHold()) latest.clear();
}

// An empty record still marks the measurement as running but leaves beep and latest as they were.
// Without a model no reading is kept.
void BTContext::takeReading(const std::string& record) {
    measuring = true;
    if (!record.empty() && model) {
        beep = model->checkBuzzer(record);
        latest = record;
    }
    if (isDataModel(Q111) && record.size() >= 11) CommonUtils::deleteValueForKey(SAVE_STR);
}

void BTContext::startIntervalLogging() {
    logStart = static_cast<uint64_t>(tickUs);
    if (logStart == 0) logStart = 1; // 0 means "not running"
    logElapsed = 0;
    logCount = 0;
    // Sets the starting point for the first step; otherwise time from before this run would be
    // counted as elapsed.
    logMonotonicUs_ = monotonicUs();
}

void BTContext::stopIntervalLogging() {
    logStart = 0;
    logElapsed = 0;
    interval = -1;
}

// With an interval of 5 and 12,400,000 µs elapsed, n is 2; if logCount was 1, one reading is
// saved. A long gap that passes several intervals also gives a single save. At the start n and
// logCount are both 0, so nothing is saved until a whole interval has passed. The check for
// interval < 1 also keeps the division from having a zero divisor.
void BTContext::advanceIntervalLogging() {
    if (interval < 1 || logStart == 0) return;
    // Only forward steps of the monotonic clock count.
    const int64_t now = monotonicUs();
    if (now > logMonotonicUs_) logElapsed += static_cast<uint64_t>(now - logMonotonicUs_);
    logMonotonicUs_ = now;
    const uint64_t n = logElapsed / (static_cast<uint64_t>(interval) * 1000000u);
    if (n != logCount) {
        logCount = static_cast<uint32_t>(n);
        saveData();
    }
}

// Nothing is saved while a setup view is open. For the Q111 model a reading over 11 characters is
// used itself if its sixth field is filled; a shorter one is replaced by the record kept under
// SAVE_STR, which must have at least 13 characters and a filled sixth field.
void BTContext::saveData() {
    if (latest.empty() || setupViewOpen || !data) return;
    std::string record;
    if (!isDataModel(Q111)) {
        record = latest;
    } else if (latest.size() > 11) {
        if (!hasSixthField(latest)) return;
        record = latest;
    } else {
        std::string kept = CommonUtils::getKeyValueforString(SAVE_STR, "");
        if (kept.size() < 13 || !hasSixthField(kept)) return;
        record = kept;
    }
    data->getRepogitory()->push_back(record);
    // On failure the record stays in the list, so a later flash writes it again. True can also
    // mean that the write is still queued; its failure is then reported by BTData's own notice.
    if (!data->flash()) engine::log("BTContext: data file %s not written", data->getCsvFilePath().c_str());
}

void BTContext::saveDrawingData() {
    if (latest.empty() || !data) return;
    if (latest == "-") {
        autoSave = false;
        return;
    }
    DrawingDocument* doc = DrawingDocument::getInstance();
    if (!doc) {
        engine::log("BTContext: no drawing document; the reading is not placed");
        return;
    }
    const int t = doc->getActDrawingDisplayViewTag();
    const int viewNumber = t / DrawingDocument::VIEW_TAG_STEP; // from 1
    const std::vector<int> boxes = doc->getMeasBoxCounts();
    if (viewNumber < 1 || static_cast<size_t>(viewNumber) > boxes.size()) return;
    if (boxes[static_cast<size_t>(viewNumber - 1)] <= 0) return;
    int base = 0;
    for (int i = 0; i < viewNumber - 1; ++i) base += boxes[static_cast<size_t>(i)];
    const int index = base + doc->getActMeasAreaTag();

    // The box shows the reading as the display shows the stored record: a
    // model's own record is read in drawing order, like its data set's.
    std::string placed = DrawingRecordLayout::of(data).toDrawingRecord(latest);
    autoSave = doc->setMeasValue(placed, index);
    BTDataRipository* records = data->getRepogitory();
    if (index >= 0 && static_cast<size_t>(index) < records->size()) {
        (*records)[static_cast<size_t>(index)] = latest;
    } else {
        records->push_back(latest);
    }
    if (!data->flash()) engine::log("BTContext: drawing data file %s not written", data->getCsvFilePath().c_str());
    rowTag = t + index;
    saveJson();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("EVENT_SAVE_DATA");
}

void BTContext::saveJson() {
    DrawingDocument* doc = DrawingDocument::getInstance();
    if (!data || !doc || data->getRepogitory()->empty()) return;
    int measNo = 0, csvNo = 0;
    if (!doc->getCollaboData(measNo, csvNo)) return;
    // View tags count from 1 while the picture index counts from 0; a tag below one step gives -1
    // and is refused.
    const int picture = doc->getActDrawingDisplayViewTag() / DrawingDocument::VIEW_TAG_STEP - 1;
    if (picture < 0) return;
    doc->setFileRecordNumber(data->getFilePathCustomExtension("json"), picture, measNo % DrawingDocument::VIEW_TAG_STEP,
                             csvNo);
}

engine::Node* BTContext::createDisplay(const std::string& record, bool isMeasuring, float scale) {
    if (!model) return nullptr;
    // Data sets of these models use the createDisplay overload that also takes the blink state.
    static const char* const withBlink[] = {"OVKQ104BT",  "VORI107RE", "RAZI108ZA",
                                            "DUVA108DAV", "OVKQ109BT", "DEDA111ZO"};
    for (const char* name : withBlink) {
        if (isDataModel(name)) return model->createDisplay(record, isMeasuring, blink, scale);
    }
    return model->createDisplay(record, isMeasuring, scale);
}

engine::Node* BTContext::createDisplay(float scale) { return createDisplay(latest, measuring, scale); }

engine::Node* BTContext::createDisplay(bool isMeasuring, float scale) {
    return createDisplay(latest, isMeasuring, scale);
}

engine::Node* BTContext::createDisplay(const std::string& record, float scale) {
    return createDisplay(record, measuring, scale);
}

engine::Node* BTContext::createDrawingDisplay(const engine::Size& size, std::string name, float scale) {
    DrawingDocument* doc = DrawingDocument::getInstance();
    if (!doc) return nullptr;
    return doc->createDrawingDisplay(latest, drawingItems_, size, std::move(name), measuring, scale);
}

engine::Node* BTContext::createMeasDetail(const std::vector<std::string>& fields, const engine::Size& size) {
    return model ? model->createMeasDetail(fields, size) : nullptr;
}

// The table is null when neither a drawing document nor a model can supply it, so callers have to
// check. The two functions below choose their source in the same way.
const DataListColInfo* BTContext::getDataListColInfo() {
    if (deviceNoCheck) {
        DrawingDocument* doc = DrawingDocument::getInstance();
        return doc ? doc->getDrawingDataListColInfo() : nullptr;
    }
    return model ? model->getDataListColInfo() : nullptr;
}

engine::Node* BTContext::createDataListContent(const std::vector<std::string>& fields, const DataListColInfo* column,
                                               const engine::Size& size) {
    if (deviceNoCheck) {
        DrawingDocument* doc = DrawingDocument::getInstance();
        return doc ? doc->createDrawingDataListContent(fields, column, size) : nullptr;
    }
    return model ? model->createDataListContent(fields, column, size) : nullptr;
}

float BTContext::getDataListHeight(const std::vector<std::string>& fields, float height) {
    if (deviceNoCheck) {
        DrawingDocument* doc = DrawingDocument::getInstance();
        return doc ? doc->getDrawingDataListHeight(fields, height) : height;
    }
    return model ? model->getDataListHeight(fields, height) : height;
}

int BTContext::getRecordColumnIndex(unsigned fieldId) { return model ? model->getRecordColumnIndex(fieldId) : -1; }

// An empty preference means no choice was stored, so the columns marked visible in the table are
// taken, up to the row with a null title. "none" is a separate value because an empty selection
// would otherwise look like no choice.
std::vector<std::string> BTContext::loadHeaderVisible() {
    const std::string stored = CommonUtils::getKeyValueforString(settingsPrefix() + ".header.visible", "");
    std::vector<std::string> keys;
    if (stored == "none") return keys;
    if (stored.empty()) {
        for (const DataListColInfo* row = getDataListColInfo(); row && row->title; ++row) {
            if (row->visible) keys.push_back(row->title);
        }
        return keys;
    }
    StringUtils::split(stored, ",", keys);
    return keys;
}

bool BTContext::getHeaderVisible(const std::string& key) {
    for (const std::string& column : visibleColumns) {
        if (column == key) return true;
    }
    return false;
}

std::vector<std::string> BTContext::getHeaderVisible() { return visibleColumns; }

// Keys A and B are stored as "A,B,". A key must not contain a comma, since loading splits the text
// there.
void BTContext::setHeaderVisible(std::vector<std::string>& keys) {
    visibleColumns = keys;
    std::string stored;
    for (const std::string& key : keys) stored += key + ",";
    CommonUtils::savePreference(settingsPrefix() + ".header.visible", keys.empty() ? std::string("none") : stored);
}

} // namespace btframework
