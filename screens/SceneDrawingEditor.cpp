#include "screens/SceneDrawingEditor.h"

#include <memory>

#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/BTDataRipository.h"
#include "core/CommonUtils.h"
#include "core/DrawViewNativeInterface.h"
#include "core/DrawingRecordLayout.h"
#include "core/EventListenerGesture.h"
#include "core/LocalizedString.h"
#include "core/NativeInterface.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingControlPanel.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingView.h"
#include "engine/CallFunc.h"
#include "engine/CreateWith.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/Ref.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sequence.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "screens/DrawingEditorSave.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneMeasuring.h"
#include "screens/ScreenParts.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

namespace drawing {

using btframework::BTData;
using btframework::DrawViewNativeInterface;
using btframework::LocalizedString;
using btframework::SceneCommons;

namespace {

constexpr const char* TITLE_FONT = "fonts/mplus-1c-medium.ttf";
constexpr float SAVE_DELAY = 0.2f;
constexpr float MOVE_DELAY = 0.05f;
// The action that starts a save once SAVE_DELAY has passed.
constexpr int SAVE_ACTION_TAG = 0x5A7E;

void log(const std::string& line) { DrawViewNativeInterface::log(line); }

} // namespace

namespace {
// The editor file loaded ahead of the screen, for its next opening.
std::shared_ptr<DrawingEditorFile> loadedAhead;

// The file loaded ahead when it is the one at path, else null; either way
// none is held ahead any more.
std::shared_ptr<DrawingEditorFile> takeAhead(const std::string& path) {
    std::shared_ptr<DrawingEditorFile> file = std::move(loadedAhead);
    loadedAhead.reset();
    if (file && file->filePath != path) file.reset();
    return file;
}
} // namespace

std::shared_ptr<DrawingEditorFile> SceneDrawingEditor::readAhead(BTData* data) {
    takeAhead(std::string());
    if (!data) return nullptr;
    auto file = DrawingEditorSave::hold(DrawingEditorFile::create(data->getEditorFilePath(), ""));
    if (!file || !file->load(DrawingEditorFile::Pictures::AS_TEXT)) return nullptr;
    return file;
}

std::vector<std::string> SceneDrawingEditor::loadAhead(const std::shared_ptr<DrawingEditorFile>& file) {
    std::vector<std::string> pictures;
    takeAhead(std::string());
    if (!file) return pictures;
    file->decodeKeptPictures();
    loadedAhead = file;
    for (const DrawingEditorFileItem* view : file->items)
        if (!view->originalImage.empty()) pictures.push_back(view->originalImage);
    return pictures;
}

// Opens a stored drawing or a template. A null data set is accepted and gives an editor without
// views whose save button is disabled; back is kept and passed on to the display screen.
SceneDrawingEditor* SceneDrawingEditor::create(BTData* data, int back) {
    return engine::createWith<SceneDrawingEditor>([&](SceneDrawingEditor& s) { return s.init(data, back); });
}
// Starts a new drawing on one picture, with no data set until the first save creates it.
SceneDrawingEditor* SceneDrawingEditor::create(const std::string& picturePath) {
    return engine::createWith<SceneDrawingEditor>([&](SceneDrawingEditor& s) { return s.init(picturePath); });
}
// Starts a drawing on one picture inside a data set that already exists, so the save goes into
// that set.
SceneDrawingEditor* SceneDrawingEditor::create(BTData* data, const std::string& picturePath) {
    return engine::createWith<SceneDrawingEditor>([&](SceneDrawingEditor& s) { return s.init(data, picturePath); });
}

SceneDrawingEditor::~SceneDrawingEditor() {
    engine::safeRelease(drawingData);
    engine::safeRelease(existingData);
}

// --- Set-up --------------------------------------------------------------------------

bool SceneDrawingEditor::init(const std::string& picturePath) {
    if (!Scene::init()) return false;
    log("SceneDrawingEditor::init(imgPath)");
    btframework::CommonUtils::removeEditorFreehandImage();
    backCode = BACK_TO_MENU;
    holdData(nullptr, nullptr);
    if (!initLayout()) return false;
    addView(picturePath);
    views_.placeAddButton();
    createListener();
    noteOpened();
    return true;
}

bool SceneDrawingEditor::init(BTData* data, const std::string& picturePath) {
    if (!Scene::init()) return false;
    log("SceneDrawingEditor::init(data,imgPath)");
    holdData(data, data);
    openedOnMeasuring_ = data != nullptr;
    if (!initLayout()) return false;
    addView(picturePath);
    views_.placeAddButton();
    backCode = BACK_TO_MENU;
    createListener();
    noteOpened();
    return true;
}

bool SceneDrawingEditor::init(BTData* data, int back) {
    if (!Scene::init()) return false;
    log("SceneDrawingEditor::init(data)");
    const std::string editorPath = data ? data->getEditorFilePath() : std::string();
    // A template is saved as a new data set; a data set whose path merely
    // contains the word is the user's own and is saved into.
    const bool isTemplate = data && (data->isTemplate() || DrawingEditorFile::isTemplatePath(editorPath));
    holdData(data, isTemplate ? nullptr : data);
    backCode = back;
    if (!initLayout()) return false;
    std::shared_ptr<DrawingEditorFile> file;
    if (data) {
        file = takeAhead(editorPath);
        if (!file) {
            file = DrawingEditorSave::hold(DrawingEditorFile::create(editorPath, ""));
            if (file) file->load();
        }
    }
    // Each view is two parts (the view with its boxes' records, then its
    // items), built in frames of their own when the opening builds in parts.
    if (file)
        for (DrawingEditorFileItem* stored : file->items) {
            auto links = std::make_shared<engine::RefVector<DrawingFileItemValueCsvNo>>();
            auto added = std::make_shared<bool>(false);
            btframework::ScreenParts::add([this, file, stored, links, added, isTemplate] {
                *added = addView(stored->originalImage);
                if (*added && !isTemplate)
                    for (DrawingFileItemValueCsvNo* link : loadJson()) links->pushBack(link);
            });
            btframework::ScreenParts::add([this, file, stored, links, added] {
                if (*added) views_.all().back()->setEditorFileItem(stored, links->items());
            });
        }
    btframework::ScreenParts::add([this] {
        if (!views_.full()) views_.placeAddButton();
        if (views_.empty())
            if (auto* save = header()->getChildByNameAs<engine::ui::Widget>(SAVE_NAME)) save->setEnabled(false);
        createListener();
        noteOpened();
    });
    return true;
}

void SceneDrawingEditor::holdData(BTData* drawing, BTData* existing) {
    engine::assignRetained(drawingData, drawing);
    engine::assignRetained(existingData, existing);
}

void SceneDrawingEditor::noteOpened() { changes_.open(views_.boxes()); }

std::vector<DrawingFileItemValueCsvNo*> SceneDrawingEditor::loadJson() {
    std::vector<DrawingFileItemValueCsvNo*> links;
    if (!drawingData) return links;
    auto file = DrawingEditorSave::hold(DrawingFile::create(drawingData->getFilePathCustomExtension("json")));
    // Only the boxes' record links are read: the pictures stay text.
    file->load(DrawingFile::Pictures::AS_TEXT);
    const int activeView = views_.active();
    if (activeView < 0 || static_cast<size_t>(activeView) >= file->items.size()) return links;
    btframework::BTDataRipository* records = drawingData->getRepogitory();
    // A box shows its record as the drawing display does.
    const btframework::DrawingRecordLayout layout = btframework::DrawingRecordLayout::of(drawingData);
    for (DrawingFileItemMeas* box : file->items.at(static_cast<size_t>(activeView))->meas) {
        const int b = box->no;
        std::string value;
        if (b >= 0 && records && static_cast<size_t>(b) < records->size())
            value = layout.boxText((*records)[static_cast<size_t>(b)]);
        links.push_back(DrawingFileItemValueCsvNo::create(value, b < 0 ? -1 : b));
    }
    return links;
}

bool SceneDrawingEditor::initLayout() {
    // The screen is kept as a picture: a frame paints only what changed.
    setUsesKeptSubtree(true);
    AppShell::lockRotation(btframework::LOCK_LANDSCAPE);
    const float s = AppShell::getDeviceTypeScale();
    headerHeight_ = (SceneCommons::isPortrait() ? 64.0f : 48.0f) * s;
    const float h = headerHeight_;
    engine::Director* director = engine::Director::getInstance();
    float W = director->getVisibleSize().width, H = director->getVisibleSize().height;
    float X = director->getVisibleOrigin().x, Y = director->getVisibleOrigin().y;
    if (static_cast<double>(W) / static_cast<double>(H) > 1.9) {
        X += 24;
        W -= 48;
        if (auto* strip = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), 24, H)) {
            strip->setIgnoreAnchorPointForPosition(false);
            strip->setPosition(engine::Vec2(X + W + 12, Y + H / 2));
            addChild(strip, 1);
        }
    }
    if (auto* back = engine::LayerColor::create(engine::Color4B(27, 36, 49, 255), W, H)) {
        back->setIgnoreAnchorPointForPosition(false);
        back->setPosition(engine::Vec2(X + W / 2, Y + H / 2));
        addChild(back);
    }
    if (auto* frame = engine::Scale9Sprite::create("display.png")) {
        frame->setContentSize(engine::Size(W - 2, H - 2));
        frame->setPosition(engine::Vec2(X + W / 2, Y + H / 2));
        addChild(frame);
    }
    panelOpenRect = engine::Rect(X + 8, Y + 8, W - 248, H - 16 - h);
    panelClosedRect = engine::Rect(X + 8, Y + 8, W - 56, H - 16 - h);

    canvasHost = engine::ui::Layout::create();
    if (!canvasHost) return false;
    canvasHost->setContentSize(panelClosedRect.size);
    canvasHost->setPosition(panelClosedRect.origin);
    canvasHost->setSwallowTouches(true);
    addChild(canvasHost);
    if (auto* gesture = EventListenerGesture::create()) {
        gesture->onTapped = [this](engine::Touch* touch, engine::Event* event) {
            panelHandler_.onDrawViewTapped(touch, event);
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(gesture, canvasHost);
    }
    // The panel reports to its handler while it is being built.
    panelHandler_.attach(this, &views_, &changes_, canvasHost, panelOpenRect.size, panelClosedRect.size, actions());
    controlPanel = DrawingControlPanel::create(engine::Rect(X + W - 240, Y, 240, H - h), &panelHandler_);
    if (!controlPanel) return false;
    panelHandler_.setPanel(controlPanel);
    addChild(controlPanel, 2);
    drawHeader(engine::Size(W, h), engine::Vec2(X + W / 2, Y + H - h / 2), s);
    views_.attach(canvasHost, header(), headerHeight_, actions());
    return true;
}

