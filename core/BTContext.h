#pragma once
// The one measurement context of the process. A screen that works with an
// instrument begins a transaction with a data set; the context finds the data
// set's model, has it make the device link, connects it, and on every poll
// (every 0.1 s, from the screens' scheduled callbacks) turns the records the
// device has queued into the state the screens show and save.
//
// One record is taken per poll and classified by the texts it contains:
//   "START"                            a measurement begins (and, with an
//                                      interval chosen, interval logging);
//   "END" (not for DEDA111ZO), "SAVE"  the measurement is closed: with
//                                      automatic saving on and no interval the
//                                      latest reading is saved, with an
//                                      interval logging ends instead;
//   anything else                      a reading: the latest record, whether
//                                      to beep.
// Interval logging saves the latest reading once per whole interval passed
// since START. Elapsed time is measured on a monotonic clock, so a change of
// the wall clock neither saves early nor stalls the logging.
//
// In drawing mode (deviceNoCheck) the device stays inert and the data-list
// operations are answered by the drawing document (DrawingDocument.h).
//
// The screens read and write the public fields directly. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/DataListColInfo.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {
class Node;
} // namespace engine

namespace drawing {
class DrawingFileItem;
} // namespace drawing

namespace btframework {

class BTData;
class BTDevice;
class ModelDelegate;
class SettingData;

// How the measuring screen shows the record list.
enum ViewMode : int32_t {
    VIEW_NORMAL = 0,        // with the control panel and the save footer
    VIEW_RECORD_DELETE = 1, // rows to tick for deletion, with the delete bars
};

class BTContext {
public:
    // Transaction state.
    enum State : int { NONE = 0, RUNNING = 1, SUSPENDED = 2 };
    // Leave state.
    enum Leave : int { LINK_IN_USE = 0, LEAVING = 1, LEFT = 2 };

    static BTContext* getInstance();
    // Ends the one context (the next getInstance makes a fresh one).
    static void destroyInstance();

    // Starts a transaction on the data set with the return code as mode;
    // false (nothing changes) while one is running or suspended, or without
    // a data set.
    bool beginTransaction(BTData* data, int mode);
    // Goes on with the running or suspended transaction on this same data
    // set under a new return code, its device and link as they are (a
    // screen that takes over the data set of the screen it replaced); false
    // (nothing changes) when no transaction runs on it.
    bool takeOverTransaction(BTData* data, int mode);
    bool endTransaction();
    bool suspendTransaction();
    bool resumeTransaction();
    // One poll with the engine's elapsed time.
    void polling(float dt);
    // The drawing display's poll: the device's own poll and the leave state.
    void pollingDrawing(float dt);
    // Drawing mode with an instrument: opens the device's drawing link (it
    // connects and reads); false without a device.
    bool openDrawingLink();
    // Drawing mode with an instrument: takes the device's queued drawing
    // records in order: a START record clears `latest`; an END or SAVE record
    // places `latest` into the active box (saveDrawingData) while automatic
    // saving is on, and clears it; any other non-empty record becomes
    // `latest`. Stops after a box is filled (true), so that the record list
    // rebuilds the row of each filled box before the next one.
    bool takeDrawingRecord();
    void setBuzzer(bool on);
    void setDeviceNoCheck(bool on);

    // Saves `latest` into the data set.
    void saveData();
    // Drawing mode: fills the active measured-value box with `latest`.
    void saveDrawingData();
    // Writes the record number of the box just filled into the drawing file.
    void saveJson();

    // Instrument displays (null without a model).
    engine::Node* createDisplay(const std::string& record, bool measuring, float scale);
    engine::Node* createDisplay(float scale);
    engine::Node* createDisplay(bool measuring, float scale);
    engine::Node* createDisplay(const std::string& record, float scale);
    engine::Node* createDrawingDisplay(const engine::Size& size, std::string name, float scale);
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& size);

    // Data-list columns and cells (drawing document's in drawing mode).
    const DataListColInfo* getDataListColInfo();
    engine::Node* createDataListContent(const std::vector<std::string>& fields, const DataListColInfo* column,
                                        const engine::Size& size);
    float getDataListHeight(const std::vector<std::string>& fields, float height);
    int getRecordColumnIndex(unsigned fieldId);
    std::vector<std::string> loadHeaderVisible();
    bool getHeaderVisible(const std::string& key);
    std::vector<std::string> getHeaderVisible();
    void setHeaderVisible(std::vector<std::string>& keys);

    // The device-name key of an advertised name: the part before the first "-".
    static std::string getModelName(std::string& name);
    // Wall clock: seconds * 1,000,000 + nanoseconds / 1,000.
    static int64_t getTickUs();

    // The settings set the setup views show and apply, retained: the model
    // frees the sets it replaces while a view may still hold this one.
    SettingData* getSettingsSet() const { return settingsSet_; }
    void setSettingsSet(SettingData* set);

    std::string beginTime;
    BTData* data = nullptr; // retained while it is the current data set
    // The drawing-view list: the views of the shown drawing file, each
    // retained while the list holds it (Item is drawing::DrawingFileItem;
    // the conversion to engine::Ref is made where that type is known).
    template <typename Item>
    void setDrawingItems(const std::vector<Item*>& items) {
        holdDrawingItems(std::vector<drawing::DrawingFileItem*>(items.begin(), items.end()),
                         std::vector<engine::Ref*>(items.begin(), items.end()));
    }
    void clearDrawingItems() { holdDrawingItems({}, {}); }
    const std::vector<drawing::DrawingFileItem*>& getDrawingItems() const { return drawingItems_; }
    ModelDelegate* model = nullptr;
    BTDevice* device = nullptr; // retained
    bool displayFull = false;
    bool autoSave = true;
    bool measuring = false;
    bool beep = false;
    bool buzzerOn = true;
    bool blink = true;
    bool deviceNoCheck = false;
    bool setupViewOpen = false;
    int rowTag = -1;
    std::string csvPath;
    int32_t deleteMode = VIEW_NORMAL; // a ViewMode
    std::string latest;
    int mode = 0;
    int state = NONE;
    int leaveState = LINK_IN_USE;
    std::vector<std::string> visibleColumns;
    int64_t tickUs = 0;
    int interval = -1;
    uint64_t logStart = 0;
    uint64_t logElapsed = 0;
    uint32_t logCount = 0;

    BTContext() = default;
    ~BTContext();
    BTContext(const BTContext&) = delete;
    BTContext& operator=(const BTContext&) = delete;

private:
    void holdDrawingItems(std::vector<drawing::DrawingFileItem*> items, std::vector<engine::Ref*> refs);
    std::vector<drawing::DrawingFileItem*> drawingItems_;
    std::vector<engine::Ref*> drawingItemRefs_;

    std::string settingsPrefix() const;
    bool isDataModel(const char* name) const;
    void askDeviceToLeave();
    void classify(const std::string& record);
    void startMeasurement(const std::string& record);
    void closeMeasurement(const std::string& record);
    void takeReading(const std::string& record);
    void advanceIntervalLogging();
    void startIntervalLogging();
    void stopIntervalLogging();

    // Monotonic time at the last look, while interval logging runs.
    int64_t logMonotonicUs_ = 0;
    SettingData* settingsSet_ = nullptr; // retained
};

} // namespace btframework
