/*
 * Shows the setup screen of a measuring context and sends changed settings to its device. The list
 * holds the range limits, for drawings and reports, and the rows of the model's own setup view;
 * touches change the stored settings directly or through editors. An apply event starts a sequence
 * of connect, write and settle. A detached thread does the waiting on atomic copies that
 * updateTick refreshes, and hands each step back to the main thread, where the view and device are
 * used. Leaving sets left_ and drops the sequence, so late touches and steps do nothing.
 */
#include "screens/DeviceRSetupView.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "core/AppShell.h"
#include "core/BT10SettingDevice.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/RangeSetupSettings.h"
#include "core/ReportData.h"
#include "core/SettingData.h"
#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventCustom.h"
#include "engine/EventListenerCustom.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/DeviceSetupView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneMeasuring.h"
#include "screens/SetupViewKit.h"
#include "widgets/MeasOverDispEditor.h"
#include "widgets/MeasRangeFValueEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

namespace btframework {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

// The state of one apply sequence, owned jointly by the view's waiter_, the thread and the steps
// queued for the main thread. It can therefore outlive the view, and alive tells whether the view
// pointer may still be used.
struct DeviceRSetupView::Waiter {
    explicit Waiter(DeviceRSetupView* v) : view(v) {}
    // Copied from the view and its device on the main thread every 0.01 s.
    std::atomic<int64_t> tick{0};
    std::atomic<int> status{DISCONNECTED};
    std::atomic<int> writeResult{BT10SettingDevice::WRITE_NONE};
    // Set on the main thread once the write step has run.
    std::atomic<bool> writeStarted{false};
    // Cleared on the main thread when the view goes or the sequence is given up.
    std::atomic<bool> alive{true};
    // Touched only on the main thread, after alive was checked there.
    DeviceRSetupView* view;
    BTDevice* device = nullptr;
    // Set by writeStep when no write was started, so that updateTick goes on reporting a failure
    // instead of a result the device may hold from before.
    bool refused = false;
};

namespace {

const Color3B GREY(128, 128, 128);
constexpr float TITLE_ROW_HEIGHT = 48.0f;
constexpr float VALUE_ROW_HEIGHT = 64.0f;
constexpr float SPACER_HEIGHT = 8.0f;

struct RangeRow {
    int code;
    const char* suffix; // after "DeviceRSetupView.title5"; none for resistance
};
constexpr RangeRow RANGES[] = {{100, "[25V]"},  {110, "[50V]"},  {120, "[100V]"},  {130, "[125V]"},
                               {140, "[250V]"}, {150, "[500V]"}, {160, "[1000V]"}, {200, nullptr}};

bool isInsulation(int code) { return code >= 100 && code <= 160; }
const char* baseUnit(int code) { return code == 200 ? "Ω" : "MΩ"; }

void sleepPoll() { std::this_thread::sleep_for(std::chrono::milliseconds(DeviceRSetupView::WAITER_POLL_MS)); }

// Nothing is handed back once the view is gone (its destructor clears alive
// before the engine goes).
void handBack(const std::shared_ptr<DeviceRSetupView::Waiter>& w, void (*run)(DeviceRSetupView*)) {
    // There are two tests for two moments. This one runs on the worker and keeps it from reaching
    // for the Director once alive is cleared. The one inside runs later on the main thread, where
    // alive is also cleared, so nothing can end the sequence between that test and the start of
    // run. The queued step holds its own share of w.
    if (!w->alive.load()) return;
    engine::Director::getInstance()->getScheduler()->runOnMainThread([w, run] {
        if (!w->alive.load()) return; // the view is gone or gave the sequence up
        run(w->view);
    });
}

engine::Label* label(const std::string& text, const char* font, float size, const Color3B& colour) {
    engine::Label* l = engine::Label::createWithTTF(text, font, size);
    if (!l) return nullptr;
    l->setColor(colour);
    l->setAnchorPoint(Vec2(0, 0.5f));
    return l;
}

engine::ui::Layout* plainRow(float width, float height) {
    auto* row = engine::ui::Layout::create();
    row->setContentSize(Size(width, height));
    return row;
}

void addSeparator(engine::Node* row, float width, float bottom, const std::string& text) {
    if (auto* sepa = engine::Scale9Sprite::create("devsup_sepa.png")) {
        sepa->setContentSize(Size(width, TITLE_ROW_HEIGHT));
        sepa->setAnchorPoint(Vec2(0, 0));
        sepa->setPosition(Vec2(0, bottom));
        row->addChild(sepa);
    }
    if (engine::Label* l = engine::Label::createWithTTF(text, SceneCommons::TITLE_FONT, 28)) {
        l->setColor(GREY);
        l->enableShadow(engine::Color4B(0, 0, 0, 255), Size(2, -2));
        l->setPosition(Vec2(width / 2, bottom + TITLE_ROW_HEIGHT / 2));
        row->addChild(l, 1);
    }
}

} // namespace

// --- range-limit settings -------------------------------------------------

void DeviceRSetupView::initData() { RangeSetupSettings::initData(); }
// These accessors pass the call on, and the view keeps no copy of the settings. Rows read them
// when they are built and the editors read them again when opened, so an editor starts from the
// stored value, not from the text on the row.
std::string DeviceRSetupView::getSetupEnable(int code) { return RangeSetupSettings::getSetupEnable(code); }
std::string DeviceRSetupView::getRangeUBound(int code) { return RangeSetupSettings::getRangeUBound(code); }
std::string DeviceRSetupView::getUType(int code) { return RangeSetupSettings::getUType(code); }
std::string DeviceRSetupView::getUDisp(int code) { return RangeSetupSettings::getUDisp(code); }
void DeviceRSetupView::setSetupEnable(int code, const std::string& v) { RangeSetupSettings::setSetupEnable(code, v); }
bool DeviceRSetupView::setRangeUBound(int code, const std::string& v) {
    return RangeSetupSettings::setRangeUBound(code, v);
}
void DeviceRSetupView::setUType(int code, const std::string& v) { RangeSetupSettings::setUType(code, v); }
void DeviceRSetupView::setUDisp(int code, const std::string& v) { RangeSetupSettings::setUDisp(code, v); }
std::string DeviceRSetupView::getUnit(int code, float v) { return RangeSetupSettings::getUnit(code, v); }
std::string DeviceRSetupView::getUnitValue(int code, float v, const std::string& unit) {
    return RangeSetupSettings::getUnitValue(code, v, unit);
}

// --- life cycle -------------------------------------------------------------

engine::Scene* DeviceRSetupView::createScene(BTContext* context, bool drawing) {
    SetupViewKit::freeUnusedPictures();
    DeviceRSetupView* view = create(context, drawing);
    if (!view) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(view);
    return scene;
}

DeviceRSetupView* DeviceRSetupView::create(BTContext* context, bool drawing) {
    return engine::createWith<DeviceRSetupView>([&](DeviceRSetupView& view) {
        // Needed before init, as the layout depends on it: drawing decides whether the range
        // limits are shown, and closeTag goes into the header's buttons.
        view.setDrawing(drawing);
        return view.init(nullptr, context);
    });
}

DeviceRSetupView::~DeviceRSetupView() {
    // The thread is detached and cannot be joined, so clearing this flag is what keeps a late step
    // from using the destroyed view. The thread ends when it next looks at the flag.
    if (waiter_) waiter_->alive = false;
    engine::safeRelease(pendingSet_);
}

bool DeviceRSetupView::init(engine::Node* parent, BTContext* withContext) {
    if (!Layer::init()) return false;
    initData();
    const float s = AppShell::getDeviceTypeScale();
    float headerHeight = 0;
    if (withContext) {
        context = withContext;
        handlingRotate();
        headerHeight = 64 * s;
    }
    Size area;
    Vec2 origin;
    SetupViewKit::screenArea(parent, this, area, origin);
    const Size contents(area.width, area.height - headerHeight);
    drawContents(contents, Vec2(origin.x + area.width / 2, origin.y + contents.height / 2), s);
    drawHeader(Size(area.width, headerHeight),
               Vec2(origin.x + area.width / 2, origin.y + area.height - headerHeight / 2), s);
    createListener();
    schedule([this](float dt) { updateTick(dt); }, 0.01f, "updateTick");
    schedule([this](float dt) { updateContext(dt); }, 0.1f, "updateContext");
    return true;
}

void DeviceRSetupView::setDrawing(bool on) {
    drawing = on;
    closeTag = on ? TAG_CLOSE_DRAWING : TAG_CLOSE;
}

std::string DeviceRSetupView::getModelName(std::string& name) { return DeviceListView::getModelName(name); }
std::string DeviceRSetupView::getSerialNo(std::string& name) { return DeviceListView::getSerialNo(name); }

void DeviceRSetupView::handlingRotate() {
    SceneCommons::listen(this, SceneCommons::EVENT_SURFACE_CHANGED, [this](engine::EventCustom*) {
        dispose();
        rebuild(false);
    });
}

void DeviceRSetupView::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

void DeviceRSetupView::dispose() {
    // Takes away the rotation listener alone. The timers and the listeners of createListener are
    // not touched here, so the methods that leave the view also set left_, which makes onApply and
    // the touch handler ignore what arrives during the transition.
    if (context) unhandlingRotate();
}

void DeviceRSetupView::rebuild(bool slide) {
    // Expects dispose to have run, or the new view's rotation listener could be removed along with
    // the old one. A running sequence is dropped rather than moved over, because its steps point
    // at this view.
    left_ = true;
    abandonSequence();
    SetupViewKit::freeUnusedPictures();
    engine::Scene* next = createScene(context, drawing);
    if (slide) {
        SceneCommons::replaceWithSlideInTop(next, 0.1f);
    } else {
        SceneCommons::replaceScene(next);
    }
}

void DeviceRSetupView::createListener() {
    applyListener = SceneCommons::listen(this, DeviceSetupView::EVENT_APPLY_DEVICE, [this](engine::EventCustom* event) {
        onApply(static_cast<SettingData*>(event->getUserData()));
    });
    stopWaitListener = SceneCommons::listen(this, BT10SettingDevice::EVENT_STOP_WAIT, [this](engine::EventCustom*) {
        if (context && context->device) context->device->disconnect();
    });
    initSettingListener =
        SceneCommons::listen(this, DeviceSetupView::EVENT_INIT_SETTINGVIEW, [this](engine::EventCustom* event) {
            if (!context || left_) return;
            // Stored in the context first, because drawContents of the rebuilt view reads the
            // settings from there.
            context->setSettingsSet(static_cast<SettingData*>(event->getUserData()));
            dispose();
            rebuild(true);
        });
}

void DeviceRSetupView::updateTick(float) {
    // Adds 10 for each call of the 0.01 s timer instead of reading a clock. The timeouts of the
    // sequence are measured on this counter, so they stand still whenever the timer does.
    tick += 10;
    if (!waiter_) return;
    waiter_->tick = tick;
    BTDevice* device = context ? context->device : nullptr;
    // The status of another device must not pass for progress of this sequence, so nothing more is
    // copied after a change of device. The tick above is still copied, which keeps the connect
    // timeout running.
    if (device != waiter_->device) return;
    if (device) waiter_->status = device->status.load();
    // Until writeStep has run, the device may still hold the result of an earlier write, which the
    // thread would take for the end of this one.
    if (!waiter_->writeStarted) return;
    auto* writer = dynamic_cast<BT10SettingDevice*>(device);
    waiter_->writeResult = (!writer || waiter_->refused) ? BT10SettingDevice::WRITE_FAILED : writer->getWriteResult();
}

void DeviceRSetupView::updateContext(float dt) {
    if (context && context->device) context->device->polling(dt);
}

// --- layout -------------------------------------------------------------------

void DeviceRSetupView::drawHeader(const Size& size, const Vec2& centre, float s) {
    if (!context || size.height <= 0) return;
    DeviceListView::addHeader(this, size, centre, s, SetupViewKit::headerTitle(context, true), closeTag,
                              [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
}

void DeviceRSetupView::drawContents(const Size& size, const Vec2& centre, float s) {
    if (!context) return;
    addChild(SceneCommons::createArea(SetupViewKit::CONTENTS_COLOUR, size, centre));
    listView = SetupViewKit::addList(this, size, centre, s);
    BTData* data = context->data;
    const bool report = data && data->getModelID() == "report";
    if (drawing || report) createDeviceCommonSetupView(listView);
    std::string name = data ? data->getModelName() : std::string();
    ModelDelegate* model = ModelManager::getModel(name);
    if (!model || !model->hasSetupView(true)) return;
    const float width = listView->getContentSize().width;
    if (drawing || report) {
        // Twice as high as the separator drawn at its bottom, so the upper 48 stay blank as a gap
        // after the range rows.
        auto* row = plainRow(width, 2 * TITLE_ROW_HEIGHT);
        addSeparator(row, width, 0, name + SceneCommons::text("settings"));
        listView->pushBackCustomItem(row);
    }
    model->createDeviceSetupView(listView, context->getSettingsSet(), false);
}

void DeviceRSetupView::createDeviceCommonSetupView(engine::ui::ListView* list) {
    const float width = list->getContentSize().width;
    auto* head = plainRow(width, TITLE_ROW_HEIGHT);
    addSeparator(head, width, 0, SceneCommons::text("DeviceRSetupView.title3"));
    list->pushBackCustomItem(head);

    auto* limits = plainRow(width, TITLE_ROW_HEIGHT);
    if (engine::Label* l =
            label(SceneCommons::text("DeviceRSetupView.title4"), SceneCommons::TITLE_FONT, 20, Color3B::white())) {
        l->setPosition(Vec2(20, TITLE_ROW_HEIGHT / 2));
        limits->addChild(l);
        const float lineY = TITLE_ROW_HEIGHT / 2 - l->getContentSize().height / 2 - 2;
        auto* line = engine::DrawNode::create();
        line->drawSegment(Vec2(0, lineY), Vec2(width, lineY), 0.5f,
                          engine::Color4F(0.1796875f, 0.2265625f, 0.296875f, 1));
        limits->addChild(line);
    }
    list->pushBackCustomItem(limits);

    for (const RangeRow& r : RANGES) {
        std::string title = SceneCommons::text(r.suffix ? "DeviceRSetupView.title5" : "DeviceRSetupView.title6");
        if (r.suffix) title += r.suffix;
        createDeviceInsuSetupViewRange(list, title, r.code);
    }
}

// Appends four list items for one range: the title row with its switch (48 high), two value rows
// (64 each) and a spacer (8), 184 in all. The touchable widgets carry the range code as tag and
// their part as name. touchButtonCallback goes by these names, so a renamed widget would stop
// reacting.
void DeviceRSetupView::createDeviceInsuSetupViewRange(engine::ui::ListView* list, const std::string& title, int code) {
    const float width = list->getContentSize().width;
    const auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };

    auto* head = plainRow(width, TITLE_ROW_HEIGHT);
    if (auto* back = engine::Scale9Sprite::create("devsup_cell_top_0.png")) {
        back->setContentSize(head->getContentSize());
        back->setAnchorPoint(Vec2(0, 0));
        head->addChild(back);
    }
    if (engine::Label* l = label(title, SceneCommons::BODY_FONT, 24, Color3B::white())) {
        l->setPosition(Vec2(36, TITLE_ROW_HEIGHT / 2));
        head->addChild(l, 1);
    }
    const std::string enable = getSetupEnable(code);
    // Both switch pictures are made at the right edge, and the one whose name equals the stored
    // setting is visible. A stored text other than "on" or "off" would leave both hidden.
    for (const char* name : {"on", "off"}) {
        auto* slider = engine::ui::Button::create(std::string(name) == "on" ? "slide_on.png" : "slide_off2.png");
        slider->setName(name);
        slider->setTag(code);
        slider->setPosition(Vec2(width - 20 - slider->getContentSize().width / 2, TITLE_ROW_HEIGHT / 2));
        slider->setVisible(enable == name);
        slider->addTouchEventListener(handler);
        head->addChild(slider, 1);
    }
    list->pushBackCustomItem(head);

    struct ValueRow {
        const char* name;
        const char* picture;
        const char* pressed;
        const char* caption;
        const char* unitCaption;
        std::string value;
    };
    const ValueRow rows[] = {
        {"ubound", "devsup_cell_center_0.png", "devsup_cell_center_1.png", "DeviceRSetupView.guid1",
         "DeviceRSetupView.guid2", getRangeUBound(code)},
        {"utype", "devsup_cell_bottom_0.png", "devsup_cell_bottom_1.png", "DeviceRSetupView.guid3",
         "DeviceRSetupView.guid4", getUDisp(code)},
    };
    engine::ui::Button* boundRow = nullptr;
    for (const ValueRow& v : rows) {
        auto* row = engine::ui::Button::create(v.picture, v.pressed);
        row->setScale9Enabled(true);
        row->setContentSize(Size(width, VALUE_ROW_HEIGHT));
        row->setName(v.name);
        row->setTag(code);
        row->addTouchEventListener(handler);
        const float mid = VALUE_ROW_HEIGHT / 2;
        // x moves on by the width of each label plus 8. A caption 100 wide at 52 puts the value at
        // 160, and a value 60 wide puts the unit text at 228. A label that could not be made takes
        // up no room.
        float x = 52;
        if (engine::Label* l = label(SceneCommons::text(v.caption), SceneCommons::BODY_FONT, 20, GREY)) {
            l->setPosition(Vec2(x, mid - 3));
            row->addChild(l, 1);
            x += l->getContentSize().width + 8;
        }
        if (engine::Label* l = label(v.value, SceneCommons::TITLE_FONT, 28, Color3B::white())) {
            l->setName("value");
            l->setPosition(Vec2(x, mid));
            row->addChild(l, 1);
            x += l->getContentSize().width + 8;
        }
        if (engine::Label* l =
                label(SceneCommons::text(v.unitCaption) + baseUnit(code), SceneCommons::BODY_FONT, 20, GREY)) {
            l->setName("post");
            l->setPosition(Vec2(x, mid - 3));
            row->addChild(l, 1);
        }
        if (auto* icon = engine::Sprite::create("edit.png")) {
            icon->setAnchorPoint(Vec2(1, 0));
            icon->setPosition(Vec2(width - 8, 8));
            row->addChild(icon, 1);
        }
        list->pushBackCustomItem(row);
        if (boundRow) {
            boundRow->setUserData(row);
        } else {
            boundRow = row;
        }
    }
    list->pushBackCustomItem(plainRow(width, SPACER_HEIGHT));
}

// --- touches and editors ----------------------------------------------------

std::string DeviceRSetupView::boundEditorTitle(int code) {
    // The limits in brackets are written out by hand and not built from BOUND_MIN and BOUND_MAX,
    // which openBoundEditor passes to the editor, so a change to one has to be carried over to the
    // other.
    const char* range = isInsulation(code) ? "[5.0-500000MΩ]" : code == 200 ? "[5.0-500000Ω]" : "[5.0-500000]";
    return SceneCommons::text("DeviceRSetupView.title1") + range;
}

void DeviceRSetupView::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || left_) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const std::string& name = node->getName();
    const int code = node->getTag();
    // Names are tested before tags, because the range widgets use their tag for the range code.
    // The header's buttons get no name from addHeader and fall through to the test of the tag.
    if (name == "on" || name == "off") {
        const bool wasOn = name == "on";
        node->setVisible(false);
        // The visible switch shows the present state, so a tap on "on" turns the range off: that
        // picture goes, its sibling appears and "off" is stored.
        if (engine::Node* other = node->getParent()->getChildByName(wasOn ? "off" : "on")) other->setVisible(true);
        setSetupEnable(code, wasOn ? "off" : "on");
    } else if (name == "ubound") {
        openBoundEditor(node, code);
    } else if (name == "utype") {
        openDisplayEditor(node, code);
    } else if ((code == TAG_CLOSE || code == TAG_CLOSE_DRAWING) && context && context->data) {
        BTData* data = context->data;
        engine::Scene* next = nullptr;
        if (code == TAG_CLOSE_DRAWING) {
            next = PendingScreens::make(PendingScreens::drawingDisplay, data, context->mode);
        } else if (data->getModelID() == "report") {
            next = PendingScreens::make(PendingScreens::spreadSheet, dynamic_cast<ReportData*>(data), context->mode);
        } else {
            // Built once its display's pictures are decoded.
            dispose();
            // This branch leaves before the next scene exists, because the scene is built later in
            // the callback. left_ keeps further touches out in the meantime.
            left_ = true;
            abandonSequence();
            // The callback may run after this view is gone, so it takes a copy of the context
            // pointer and does not capture this.
            BTContext* shared = context;
            SceneCommons::openMeasuring(getScene(), data, [shared] {
                engine::Scene* measuring = SceneMeasuring::create(shared->data, shared->mode);
                if (measuring)
                    SceneCommons::replaceWithSlideInTop(measuring, 0.1f);
                else
                    PendingScreens::notAvailable();
            });
            return;
        }
        // For these screens the scene is built first and the view is left only if there is one.
        // After a failure the rows, the rotation listener and a running sequence go on as before.
        if (!next) {
            PendingScreens::notAvailable();
            return;
        }
        dispose();
        left_ = true;
        abandonSequence();
        SceneCommons::replaceWithSlideInTop(next, 0.1f);
    }
}