// The buttons are children of the bar and use its coordinates. They get names because other
// methods look them up again to enable, replace or remove them.
void SceneDrawingEditor::drawHeader(const engine::Size& size, const engine::Vec2& centre, float s) {
    auto* bar = engine::LayerColor::create(engine::Color4B(50, 62, 80, 255), size.width, size.height);
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setPosition(centre);
    // header() finds the bar by this tag, and the view buttons and the add button are put into it
    // later.
    bar->setTag(TAG_HEADER);
    addChild(bar, 3);
    const float w = size.width, h = size.height;

    engine::ui::Button* back = engine::ui::Button::create("back_0.png", "back_1.png");
    back->setScale(s);
    back->setName(BACK_NAME);
    back->setPosition(engine::Vec2((back->getContentSize().width / 2 + 8) * s, 24 * s));
    back->addClickEventListener([this](engine::Ref*) { goBack(); });
    bar->addChild(back);

    if (engine::Label* title =
            engine::Label::createWithTTF(LocalizedString::getString("scene.drawingEditor"), TITLE_FONT, 24 * s)) {
        title->setTextColor(engine::Color4B(128, 128, 128, 255));
        title->setPosition(engine::Vec2(w / 2, 24 * s));
        bar->addChild(title);
    }
    engine::ui::Button* save = engine::ui::Button::create("drawingEditor_save_0.png", "drawingEditor_save_1.png");
    const engine::Size sb = save->getContentSize();
    // Scales the image to the height of the bar, so 64 in a bar of 48 gives 0.75. The test avoids
    // a division by zero when the image has no size.
    if (sb.height > 0) save->setScale(h / sb.height);
    save->setName(SAVE_NAME);
    save->setPosition(engine::Vec2(w - (sb.width / 2 + 8) * s, 24 * s - 4));
    save->addClickEventListener([this](engine::Ref*) { startSave(); });
    bar->addChild(save);

    engine::ui::Button* trash = engine::ui::Button::create("trash_b.png", "trash_b.png");
    const engine::Size tb = trash->getContentSize();
    if (tb.height > 0) trash->setScale(h / tb.height);
    trash->setName(DELETE_VIEW_NAME);
    trash->setPosition(engine::Vec2(w - (tb.width + 48) * s, 24 * s));
    trash->addClickEventListener([this](engine::Ref*) { askDeleteView(); });
    bar->addChild(trash);

    if (auto* shadow = engine::LayerGradient::create(engine::Color4B(0, 0, 0, 128), engine::Color4B(0, 0, 0, 0))) {
        shadow->setContentSize(engine::Size(w, 4));
        shadow->setIgnoreAnchorPointForPosition(false);
        // The shadow is 4 high and centred 2 below the bottom edge of the bar, so its top touches
        // that edge.
        shadow->setPosition(engine::Vec2(centre.x, centre.y - h / 2 - 2));
        addChild(shadow, 3);
    }
}

