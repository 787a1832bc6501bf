/*
 * Shows a drawing with measuring boxes beside the list of its records, and lets an instrument's
 * readings fill the boxes. The shared BTContext holds the transaction, the data set and the modes
 * that must outlive a screen, while the Drawing singleton holds the active view and box. Changes
 * of layout or mode are not patched in place: rebuild() makes a new screen on the same context and
 * replaces this one. Leaving takes two steps, as a button ends the transaction and updateContext()
 * calls leave() once the context reports the end. File writes started by the user wait on short
 * timers, and flushPendingWrites() must run them before the views or the screen go.
 */
#include "screens/SceneDrawingDisplay.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDataRipository.h"
#include "core/BTDevice.h"
#include "core/CommonUtils.h"
#include "core/DrawViewNativeInterface.h"
#include "core/DrawingRecordLayout.h"
#include "core/LegibleText.h"
#include "core/ModelDelegate.h"
#include "core/NativeInterface.h"
#include "core/ReturnCode.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingCollaboData.h"
#include "drawing/DrawingColorPicker.h"
#include "drawing/DrawingDisplayView.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingEditorFileItem.h"
#include "drawing/DrawingFile.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scheduler.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/DrawingDisplayDataList.h"
#include "screens/DrawingDisplayDeleteFooter.h"
#include "screens/DrawingDisplayDeleteHeader.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDrawingEditor.h"
#include "screens/ScreenOpening.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenWidgets.h"
#include "widgets/ColumnEditor.h"
#include "widgets/CommentEditor.h"
#include "widgets/FileInfoEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"
#include "widgets/ModalMenu.h"

namespace btframework {

// When set, this function is used in place of the built-in colour picker. It gets the screen, the
// present text colour and the function to call with the chosen one.
std::function<void(engine::Scene*, const engine::Color3B&, std::function<void(const engine::Color3B&)>)>
    SceneDrawingDisplay::colorPicker;
// These two are static because the screen itself is gone while the device list is open; the next
// screen reads them when its rows are complete. -1 means nothing is saved. The box value is the
// index within its view, from 0, not the full box tag.
int SceneDrawingDisplay::savedViewTag = -1;
int SceneDrawingDisplay::savedBoxTag = -1;

namespace {
// The drawing file loaded ahead of the screen (retained), for its next load.
drawing::DrawingFile* loadedAhead = nullptr;

// The file loaded ahead when it is the one at path (retained, for the caller
// to release), else null; either way none is held ahead any more.
drawing::DrawingFile* takeAhead(const std::string& path) {
    drawing::DrawingFile* file = loadedAhead;
    loadedAhead = nullptr;
    // A file read for another drawing is released here, so that a screen cannot show the wrong
    // drawing when the user opened something else in the meantime.
    if (file && file->filePath != path) {
        file->release();
        file = nullptr;
    }
    return file;
}
} // namespace

namespace {
// Holds the file loaded (or null) as the one loaded ahead; its views' pictures.
std::vector<std::string> keepAhead(drawing::DrawingFile* file) {
    std::vector<std::string> pictures;
    // One file at most is held ahead, so the earlier one is given up first, even when the new load
    // failed and file is null.
    engine::safeRelease(takeAhead(std::string()));
    if (!file) return pictures;
    // This reference belongs to loadedAhead. takeAhead() passes it on to its caller, which has to
    // release it; loadJson() does so with autorelease.
    file->retain();
    loadedAhead = file;
    for (const drawing::DrawingFileItem* view : file->items)
        if (!view->editedImage.empty()) pictures.push_back(view->editedImage);
    return pictures;
}

// Runs step at the next frame while `from` (retained by the caller) is on stage.
void nextFrame(const std::shared_ptr<engine::Scene>& from, std::function<void()> step) {
    // The step runs from the scheduler's queue, not within this call. If the scene has left the
    // stage by then, the step is dropped, and with it whatever it would have called.
    engine::Director::getInstance()->getScheduler()->runOnMainThread([from, step = std::move(step)] {
        if (from->isRunning()) step();
    });
}
} // namespace

// Reads a drawing before its screen is built and hands ready the names of the views' pictures.
// Within a tap everything happens in this call; otherwise reading and decoding take a frame each,
// to keep both from falling into one long frame. A missing or unreadable file gives ready an empty
// list. When the calling scene leaves the stage between the steps, ready is not called at all.
void SceneDrawingDisplay::loadAhead(engine::Scene* from, BTData* data,
                                    std::function<void(const std::vector<std::string>& pictures)> ready) {
    engine::safeRelease(takeAhead(std::string()));
    const std::string path = data ? data->getFilePathCustomExtension("json") : std::string();
    // Without a scene there is nothing to check between frames, so that case is loaded at once
    // too. Null data gives an empty path, which skips the file and reports no pictures.
    if (ScreenOpening::opensWithinTap() || !from) {
        drawing::DrawingFile* file = path.empty() ? nullptr : drawing::DrawingFile::create(path);
        ready(keepAhead(file && file->load() ? file : nullptr));
        return;
    }
    // The queued steps ask this scene whether it is running, so it must stay alive until the last
    // of them is done; the shared pointer gives the reference back then.
    from->retain();
    const std::shared_ptr<engine::Scene> held(from, [](engine::Scene* s) { s->release(); });
    nextFrame(held, [held, path, ready] {
        drawing::DrawingFile* read = path.empty() ? nullptr : drawing::DrawingFile::create(path);
        if (!read || !read->load(drawing::DrawingFile::Pictures::AS_TEXT)) {
            ready({});
            return;
        }
        // A created file is autoreleased and would be gone by the next frame, when its pictures
        // are decoded, so the shared pointer holds a reference of its own.
        read->retain();
        const std::shared_ptr<drawing::DrawingFile> file(read, [](drawing::DrawingFile* f) { f->release(); });
        nextFrame(held, [file, ready] {
            file->decodeKeptPictures();
            ready(keepAhead(file.get()));
        });
    });
}

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

constexpr const char* DISPLAY_NAME = "display";
constexpr const char* FOOTER_NAME = "footer";
constexpr const char* LIVE_NAME = "functionValue";
constexpr const char* LIVE_BACK_NAME = "functionValueBack";
constexpr const char* LAMP_NAME = "lamp";
constexpr const char* UNSELECTED_NAME = "unselected";
constexpr const char* VIEW_BUTTON_NAME = "View";
constexpr int Z_BUTTONS = 100;
// Orders the children of the scene itself, whereas Z_BUTTONS orders those of the display layer.
// The two are not compared with each other: a busy layer at 10 still covers buttons at 100,
// because their whole area lies at 0.
constexpr int Z_OVERLAY = 10;
const Color3B GREY{128, 128, 128};

// The box display modes: which parts of every box show.
struct MeasMode {
    const char* name;
    bool number, frame, value;
};
// The position in this table is what measMode_ holds and what the settings store keeps, so a new
// order would change the meaning of a stored choice. The name serves both as the button's name and
// as the stem of its pictures.
constexpr MeasMode MEAS_MODES[] = {
    {"disp_meas_all", true, true, true},
    {"disp_meas_value", false, false, true},
    {"disp_meas_caption", true, false, false},
};

// Must stay in ascending order, since paletteName() takes the first entry that is not below the
// colour. The entries also name pictures: "0068B7" stands for text_color_0068B7.png.
constexpr const char* PALETTE[] = {"000000", "0068B7", "009944", "009E96", "00A0E9", "1D2088", "666666", "8FC31F",
                                   "920783", "999999", "CCCCCC", "E4007F", "E5004F", "E60012", "F39800", "FFF100"};

engine::Layer* centredLayer(const Size& size, const Vec2& centre) {
    engine::Layer* layer = engine::Layer::create();
    layer->setContentSize(size);
    ScreenWidgets::placeByCentre(layer, centre);
    return layer;
}

std::string baseName(const std::string& name) {
    // The last dot counts, so "a.b.csv" gives "a.b"; a name without a dot comes back whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool isAndroid() {
    return engine::Application::getInstance() &&
           engine::Application::getInstance()->getTargetPlatform() == engine::Platform::ANDROID;
}

} // namespace

// --- Rules --------------------------------------------------------------------

std::string SceneDrawingDisplay::paletteName(const Color3B& colour) {
    // Six hex digits and the closing zero need 7 of the 8 bytes. Upper case matters, as the text
    // is compared with the upper-case names of the palette.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour.r, colour.g, colour.b);
    // Comparing equally long hex texts orders them like numbers, with red weighing most. The
    // result is the next entry upwards and not the nearest shade: (0, 105, 0) is "006900", which
    // lies above "0068B7" and so gives "009944".
    for (const char* name : PALETTE) {
        if (std::string(name) >= text) return name;
    }
    // Colours above the last entry, such as white with "FFFFFF", end here and get "FFF100".
    return PALETTE[std::size(PALETTE) - 1];
}

// --- Creation and set-up ------------------------------------------------------

SceneDrawingDisplay* SceneDrawingDisplay::create(BTData* data, int code) {
    if (!data) return nullptr;
    return engine::createAutoreleased<SceneDrawingDisplay>(data, code);
}

// The way rebuild() makes the next screen: the transaction is already running on the context, and
// keep, which may be null, brings the selected rows along.
SceneDrawingDisplay* SceneDrawingDisplay::create(BTContext* context, const std::vector<unsigned int>* keep) {
    return engine::createAutoreleased<SceneDrawingDisplay>(context, keep);
}