void DeviceRSetupView::showValue(engine::Node* row, const std::string& text) {
    auto* value = dynamic_cast<engine::Label*>(row->getChildByName("value"));
    if (!value) return;
    // The unit text stands right of the value and moves by the change in width: when the value
    // grows from 60 to 84, a unit text at 228 goes to 252.
    const float before = value->getContentSize().width;
    value->setString(text);
    if (engine::Node* post = row->getChildByName("post")) {
        post->setPositionX(post->getPositionX() + value->getContentSize().width - before);
    }
}

void DeviceRSetupView::openBoundEditor(engine::Node* row, int code) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    auto* editor =
        MeasRangeFValueEditor::create(getRangeUBound(code), boundEditorTitle(code), BOUND_MIN, BOUND_MAX,
                                      [this, row, code](MeasRangeFValueEditor* e, MeasRangeFValueEditorResult result) {
                                          if (result == MeasRangeFValueEditorResultOK) {
                                              // setRangeUBound can refuse the text. The row then
                                              // keeps its old value and a message appears; it
                                              // changes only after the setting was taken.
                                              if (setRangeUBound(code, e->value)) {
                                                  showValue(row, e->value);
                                              } else {
                                                  showMessage(SceneCommons::text("DeviceRSetupView.badbound"));
                                              }
                                          }
                                          return true;
                                      });
    if (!editor) return;
    editor->setUserObject(row); // the row stays while the editor may call back
    scene->addChild(editor, 100);
}

