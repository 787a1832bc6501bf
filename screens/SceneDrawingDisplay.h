#pragma once
// The screen that shows a saved drawing: its views (a picture each, with its
// measured-value boxes) in the display area, beside or below the record list
// of the drawing's data set (one record per box, over all views in order).
//
// It works through the measurement context: create(data, code) begins the
// transaction (null when one runs already); every rebuild (mode, layout,
// orientation, columns, file information) makes a new screen on the running
// transaction with create(context, selection). create(data, deleted,
// inserted, code) is the editor's hand-over after a save: records follow the
// boxes the editor removed and added (removals first, then insertions). Boxes
// past the last record (a save cut short before its records were written)
// get empty records as the screen is set up, so every box has its row.
//
// A text colour or an export waits 0.2 s on a timer; a rebuild, a leave and
// going to the background make it at once.
//
// Timers: updateTick every 0.01 s (tick += 10 ms), updateContext every 0.1 s
// (the poll and the leave), update every frame (10 more rows of the list, or
// the row of a saved reading), checkRotate every 0.5 s.
//
// Tags: rows and their cell buttons carry view number x 200 + box number
// (201, 202, ... for view 1; 401, ... for view 2); the view buttons 200 x n
// (named "View"); the controls as listed below.
//
// Parts: the record list (DrawingDisplayDataList, with the control panel
// above it in normal mode) and the bars of delete mode
// (DrawingDisplayDeleteHeader, DrawingDisplayDeleteFooter) are classes of
// their own; the screen builds them in drawDataList, drawHeader and
// drawFooter, hands them its DrawingDisplayActions, and drives the list
// every frame.
//
// Leaving: back ends the transaction; once it has ended (or 10,001 ms of tick
// after back) the screen opens its leave target: 0 the drawing-mode device
// list, -1 recent data, -2 open data, -4 the drawing menu; any other code
// goes to the drawing menu as well, so that the screen never stays behind
// its busy layer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/DrawingDisplayActions.h"
#include "screens/DrawingDisplayDataList.h"
#include "screens/DrawingDisplayDeleteFooter.h"
#include "screens/DrawingDisplayDeleteHeader.h"
#include "screens/RotationWatch.h"
#include "widgets/ColumnEditorDelegate.h"
#include "widgets/FileInfoEditorDelegate.h"
#include "widgets/MessageBoxDelegate.h"
#include "widgets/ModalMenuDelegate.h"

namespace engine {
class Layer;
class LayerColor;
class Sprite;
namespace ui {
class Button;
class ListView;
} // namespace ui
} // namespace engine

namespace drawing {
class DrawingEditorFile;
} // namespace drawing