// For a drawing whose boxes were changed: the positions say which records went and which came.
// Mind the order of the arguments, as code stands last here but second in the matching init.
SceneDrawingDisplay* SceneDrawingDisplay::create(BTData* data, const std::vector<unsigned int>& deleted,
                                                 const std::vector<unsigned int>& inserted, int code) {
    if (!data) return nullptr;
    return engine::createAutoreleased<SceneDrawingDisplay>(data, code, deleted, inserted);
}

bool SceneDrawingDisplay::init(BTData* data, int code) { return init(data, code, {}, {}); }

// Starts the transaction, fits the records to the changed boxes and then builds the screen like
// any other. A refused transaction ends the set-up before a record is touched.
bool SceneDrawingDisplay::init(BTData* data, int code, const std::vector<unsigned int>& deleted,
                               const std::vector<unsigned int>& inserted) {
    if (!data) return false;
    BTContext* shared = BTContext::getInstance();
    // The flag is read when the transaction starts; a refused start leaves
    // the running transaction's flag as it was.
    const bool noCheck = shared->deviceNoCheck;
    if (data->getModelID() == "drawing") shared->setDeviceNoCheck(true);
    if (!shared->beginTransaction(data, code)) {
        shared->setDeviceNoCheck(noCheck);
        return false;
    }
    shared->csvPath = data->getCsvFilePath();
    // Set before the records are changed, because deleteCsvData() and insertCsvData() do nothing
    // while the context is null.
    context = shared;
    // A drawing linked to an instrument (chosen in the drawing-mode device
    // list) measures into its boxes: the device's drawing link connects.
    if (shared->deviceNoCheck) shared->openDrawingLink();
    // Removal comes first, so inserted positions count in the list that is left. With records A B
    // C D, deleted {1} and inserted {2}, the list becomes A C D and then A C, empty, D.
    deleteCsvData(deleted);
    insertCsvData(inserted);
    return init(shared, nullptr);
}

void SceneDrawingDisplay::deleteCsvData(const std::vector<unsigned int>& positions) {
    if (positions.empty() || !context || !context->data) return;
    context->data->getRepogitory()->remove(positions);
    context->data->flash();
}

void SceneDrawingDisplay::insertCsvData(const std::vector<unsigned int>& positions) {
    if (positions.empty() || !context || !context->data) return;
    BTDataRipository* records = context->data->getRepogitory();
    // Each insertion moves the later records up, so ascending positions are places in the finished
    // list: A B with {0, 2} becomes empty, A, empty, B.
    for (unsigned p : positions) {
        // A position past the end appends, so the new box still gets its
        // own record at the end of the list instead of being lost.
        const size_t at = std::min<size_t>(p, records->size());
        records->insert(records->begin() + static_cast<std::ptrdiff_t>(at), std::string());
    }
    context->data->flash();
}

bool SceneDrawingDisplay::init(BTContext* withContext, const std::vector<unsigned int>* keep) {
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    // The view and box shown before a rebuild are shown again once the new
    // display stands (restoreActive), whichever view they were in.
    if (drawing::DrawingDisplayView* active = doc->getActDrawingDisplayView()) {
        pendingViewTag_ = active->getTag();
        // The document counts boxes from 0 within a view, while box tags start at the view's tag +
        // 1, hence the 1 added here. Both values are read now, before the new display is drawn and
        // changes what is active.
        pendingBoxTag_ = pendingViewTag_ + doc->getActMeasAreaTag() + 1;
    }
    if (!Scene::init()) return false;
    // The screen is kept as a picture: a frame paints only what changed.
    setUsesKeptSubtree(true);
    dropUnused();
    if (withContext) {
        // A rebuilt screen takes over the running transaction. Its mode comes from the context,
        // which is how enterDeleteMode() reaches the next screen.
        withContext->resumeTransaction();
        context = withContext;
        screenMode_ = context->deleteMode;
    }
    if (keep) selection = *keep;
    // The stored value is used as an index into MEAS_MODES, so it is kept within 0 to 2: a stored
    // 7 is read as 2, and a missing setting as 0.
    measMode_ = std::clamp(engine::SettingsStore::getInstance()->getIntegerForKey(MEAS_FRAME_KEY, 0), 0, 2);

    const SceneCommons::Areas a = SceneCommons::areas();
    // The contents come before the header and footer because they load the drawing, and its boxes
    // have to be known before giveEveryBoxItsRecord() can count them.
    drawContents(a.contents, a.contentsCentre, a.s);
    giveEveryBoxItsRecord();
    drawHeader(a.header, a.headerCentre, a.s);
    SceneCommons::addHeaderShadow(this, a.header, a.headerCentre);
    drawFooter(a.footer, a.footerCentre, a.s);
    SceneCommons::addFooterShadow(this, a.footer, a.footerCentre);

    // A long list is built over several frames behind the spinner. (No
    // further data set is registered for a short one.)
    if (dataList_ && context && !context->displayFull && recordCount() >= BUSY_RECORDS) {
        // The spinner stays until drawDataList() finds that the last row is built. updateContext()
        // also looks at busy_, to avoid laying a second busy layer over it.
        busy_ = ModalBusy::create();
        if (busy_) addChild(busy_, Z_OVERLAY);
    }

    // Without a record list (full display) nothing waits for the rows.
    if (!dataList_) restoreActive();

    handlingRotate();
    SceneCommons::listen(this, SceneCommons::EVENT_BACKGROUND, [this](engine::EventCustom*) {
        if (context && context->device) context->device->doBackgraund();
        // A phone may end an app in the background at any time: a write
        // waiting on its timer, which does not run there, is made now.
        showNotice(flushPendingWrites());
    });
    SceneCommons::listen(this, EVENT_SEND_BTDATA, [this](engine::EventCustom* event) {
        // The event carries a pointer to the sender's text, so the text is copied for use in later
        // frames.
        if (auto* text = static_cast<const std::string*>(event->getUserData())) latestRecord_ = *text;
        engine::log("%s", EVENT_SEND_BTDATA);
    });
    SceneCommons::listen(this, EVENT_SAVE_DATA, [this](engine::EventCustom*) { onBoxTapped(); });

    // The tick is the clock for leaving: 10 is added per call at an interval of 0.01 s, so 100
    // calls count as 1000. onBack() and onInstrument() note its value, and updateContext()
    // compares it with LEAVE_FALLBACK_MS.
    schedule([this](float dt) { updateTick(dt); }, 0.01f, "updateTick");
    schedule([this](float dt) { updateContext(dt); }, 0.1f, "updateContext");
    scheduleUpdate();
    CommonUtils::removeEditorFreehandImage();
    return true;
}

std::vector<int> SceneDrawingDisplay::boxCounts() const { return DrawingDisplayDataList::boxCounts(context); }

void SceneDrawingDisplay::giveEveryBoxItsRecord() {
    // A save cut short (the drawing file written, the records not yet)
    // leaves boxes past the last record: they get empty records, so that
    // each has its row.
    if (!context || !context->data) return;
    // A negative count is taken as 0, so that it cannot shrink the sum or wrap round when made
    // unsigned: counts of 3, -1 and 2 ask for 5 records.
    size_t boxes = 0;
    for (int count : boxCounts()) boxes += static_cast<size_t>(std::max(count, 0));
    context->data->padRecords(boxes);
}

int SceneDrawingDisplay::recordCount() const { return DrawingDisplayDataList::recordCount(context); }

void SceneDrawingDisplay::dropUnused() {
    // Frees only what nothing refers to any more, so callers remove the old display from its
    // parent first; called earlier, it would leave those pictures in memory.
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
}