void DeviceRSetupView::openDisplayEditor(engine::Node* row, int code) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // Read from the stored setting, so a bound edited just before counts. strtod yields 0 for text
    // without a number. The unit is picked to suit the bound first, and the bound is then
    // expressed in that unit for the editor.
    const float bound = static_cast<float>(std::strtod(getRangeUBound(code).c_str(), nullptr));
    const std::string unit = getUnit(code, bound);
    auto* editor =
        MeasOverDispEditor::create(MeasOverDispEditorResultText, getUnitValue(code, bound, unit), getUDisp(code),
                                   SceneCommons::text("DeviceRSetupView.title2"),
                                   [this, row, code](MeasOverDispEditor* e, MeasOverDispEditorResult result) {
                                       if (result == MeasOverDispEditorResultCancel) return true;
                                       setUDisp(code, e->displayText);
                                       setUType(code, "2");
                                       showValue(row, e->displayText);
                                       return true;
                                   });
    if (!editor) return;
    editor->setUserObject(row); // the row stays while the editor may call back
    scene->addChild(editor, 100);
}

// --- the apply sequence -----------------------------------------------------

void DeviceRSetupView::showMessage(const std::string& text) {
    // Depth 11 puts the message above the busy layer at 10, which matters because giveUpStep and
    // doneStep show it before they remove that layer.
    addChild(MessageBox::create(text, SceneCommons::text("scene.confirm"), MessageBox::OK, nullptr), 11);
}

