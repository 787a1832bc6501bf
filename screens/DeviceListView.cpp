/*
 * Shows the Bluetooth instruments found by the host's scan and opens the next screen for the one
 * tapped. init lays out the list, starts the scan and sets a timer on updatelist, which adds rows
 * for host indexes not yet counted in deviceCount. A row's tag is its host index, and a tap leads
 * through it back to name, address and model. To leave, the code calls dispose, builds the next
 * scene and then replaces the running one; restart brings the list back if no scene was built. The
 * context pointer tells the two forms apart.
 */
#include "screens/DeviceListView.h"

#include <memory>
#include <new>

#include "core/AppShell.h"
#include "core/BLE.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "core/BTDeviceDelegate.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/ReportData.h"
#include "core/ReturnCode.h"
#include "core/StringUtils.h"
#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneMeasuring.h"
#include "screens/ScreenOpening.h"
#include "widgets/ModalBusy.h"

namespace btframework {

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

const Color3B GREY{128, 128, 128};
const Color3B GREY_BLUE{127, 143, 164};
constexpr float WAITING_ROW_HEIGHT = 32;
constexpr const char* WAITING_ROW_NAME = "waitingRow";
constexpr const char* BUSY_NAME = "waiting";

// Builds a label that shrinks to fit its column instead of wrapping. A narrow list can make the
// column zero or negative, so the width is then raised to 1. The result may be null, and
// createDeviceRow leaves that text out.
engine::Label* oneLine(const std::string& text, float size, const Color3B& colour, float width) {
    engine::Label* label = engine::Label::createWithTTF(text, SceneCommons::BODY_FONT, size);
    if (!label) return nullptr;
    label->setColor(colour);
    label->enableWrap(false);
    label->setOverflow(engine::Label::Overflow::SHRINK);
    label->setDimensions(width > 0 ? width : 1, 0);
    return label;
}

// Name, address, serial number and model of a host device index.
struct Found {
    std::string name;
    std::string address;
    std::string serial;
    ModelDelegate* model = nullptr;
};

// Asks the host afresh, so neither the timer nor the touch handlers need device records of their
// own. The index is not checked here: callers pass indexes below the host's count or tags that
// addDevice gave to rows. Callers stop when the model is null.
Found lookUp(int index) {
    Found f;
    f.name = BLE::GetDeviceName(index);
    f.address = BLE::GetDeviceAddress(index);
    f.serial = DeviceListView::getSerialNo(f.name);
    f.model = ModelManager::getModel(f.name);
    return f;
}

} // namespace

engine::Scene* DeviceListView::createScene(BTContext* context, bool drawing) {
    DeviceListView* view = create(context, drawing);
    if (!view) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(view);
    return scene;
}

DeviceListView* DeviceListView::create(BTContext* context, bool drawing) {
    return engine::createWith<DeviceListView>([&](DeviceListView& view) {
        // Must come before init, which draws the header: both header buttons take their tag from
        // the closeTag chosen here.
        view.setDrawing(drawing);
        return view.init(nullptr, context);
    });
}

DeviceListView* DeviceListView::createEmbedded(engine::Node* layer) {
    if (!layer) return nullptr;
    return engine::createAutoreleased<DeviceListView>(layer, nullptr);
}

DeviceListView::~DeviceListView() = default;

bool DeviceListView::init(engine::Node* parent, BTContext* withContext) {
    if (!Layer::init()) return false;
    const float s = AppShell::getDeviceTypeScale();
    float headerHeight = 0;
    // The context has to be stored before the drawing calls, since drawContents and drawHeader
    // look at it. Without one the header height stays 0, and drawHeader returns before it reads
    // context->data.
    if (withContext) {
        context = withContext;
        handlingRotate();
        headerHeight = 64 * s;
    }

    Size area;
    Vec2 origin;
    if (parent) {
        area = parent->getContentSize();
        setContentSize(area);
        setPosition(Vec2(0, 0));
        parent->addChild(this);
    } else {
        auto* director = engine::Director::getInstance();
        area = director->getVisibleSize();
        origin = director->getVisibleOrigin();
        SceneCommons::adjustAspect(area, origin);
    }

    // The contents take what the header leaves, and both are placed by their centres. With s = 1.5
    // and an area 800 high at origin 0, the header is 96 high: the contents are 704 high around y
    // = 352, the header runs from 704 to 800 around y = 752, and the two meet without a gap.
    const Size contents(area.width, area.height - headerHeight);
    drawContents(contents, Vec2(origin.x + area.width / 2, origin.y + contents.height / 2), s);
    drawHeader(Size(area.width, headerHeight),
               Vec2(origin.x + area.width / 2, origin.y + area.height - headerHeight / 2), s);

    listenLifeEvents();
    schedule([this](float dt) { updatelist(dt); }, UPDATE_INTERVAL, "updatelist");
    rescan(false);
    return true;
}