// Gives the bar only after initLayout has drawn it, and callers use the result without a null
// test.
engine::Node* SceneDrawingEditor::header() const { return getChildByTag(TAG_HEADER); }

DrawingEditorActions SceneDrawingEditor::actions() {
    DrawingEditorActions a;
    a.isSaving = [this] { return saving_; };
    a.openPicker = [this] { pictures_.openPicker(); };
    a.selectionChanged = [this](int tag) { panelHandler_.onDrawViewSelectionExchanged(tag); };
    return a;
}

// --- Views ---------------------------------------------------------------------------

bool SceneDrawingEditor::addView(const std::string& picturePath) {
    if (!views_.add(picturePath)) return false;
    if (auto* save = header()->getChildByNameAs<engine::ui::Widget>(SAVE_NAME)) save->setEnabled(true);
    return true;
}

// --- Pictures --------------------------------------------------------------------------

void SceneDrawingEditor::createListener() {
    pictures_.attach(this, [this](const std::string& path) { afterPictureAdded(path); });
    // A phone may end an app in the background at any time: a save waiting
    // there would never land.
    SceneCommons::listen(this, SceneCommons::EVENT_BACKGROUND, [this](engine::EventCustom*) { saveAtOnce(); });
    pictureListener =
        SceneCommons::listen(this, SceneCommons::EVENT_SELECTED_PICTURE, [this](engine::EventCustom* event) {
            const auto* path = static_cast<const std::string*>(event->getUserData());
            onPicturePicked(path ? *path : std::string());
        });
}