namespace btframework {

class BTContext;
class BTData;
class ModalBusy;

class SceneDrawingDisplay : public engine::Scene,
                            public MessageBoxDelegate,
                            public ModalMenuDelegate,
                            public FileInfoEditorDelegate,
                            public ColumnEditorDelegate {
public:
    static constexpr int TAG_BACK = -100;
    static constexpr int TAG_NO_INSTRUMENT = 100;
    static constexpr int TAG_INSTRUMENT = 101;
    static constexpr int TAG_FILE_INFO = -110;
    static constexpr int TAG_DISPLAY_FULL = -111;
    static constexpr int TAG_DISPLAY_NORMAL = -112;
    static constexpr int TAG_MENU = -113;
    static constexpr int TAG_DELETE = -114;
    static constexpr int TAG_ALL = DrawingDisplayDeleteHeader::TAG_ALL;
    static constexpr int TAG_CANCEL = DrawingDisplayDeleteHeader::TAG_CANCEL;
    static constexpr int TAG_MEAS_MODE = -117;
    static constexpr int TAG_TEXT_COLOR = -118;
    static constexpr int TAG_COLUMNS = DrawingDisplayDataList::TAG_COLUMNS;
    static constexpr int TAG_OTHER_APPS = -140;
    static constexpr int TAG_EXCEL = -150;
    static constexpr int TAG_EDITOR = -160;
    static constexpr int TAG_EXPORT = -170;
    static constexpr int TAG_SAVE = -200;
    static constexpr int TAG_AUTO_SAVE = -201;
    static constexpr int TAG_DISPLAY_FRAME = 16;
    static constexpr int VIEW_TAG_STEP = DrawingDisplayDataList::VIEW_TAG_STEP;
    static constexpr int BUSY_RECORDS = 21;
    static constexpr int64_t LEAVE_FALLBACK_MS = 10001;
    static constexpr const char* MEAS_FRAME_KEY = "disp.meas.frame";
    static constexpr const char* EVENT_SEND_BTDATA = "EVENT_SEND_BTDATA";
    static constexpr const char* EVENT_SAVE_DATA = "EVENT_SAVE_DATA";

    // Opens a colour picker preset to a colour; onChosen gets the colour of
    // an OK. Unset, the text-colour button opens the drawing colour picker
    // (tests may set a stand-in).
    static std::function<void(engine::Scene* screen, const engine::Color3B& preset,
                              std::function<void(const engine::Color3B&)> onChosen)>
        colorPicker;

    // Saved view and box tags (-1 when unset): written before the device list
    // opens, restored when the list of the next screen is complete.
    static int savedViewTag;
    static int savedBoxTag;

    // Loads the data set's drawing file for the screen about to open on it
    // (its next load takes it instead of reading the file again), then hands
    // ready() the views' pictures, to be decoded before the screen is built.
    // Within the tap (ScreenOpening::opensWithinTap) at once; else a step a
    // frame: the file read with its pictures as text in the next frame, the
    // pictures written into their scratch files in the one after; dropped
    // when `from` has left the stage by then.
    static void loadAhead(engine::Scene* from, BTData* data,
                          std::function<void(const std::vector<std::string>& pictures)> ready);

    static SceneDrawingDisplay* create(BTData* data, int code);
    static SceneDrawingDisplay* create(BTContext* context, const std::vector<unsigned int>* selection);
    static SceneDrawingDisplay* create(BTData* data, const std::vector<unsigned int>& deleted,
                                       const std::vector<unsigned int>& inserted, int code);

    virtual bool init(BTData* data, int code);
    virtual bool init(BTContext* context, const std::vector<unsigned int>* selection);
    virtual bool init(BTData* data, int code, const std::vector<unsigned int>& deleted,
                      const std::vector<unsigned int>& inserted);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;
    bool ModalMenuClosing(const ModalMenu* menu, int tag) override;
    bool FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) override;
    bool ColumnEditorClosing(const ColumnEditor* editor, ColumnEditorResult result) override;
    void update(float dt) override;