void DeviceListView::listenLifeEvents() {
    SceneCommons::listen(this, SceneCommons::EVENT_FOREGROUND, [this](engine::EventCustom*) {
        // Rows and counter go back together. Clearing the rows alone would leave known devices off
        // the list, and resetting the counter alone would list them twice. updatelist then starts
        // again at index 0 with whatever the host reports.
        if (listView) listView->removeAllItems();
        deviceCount = 0;
        BLE::StartScan();
    });
    SceneCommons::listen(this, SceneCommons::EVENT_BACKGROUND, [](engine::EventCustom*) { BLE::StopScan(); });
    SceneCommons::listen(this, SceneCommons::EVENT_EXIT, [](engine::EventCustom*) { BLE::StopScan(); });
}

void DeviceListView::handlingRotate() {
    SceneCommons::listen(this, SceneCommons::EVENT_SURFACE_CHANGED, [this](engine::EventCustom*) {
        // removeListeners takes the event name and no view, so the old listeners must go before
        // createScene builds a view that registers under the same names. In the other order the
        // new view would lose its own listeners.
        dispose();
        SceneCommons::replaceScene(createScene(context, drawing));
    });
}

void DeviceListView::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

void DeviceListView::setDrawing(bool on) {
    drawing = on;
    closeTag = on ? TAG_CLOSE_DRAWING : TAG_CLOSE;
}

void DeviceListView::drawContents(const Size& size, const Vec2& centre, float) {
    if (context) addChild(SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre));
    listView = engine::ui::ListView::create();
    listView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    listView->setBounceEnabled(true);
    listView->setScrollBarEnabled(false);
    listView->setContentSize(size);
    listView->setPosition(Vec2(centre.x - size.width / 2, centre.y - size.height / 2));
    addChild(listView);
}