void DeviceRSetupView::removeWaiting() {
    if (engine::Node* busy = getChildByName(BUSY_NAME)) busy->removeFromParent();
}

void DeviceRSetupView::abandonSequence() {
    // The thread holds its own share of the Waiter and learns of the end through this flag, so it
    // is cleared before the view lets go of its share. pendingSet_ is set to null so that neither
    // a second call nor the destructor releases it again. Calling this with no sequence running
    // does nothing.
    if (waiter_) waiter_->alive = false;
    waiter_.reset();
    engine::safeRelease(pendingSet_);
    pendingSet_ = nullptr;
}

void DeviceRSetupView::onApply(SettingData* settings) {
    // waiter_ stays set until the sequence is abandoned or done, so a second apply event in
    // between is ignored.
    if (!context || !context->device || left_ || waiter_) return;
    if (ModalBusy* busy = ModalBusy::create()) {
        // The way out drops the sequence and the busy layer together. A step already queued then
        // finds alive false and does nothing.
        busy->setWayOut(ModalBusy::WAY_OUT_DELAY, [this] {
            abandonSequence();
            removeWaiting();
        });
        addChild(busy, 10, BUSY_NAME);
    }
    // The settings are used later, in writeStep, when the event that brought them is over, so the
    // view keeps a reference of its own.
    engine::assignRetained(pendingSet_, settings);
    context->device->connect();
    startWaiter();
}