void SceneDrawingEditor::onPicturePicked(const std::string& path) {
    log(SceneCommons::EVENT_SELECTED_PICTURE);
    if (saving_ || left_) return;
    pictures_.picked(path);
}

void SceneDrawingEditor::removeBusy() {
    // The picture overlay and the save overlay share this name, so the same call ends either wait.
    // It does nothing when none is up.
    if (engine::Node* busy = getChildByName(BUSY_NAME)) busy->removeFromParentAndCleanup(true);
}

void SceneDrawingEditor::afterPictureAdded(const std::string& path) {
    if (!views_.full()) addView(path);
    views_.placeAddButton();
    removeBusy();
}

// --- Deleting ----------------------------------------------------------------------------

bool SceneDrawingEditor::MessageBoxClosing(const btframework::MessageBox* box, MessageBoxResult result) {
    if (result == MessageBoxResultYes && box && box->getTag() == TAG_DELETE_VIEW) removeView();
    return true;
}

void SceneDrawingEditor::askDeleteView() {
    if (!getCurrentView() || saving_) return;
    if (auto* box = btframework::MessageBox::create(LocalizedString::getString("scene.drawingEditor.deleteviewconfirm"),
                                                    LocalizedString::getString("scene.confirm"), 36, this)) {
        box->setTag(TAG_DELETE_VIEW);
        addChild(box, 30);
    }
}