void DeviceListView::drawHeader(const Size& size, const Vec2& centre, float s) {
    if (size.height <= 0) return;
    std::string name = context->data ? context->data->getModelName() : std::string();
    if (name == "drawing") name = SceneCommons::text("scene.opendata.titlename");
    addHeader(this, size, centre, s, " " + name + " ", closeTag,
              [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
}

void DeviceListView::addHeader(engine::Node* screen, const Size& size, const Vec2& centre, float s,
                               const std::string& titleText, int closeTag,
                               const engine::ui::Widget::ccWidgetTouchCallback& handler) {
    engine::LayerColor* header = SceneCommons::createArea(engine::Color4B(39, 49, 66, 255), size, centre);
    screen->addChild(header);
    engine::LayerGradient* shadow =
        engine::LayerGradient::create(engine::Color4B(0, 0, 0, 128), engine::Color4B(0, 0, 0, 0));
    shadow->setContentSize(Size(size.width, 4));
    shadow->setPosition(Vec2(centre.x - size.width / 2, centre.y - size.height / 2 - 4));
    screen->addChild(shadow);

    engine::ui::Button* icon = engine::ui::Button::create("closedown_0.png", "closedown_1.png");
    icon->setScale(s);
    icon->setPosition(Vec2((icon->getContentSize().width / 2 + 8) * s, 24 * s));
    icon->setTag(closeTag);
    icon->addTouchEventListener(handler);
    header->addChild(icon);

    engine::ui::Button* close = engine::ui::Button::create("button_0.png");
    close->setScale9Enabled(true);
    close->setTitleFontName(SceneCommons::TITLE_FONT);
    close->setTitleFontSize(22 * s);
    close->setTitleText(SceneCommons::text("devicelist.close"));
    // The button is sized from its rendered title, so it fits the text of each language. With s =
    // 1 and a title 100 wide, it is 130 wide around x = 126 and runs from 61 to 191, right of the
    // icon that shares its tag and handler.
    const float w = close->getTitleRenderer()->getContentSize().width;
    close->setContentSize(Size(w + 30, 48 * s));
    close->setPosition(Vec2(76 * s + w / 2, 24 * s));
    close->setTag(closeTag);
    close->addTouchEventListener(handler);
    header->addChild(close);

    if (engine::Label* title = engine::Label::createWithTTF(titleText, SceneCommons::TITLE_FONT, 24 * s)) {
        title->setColor(GREY);
        title->enableWrap(false);
        title->setOverflow(engine::Label::Overflow::SHRINK);
        title->setDimensions(size.width / 3, 0);
        title->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        title->setPosition(Vec2(size.width / 2, size.height / 2));
        header->addChild(title);
    }
}

engine::ui::Button* DeviceListView::createWaitingRow(float width, float s) {
    engine::ui::Button* row = engine::ui::Button::create("cell_1.png", "cell_1.png");
    row->setScale9Enabled(true);
    row->setContentSize(Size(width, WAITING_ROW_HEIGHT));
    row->setName(WAITING_ROW_NAME);
    engine::Label* text =
        engine::Label::createWithTTF(SceneCommons::text("devicelist.message1"), SceneCommons::BODY_FONT, 22 * s);
    float textLeft = width / 2;
    if (text) {
        text->setColor(GREY);
        text->setPosition(Vec2(width / 2, WAITING_ROW_HEIGHT / 2));
        row->addChild(text);
        // The spinner stands just left of the centred text. With a row 400 wide, a text 160 wide
        // and s = 1, textLeft is 120 and the spinner's centre 104, so a spinner 24 wide ends at
        // 116. Without a text, textLeft stays at the middle.
        textLeft = width / 2 - text->getContentSize().width / 2;
    }
    engine::Sprite* spinner = SceneCommons::createSpinner();
    const float spinnerSize = 24 * s;
    spinner->setScale(spinnerSize / 32);
    spinner->setPosition(Vec2(textLeft - spinnerSize / 2 - 4 * s, WAITING_ROW_HEIGHT / 2));
    row->addChild(spinner);
    return row;
}

engine::ui::Button* DeviceListView::createDeviceRow(int index, const std::string& name, const std::string& address,
                                                    ModelDelegate* model, float width, float s) {
    const float h = 48 * s;
    engine::ui::Button* row = engine::ui::Button::create("cell_0.png", "cell_1.png");
    row->setScale9Enabled(true);
    row->setContentSize(Size(width, h));
    // The tag is the way back from the row to the host: touchButtonCallback passes it to
    // openDevice, and openSetup reads it from the setup button's parent.
    row->setTag(index);
    row->addTouchEventListener([this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });

    SceneCommons::addPlate(row, "plate_b.png", Vec2(24 * s, 5 * s), SceneCommons::plateText(model->modelName), s);

    // Name and serial number share the width left over after the plate and margins. With a row 820
    // wide and s = 1, n is 328: the name column runs from 140 to 468, the serial number from 468
    // to 796, and 24 stay free at the right.
    const float n = (width - 164 * s) / 2;
    if (engine::Label* label = oneLine(model->modelName, 22 * s, Color3B::black(), n)) {
        if (!address.empty()) {
            label->setAnchorPoint(Vec2(0, 0));
            label->setPosition(Vec2(140 * s, 16 * s));
        } else {
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(Vec2(140 * s, h / 2));
        }
        row->addChild(label);
    }
    if (!address.empty()) {
        if (engine::Label* label = oneLine(address, 16 * s, GREY_BLUE, n)) {
            label->setAnchorPoint(Vec2(0, 0));
            label->setPosition(Vec2(140 * s, 0));
            label->setVisible(address != name);
            row->addChild(label);
        }
    }
    // getSerialNo takes a non-const reference, which the const name cannot bind to, hence the
    // copy.
    std::string advertised = name;
    if (engine::Label* serial = oneLine(getSerialNo(advertised), 32 * s, Color3B::black(), n)) {
        serial->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        serial->setAnchorPoint(Vec2(0, 0.5f));
        serial->setPosition(Vec2(140 * s + n, h / 2));
        row->addChild(serial);
    }
    // Offered in the embedded form alone, as openSetup creates the data set and begins the
    // transaction itself. The button sits inside the row but has a negative tag, so
    // touchButtonCallback does not take it for a host index.
    if (!context && model->hasSetupView(false)) {
        engine::ui::Button* setup = engine::ui::Button::create("devsetup_dark.png");
        setup->setScale(s);
        setup->setPosition(Vec2(width - setup->getContentSize().width * s / 2, h / 2));
        setup->setTag(TAG_SETUP);
        setup->addTouchEventListener(
            [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
        row->addChild(setup);
    }
    return row;
}

void DeviceListView::addDevice(int index) {
    const Found f = lookUp(index);
    if (!f.model || !listView) return;
    // A context without deviceNoCheck accepts instruments of its data set's model, and none while
    // it has no data set. The early return adds no row, yet updatelist still moves past the index,
    // so the device is not looked up again on each tick.
    if (context && !context->deviceNoCheck) {
        if (!context->data || context->data->getModelID() != f.model->modelID) return;
    }
    const float s = AppShell::getDeviceTypeScale();
    listView->pushBackCustomItem(
        createDeviceRow(index, f.name, f.address, f.model, listView->getContentSize().width, s));
}

void DeviceListView::updatelist(float dt) {
    if (context) {
        context->polling(dt);
        BTDevice* device = context->device;
        // The second half of openSetup, which left a context and setupPending = 1. Each tick polls
        // until the device is connected and its delegate reports readySetup. The flag is cleared
        // once a scene was made, so a null scene is tried again on the next tick and a finished
        // one is not opened twice.
        if (setupPending == 1 && device && device->getStatus() == CONNECTED && device->getDelegate() &&
            device->getDelegate()->readySetup()) {
            if (engine::Scene* next = PendingScreens::make(PendingScreens::deviceSetupView, context, false, true)) {
                setupPending = 0;
                SceneCommons::replaceWithSlideInBottom(next, 0.1f);
            }
        }
    }
    // deviceCount is the next host index to list. With 2 counted and 5 reported, indexes 2, 3 and
    // 4 are tried and the count ends at 5. touchButtonCallback uses it as the upper bound for row
    // tags.
    while (deviceCount < BLE::GetDeviceCount()) {
        addDevice(deviceCount);
        ++deviceCount;
    }
}

// Starts the list over with the scan stopped. With forget the host's results are cleared as well;
// without it, devices the host still reports come back as rows on the next updatelist.
void DeviceListView::rescan(bool forget) {
    BLE::StopScan();
    if (forget) BLE::ClearScan();
    if (listView) {
        listView->removeAllItems();
        listView->pushBackCustomItem(
            createWaitingRow(listView->getContentSize().width, AppShell::getDeviceTypeScale()));
    }
    deviceCount = 0;
    BLE::StartScan();
}

void DeviceListView::dispose() {
    if (context) SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    BLE::StopScan();
    SceneCommons::removeListeners(SceneCommons::EVENT_FOREGROUND);
    SceneCommons::removeListeners(SceneCommons::EVENT_BACKGROUND);
    SceneCommons::removeListeners(SceneCommons::EVENT_EXIT);
}

void DeviceListView::restart() {
    if (context) handlingRotate();
    listenLifeEvents();
    rescan(false);
}

std::string DeviceListView::getSerialNo(std::string& name) {
    // The first dash alone splits the name, so "AB-12-3" yields "#12-3" and "AB-" yields just "#".
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos) return "";
    return "#" + StringUtils::trim(name.substr(dash + 1), StringUtils::TRIM_CHARS);
}

std::string DeviceListView::getModelName(std::string& name) { return name.substr(0, name.find('-')); }

void DeviceListView::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag >= 0 && tag < deviceCount) {
        openDevice(tag);
    } else if (tag == TAG_CLOSE && context) {
        closeList(false);
    } else if (tag == TAG_CLOSE_DRAWING && context) {
        closeList(true);
    } else if (tag == TAG_SETUP) {
        openSetup(dynamic_cast<engine::Node*>(sender));
    }
}

void DeviceListView::closeList(bool toDrawing) {
    BTData* data = context->data;
    if (!data) return;
    const bool report = !toDrawing && data->getModelID() == "report";
    // Tested before dispose, so when the screen is not available the scan and the listeners stay
    // as they are.
    if ((toDrawing && !PendingScreens::drawingDisplay) || (report && !PendingScreens::spreadSheet)) {
        PendingScreens::notAvailable();
        return;
    }
    dispose();
    engine::Scene* next = nullptr;
    if (toDrawing) {
        next = PendingScreens::make(PendingScreens::drawingDisplay, data, context->mode);
    } else if (report) {
        next = PendingScreens::make(PendingScreens::spreadSheet, dynamic_cast<ReportData*>(data), context->mode);
    } else {
        next = SceneMeasuring::create(data, context->mode);
    }
    if (!next) {
        restart();
        return;
    }
    SceneCommons::replaceWithSlideInTop(next, 0.1f);
}

void DeviceListView::openSetup(engine::Node* button) {
    engine::Node* row = button ? button->getParent() : nullptr;
    if (!row) return;
    if (!PendingScreens::deviceSetupView) {
        PendingScreens::notAvailable();
        return;
    }
    Found f = lookUp(row->getTag());
    if (!f.model) return;
    std::string modelID = f.model->modelID, modelName = f.model->modelName;
    BTData* data = BTDataManager::getInstance(false)->createData(modelID, modelName, f.serial, f.address, "", 0);
    if (!data) return;
    data->setDrawing(f.model->isDrawing());
    dispose();
    BTContext* instance = BTContext::getInstance();
    if (!instance->beginTransaction(data, RETURN_NEW_DATA)) return;
    instance->csvPath = data->getCsvFilePath();
    // Setting the context and setupPending hands the work to updatelist: its timer goes on after
    // dispose, polls this context and opens the setup screen when the device is ready. The busy
    // layer covers the running scene until then.
    context = instance;
    setupPending = 1;
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        if (ModalBusy* busy = ModalBusy::create()) scene->addChild(busy, 0, BUSY_NAME);
    }
}

