#pragma once
// The face of an instrument model that the measurement context, the data files
// and the screens see. Every operation has a default body (false, null, -1, an
// empty text, or the argument unchanged), so a model overrides only what it
// needs. One object of each model class lives in the ModelManager for the life
// of the process.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/DataListColInfo.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace engine {
class Node;
namespace ui {
class ListView;
class Layout;
} // namespace ui
} // namespace engine

namespace btframework {

class BTDevice;
class BTDataRipository;
class SettingData;

// Called when a value shown in a measurement window is touched: the touched
// widget and the touch event type.
using MeasWindowTapCallback = engine::ui::Widget::ccWidgetTouchCallback;

class ModelDelegate : public engine::Ref {
public:
    // Common field ids for getRecordColumnIndex.
    enum RecordField : unsigned {
        FIELD_DATE = 10,
        FIELD_TIME = 20,
        FIELD_LATITUDE = 30,
        FIELD_LONGITUDE = 40,
        FIELD_COMMENT1 = 50,
        FIELD_COMMENT2 = 60,
        FIELD_SERIALNO = 70,
    };

    ~ModelDelegate() override;

    virtual bool hasBuzzer();
    // True for the wiring testers, whose display blinks while no measurement runs.
    virtual bool isWiringTester();
    virtual bool canDownload();
    // True keeps the latest reading on show after a closing marker.
    virtual bool isAutoHold();
    virtual bool isDrawing();
    virtual bool hasSetupView(bool askedByRangeSetup);
    virtual void onBeginTransaction(bool notReport);
    virtual void onEndTransaction();
    virtual void onSuspendTransaction();
    virtual void onResumeTransaction();
    // The device link for this model; the model passes itself as the device's
    // BTDeviceDelegate. The context retains and connects the result.
    virtual BTDevice* createDevice(std::string& serialNo, std::string& address);
    virtual engine::Node* createDisplay(const std::string& record, bool measuring, float scale);
    virtual engine::Node* createDisplay(const std::string& record, bool measuring, bool blink, float scale);
    // Pictures the display draws as readings change (none by default): the
    // measuring screen has them decoded ahead, so that a reading showing a
    // character for the first time does not decode it within its frame.
    virtual std::vector<std::string> displayPictures() const;
    virtual void createDeviceSetupView(engine::ui::ListView* list, SettingData* settings, bool flag);
    virtual const DataListColInfo* getDataListColInfo();
    virtual const DataListColInfo* getDrawingDataListColInfo();
    virtual float getDataListHeight(const std::vector<std::string>& fields, float height);
    virtual float getDataDrawingListHeight(const std::vector<std::string>& fields, float height);
    virtual engine::Node* createDataListContent(const std::vector<std::string>& fields, const DataListColInfo* column,
                                                const engine::Size& cellSize);
    virtual engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                                       const DataListColInfo* column, const engine::Size& cellSize);
    virtual engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize);
    // Zero-based index of a common field (RecordField) in this model's records, or -1.
    virtual int getRecordColumnIndex(unsigned fieldId);
    virtual int getDrwaingRecordColumnIndex(unsigned fieldId);
    virtual bool checkBuzzer(const std::string& record);
    virtual bool canLogging();
    // True when the model has written the data file's body (lines 3 and on) itself.
    virtual bool flashData(std::ostringstream* out, BTDataRipository* records);
    virtual std::string createMiniMeasViewText(const std::vector<std::string>& fields);
    // hold: 0 none, 1 or 2 the sheet panel's two hold choices.
    virtual void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                                  const MeasWindowTapCallback& onTap, bool withUnit, int hold, bool autoEntry);
    virtual std::string getReportText(const std::string& record, bool withUnit, int hold);
    virtual bool isMinMaxEnabled();
    // What the measurement context makes of a queued record. The default,
    // MARKER_BY_TEXT, lets the words it contains decide ("START", "END",
    // "SAVE"); a model whose records carry a status field answers itself.
    enum Marker : int { MARKER_BY_TEXT = -1, MARKER_NONE = 0, MARKER_START = 1, MARKER_END = 2 };
    virtual int markerOf(const std::string& record);
    // The same for a drawing record (Model, Date, Time, Function, Value, ...),
    // which a model whose records carry a status field marks in its Value
    // field; the default lets the words decide.
    virtual int drawingMarkerOf(const std::string& record);

    // Localised name of an instrument function code ("VOLTS", "EARTH", ...);
    // any other code (compared whole, case-sensitively) gives the fallback.
    std::string getFunctionName(const std::string& code, const std::string& fallback);
    // The shorter form the texts give for that name (for a place where the
    // name does not fit at a legible size); its name when they give none.
    std::string getFunctionShortName(const std::string& code, const std::string& fallback);

    std::string modelID;
    std::string modelName;
    std::string header;

protected:
    ModelDelegate() = default;
};

} // namespace btframework