void SceneDrawingEditor::removeView() {
    views_.removeCurrent(changes_, existingData != nullptr);
    if (views_.empty())
        if (auto* save = header()->getChildByNameAs<engine::ui::Widget>(SAVE_NAME)) save->setEnabled(false);
}

// --- Leaving ---------------------------------------------------------------------------------

engine::Scene* SceneDrawingEditor::makeDisplay() {
    using btframework::PendingScreens;
    // Opened from the measuring screen, the editor holds the data set of the
    // transaction still running there: the display goes on with it, and
    // with the instrument's link, under the editor's back code.
    btframework::BTContext* context = btframework::BTContext::getInstance();
    // The takeover is tried only if a screen can be built on the context. If either condition
    // fails, the display is opened on the data set alone.
    if (PendingScreens::drawingDisplayOnContext && context->takeOverTransaction(drawingData, backCode))
        return PendingScreens::make(PendingScreens::drawingDisplayOnContext, context);
    return PendingScreens::make(PendingScreens::drawingDisplay, drawingData, backCode);
}

engine::Scene* SceneDrawingEditor::makeMeasuring() {
    btframework::BTContext* context = btframework::BTContext::getInstance();
    if (context->state == btframework::BTContext::NONE || context->data != drawingData) return nullptr;
    return btframework::SceneMeasuring::create(context, nullptr);
}

void SceneDrawingEditor::goBack() {
    if (saving_ || left_) return;
    // The next screen first: without one the editor stays as it is. Opened
    // on the measuring screen and nothing saved, there is no drawing to
    // show: back to the measuring screen, its transaction as it runs.
    engine::Scene* next = openedOnMeasuring_ && !saved_ ? makeMeasuring() : nullptr;
    if (!next)
        next =
            existingData ? makeDisplay() : btframework::PendingScreens::make(btframework::PendingScreens::drawingMenu);
    if (!next) {
        btframework::PendingScreens::notAvailable();
        return;
    }
    left_ = true;
    AppShell::unlockRotation();
    views_.dropPictures();
    controlPanel->SavePreference();
    SceneCommons::replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::LEFT_OVER);
}

// --- Saving ----------------------------------------------------------------------------------

void SceneDrawingEditor::computeChangeLists() { changes_.compute(views_.boxes(), deletedMeasNos, insertedMeasNos); }

void SceneDrawingEditor::startSave() {
    if (saving_ || left_ || views_.empty()) return;
    saving_ = true;
    ++saveRun_;
    views_.dropPictures();
    if (btframework::ModalBusy* busy = btframework::ModalBusy::create()) {
        busy->setName(BUSY_NAME);
        // Giving the wait up lets the user leave by the back button; the
        // files written so far stay, and the views come back.
        busy->setWayOut(btframework::ModalBusy::WAY_OUT_DELAY,
                        [this] { abandonSave("scene.drawingEditor.save.stopped"); });
        addChild(busy, 40);
    }
    savePending_ = true;
    engine::Action* later =
        engine::Sequence::create(engine::DelayTime::create(SAVE_DELAY), engine::CallFunc::create([this] { save(); }));
    later->setTag(SAVE_ACTION_TAG);
    runAction(later);
}