void DeviceListView::openDevice(int index) {
    Found f = lookUp(index);
    if (!f.model) return;
    BTData* data = context ? context->data : nullptr;
    const bool report = data && data->getModelID() == "report";
    const bool noCheck = data && !report && context->deviceNoCheck;
    // A context must bring a data set to bind the instrument to. In the embedded form data is null
    // at this point and gets created in the other openDevice. A report wins over deviceNoCheck,
    // since noCheck is false for it.
    if (context && !data) return;
    if ((report && !PendingScreens::spreadSheet) || (noCheck && !PendingScreens::drawingDisplay)) {
        PendingScreens::notAvailable();
        return;
    }

    // Over the whole screen (a child of the embedded view would sit offset
    // with the contents area).
    ModalBusy* made = ModalBusy::create();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (made) (running ? static_cast<engine::Node*>(running) : this)->addChild(made);
    // The measuring screen opens once its display's pictures are decoded,
    // the busy layer turning meanwhile.
    const bool measuring = !context || (!report && !noCheck);
    std::vector<std::string> pictures;
    if (measuring) pictures = SceneMeasuring::picturesOf(f.model->modelName);
    if (made) made->retain();
    // The callback may run after the busy layer has left its parent, so it needs a reference of
    // its own. retain takes it, and the deleter gives it back when the last copy of the callback
    // is gone. The layer may be null, which the deleter and the later use both allow for.
    const std::shared_ptr<ModalBusy> held(made, [](ModalBusy* b) {
        if (b) b->release();
    });
    ScreenOpening::afterPictures(pictures, [this, f, data, report, noCheck, held] {
        openDevice(f.model, f.serial, f.address, data, report, noCheck, held.get());
    });
}

