#pragma once
// The screen on which an instrument is used live.
//
// It works only through the measurement context: create(data, code) begins
// the context's transaction on the data set with the return code (null when
// one is running already); every rebuild makes a new screen on the running
// transaction with create(context, selection).
//
// Timers: updateTick every 0.01 s (tick += 10 ms), updateContext every 0.1 s
// (the poll), update every frame, checkRotate every 0.5 s.
//
// The poll: the context polls (link work, at most one record, interval
// logging); then the leave machine. Back (tag -100) ends the transaction and
// leaves for the screen of the context's mode once the link is down, or once
// more than 10,000 ms of tick have passed; a link button of the header (100 to
// 103) ends it and leaves for the device list once the link is down; settings
// (-300) keeps it open and opens the device-setup view as soon as the model is
// ready for setup. While leaving a busy layer covers the screen.
//
//   leave target (a ReturnCode)
//     RETURN_DEVICE_LIST   device list (slide in from the bottom, 0.1 s)
//     RETURN_RECENT_DATA   recent-data screen (angular zoom-flip, 0.2 s)
//     RETURN_OPEN_DATA     open-data screen (the same)
//     RETURN_NEW_DATA      new-data screen (the same)
//     RETURN_DEVICE_SETUP  the device-setup view, opened without leaving
//
// The frame: the header's link button follows the device's link state; the
// display panel shows a fresh copy of the instrument's display built by the
// model from the latest reading, on one of three backgrounds picked by the
// copy's tag (16 "display.png", 32 "display_pink.png", 48
// "display_lightgreen.png"); the blink phase advances; the beep follows the
// reading's beep flag and the buzzer setting.
//
// The record list (MeasuringDataList, with the MeasuringControlPanel above
// it in normal mode), the footer's save controls and interval clock
// (MeasuringFooter) and the bars of record-delete mode (MeasuringDeleteHeader,
// MeasuringDeleteFooter) are parts of their own; the screen builds them in
// drawDataList, drawFooter_Normal and the _Delete builders, hands them its
// MeasuringActions, and drives them from drawDataList() and
// updateIntervalButton.

#include <cstdint>
#include <string>
#include <vector>

#include "core/BTContext.h"
#include "core/ReturnCode.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "screens/MeasuringActions.h"
#include "screens/RotationWatch.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine {
class EventListenerCustom;
class Layer;
class LayerColor;
namespace ui {
class Button;
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class BTContext;
class BTData;
class MeasuringDataList;
class ModalBusy;

// Process-wide state of the beep (a BeepState) and the blink's frame counter
// (0 to 59).
enum BeepState : int32_t {
    BEEP_STOPPED = 0,
    BEEP_PLAYING = 1,
    BEEP_PAUSED = 2,
    BEEP_RESUMED = 3, // playing again after a pause
};
extern int32_t tag_beep;
extern int32_t blink_ct;

class SceneMeasuring : public engine::Scene, public MessageBoxDelegate {
public:
    static constexpr const char* BEEP_SOUND = "Sound/beep.mp3";
    static constexpr int64_t LEAVE_FALLBACK_MS = 10000;
    static constexpr float TICK_INTERVAL = 0.01f;
    static constexpr float POLL_INTERVAL = 0.1f;

    // Tags.
    static constexpr int TAG_BACK = -100;
    static constexpr int TAG_SETTINGS = -300;
    static constexpr int TAG_UNSELECTED = 100;
    static constexpr int TAG_DISCONNECTED = 101;
    static constexpr int TAG_CONNECTING = 102;
    static constexpr int TAG_CONNECTED = 103;
    static constexpr int TAG_DISPLAY_FULL = -111;
    static constexpr int TAG_DISPLAY_NORMAL = -112;
    static constexpr int TAG_BUZZER = -130;
    static constexpr int TAG_CAMERA = -160;
    // Background tags of the display panel.
    static constexpr int BG_NORMAL = 16;
    static constexpr int BG_PINK = 32;
    static constexpr int BG_LIGHTGREEN = 48;

    static SceneMeasuring* create(BTData* data, int code);
    // The pictures the screen shows as it opens on a data set of the model
    // (by name) and as readings change: its backgrounds and the model's
    // display pictures, for ScreenOpening.
    static std::vector<std::string> picturesOf(const std::string& modelName);
    static SceneMeasuring* create(BTContext* context, const std::vector<unsigned int>* selection);
    ~SceneMeasuring() override;