void DeviceRSetupView::startWaiter() {
    auto w = std::make_shared<Waiter>(this);
    w->device = context->device;
    // The copies are filled before the thread starts, because it may read them before updateTick
    // runs again. Were tick left at 0 while the view's counter stood at 60000, the thread could
    // take 0 as its start and see 60000 ms gone by at the next update, which would look like a
    // timeout.
    w->tick = tick;
    w->status = context->device->status.load();
    waiter_ = w;
    // Captures w and not this, and touches neither the view nor the device itself: it reads the
    // atomics and queues the steps. A device that is already connected skips the first wait.
    std::thread([w] {
        // 1. The link, for at most CONNECT_TIMEOUT_MS of the view's ticks.
        if (w->status.load() != CONNECTED) {
            const int64_t start = w->tick.load();
            for (;;) {
                if (!w->alive.load()) return;
                if (w->tick.load() - start >= CONNECT_TIMEOUT_MS) {
                    handBack(w, [](DeviceRSetupView* v) { v->giveUpStep(); });
                    return;
                }
                sleepPoll();
                if (w->status.load() == CONNECTED) break;
            }
        }
        // 2. The write.
        handBack(w, [](DeviceRSetupView* v) { v->writeStep(); });
        // 3. Until the link is down, or the write has ended and the link has
        // not fallen within SETTLE_TIMEOUT_MS.
        int64_t ended = -1;
        for (;;) {
            if (!w->alive.load()) return;
            // writeStep was only queued above, so its start has to be awaited. Until then
            // writeResult is still WRITE_NONE, which differs from WRITE_WRITING and would count as
            // an ended write.
            if (w->writeStarted.load()) {
                if (w->status.load() == DISCONNECTED) break;
                const int result = w->writeResult.load();
                if (result != BT10SettingDevice::WRITE_WRITING) {
                    // A negative value means the write has not ended; the first result other than
                    // WRITE_WRITING fixes the moment. For a write that ends at tick 5000, the loop
                    // waits for the link to fall until tick 5000 + SETTLE_TIMEOUT_MS. A failed
                    // write does not wait.
                    if (ended < 0) ended = w->tick.load();
                    if (result == BT10SettingDevice::WRITE_FAILED || w->tick.load() - ended >= SETTLE_TIMEOUT_MS) break;
                }
            }
            sleepPoll();
        }
        // 4.
        handBack(w, [](DeviceRSetupView* v) { v->doneStep(); });
    }).detach();
}