void SceneDrawingEditor::saveAtOnce() {
    if (!saving_ || !savePending_) return;
    stopActionByTag(SAVE_ACTION_TAG);
    save();
}

void SceneDrawingEditor::save() {
    savePending_ = false;
    computeChangeLists();
    if (drawingData && drawingData->isTemplate()) holdData(nullptr, existingData);
    if (!drawingData) {
        const int boxes = views_.countBoxes();
        std::string id = "drawing", name = "drawing", serial = "#0000001", address;
        btframework::BTDataManager* manager = btframework::BTDataManager::getInstance(false);
        holdData(manager->createData(id, name, serial, address, "", boxes), existingData);
        // A data set whose file could not be written is none: the drawing's
        // files would have no records beside them. Its write may still be on
        // the write queue: its own result tells, once it has landed.
        if (drawingData && !drawingData->lastSaveLanded()) {
            manager->deleteData(drawingData);
            holdData(nullptr, existingData);
        }
        if (!drawingData) {
            log("SceneDrawingEditor::save() no data set");
            abandonSave("scene.drawingEditor.save.nodata");
            return;
        }
    }
    auto editorFile = DrawingEditorSave::writeEditorFile(drawingData, views_.all());
    saved_ = true;

    savedImageCount = 0;
    savingViews_ = static_cast<int>(editorFile->items.size());
    auto self = DrawingEditorSave::hold(this);
    const int run = saveRun_;
    DrawingEditorSave::writePictures(drawingData, editorFile, [self, run] {
        // A save given up meanwhile hands over no more.
        if (self->saving_ && self->saveRun_ == run) self->onImageSaveEnded(nullptr);
    });
    if (savingViews_ == 0) onImageSaveEnded(nullptr);
}

void SceneDrawingEditor::abandonSave(const char* reasonKey) {
    saving_ = false;
    savePending_ = false;
    stopActionByTag(SAVE_ACTION_TAG);
    ++saveRun_;
    removeBusy();
    // The canvases lost their pictures when the save began: give them back.
    views_.restorePictures();
    if (auto* box = btframework::MessageBox::create(LocalizedString::getString(reasonKey), "", 0, nullptr))
        addChild(box, 40);
}

void SceneDrawingEditor::onImageSaveEnded(engine::Ref*) {
    ++savedImageCount;
    log("SceneDrawingEditor::onImageSaveEnded() " + std::to_string(savedImageCount));
    if (savedImageCount < savingViews_) return;
    // The records follow the boxes as soon as the drawing file does; the
    // hand-over waits for its timer (in the background, for the foreground).
    commitRecords();
    scheduleOnce([this](float) { moveDrawingDisplay(); }, MOVE_DELAY, MOVE_KEY);
}

void SceneDrawingEditor::commitRecords() {
    if (existingData && (!deletedMeasNos.empty() || !insertedMeasNos.empty())) {
        // The display screen is reached with the data set only, so the
        // records are lined up with the boxes here and written.
        if (btframework::BTDataRipository* records = drawingData->getRepogitory()) {
            DrawingEditorSave::applyChangeLists(*records, deletedMeasNos, insertedMeasNos);
            Drawing::getInstance()->reset();
            drawingData->flash();
        }
    }
    deletedMeasNos.clear();
    insertedMeasNos.clear();
}

void SceneDrawingEditor::moveDrawingDisplay() {
    log("SceneDrawingEditor::moveDrawingDisplay() ");
    controlPanel->SavePreference();
    engine::Scene* next = makeDisplay();
    if (!next) {
        // The drawing is saved and its records line up with the boxes: the
        // editor comes back on the saved data set, its boxes counted from
        // here, with the message above the overlay's place, so that the user
        // can save again or leave.
        log("SceneDrawingEditor::moveDrawingDisplay() no display screen");
        noteOpened();
        abandonSave("scene.notavailable");
        return;
    }
    left_ = true;
    AppShell::unlockRotation();
    SceneCommons::replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::LEFT_OVER);
}

} // namespace drawing