// Buttons made here share one touch function, which tells them apart by tag. A new tag therefore
// needs its case in touchButtonCallback_Normal().
engine::ui::Button* SceneDrawingDisplay::makeButton(const std::string& normal, const std::string& pressed, int tag,
                                                    float s, const std::string& disabled) {
    engine::ui::Button* button = engine::ui::Button::create(normal, pressed, disabled);
    button->setScale(s);
    button->setTag(tag);
    ScreenWidgets::bind(button, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    return button;
}

// --- Areas --------------------------------------------------------------------

void SceneDrawingDisplay::drawHeader(const Size& size, const Vec2& centre, float s) {
    if (screenMode_ == 1) {
        // The delete bar brings its own buttons and reaches this screen through actions(), not
        // through touchButtonCallback().
        addChild(DrawingDisplayDeleteHeader::create(actions(), size, centre, s));
        return;
    }
    engine::LayerColor* header = SceneCommons::createArea(DrawingDisplayDeleteHeader::COLOUR, size, centre);
    addChild(header);
    drawHeader_Normal(header, s);
}

void SceneDrawingDisplay::drawHeader_Normal(engine::LayerColor* header, float s) {
    const float W = header->getContentSize().width, y = 24 * s;
    engine::ui::Button* back = makeButton("back_0.png", "back_1.png", TAG_BACK, s);
    // The content size is unscaled but the position is not, so both the half width and the margin
    // are multiplied by s. A picture 48 wide at s = 2 is centred at 64 and leaves 16 free on its
    // left.
    back->setPosition(Vec2((back->getContentSize().width / 2 + 8) * s, y));
    header->addChild(back);

    engine::ui::Button* backText = ScreenWidgets::textButton(SceneCommons::text("scene.back"), 22 * s, Size());
    const float backWidth =
        ScreenWidgets::textWidth(SceneCommons::text("scene.back"), SceneCommons::TITLE_FONT, 22 * s) + 24 * s;
    backText->setContentSize(Size(backWidth, 48 * s));
    backText->setPosition(Vec2(56 * s + backWidth / 2, y));
    // The arrow and its caption are two buttons with the same tag, so a tap on either goes back.
    backText->setTag(TAG_BACK);
    ScreenWidgets::bind(backText, [this](engine::Ref* r, TouchType t) { touchButtonCallback(r, t); });
    header->addChild(backText);

    // The instrument button keeps the header buttons' 8 off the right edge,
    // and never less than the screen's edge margin.
    const float inset = std::max(8 * s, LegibleText::edgeMargin(header));
    // The title is centred in the gap between the back caption and the instrument button, not in
    // the header. With W = 1000, s = 1, a caption 84 wide and an inset of 8, the gap runs from 140
    // to 672 and the title is centred at 406.
    const float left = 56 * s + backWidth, right = W - inset - 320 * s;
    if (engine::Label* title = DrawingDisplayDeleteHeader::createTitle(W, (left + right) / 2, s))
        header->addChild(title);

    // The instrument button opens the drawing-mode device list; the chosen
    // instrument's readings fill the boxes.
    const bool named = context && context->model && context->device;
    engine::ui::Button* instrument = engine::ui::Button::create(named ? "input_o_0.png" : "input_r_0.png",
                                                                named ? "input_o_1.png" : "input_r_1.png");
    instrument->setScale9Enabled(true);
    // The size is given unscaled and the button scaled as a whole, so its children are placed in a
    // box of 320 by 32 whatever s is; (160, 16) is its middle.
    instrument->setContentSize(Size(320, 32));
    instrument->setScale(s);
    instrument->setPosition(Vec2(W - inset - 160 * s, y));
    instrument->setTag(named ? TAG_INSTRUMENT : TAG_NO_INSTRUMENT);
    ScreenWidgets::bind(instrument, [this](engine::Ref* r, TouchType t) { touchButtonCallback(r, t); });
    if (named) {
        const bool up = context->device->getStatus() == CONNECTED;
        if (engine::Sprite* lamp = engine::Sprite::create(up ? "connected.png" : "disconnected.png")) {
            lamp->setName(LAMP_NAME);
            // The lamp and the state it shows are remembered, so that update() changes the picture
            // only when the link's state differs from it.
            lamp_ = lamp;
            lampUp_ = up;
            lamp->setPosition(Vec2(lamp->getContentSize().width / 2 + 8, 16));
            instrument->addChild(lamp);
        }
        const std::string text = context->data->getModelName() + "-" + context->device->getSerialNo();
        if (engine::Label* label = engine::Label::createWithTTF(text, SceneCommons::TITLE_FONT, 20)) {
            label->enableWrap(false);
            label->setOverflow(engine::Label::Overflow::SHRINK);
            // 64 of the 320 are kept free for the lamp and the frame; a longer name is shrunk to
            // fit the remaining 256.
            label->setDimensions(320 - 64, 0);
            label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
            label->setColor(Color3B::white());
            label->setPosition(Vec2(160, 16));
            instrument->addChild(label);
        }
    } else if (engine::Label* label =
                   engine::Label::createWithTTF(SceneCommons::text("scene.unselected"), SceneCommons::TITLE_FONT, 20)) {
        // No instrument yet: the button says so, in the frame's red.
        label->setName(UNSELECTED_NAME);
        label->enableWrap(false);
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->setDimensions(320 - 64, 0);
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        label->setColor(SceneCommons::UNSELECTED_RED);
        label->setPosition(Vec2(160, 16));
        instrument->addChild(label);
    }
    header->addChild(instrument);
}

void SceneDrawingDisplay::drawFooter(const Size& size, const Vec2& centre, float s) {
    if (screenMode_ == 1) {
        // Kept so that updateBadge() can reach the bar when the selection changes. In normal mode
        // there is no such bar to update.
        deleteFooter_ = DrawingDisplayDeleteFooter::create(actions(), size, centre, s);
        addChild(deleteFooter_);
        return;
    }
    engine::LayerColor* footer = SceneCommons::createArea(DrawingDisplayDeleteFooter::COLOUR, size, centre);
    // UpdateAutoSave() looks the footer up by this name to reach its check boxes and the save
    // button.
    footer->setName(FOOTER_NAME);
    addChild(footer);
    drawFooter_Normal(footer, s);
}

void SceneDrawingDisplay::drawFooter_Normal(engine::LayerColor* footer, float s) {
    const Size size = footer->getContentSize();
    // The save button stores the context's latest reading into the active
    // box; without a reading it stays disabled.
    engine::ui::Button* save = engine::ui::Button::create("savebtn_0.png", "savebtn_1.png");
    save->setScale9Enabled(true);
    save->setContentSize(size);
    save->setPosition(Vec2(size.width / 2, size.height / 2));
    save->setTag(TAG_SAVE);
    save->setEnabled(hasReading());
    ScreenWidgets::bind(save, [this](engine::Ref* r, TouchType t) { touchButtonCallback(r, t); });
    // Both icons lie on the same spot with one visible. touchButtonCallback_Normal() swaps them by
    // name while the button is held.
    for (const char* name : {"save_0", "save_1"}) {
        if (engine::Sprite* icon = engine::Sprite::create(std::string(name) + ".png")) {
            icon->setScale(s);
            icon->setPosition(Vec2(size.width / 2, size.height - icon->getContentSize().height * s / 2));
            icon->setName(name);
            icon->setVisible(std::string(name) == "save_0");
            save->addChild(icon);
        }
    }
    ScreenWidgets::bottomCaption(save, SceneCommons::text("scene.save"), 20 * s, size.width / 2);
    footer->addChild(save);
    // Two buttons in one place stand for the two states of a single check box. They share a tag,
    // so a tap on the visible one toggles the flag, and UpdateAutoSave() then shows the other.
    for (const char* name : {"checked", "unchecked"}) {
        engine::ui::Button* box =
            engine::ui::Button::create(std::string(name) + "_0.png", std::string(name) + "_1.png");
        box->setScale(s);
        box->setName(name);
        box->setTag(TAG_AUTO_SAVE);
        ScreenWidgets::bind(box, [this](engine::Ref* r, TouchType t) { touchButtonCallback(r, t); });
        box->setPosition(Vec2(size.width - box->getContentSize().width * s / 2, size.height / 2));
        ScreenWidgets::bottomCaption(box, SceneCommons::text("scene.auto"), 20, box->getContentSize().width / 2);
        footer->addChild(box);
    }
    UpdateAutoSave();
}

void SceneDrawingDisplay::drawContents(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(engine::Color4B(27, 36, 49, 255), size, centre);
    addChild(contents);
    const float W = size.width, H = size.height;
    if (screenMode_ == 1) {
        // In delete mode no display is drawn, and that is what normally loads the drawing. The
        // file is therefore read here when the document has no box counts yet.
        if (drawing::Drawing::getInstance()->getMeasBoxCounts().empty()) loadJson();
        contents->addChild(drawDataList(size, Vec2(W / 2, H / 2), s));
        return;
    }
    if (context && context->displayFull) {
        // The full display has no record list, so dataList_ stays unset; init() then restores the
        // active box at once instead of waiting for the rows.
        contents->addChild(drawDisplay(size, Vec2(W / 2, H / 2), s));
    } else if (SceneCommons::isPortrait()) {
        // Heights count from the bottom, so the display takes the upper half: with H = 800 it is
        // centred at 600 and the list at 200. In landscape the display is on the left in the same
        // way.
        contents->addChild(drawDisplay(Size(W, H / 2), Vec2(W / 2, 3 * H / 4), s));
        contents->addChild(drawDataList(Size(W, H / 2), Vec2(W / 2, H / 4), s));
    } else {
        contents->addChild(drawDisplay(Size(W / 2, H), Vec2(W / 4, H / 2), s));
        contents->addChild(drawDataList(Size(W / 2, H), Vec2(3 * W / 4, H / 2), s));
    }
    // Has to follow the drawing of the display, because it sets which parts of the existing boxes
    // are shown.
    UpdateMeasVisible();
}

// --- Display area -------------------------------------------------------------

engine::Layer* SceneDrawingDisplay::drawDisplay(const Size& size, const Vec2& centre, float s) {
    const float w = size.width, h = size.height;
    displayLayer = centredLayer(size, centre);
    if (engine::Scale9Sprite* frame = engine::Scale9Sprite::create("display.png")) {
        frame->setContentSize(Size(w - 2, h - 2));
        frame->setPosition(Vec2(w / 2, h / 2));
        frame->setTag(TAG_DISPLAY_FRAME);
        displayLayer->addChild(frame);
    }
    // Loading must come first: drawDisplay(s) takes the picture from the context's drawing items,
    // and the view buttons below are counted from them.
    loadJson();
    drawDisplay(s);
    // At level 2 this frame lies over the drawing at level 1 and under the buttons.
    if (engine::Scale9Sprite* over = engine::Scale9Sprite::create("drawing_display.png")) {
        over->setContentSize(Size(w - 2, h - 2));
        over->setPosition(Vec2(w / 2, h / 2));
        displayLayer->addChild(over, 2);
    }

    // Takes the corner a button should touch rather than its centre. A point in the left half
    // makes the button extend to the right, any other to the left, and it hangs down from y. In a
    // layer 400 wide, a button 48 wide is centred at 28 for x = 4 and at 372 for x = 396. The
    // scaled size is returned so that neighbours can be placed by it.
    auto corner = [&](engine::ui::Button* b, float x, float y) {
        const Size bs = b->getContentSize() * s;
        b->setPosition(Vec2(x + (x < w / 2 ? bs.width / 2 : -bs.width / 2), y - bs.height / 2));
        displayLayer->addChild(b, Z_BUTTONS);
        return bs;
    };
    const bool full = context && context->displayFull;
    engine::ui::Button* toggle = full ? makeButton("disp_normal_0.png", "disp_normal_1.png", TAG_DISPLAY_NORMAL, s)
                                      : makeButton("disp_full_0.png", "disp_full_1.png", TAG_DISPLAY_FULL, s);
    const Size toggleSize = corner(toggle, w - 4, h - 4);
    const Size editorSize = corner(makeButton("disp_drawing_0.png", "disp_drawing_1.png", TAG_EDITOR, s), 4, h - 4);
    // The export button hangs below the toggle: the toggle ends at h - 4 less its height, and this
    // one starts 4 lower.
    corner(makeButton("disp_save_0.png", "disp_save_1.png", TAG_EXPORT, s), w - 4, h - 8 - toggleSize.height);

    // The three box display buttons along the bottom edge, ending one
    // button width + 8 left of the right edge (the text-colour button's place).
    float right = w - 8;
    // Runs from right to left, first skipping one button width for the text-colour button. With w
    // = 400 and buttons 40 wide, right drops from 392 to 352, and the three are centred at 332,
    // 292 and 252.
    for (int i = 2; i >= 0; --i) {
        const std::string base = MEAS_MODES[i].name;
        engine::ui::Button* b = makeButton(base + "_0.png", base + "_1.png", TAG_MEAS_MODE, s, base + "_1.png");
        b->setName(base);
        const Size bs = b->getContentSize() * s;
        if (i == 2) right -= bs.width;
        b->setPosition(Vec2(right - bs.width / 2, 4 + bs.height / 2));
        // The current mode's button is disabled, which also gives it the pressed look, as that
        // picture was passed as its disabled one.
        b->setEnabled(i != measMode_);
        displayLayer->addChild(b, Z_BUTTONS);
        right -= bs.width;
    }
    updateFGColorButton(displayLayer);

    const size_t views = context ? context->getDrawingItems().size() : 0;
    // A view button's tag is the tag of its view, so it can be handed straight to setActView() and
    // found again by switchViewButton().
    for (size_t n = 1; n <= views; ++n) {
        engine::ui::Button* b =
            makeButton("viewbutton.png", "", static_cast<int>(n) * VIEW_TAG_STEP, s, "viewbutton_act.png");
        b->setName(VIEW_BUTTON_NAME);
        b->setTitleText(std::to_string(n));
        b->setTitleFontName(SceneCommons::TITLE_FONT);
        b->setTitleFontSize(16);
        b->setTitleColor(Color3B::white());
        b->setAnchorPoint(Vec2(0, 0));
        const Size bs = b->getContentSize();
        // The anchor is the lower left corner, so the top edge ends at h - 4. With an editor
        // button 48 wide and view buttons 40 wide at s = 1, the third starts at 4 + 48 + 80 = 132.
        b->setPosition(Vec2(4 + editorSize.width + (static_cast<float>(n) - 1) * bs.width * s, h - 4 - bs.height * s));
        // The first view is the one shown after loading, so its button starts disabled.
        b->setEnabled(n != 1);
        displayLayer->addChild(b, Z_BUTTONS);
    }
    return displayLayer;
}

void SceneDrawingDisplay::loadJson() {
    if (!context || !context->data) return;
    const std::string path = context->data->getFilePathCustomExtension("json");
    drawing::DrawingFile* file = takeAhead(path);
    if (file) {
        // takeAhead() handed over a reference, which is given back here. A file from create() is
        // autoreleased already, so both branches leave the same ownership.
        file->autorelease();
    } else {
        file = drawing::DrawingFile::create(path);
        if (file && !file->load()) file = nullptr;
    }
    // Cleared before the file is checked, so that a drawing that cannot be read shows no views
    // rather than those of the one before.
    context->clearDrawingItems();
    if (!file) return;
    // The list holds each view, so they outlive the file and this screen.
    context->setDrawingItems(std::vector<drawing::DrawingFileItem*>(file->items.begin(), file->items.end()));
    // Read now, as the screen opens, so that a reading only writes its number.
    drawing::Drawing::getInstance()->readRecordFile(path);
}

void SceneDrawingDisplay::drawDisplay(float s) {
    if (!displayLayer || !context) return;
    const Size target = Size(displayLayer->getContentSize().width - 3, displayLayer->getContentSize().height - 3);
    // The old node has to go before the textures are dropped, otherwise its picture would still
    // count as used.
    displayLayer->removeChildByName(DISPLAY_NAME, true);
    engine::TextureCache::getInstance().removeUnusedTextures();
    // The first view's picture sets the display's scale (each load decodes
    // into pictures of its own names, so no cached texture of an earlier one
    // stands in).
    const auto& items = context->getDrawingItems();
    const std::string first = items.empty() ? std::string() : items.front()->editedImage;
    engine::Node* node = context->createDrawingDisplay(target, first, s);
    if (node) {
        const Size own = node->getContentSize();
        node->setIgnoreAnchorPointForPosition(false);
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        // One factor for both directions keeps the proportions, and the smaller one makes the
        // whole picture fit. For 800 by 600 in a target of 397 by 297 the factors are 0.496 and
        // 0.495, so 0.495 is taken.
        if (own.width > 0 && own.height > 0)
            node->setScale(std::min(target.width / own.width, target.height / own.height));
        // The target is 3 smaller than the layer, so 1.5 more brings the picture to the layer's
        // middle: in a layer 400 wide, 198.5 + 1.5 = 200.
        node->setPosition(Vec2(target.width / 2 + 1.5f, target.height / 2 + 1.5f));
        node->setName(DISPLAY_NAME);
        displayLayer->addChild(node, 1);
        UpdateMeasValue();
    }
    if (engine::Node* frame = displayLayer->getChildByTag(TAG_DISPLAY_FRAME)) frame->setVisible(true);
}

// Fills the boxes of all views from the records. Box values are set through the document's active
// view and box, so the loop moves both as it goes; the box the user had active is brought back
// later by restoreActive() or drawDataList().
void SceneDrawingDisplay::UpdateMeasValue() {
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    BTDataRipository* records = context && context->data ? context->data->getRepogitory() : nullptr;
    if (records && !records->empty()) {
        const DrawingRecordLayout layout = DrawingRecordLayout::of(context->data);
        // The views come with a reference taken for each, which the loop after the filling gives
        // back.
        const std::vector<drawing::DrawingDisplayView*> views = doc->getAllDrawingDisplayView();
        for (size_t i = 0; i < context->getDrawingItems().size() && i < views.size(); ++i) {
            // View tags are whole multiples of VIEW_TAG_STEP starting at one step, so view 0 has
            // one step and view 1 has two.
            doc->setActView(VIEW_TAG_STEP + VIEW_TAG_STEP * static_cast<int>(i));
            const auto& entries = context->getDrawingItems()[i]->meas;
            for (size_t j = 0; j < entries.size(); ++j) {
                const int no = entries.at(j)->no;
                // -1 marks an entry without a record, which is passed over and not cleared.
                if (no == -1) continue;
                // The box tag is its view's tag + 1 + its index, so entry 3 of view 1 gets two
                // steps + 4.
                int tag = VIEW_TAG_STEP * static_cast<int>(i) + static_cast<int>(j) + VIEW_TAG_STEP + 1;
                doc->setMeasAreaByTag(tag);
                // A number outside the list gives an empty text, so the box is written empty
                // instead of reading past the records.
                std::string text = no >= 0 && static_cast<size_t>(no) < records->size()
                                       ? layout.toDrawingRecord((*records)[static_cast<size_t>(no)])
                                       : "";
                doc->setMeasValue(text, no);
            }
        }
        for (drawing::DrawingDisplayView* v : views) v->release();
        doc->setActView(0);
    }
    if (drawing::DrawingDisplayView* active = doc->getActDrawingDisplayView()) active->setInit(false);
    updateFGColorButton(nullptr);
}

// Applies the chosen mode to the boxes that exist now. It has to be called again whenever the
// display is built anew.
void SceneDrawingDisplay::UpdateMeasVisible() {
    const MeasMode& m = MEAS_MODES[std::clamp(measMode_, 0, 2)];
    drawing::Drawing::getInstance()->setMeasVisible(m.number, m.frame, m.value);
}

// Works in two ways. With a layer it adds the first button there, showing the palette's first
// colour; with null it replaces the existing button by one in the active box's colour. Callers
// pass null after changing the active view, box or colour, and nothing happens when there is no
// button yet.
void SceneDrawingDisplay::updateFGColorButton(engine::Layer* layer) {
    std::string name = PALETTE[0];
    if (!layer) {
        if (!textColorButton_) return;
        // The parent is read before the button is removed, since afterwards the button no longer
        // has one to put its successor on.
        layer = dynamic_cast<engine::Layer*>(textColorButton_->getParent());
        textColorButton_->removeFromParentAndCleanup(true);
        textColorButton_ = nullptr;
        if (!layer) return;
        name = paletteName(drawing::Drawing::getInstance()->getActiveFGColor());
    }
    const float s = AppShell::getDeviceTypeScale();
    const std::string picture = "text_color_" + name + ".png";
    textColorButton_ = makeButton(picture, picture, TAG_TEXT_COLOR, s);
    textColorButton_->setName(picture);
    const Size bs = textColorButton_->getContentSize() * s;
    // This is the place the three display mode buttons leave free: 4 from the right edge and 4
    // from the bottom.
    textColorButton_->setPosition(Vec2(layer->getContentSize().width - 4 - bs.width / 2, 4 + bs.height / 2));
    layer->addChild(textColorButton_, Z_BUTTONS);
}

void SceneDrawingDisplay::switchViewButton() {
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    const std::vector<drawing::DrawingDisplayView*> views = doc->getAllDrawingDisplayView();
    const int active = doc->getActDrawingDisplayViewTag();
    // With a single view there is nothing to switch to, and its button is disabled from the start.
    if (views.size() >= 2 && displayLayer) {
        for (drawing::DrawingDisplayView* v : views) {
            if (auto* b = dynamic_cast<engine::ui::Button*>(displayLayer->getChildByTag(v->getTag())))
                b->setEnabled(v->getTag() != active);
        }
    }
    // The views came retained, so they are released even when no button was changed.
    for (drawing::DrawingDisplayView* v : views) v->release();
}

void SceneDrawingDisplay::UpdateAutoSave() {
    engine::Node* footer = getChildByName(FOOTER_NAME);
    // The footer is missing until the set-up has reached it.
    if (!footer || !context) return;
    // Called in each frame by update(), so a flag changed elsewhere, or the first reading to
    // arrive, shows without anyone reporting it.
    if (engine::Node* on = footer->getChildByName("checked")) on->setVisible(context->autoSave);
    if (engine::Node* off = footer->getChildByName("unchecked")) off->setVisible(!context->autoSave);
    if (auto* save = dynamic_cast<engine::ui::Button*>(footer->getChildByTag(TAG_SAVE))) save->setEnabled(hasReading());
}

void SceneDrawingDisplay::UpdateDisplay() {
    if (!displayLayer) return;
    // A drawing without a device does not count as a broken link, so a record it received may
    // still be shown.
    const bool linkDown = context && context->device && context->device->getStatus() != CONNECTED;
    if (linkDown || latestRecord_.empty() || isMarker(latestRecord_)) {
        // The value is taken away when it no longer stands for a live reading: the link is down,
        // nothing has come yet, or the last record is a start or end marker.
        displayLayer->removeChildByName(LIVE_NAME, true);
        displayLayer->removeChildByName(LIVE_BACK_NAME, true);
        return;
    }
    if (!context || !context->model) return;
    std::vector<std::string> fields = DrawingDisplayDataList::recordFields(latestRecord_);
    const std::string text = context->model->createMiniMeasViewText(fields);
    displayLayer->removeChildByName(LIVE_NAME, true);
    displayLayer->removeChildByName(LIVE_BACK_NAME, true);
    if (text.empty()) return;
    engine::Label* label = engine::Label::createWithTTF(text, SceneCommons::BODY_FONT, 11);
    if (!label) return;
    label->setColor(Color3B::black());
    label->enableOutline(engine::Color4B(255, 255, 255, 255), 1);
    const Size ls = label->getContentSize();
    // The backing is 2 larger than the text on each side, with its left edge at 15 and its top at
    // 30. A text of 40 by 12 gets a backing of 44 by 16 at (15, 14) and is itself centred at (37,
    // 22).
    label->setPosition(Vec2(15 + (ls.width + 4) / 2, 30 - (ls.height + 4) / 2));
    label->setName(LIVE_NAME);
    engine::LayerColor* back = engine::LayerColor::create(engine::Color4B(76, 76, 76, 90), ls.width + 4, ls.height + 4);
    back->setPosition(Vec2(15, 30 - ls.height - 4));
    back->setName(LIVE_BACK_NAME);
    // Both nodes have the same level, so the order of adding decides: the backing goes in first
    // and the text is drawn over it.
    displayLayer->addChild(back, Z_BUTTONS);
    displayLayer->addChild(label, Z_BUTTONS);
}

// --- Record list --------------------------------------------------------------

engine::Layer* SceneDrawingDisplay::drawDataList(const Size& size, const Vec2& centre, float s) {
    const bool deleting = screenMode_ == 1;
    // The panel with the file box and tools belongs to normal mode; the delete list gets null and
    // fills the area itself.
    engine::Node* panel = deleting ? nullptr
                                   : drawControlPanel(Size(size.width, DrawingDisplayDataList::CONTROL_PANEL_HEIGHT),
                                                      Vec2(size.width / 2, size.height - 25), s);
    dataList_ = DrawingDisplayDataList::create(actions(), size, centre, s, deleting, panel);
    return dataList_;
}

// Gives the list and the delete bars their way back into this screen. The functions hold this, and
// selection is passed by address, so a receiver must not outlive the screen. The context is copied
// as it is now, so this may be called only after init() has set it.
DrawingDisplayActions SceneDrawingDisplay::actions() {
    DrawingDisplayActions a;
    a.context = context;
    a.selection = &selection;
    a.hasLeft = [this] { return left_; };
    a.selectBox = [this](int tag) { selectBox(tag); };
    a.openColumnEditor = [this] { openColumnEditor(); };
    a.selectionChanged = [this] { updateBadge(); };
    a.switchViewButton = [this] { switchViewButton(); };
    a.updateTextColour = [this] { updateFGColorButton(nullptr); };
    a.rebuild = [this](const std::vector<unsigned int>* keep) { rebuild(keep, Transition::NONE); };
    a.leaveDeleteMode = [this] { enterDeleteMode(false); };
    return a;
}

engine::Layer* SceneDrawingDisplay::drawControlPanel(const Size& size, const Vec2& centre, float s) {
    const float w = size.width, h = size.height;
    engine::Layer* panel = centredLayer(size, centre);
    engine::ui::Button* file = makeButton("input_0.png", "input_1.png", TAG_FILE_INFO, s);
    file->setScale9Enabled(true);
    // Divided by s because the button is scaled afterwards: with w = 400 and s = 2 the width is
    // 99, which shows as 198, just under half the panel.
    const Size fs((w / 2 - 2) / s, 48);
    file->setContentSize(fs);
    file->setAnchorPoint(Vec2(0, 1));
    file->setPosition(Vec2(1, h - 1));
    BTData* data = context ? context->data : nullptr;
    ScreenWidgets::fillFileBox(file, data ? baseName(data->getName()) : "", data ? data->getComment() : "");
    panel->addChild(file);

    engine::ui::Button* menu = makeButton("menu_0.png", "menu_1.png", TAG_MENU, s);
    menu->setAnchorPoint(Vec2(1, 1));
    menu->setPosition(Vec2(w - 2, h - 1));
    panel->addChild(menu);

    const float slot = 48 * s;
    // The number of tool places of 48 s that fit in the right half, the menu button's included.
    // With w = 400 and s = 1 that is 196 / 48, cut down to 4.
    const int P = static_cast<int>((w - 2 - (w / 2 + 2)) / slot);
    struct Slot {
        int minimum;
        const char* picture;
        int tag;
        bool androidOnly;
    };
    const Slot slots[] = {
        {2, "delete", TAG_DELETE, false}, {3, "export", TAG_OTHER_APPS, false}, {4, "excel", TAG_EXCEL, true}};
    // Starts far enough left for the tools to end beside the menu button. For P = 4 and w = 400
    // the right edges are 254 for delete, 302 for export, 350 for excel and 398 for the menu.
    float rightEdge = w - 2 - std::min(P - 1, 4) * slot;
    for (const Slot& sl : slots) {
        // A tool without a place here is still offered by openMenu(), where the same tags are
        // used.
        if (P < sl.minimum || (sl.androidOnly && !isAndroid())) continue;
        engine::ui::Button* b =
            makeButton(std::string(sl.picture) + "_0.png", std::string(sl.picture) + "_1.png", sl.tag, s);
        b->setAnchorPoint(Vec2(1, 1));
        b->setPosition(Vec2(rightEdge, h - 1));
        panel->addChild(b);
        // Remembered as the place where the share chooser is anchored in openOtherApps().
        if (sl.tag == TAG_OTHER_APPS) shareButton_ = b;
        rightEdge += slot;
    }
    return panel;
}

void SceneDrawingDisplay::drawDataList() {
    // Called in each frame while there is a list, and goes on only when the list reports that it
    // is complete. The steps below each clear their own marker, so further calls change nothing.
    if (!dataList_->drawDataList()) return;
    // Every record has its row: the spinner goes, and the box active before
    // a rebuild, or before the device list opened, is made active again.
    if (busy_) {
        busy_->removeFromParentAndCleanup(true);
        busy_ = nullptr;
    }
    restoreActive();
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    if (savedViewTag >= 0) {
        // The view has to be active before its box is chosen, as the saved box is an index within
        // that view; the 1 added below turns it into a box number.
        doc->setActView(savedViewTag);
        savedViewTag = -1;
        switchViewButton();
    }
    if (savedBoxTag >= 0) {
        int tag = savedBoxTag + 1;
        doc->setMeasAreaByTag(tag);
        savedBoxTag = -1;
    }
}

void SceneDrawingDisplay::restoreActive() {
    // Nothing is pending on a first opening or after the restoring was done, since both marks are
    // set back to -1 below.
    if (pendingBoxTag_ < 0) return;
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    if (pendingViewTag_ > 0 && pendingViewTag_ != doc->getActDrawingDisplayViewTag()) {
        doc->setActView(pendingViewTag_);
        switchViewButton();
    }
    doc->setMeasAreaByTag(pendingBoxTag_);
    pendingBoxTag_ = pendingViewTag_ = -1;
    updateFGColorButton(nullptr);
}

void SceneDrawingDisplay::ListViewScroll(int row) {
    engine::ui::ListView* listView = getListView();
    if (!listView || row < 0 || static_cast<size_t>(row) >= listView->getItems().size()) return;
    // With bouncing on, the list could spring while it is being moved, so it is switched off for
    // the jump and on again 0.2 s later. The list is looked up anew at that time, as it may have
    // changed.
    listView->setBounceEnabled(false);
    listView->jumpToItem(static_cast<size_t>(row), Vec2(0, 0), Vec2(0, 0));
    scheduleOnce(
        [this](float) {
            if (engine::ui::ListView* list = getListView()) list->setBounceEnabled(true);
        },
        0.2f, "BounceEnable");
}

void SceneDrawingDisplay::updateBadge() {
    if (deleteFooter_) deleteFooter_->updateBadge();
}

// --- Timers -------------------------------------------------------------------

void SceneDrawingDisplay::updateTick(float) { tick += 10; }

void SceneDrawingDisplay::update(float) {
    if (dataList_) drawDataList();
    // Compared with the state last shown, so the lamp's texture is set on a change and not in each
    // frame.
    if (lamp_ && context && context->device && (context->device->getStatus() == CONNECTED) != lampUp_) {
        lampUp_ = !lampUp_;
        lamp_->setTexture(lampUp_ ? "connected.png" : "disconnected.png");
    }
    UpdateAutoSave();
    UpdateDisplay();
}

void SceneDrawingDisplay::updateContext(float dt) {
    if (!context) return;
    context->pollingDrawing(dt);
    // Records are taken over only while the transaction runs, not while it is starting or ending.
    if (context->state == BTContext::RUNNING) context->takeDrawingRecord();
    int e = context->leaveState;
    // If the context does not report the end in time, for example because the device no longer
    // answers, the leave is forced, so that the user is not held behind the busy layer. Clearing
    // leaveTick_ makes this happen once.
    if (leaveTick_ >= 0 && tick - leaveTick_ >= LEAVE_FALLBACK_MS) {
        leaveTick_ = -1;
        e = BTContext::LEFT;
    }
    // Without a device the transaction's end is the leave itself.
    if (leaveTick_ >= 0 && context->state == BTContext::NONE && !context->device) e = BTContext::LEFT;
    // Acts on changes only, so a state that lasts for many polls neither adds more busy layers nor
    // calls leave() again.
    if (e != lastEndState_) {
        if (lastEndState_ == 0 && !busy_) {
            if (ModalBusy* b = ModalBusy::create()) addChild(b, Z_OVERLAY);
        }
        if (e == BTContext::LEFT) leave();
    }
    lastEndState_ = e;
}

void SceneDrawingDisplay::releaseViews() {
    if (displayLayer) displayLayer->removeFromParentAndCleanup(true);
    // Both pointers are cleared because the colour button was a child of the display layer and
    // went with it. The document is reset only after the layer is gone, and the textures are
    // dropped last, when nothing holds them.
    displayLayer = nullptr;
    textColorButton_ = nullptr;
    drawing::Drawing::getInstance()->reset();
    dropUnused();
}

void SceneDrawingDisplay::leave() {
    if (left_) return;
    // Has to run while the views still stand, since a waiting export asks the document for its
    // picture.
    flushPendingWrites();
    unscheduleAllCallbacks();
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    engine::Scene* next = nullptr;
    if (leaveTarget == RETURN_DEVICE_LIST) {
        drawing::Drawing* doc = drawing::Drawing::getInstance();
        // The document is not reset on this path, and the active box and view are noted for the
        // screen that opens after the device list. Other targets go through releaseViews()
        // instead.
        savedBoxTag = doc->getActMeasAreaTag();
        savedViewTag = doc->getActDrawingDisplayViewTag();
        if (displayLayer) displayLayer->removeFromParentAndCleanup(true);
        displayLayer = nullptr;
        dropUnused();
        next = DeviceListView::createScene(context, true);
        if (!next) return;
        left_ = true;
        SceneCommons::replaceWithSlideInBottom(next, 0.1f);
        return;
    }
    releaseViews();
    if (leaveTarget == RETURN_RECENT_DATA)
        next = PendingScreens::make(PendingScreens::recentData);
    else if (leaveTarget == RETURN_OPEN_DATA && context->data)
        next = PendingScreens::make(PendingScreens::openData, context->data->getModelID());
    // The drawing menu for -4 and for any code that names no screen of its
    // own here, so that the screen never stays behind its busy layer.
    if (!next) next = PendingScreens::make(PendingScreens::drawingMenu);
    if (!next) next = PendingScreens::make(PendingScreens::recentData);
    if (!next) return;
    left_ = true;
    SceneCommons::replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::LEFT_OVER);
}