void DeviceRSetupView::writeStep() {
    if (!waiter_ || !context || context->device != waiter_->device) return;
    BTDevice* device = context->device;
    device->setSettings(pendingSet_);
    auto* writer = dynamic_cast<BT10SettingDevice*>(device);
    // Whether a write began is read from the device straight after setSettings: anything but
    // WRITE_WRITING counts as refused, and so does a device that is no BT10SettingDevice.
    waiter_->refused = !writer || writer->getWriteResult() != BT10SettingDevice::WRITE_WRITING;
    waiter_->writeResult = waiter_->refused ? BT10SettingDevice::WRITE_FAILED : BT10SettingDevice::WRITE_WRITING;
    // Set last, so that the thread, once it sees this flag, finds a writeResult that belongs to
    // this write.
    waiter_->writeStarted = true;
}

void DeviceRSetupView::giveUpStep() {
    std::string serial = context && context->device ? context->device->getSerialNo() : std::string();
    abandonSequence();
    showMessage(SceneCommons::text("DeviceRSetupView.message1") + serial);
    removeWaiting();
}

void DeviceRSetupView::doneStep() {
    bool done = false;
    // Success needs the same device, a write that was started and the result WRITE_DONE. The test
    // of refused matters because such a device may still report the WRITE_DONE of an earlier
    // write. All of this is read before abandonSequence resets waiter_.
    if (waiter_ && context && context->device == waiter_->device && !waiter_->refused) {
        auto* writer = dynamic_cast<BT10SettingDevice*>(context->device);
        done = writer && writer->getWriteResult() == BT10SettingDevice::WRITE_DONE;
    }
    // A failed write leaves the link wanted: let it go, as a finished write does.
    if (!done && context && context->device) context->device->disconnect();
    abandonSequence();
    showMessage(SceneCommons::text(done ? "settings.done" : "settings.failed"));
    removeWaiting();
}

} // namespace btframework