    virtual bool init(BTData* data, int code);
    virtual bool init(BTContext* context, const std::vector<unsigned int>* selection);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;
    void update(float dt) override;

    void updateTick(float dt);
    void updateContext(float dt);
    void handlingRotate();
    void unhandlingRotate();

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_Normal(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Areas.
    void drawContents(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawFooter(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawContents_Normal(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawHeader_Normal(const engine::Size& size, const engine::Vec2& centre, float s);
    // The footer layer "footer"; its save button, automatic-saving boxes and
    // interval clock are added here.
    void drawFooter_Normal(const engine::Size& size, const engine::Vec2& centre, float s);
    // Record-delete mode: the list over the whole contents, its header and footer.
    void drawContents_Delete(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawHeader_Delete(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawFooter_Delete(const engine::Size& size, const engine::Vec2& centre, float s);

    // The display panel (kept in displayLayer) and the copy in it.
    engine::Layer* drawDisplay(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawDisplay(float t);
    // The list panel: the control panel, the column header and the record
    // list go in here. listView stays null until they do.
    engine::Layer* drawDataList(const engine::Size& size, const engine::Vec2& centre, float s);
    // Adds the rows of records saved since; nothing without a list.
    void drawDataList();
    // The interval clock of the footer; nothing without one.
    void updateIntervalButton(bool force);

    void checkBTStatus();
    void UpdateBlink();
    void AudioPlay();
    void UpdateImagePath();
    // Stops the beep when it sounds (the back button).
    static void stopBeep();
    // The buzzer setting: flips it, and shows the matching one of the pair
    // "buzzer" / "offbuzzer" (the sender's siblings, or the stored pair).
    void switchBuzzer(engine::Node* sender);

    // State, for the screens that follow and for tests.
    int64_t getTick() const { return tick; }
    int32_t getLeaveRequestTick() const { return leaveRequestTick; }
    int32_t getLeaveTarget() const { return leaveTarget; }
    int32_t getShownLeaveState() const { return shownLeaveState; }
    int32_t getShownLinkTag() const { return shownLinkTag; }
    int32_t getViewMode() const { return viewMode; }
    bool isBuiltPortrait() const { return rotation_.builtPortrait(); }
    BTContext* getContext() const { return context; }
    engine::Layer* getDisplayLayer() const { return displayLayer; }
    engine::LayerColor* getHeaderLayer() const { return headerLayer; }
    const std::vector<unsigned int>& getSelection() const { return selection; }
    const std::string& getPicturePath() const { return picturePath; }

private:
    enum class Transition { NONE, FADE };

    // Removes the surface-change listeners and puts a new screen on the
    // running transaction in place.
    void rebuild(const std::vector<unsigned int>* keep, Transition transition);
    void leave();
    void showLeaving();
    void onBack();
    void onLinkButton();
    void onSettings();
    void onDisplaySize(bool full);
    engine::ui::Button* createLinkButton(const std::string& picture, int tag, engine::Node* lamp, float s);
    // What the record list, the footer, the control panel and the delete bars may ask of this screen.
    MeasuringActions actions();
    // The data details of a record, through an angular zoom-flip (right over).
    void openDetails(int record);

    int32_t leaveRequestTick = -1;
    int64_t tick = 0;
    int32_t viewMode = VIEW_NORMAL; // a ViewMode
    int32_t shownLeaveState = 0;
    int32_t shownLinkTag = 0;
    int32_t leaveTarget = RETURN_DEVICE_LIST; // a ReturnCode
    BTContext* context = nullptr;
    engine::Layer* displayLayer = nullptr;
    engine::LayerColor* headerLayer = nullptr;
    engine::ui::ListView* listView = nullptr;
    MeasuringDataList* dataList = nullptr;
    std::vector<unsigned int> selection;
    engine::ui::Button* buzzerOnButton = nullptr;
    engine::ui::Button* buzzerOffButton = nullptr;
    ModalBusy* listBusy = nullptr;
    RotationWatch rotation_;
    // Set once this screen has asked for the next one, so that polls and
    // frames before the change neither leave nor rebuild a second time.
    bool left_ = false;
    std::string picturePath;
    engine::EventListenerCustom* pictureListener = nullptr;
};

} // namespace btframework