void SceneDrawingDisplay::handlingRotate() {
    // The two functions given here differ in what survives: the first rebuild keeps the selected
    // rows, the other starts without them.
    rotation_.startOnLink(
        this, context, [this] { rebuild(&selection, Transition::NONE); }, {},
        [this] { rebuild(nullptr, Transition::NONE); });
}

void SceneDrawingDisplay::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

void SceneDrawingDisplay::rebuild(const std::vector<unsigned int>* keep, Transition transition) {
    if (left_) return;
    // A write waiting on its timer is made now (before the views go): the
    // new screen starts from what it wrote.
    const std::string notice = flushPendingWrites();
    if (displayLayer) displayLayer->removeFromParentAndCleanup(true);
    displayLayer = nullptr;
    textColorButton_ = nullptr;
    dropUnused();
    unscheduleAllCallbacks();
    // Listeners are removed by event name, so this must come before create(). Done later, it would
    // take away the one the new screen has just registered.
    unhandlingRotate();
    // Copied because keep usually points at this screen's own selection. Null is passed on as
    // null, which leaves the new selection empty.
    const std::vector<unsigned int> kept = keep ? *keep : std::vector<unsigned int>();
    SceneDrawingDisplay* next = create(context, keep ? &kept : nullptr);
    if (!next) return;
    // The result of an export made during the flush is shown on the new screen, as this one is
    // about to go.
    next->showNotice(notice);
    left_ = true;
    if (transition == Transition::FADE)
        SceneCommons::replaceWithFade(next, 0.5f);
    else
        SceneCommons::replaceScene(next);
}