void DeviceListView::openDevice(ModelDelegate* model, std::string serial, std::string address, BTData* data,
                                bool report, bool noCheck, ModalBusy* busy) {
    engine::Scene* next = nullptr;
    bool disposed = false;
    if (!context) {
        std::string modelID = model->modelID, modelName = model->modelName;
        data = BTDataManager::getInstance(false)->createData(modelID, modelName, serial, address, "", 0);
        if (data) {
            data->setDrawing(model->isDrawing());
            dispose();
            disposed = true;
            next = SceneMeasuring::create(data, RETURN_NEW_DATA);
        }
        if (next) {
            SceneCommons::replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::RIGHT_OVER);
            return;
        }
    } else {
        dispose();
        disposed = true;
        if (report) {
            data->setModelName(model->modelName);
            data->setDeviceInfo(serial, address);
            next = PendingScreens::make(PendingScreens::spreadSheet, dynamic_cast<ReportData*>(data), context->mode);
        } else if (noCheck) {
            data->setModelName(model->modelName);
            data->setDeviceInfo(serial, address);
            next = PendingScreens::make(PendingScreens::drawingDisplay, data, context->mode);
        } else {
            // The model name is left alone: without deviceNoCheck, addDevice lists just
            // instruments whose modelID equals that of the data set. The branch above sets the
            // name because there a row of another model can be tapped.
            data->setDeviceInfo(serial, address);
            next = SceneMeasuring::create(data, context->mode);
        }
        if (next) {
            SceneCommons::replaceWithSlideInTop(next, 0.1f);
            return;
        }
    }
    // The screen refused to open (a transaction runs): the list goes on.
    if (busy) busy->removeFromParent();
    // restart registers the listeners again, so it may follow only a dispose. When createData
    // returned null the list was never stopped, and a restart would double them.
    if (disposed) restart();
}

} // namespace btframework