    void updateTick(float dt);
    void updateContext(float dt);
    void handlingRotate();
    void unhandlingRotate();

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_Normal(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Display operations.
    void loadJson();
    void UpdateMeasValue();
    void UpdateMeasVisible();
    void switchViewButton();
    void updateFGColorButton(engine::Layer* layer);
    void UpdateAutoSave();
    void UpdateDisplay();
    void updateBadge();
    void ListViewScroll(int row);
    // The OK of the colour picker: colours the active box and writes the
    // colour into its entry of the editor file and of the drawing file.
    void applyTextColor(const engine::Color3B& colour);
    void openColorPicker();
    // Exports the active view to the gallery; "saved" only once the file is there.
    void exportPicture();

    // The list's frame (DrawingDisplayDataList::drawDataList), and once
    // every record has its row the spinner's end and the active box restored.
    void drawDataList();

    // The editor's change lists (records follow the boxes).
    void deleteCsvData(const std::vector<unsigned int>& positions);
    void insertCsvData(const std::vector<unsigned int>& positions);

    // --- Rules kept apart so they can be checked alone ----------------------
    // The palette name for a colour: the first entry not less than its
    // "RRGGBB" text, "FFF100" after the last but one.
    static std::string paletteName(const engine::Color3B& colour);
    // (The list's rules are DrawingDisplayDataList's.)

    // State, for tests.
    BTContext* getContext() const { return context; }
    int getScreenMode() const { return screenMode_; }
    int getMeasMode() const { return measMode_; }
    int getRowsBuilt() const { return dataList_ ? dataList_->getRowsBuilt() : 0; }
    int32_t getLeaveTarget() const { return leaveTarget; }
    const std::vector<unsigned int>& getSelection() const { return selection; }
    engine::Layer* getDisplayLayer() const { return displayLayer; }
    DrawingDisplayDataList* getDataList() const { return dataList_; }
    engine::ui::ListView* getListView() const { return dataList_ ? dataList_->getListView() : nullptr; }
    DrawingDisplayDeleteFooter* getDeleteFooter() const { return deleteFooter_; }
    engine::ui::Button* getTextColorButton() const { return textColorButton_; }
    engine::ui::Button* getDeleteButton() const { return deleteFooter_ ? deleteFooter_->getDeleteButton() : nullptr; }
    const std::string& getLatestRecord() const { return latestRecord_; }
    bool hasBusyOverlay() const { return busy_ != nullptr; }

private:
    enum class Transition { NONE, FADE };

    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawFooter(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawContents(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawHeader_Normal(engine::LayerColor* header, float s);
    void drawFooter_Normal(engine::LayerColor* footer, float s);
    engine::Layer* drawDisplay(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawDisplay(float s);
    engine::Layer* drawDataList(const engine::Size& size, const engine::Vec2& centre, float s);
    engine::Layer* drawControlPanel(const engine::Size& size, const engine::Vec2& centre, float s);
    // What the list and the delete-mode bars ask of the screen.
    DrawingDisplayActions actions();

    void rebuild(const std::vector<unsigned int>* keep, Transition transition);
    // The view and box active before a rebuild, made active again.
    void restoreActive();
    // Writes waiting on their 0.2 s timer (the text colour into both files,
    // the export): run at once; a rebuild or a leave never drops one. The
    // export's notice key comes back ("" when none ran).
    std::string flushPendingWrites();
    void runPendingColour();
    std::string runPendingExport();
    void showNotice(const std::string& key);
    void leave();
    void releaseViews();
    void dropUnused();
    void enterDeleteMode(bool on);
    void selectBox(int tag);
    void setMeasMode(engine::Node* sender);
    void openMenu();
    void openFileInfoEditor();
    void openColumnEditor();
    void openOtherApps();
    void openExcel();
    void openEditor();
    // Writes the pictures of the editor file's views from `view` on, a view a
    // frame, then opens the editor once they are decoded.
    void writeEditorViews(std::shared_ptr<drawing::DrawingEditorFile> file, std::size_t view,
                          std::function<void()> open);
    void onBack();
    void onSave();
    // The instrument button: the drawing-mode device list once the
    // transaction has ended.
    void onInstrument();
    // A reading to save: the context's latest, or the instrument's latest
    // drawing record when it is a reading (not a START or END line).
    bool hasReading() const;
    // A START or END line rather than a reading: the model answers where it
    // can (records with a status field), else the words in the text decide.
    bool isMarker(const std::string& record) const;
    void onBoxTapped();
    std::vector<int> boxCounts() const;
    int recordCount() const;
    // Boxes past the data set's last record get empty records.
    void giveEveryBoxItsRecord();
    engine::ui::Button* makeButton(const std::string& normal, const std::string& pressed, int tag, float s,
                                   const std::string& disabled = "");

    BTContext* context = nullptr;
    int screenMode_ = 0;
    int pendingBoxTag_ = -1;
    int pendingViewTag_ = -1;
    std::function<void()> pendingColour_;
    std::function<bool()> pendingExport_;
    int measMode_ = 0;
    int64_t tick = 0;
    int64_t leaveTick_ = -1;
    std::string latestRecord_;
    int lastEndState_ = 0;
    int32_t leaveTarget = 0;
    engine::Layer* displayLayer = nullptr;
    DrawingDisplayDataList* dataList_ = nullptr;
    DrawingDisplayDeleteFooter* deleteFooter_ = nullptr;
    std::vector<unsigned int> selection;
    engine::ui::Button* textColorButton_ = nullptr;
    engine::ui::Button* shareButton_ = nullptr;
    ModalBusy* busy_ = nullptr;
    engine::Sprite* lamp_ = nullptr; // the instrument button's link lamp
    bool lampUp_ = false;
    RotationWatch rotation_;
    bool left_ = false; // set once this screen has asked for the next one
};

} // namespace btframework