// --- Controls -----------------------------------------------------------------

void SceneDrawingDisplay::touchButtonCallback(engine::Ref* sender, TouchType type) {
    // Delete mode's buttons are its bars' and its list's own.
    if (screenMode_ != 1) touchButtonCallback_Normal(sender, type);
}

void SceneDrawingDisplay::touchButtonCallback_Normal(engine::Ref* sender, TouchType type) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || left_) return;
    const int tag = node->getTag();
    // The display mode reacts when the finger goes down, so it is handled before the test that
    // lets only finished touches through.
    if (tag == TAG_MEAS_MODE) {
        if (type == TouchType::BEGAN) setMeasMode(node);
        return;
    }
    if (tag == TAG_SAVE) {
        // The pressed look between touch begin and touch end.
        const bool pressed = type == TouchType::BEGAN || type == TouchType::MOVED;
        // A cancelled touch counts as not pressed, so the normal icon also returns when the finger
        // slides off the button.
        if (engine::Node* up = node->getChildByName("save_0")) up->setVisible(!pressed);
        if (engine::Node* down = node->getChildByName("save_1")) down->setVisible(pressed);
    }
    if (type != TouchType::ENDED) return;
    // Tags from VIEW_TAG_STEP upwards belong to views and boxes, so command tags must stay below
    // it. A view button is told from a box by its name.
    if (tag >= VIEW_TAG_STEP) {
        if (node->getName() == VIEW_BUTTON_NAME) {
            if (displayLayer)
                for (engine::Node* child : displayLayer->getChildren())
                    if (auto* b = dynamic_cast<engine::ui::Button*>(child); b && b->getName() == VIEW_BUTTON_NAME)
                        b->setEnabled(b != node);
            drawing::Drawing::getInstance()->setActView(tag);
        } else {
            selectBox(tag);
        }
        return;
    }
    switch (tag) {
    case TAG_BACK: onBack(); break;
    case TAG_FILE_INFO: openFileInfoEditor(); break;
    case TAG_DISPLAY_FULL:
    case TAG_DISPLAY_NORMAL:
        // Kept in the context because the screen that reads it is the new one made by rebuild().
        if (context) context->displayFull = tag == TAG_DISPLAY_FULL;
        rebuild(nullptr, Transition::NONE);
        break;
    case TAG_MENU: openMenu(); break;
    case TAG_DELETE: enterDeleteMode(true); break;
    case TAG_TEXT_COLOR:
        if (colorPicker) {
            colorPicker(this, drawing::Drawing::getInstance()->getActiveFGColor(),
                        [this](const Color3B& c) { applyTextColor(c); });
        } else {
            openColorPicker();
        }
        break;
    case TAG_COLUMNS: openColumnEditor(); break;
    case TAG_OTHER_APPS: openOtherApps(); break;
    case TAG_EXCEL: openExcel(); break;
    case TAG_EDITOR: openEditor(); break;
    case TAG_EXPORT: exportPicture(); break;
    case TAG_SAVE: onSave(); break;
    case TAG_AUTO_SAVE:
        if (context) context->autoSave = !context->autoSave;
        UpdateAutoSave();
        break;
    case TAG_INSTRUMENT:
    case TAG_NO_INSTRUMENT: onInstrument(); break;
    default: break;
    }
}

void SceneDrawingDisplay::selectBox(int tag) {
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    // Whole division gives the view's number from either kind of tag: box 4 of the second view has
    // two steps + 4, which divides to 2, the same as the view's own tag. The view is switched
    // before the box is set.
    if (tag / VIEW_TAG_STEP != doc->getActDrawingDisplayViewTag() / VIEW_TAG_STEP) {
        doc->setActView(tag);
        switchViewButton();
    }
    int t = tag;
    doc->setMeasAreaByTag(t);
    if (drawing::DrawingDisplayView* view = doc->getActDrawingDisplayView()) view->zoomFocus();
    updateFGColorButton(nullptr);
}

void SceneDrawingDisplay::setMeasMode(engine::Node* sender) {
    const std::string name = sender->getName();
    // The sender is recognised by name because the three buttons share one tag. An unknown name
    // leaves the mode as it was.
    for (int i = 0; i < 3; ++i)
        if (name == MEAS_MODES[i].name) measMode_ = i;
    if (engine::Node* parent = sender->getParent()) {
        for (int i = 0; i < 3; ++i)
            if (auto* b = dynamic_cast<engine::ui::Button*>(parent->getChildByName(MEAS_MODES[i].name)))
                b->setEnabled(i != measMode_);
    }
    engine::SettingsStore::getInstance()->setIntegerForKey(MEAS_FRAME_KEY, measMode_);
    UpdateMeasVisible();
}

void SceneDrawingDisplay::onBack() {
    // A leave under way has leaveTick_ at 0 or more, so a second tap does not end the transaction
    // twice.
    if (!context || leaveTick_ >= 0) return;
    leaveTick_ = tick;
    // Only prepares the leave: the target and the start time are noted, the shared flags go back
    // to their usual values, and the transaction is ended. The scene changes later, when
    // updateContext() sees the end.
    leaveTarget = context->mode;
    context->autoSave = true;
    context->setDeviceNoCheck(false);
    context->endTransaction();
}

void SceneDrawingDisplay::onInstrument() {
    if (!context || leaveTick_ >= 0) return;
    leaveTick_ = tick;
    leaveTarget = RETURN_DEVICE_LIST;
    // The opposite of onBack(): the flag stays set, since the drawing is to be opened again with
    // the instrument chosen in the list.
    context->setDeviceNoCheck(true);
    context->endTransaction();
}

bool SceneDrawingDisplay::hasReading() const {
    // The context's reading comes first. Otherwise the last record received by event counts,
    // unless it is a marker, which holds no value to place.
    if (context && !context->latest.empty()) return true;
    return !latestRecord_.empty() && !isMarker(latestRecord_);
}

bool SceneDrawingDisplay::isMarker(const std::string& record) const {
    using btframework::ModelDelegate;
    // The model is asked first and its answer is final unless it is MARKER_BY_TEXT. So a record
    // that contains "END" is still a reading when the model answers MARKER_NONE; the search for
    // the words below serves models that leave it open, and the case without a model.
    const int marker =
        context && context->model ? context->model->drawingMarkerOf(record) : ModelDelegate::MARKER_BY_TEXT;
    if (marker != ModelDelegate::MARKER_BY_TEXT) return marker != ModelDelegate::MARKER_NONE;
    return record.find("START") != std::string::npos || record.find("END") != std::string::npos;
}

void SceneDrawingDisplay::onSave() {
    if (!context || !hasReading()) return;
    // The instrument's latest drawing record is the reading to place.
    if (context->latest.empty()) context->latest = latestRecord_;
    context->saveDrawingData();
}

void SceneDrawingDisplay::onBoxTapped() {
    const int n = recordCount();
    if (n == 0) return;
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    drawing::DrawingDisplayView* view = doc->getActDrawingDisplayView();
    if (!view) return;
    // The tapped box's own row comes into view, for every view.
    const int position =
        DrawingDisplayDataList::recordPosition(view->getTag() + doc->getActMeasAreaTag() + 1, boxCounts());
    // A position past the last record goes to the last row: position 7 with 5 records scrolls to
    // row 4. A negative one means no row, and the list stays where it is.
    if (position >= 0) ListViewScroll(std::min(position, n - 1));
    updateFGColorButton(nullptr);
}

void SceneDrawingDisplay::enterDeleteMode(bool on) {
    if (!context || left_) return;
    // The new screen reads its mode from here. No selection is passed on in either direction, so
    // delete mode starts with nothing selected.
    context->deleteMode = on ? 1 : 0;
    rebuild(nullptr, Transition::FADE);
}

void SceneDrawingDisplay::openMenu() {
    ModalMenu* menu = ModalMenu::create(this);
    if (!menu) return;
    // The entries carry the tags of the panel's buttons, and ModalMenuClosing() leads them to the
    // same functions.
    menu->addMenuItem("edit.png", SceneCommons::text("modalmenu.fileedit"), TAG_FILE_INFO);
    menu->addMenuItem("setup.png", SceneCommons::text("modalmenu.coledit"), TAG_COLUMNS);
    menu->addMenuItem("delete_0.png", SceneCommons::text("modalmenu.del_record"), TAG_DELETE);
    menu->addMenuItem("export_0.png", SceneCommons::text("modalmenu.openotherapps"), TAG_OTHER_APPS);
    if (isAndroid()) menu->addMenuItem("excel_0.png", SceneCommons::text("modalmenu.openexcel"), TAG_EXCEL);
    addChild(menu, Z_OVERLAY);
}

bool SceneDrawingDisplay::ModalMenuClosing(const ModalMenu*, int tag) {
    switch (tag) {
    case TAG_EXCEL: openExcel(); break;
    case TAG_OTHER_APPS: openOtherApps(); break;
    case TAG_COLUMNS: openColumnEditor(); break;
    case TAG_DELETE: enterDeleteMode(true); break;
    case TAG_FILE_INFO: openFileInfoEditor(); break;
    default: break;
    }
    return true;
}

void SceneDrawingDisplay::openFileInfoEditor() {
    if (!context || !context->data) return;
    if (FileInfoEditor* editor =
            FileInfoEditor::create(baseName(context->data->getName()), context->data->getComment(), this))
        addChild(editor, Z_OVERLAY);
}

bool SceneDrawingDisplay::FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) {
    // Any result other than OK leaves the file and the screen as they are.
    if (result != FileInfoEditorResultOK || !editor || !context || !context->data) return true;
    // The data set checks the name (no folders) and renames only when the
    // new file is on disk.
    if (editor->name.empty() || !context->data->setName(editor->name + ".csv", editor->comment)) {
        if (MessageBox* box = MessageBox::create(SceneCommons::text("scene.renameerror"), "", MessageBox::OK, nullptr))
            addChild(box, Z_OVERLAY);
        return true;
    }
    // The rename changed the path that sharing and Excel use, so it is read again before the
    // rebuild.
    context->csvPath = context->data->getCsvFilePath();
    rebuild(&selection, Transition::NONE);
    return true;
}

void SceneDrawingDisplay::openColumnEditor() {
    if (ColumnEditor* editor = ColumnEditor::create(context, this)) addChild(editor, Z_OVERLAY);
}

bool SceneDrawingDisplay::ColumnEditorClosing(const ColumnEditor*, ColumnEditorResult result) {
    // The columns shape the rows, so they are built anew, with the selected ones kept.
    if (result == ColumnEditorResultOK) rebuild(&selection, Transition::NONE);
    return true;
}

void SceneDrawingDisplay::openOtherApps() {
    if (!context) return;
    const std::string path = context->csvPath;
    engine::log("csvpath:%s", path.c_str());
    auto* director = engine::Director::getInstance();
    const Size visible = director->getVisibleSize();
    // Without the panel's share button the chooser is anchored at the screen's centre.
    Vec2 p(visible.width / 2, visible.height / 2);
    if (shareButton_ && shareButton_->getParent())
        p = shareButton_->getParent()->convertToWorldSpace(shareButton_->getPosition()) - director->getVisibleOrigin();
    // The anchor is passed as a share of the visible area and not in pixels: a button at (700,
    // 300) in 800 by 600 gives 0.875 and 0.5. An area without width or height gives 0 instead of a
    // division by zero.
    NativeInterface::openOtherApps(path, visible.width > 0 ? p.x / visible.width : 0,
                                   visible.height > 0 ? p.y / visible.height : 0);
}

void SceneDrawingDisplay::openExcel() {
    if (!context) return;
    engine::log("csvpath:%s", context->csvPath.c_str());
    if (NativeInterface::canExcel()) {
        NativeInterface::openExcel(context->csvPath);
    } else if (MessageBox* box = MessageBox::create(SceneCommons::text("scene.excelnotinstalled"),
                                                    SceneCommons::text("scene.confirm"), 32, this)) {
        addChild(box, Z_OVERLAY);
    }
}

void SceneDrawingDisplay::openEditor() {
    if (!context || !context->data || left_) return;
    // Tested before anything is taken down, so that the screen goes on working when there is no
    // editor to open.
    if (!PendingScreens::storedDrawingEditor) {
        PendingScreens::notAvailable();
        return;
    }
    CommonUtils::removeEditorFreehandImage();
    // A waiting colour change is written to the editor file now, because the editor is about to
    // read that file.
    flushPendingWrites();
    // Stops updateContext() too, so the end of the transaction below does not lead to leave() and
    // a second change of scene. It must come before the timers started further down, which it
    // would also cancel.
    unscheduleAllCallbacks();
    unhandlingRotate();
    context->autoSave = true;
    context->setDeviceNoCheck(false);
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    if (drawing::DrawingDisplayView* view = doc->getActDrawingDisplayView())
        if (engine::Node* container = view->getContainer())
            container->removeChildByName(drawing::DrawingDisplayView::PICTURE, true);
    context->endTransaction();
    if (SceneCommons::isPortrait()) {
        auto* director = engine::Director::getInstance();
        const Size v = director->getVisibleSize();
        const Vec2 o = director->getVisibleOrigin();
        // Stretches the upright scene to the turned format and moves its middle along, so the busy
        // layer fills the screen during the change. For 600 by 1000 the factors are 1.667 and 0.6
        // and the shift is 200 and -200, apart from the origin.
        setScaleX(v.height / v.width);
        setScaleY(v.width / v.height);
        setPosition(getPosition() + Vec2((v.height - v.width) / 2 + o.y - o.x, (v.width - v.height) / 2 + o.x - o.y));
    }
    if (ModalBusy* b = ModalBusy::create()) addChild(b, Z_OVERLAY);
    AppShell::lockRotation(static_cast<LockRotation>(2));
    // From here on touches and rebuilds are ignored, although the editor appears only some frames
    // later.
    left_ = true;
    BTData* data = context->data;
    // The editor hands the return code back, so that a drawing opened from a
    // data list goes back there once edited.
    const int code = context->mode;
    auto held = std::shared_ptr<BTData>(data, [](BTData* d) { d->release(); });
    // Matches the release in the shared pointer above; together they keep the data alive until the
    // last waiting step is done.
    data->retain();
    scheduleOnce(
        [this, held, code](float) {
            // The display's pictures are freed before the editor's are loaded, so that both sets
            // are not in memory together.
            releaseViews();
            // The editor file is read with its pictures as text in the next
            // frame, each view's pictures are written out in a frame of their
            // own after it, and the editor is built once its views' pictures
            // are decoded off the main thread.
            scheduleOnce(
                [this, held, code](float) {
                    writeEditorViews(drawing::SceneDrawingEditor::readAhead(held.get()), 0, [this, held, code] {
                        // Built a part a frame, the busy layer turning, then flipped to.
                        ScreenParts::build(
                            this,
                            [&] { return PendingScreens::make(PendingScreens::storedDrawingEditor, held.get(), code); },
                            [](engine::Scene* next) {
                                SceneCommons::replaceWithZoomFlip(next, 0.2f,
                                                                  engine::TransitionScene::Orientation::RIGHT_OVER);
                            });
                        DrawViewNativeInterface::log("SceneDrawingDisplay create SceneDrawingEditor");
                    });
                },
                0, "openEditorFile");
        },
        0.2f, "openEditor");
}

void SceneDrawingDisplay::writeEditorViews(std::shared_ptr<drawing::DrawingEditorFile> file, std::size_t view,
                                           std::function<void()> open) {
    // One call handles one view and then schedules the next, so 3 views take 3 frames and a fourth
    // call opens the editor. A null file goes straight to that last part. The view's number is in
    // the timer's key, because the next timer is started from within the running one.
    scheduleOnce(
        [this, file, view, open](float) {
            if (file && view < file->items.size()) {
                file->decodeKeptPictures(view);
                writeEditorViews(file, view + 1, open);
                return;
            }
            ScreenOpening::afterPictures(drawing::SceneDrawingEditor::loadAhead(file), open,
                                         ScreenOpening::Bound::PAST);
        },
        0, "openEditorView" + std::to_string(view));
}

void SceneDrawingDisplay::exportPicture() {
    if (!context || !context->data) return;
    auto* overlay = ModalBusy::create();
    if (overlay) addChild(overlay, Z_OVERLAY);
    std::string path = context->data->getEditorFilePath();
    // The job waits in a member rather than in the timer, so that flushPendingWrites() can run it
    // early. It holds its own copy of the path, and an empty path counts as a failed export.
    pendingExport_ = [path]() mutable {
        return !path.empty() && drawing::Drawing::getInstance()->ExportImageData(path);
    };
    scheduleOnce(
        [this, overlay](float) {
            // If the job was already run by a flush, this gives an empty key and showNotice()
            // shows nothing, so the result is not reported twice.
            const std::string notice = runPendingExport();
            if (overlay) overlay->removeFromParentAndCleanup(true);
            showNotice(notice);
        },
        0.2f, "exportPicture");
}

std::string SceneDrawingDisplay::runPendingExport() {
    if (!pendingExport_) return "";
    // The job is taken out and the member cleared before it runs, so the timer and a flush cannot
    // both carry it out.
    const std::function<bool()> job = std::move(pendingExport_);
    pendingExport_ = nullptr;
    // "Saved" only when the picture has reached the gallery.
    return !job()        ? "scene.drawing.save.ng"
           : isAndroid() ? "scene.drawing.save.ok.android"
                         : "scene.drawing.save.ok.ios";
}

void SceneDrawingDisplay::runPendingColour() {
    if (!pendingColour_) return;
    const std::function<void()> job = std::move(pendingColour_);
    pendingColour_ = nullptr;
    job();
}

std::string SceneDrawingDisplay::flushPendingWrites() {
    // Only the export has something to tell the user, so its key is what comes back; a colour
    // change is written without a message.
    runPendingColour();
    return runPendingExport();
}

void SceneDrawingDisplay::showNotice(const std::string& key) {
    if (key.empty()) return;
    if (MessageBox* box = MessageBox::create(SceneCommons::text(key.c_str()), "", MessageBox::OK, nullptr))
        addChild(box, Z_OVERLAY);
}

void SceneDrawingDisplay::openColorPicker() {
    drawing::DrawingColorPicker* picker =
        drawing::DrawingColorPicker::create(drawing::Drawing::getInstance()->getActiveFGColor());
    if (!picker) return;
    picker->callback = [this](engine::Ref* sender, drawing::DrawingColorPickerResult result) {
        auto* chosen = static_cast<drawing::DrawingColorPicker*>(sender);
        // Closing the picker in any other way leaves the colour alone.
        if (result == drawing::DrawingColorPickerResultOK) applyTextColor(chosen->getSelectedColor());
        return true;
    };
    addChild(picker, Z_OVERLAY);
}

void SceneDrawingDisplay::applyTextColor(const Color3B& colour) {
    if (!context || !context->data) return;
    auto* overlay = ModalBusy::create();
    if (overlay) addChild(overlay, Z_OVERLAY);
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    // The colour shows at once, while the files follow 0.2 s later, which gives the busy layer
    // time to appear.
    doc->setActiveFGColor(colour);
    updateFGColorButton(nullptr);
    // Both indexes count from 0 and are read now, because another box may be active when the write
    // runs. A view tag of two steps gives 2 - 1 = 1, the second view in the file.
    const int box = doc->getActMeasAreaTag();
    const int view = doc->getActDrawingDisplayViewTag() / VIEW_TAG_STEP - 1;
    context->data->retain();
    const std::shared_ptr<BTData> data(context->data, [](BTData* held) { held->release(); });
    // Both files get the colour in the same entry; a view or entry the file
    // lacks is left alone. Run by the timer, or at once by a rebuild or a
    // leave before it fires.
    pendingColour_ = [data, box, view, colour] {
        // Without an active view or box there is no entry to change, and a negative index must not
        // reach the casts below.
        if (view < 0 || box < 0) return;
        drawing::DrawingEditorFile* editorFile = drawing::DrawingEditorFile::create(data->getEditorFilePath(), "");
        // The pictures are left as text, so a change of colour does not have to decode them. The
        // two files are handled apart: if this one is missing or has no such entry, the other
        // still gets the colour.
        if (editorFile && editorFile->load(drawing::DrawingEditorFile::Pictures::AS_TEXT) &&
            static_cast<size_t>(view) < editorFile->items.size()) {
            auto& meas = editorFile->items.at(static_cast<size_t>(view))->meas;
            if (static_cast<size_t>(box) < meas.size()) {
                meas.at(static_cast<size_t>(box))->param.fontColor = colour;
                editorFile->save();
            }
        }
        drawing::DrawingFile* file = drawing::DrawingFile::create(data->getFilePathCustomExtension("json"));
        if (file && file->load(drawing::DrawingFile::Pictures::AS_TEXT) &&
            static_cast<size_t>(view) < file->items.size()) {
            auto& meas = file->items.at(static_cast<size_t>(view))->meas;
            if (static_cast<size_t>(box) < meas.size()) {
                meas.at(static_cast<size_t>(box))->param.fontColor = colour;
                file->save();
            }
        }
    };
    scheduleOnce(
        [this, overlay](float) {
            // Does nothing when a flush has already written the colour. The busy layer stays 0.2 s
            // longer and is then removed in either case.
            runPendingColour();
            scheduleOnce(
                [overlay](float) {
                    if (overlay) overlay->removeFromParentAndCleanup(true);
                },
                0.2f, "colorDone");
        },
        0.2f, "colorWrite");
}

// The messages shown with this screen as their delegate only inform, so the answer is not looked
// at.
bool SceneDrawingDisplay::MessageBoxClosing(const MessageBox*, MessageBoxResult) { return true; }

} // namespace btframework
