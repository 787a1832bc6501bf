#include "screens/SceneDrawingEditor.h"

#include <algorithm>
#include <cmath>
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
#include "drawing/DrawingImagePicker.h"
#include "drawing/DrawingMeasValue.h"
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
#include "engine/RenderTexture.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scheduler.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "screens/DrawingEditorSave.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneMeasuring.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

namespace drawing {

using btframework::BTData;
using btframework::DrawViewNativeInterface;
using btframework::LocalizedString;
using btframework::SceneCommons;

namespace {

constexpr const char* TITLE_FONT = "fonts/mplus-1c-medium.ttf";
constexpr int TAB_ARRANGE = 0x600;
constexpr unsigned TOGGLE_BITS = 0xF000;
// How long the overlay waits for a picture before it offers a way out.
constexpr float PICTURE_WAY_OUT = 10.0f;
constexpr float SAVE_DELAY = 0.2f;
constexpr float MOVE_DELAY = 0.05f;
constexpr float PICTURE_DELAY = 0.1f;
// The action that starts a save once SAVE_DELAY has passed.
constexpr int SAVE_ACTION_TAG = 0x5A7E;

void log(const std::string& line) { DrawViewNativeInterface::log(line); }

// Every linked box of the views from `first` on: csvNo + delta, for links of
// at least `least`.
void shiftLinks(const std::vector<DrawingView*>& views, size_t first, int least, int delta) {
    for (size_t v = first; v < views.size(); ++v)
        for (DrawingMeasValue* box : views[v]->getBoxes()) {
            DrawingMeasParam param = box->getParam();
            if (param.csvNo < 0 || param.csvNo < least) continue;
            param.csvNo += delta;
            box->setParam(param);
        }
}

DrawingChangeList::Views boxesOf(const std::vector<DrawingView*>& views) {
    DrawingChangeList::Views all;
    for (DrawingView* view : views) all.emplace_back(view->getBoxes().begin(), view->getBoxes().end());
    return all;
}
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

std::vector<std::string> SceneDrawingEditor::loadAhead(BTData* data) {
    std::vector<std::string> pictures;
    takeAhead(std::string());
    if (!data) return pictures;
    auto file = DrawingEditorSave::hold(DrawingEditorFile::create(data->getEditorFilePath(), ""));
    if (!file || !file->load()) return pictures;
    loadedAhead = file;
    for (const DrawingEditorFileItem* view : file->items)
        if (!view->originalImage.empty()) pictures.push_back(view->originalImage);
    return pictures;
}

SceneDrawingEditor* SceneDrawingEditor::create(BTData* data, int back) {
    return engine::createWith<SceneDrawingEditor>([&](SceneDrawingEditor& s) { return s.init(data, back); });
}
SceneDrawingEditor* SceneDrawingEditor::create(const std::string& picturePath) {
    return engine::createWith<SceneDrawingEditor>([&](SceneDrawingEditor& s) { return s.init(picturePath); });
}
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
    addDrawingView(picturePath);
    createAddButton();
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
    addDrawingView(picturePath);
    createAddButton();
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
    if (data) {
        std::shared_ptr<DrawingEditorFile> file = takeAhead(editorPath);
        if (!file) {
            file = DrawingEditorSave::hold(DrawingEditorFile::create(editorPath, ""));
            if (file) file->load();
        }
        if (file) {
            for (DrawingEditorFileItem* stored : file->items) {
                if (!addDrawingView(stored->originalImage)) continue;
                std::vector<DrawingFileItemValueCsvNo*> links;
                engine::RefVector<DrawingFileItemValueCsvNo> kept;
                if (!isTemplate)
                    for (DrawingFileItemValueCsvNo* link : loadJson()) {
                        kept.pushBack(link);
                        links.push_back(link);
                    }
                views.back()->setEditorFileItem(stored, links);
            }
        }
    }
    if (views.size() < static_cast<size_t>(MAX_VIEWS)) createAddButton();
    if (views.empty())
        if (auto* save = header()->getChildByNameAs<engine::ui::Widget>(SAVE_NAME)) save->setEnabled(false);
    createListener();
    noteOpened();
    return true;
}

void SceneDrawingEditor::holdData(BTData* drawing, BTData* existing) {
    engine::assignRetained(drawingData, drawing);
    engine::assignRetained(existingData, existing);
}

void SceneDrawingEditor::noteOpened() { changes_.open(boxesOf(views)); }

std::vector<DrawingFileItemValueCsvNo*> SceneDrawingEditor::loadJson() {
    std::vector<DrawingFileItemValueCsvNo*> links;
    if (!drawingData) return links;
    auto file = DrawingEditorSave::hold(DrawingFile::create(drawingData->getFilePathCustomExtension("json")));
    // Only the boxes' record links are read: the pictures stay text.
    file->load(DrawingFile::Pictures::AS_TEXT);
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
        gesture->onTapped = [this](engine::Touch* touch, engine::Event* event) { onDrawViewTapped(touch, event); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(gesture, canvasHost);
    }
    controlPanel = DrawingControlPanel::create(engine::Rect(X + W - 240, Y, 240, H - h), this);
    if (!controlPanel) return false;
    addChild(controlPanel, 2);
    drawHeader(engine::Size(W, h), engine::Vec2(X + W / 2, Y + H - h / 2), s);
    return true;
}

void SceneDrawingEditor::drawHeader(const engine::Size& size, const engine::Vec2& centre, float s) {
    auto* bar = engine::LayerColor::create(engine::Color4B(50, 62, 80, 255), size.width, size.height);
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setPosition(centre);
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
        shadow->setPosition(engine::Vec2(centre.x, centre.y - h / 2 - 2));
        addChild(shadow, 3);
    }
}

engine::Node* SceneDrawingEditor::header() const { return getChildByTag(TAG_HEADER); }

DrawingView* SceneDrawingEditor::getCurrentView() const {
    if (activeView < 0 || static_cast<size_t>(activeView) >= views.size()) return nullptr;
    return views[static_cast<size_t>(activeView)];
}

// --- Views ---------------------------------------------------------------------------

bool SceneDrawingEditor::addDrawingView(const std::string& picturePath) {
    DrawingView* canvas = DrawingView::create(
        engine::Rect(0, 0, canvasHost->getContentSize().width, canvasHost->getContentSize().height), picturePath);
    if (!canvas) return false;
    for (DrawingView* view : views) {
        view->setVisible(false);
        view->setActive(false);
        if (auto* button = static_cast<engine::ui::Widget*>(view->getUserData())) button->setEnabled(true);
    }
    const int index = static_cast<int>(views.size());
    canvas->setVisible(true);
    canvas->setActive(true);
    canvas->setViewsNum(index);
    canvas->selectionCallback = [this](engine::Ref* sender, int tag) { onDrawViewSelectionExchanged(sender, tag); };
    canvasHost->addChild(canvas);
    views.push_back(canvas);

    engine::ui::Button* button = engine::ui::Button::create("viewbutton.png", "", "viewbutton_act.png");
    const engine::Size b = button->getContentSize();
    const float k = b.height > 0 ? headerHeight_ / b.height : 1.0f;
    button->setScale(k);
    button->setTitleFontName(TITLE_FONT);
    button->setTitleFontSize(16);
    button->setTitleText(std::to_string(index + 1));
    button->setTitleColor(engine::Color3B(255, 255, 255));
    button->setAnchorPoint(engine::Vec2(0, 0));
    button->setPosition(engine::Vec2(static_cast<float>(index + 1) * b.width * k + 8, 0));
    button->setTag(index);
    button->setEnabled(false);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    header()->addChild(button);
    canvas->setUserData(button);
    activeView = index;
    if (auto* save = header()->getChildByNameAs<engine::ui::Widget>(SAVE_NAME)) save->setEnabled(true);
    return true;
}

void SceneDrawingEditor::createAddButton() {
    engine::Node* bar = header();
    if (engine::Node* old = bar->getChildByName(ADD_NAME)) old->removeFromParentAndCleanup(true);
    if (views.size() >= static_cast<size_t>(MAX_VIEWS)) return;
    engine::ui::Button* button = engine::ui::Button::create("viewbutton.png");
    const engine::Size b = button->getContentSize();
    const float k = b.height > 0 ? headerHeight_ / b.height : 1.0f;
    button->setScale(k);
    button->setTitleFontName(TITLE_FONT);
    button->setTitleFontSize(24);
    button->setTitleText("\xEF\xBC\x8B");
    button->setTitleColor(engine::Color3B(255, 255, 255));
    button->setAnchorPoint(engine::Vec2(0, 0));
    button->setPosition(engine::Vec2(static_cast<float>(views.size() + 1) * b.width * k + 8, 0));
    button->setTag(TAG_ADD);
    button->setName(ADD_NAME);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    bar->addChild(button);
}

void SceneDrawingEditor::showView(int index) {
    for (DrawingView* view : views) {
        view->setVisible(false);
        view->clearSelect();
        view->setActive(false);
        if (auto* button = static_cast<engine::ui::Widget*>(view->getUserData())) button->setEnabled(true);
    }
    activeView = index;
    if (DrawingView* view = getCurrentView()) {
        view->setVisible(true);
        view->setActive(true);
        if (auto* button = static_cast<engine::ui::Widget*>(view->getUserData())) button->setEnabled(false);
    }
}

void SceneDrawingEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED || saving_) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag == TAG_ADD) {
        if (getChildByTag(TAG_PICKER)) return;
        if (DrawingImagePicker* picker = DrawingImagePicker::create()) {
            picker->setTag(TAG_PICKER);
            addChild(picker, 10);
        }
    } else if (tag >= 0 && static_cast<size_t>(tag) < views.size()) {
        showView(tag);
    }
}

// --- Pictures --------------------------------------------------------------------------

void SceneDrawingEditor::createListener() {
    pickedImagePath.clear();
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
    if (!getChildByName(BUSY_NAME))
        if (btframework::ModalBusy* busy = btframework::ModalBusy::create()) {
            busy->setName(BUSY_NAME);
            // A picture that is never written (or a host that never answers)
            // must not keep the editor locked.
            busy->setWayOut(PICTURE_WAY_OUT, [this] { removeBusy(); });
            addChild(busy, 20);
        }
    if (engine::Node* picker = getChildByTag(TAG_PICKER)) picker->removeFromParentAndCleanup(true);
    pickedImagePath = path;
    schedule([this](float dt) { updateAddImage(dt); }, PICTURE_DELAY, "SceneDrawingEditor.updateAddImage");
}

void SceneDrawingEditor::removeBusy() {
    if (engine::Node* busy = getChildByName(BUSY_NAME)) busy->removeFromParentAndCleanup(true);
}

void SceneDrawingEditor::afterPictureAdded(const std::string& path) {
    if (views.size() < static_cast<size_t>(MAX_VIEWS)) addDrawingView(path);
    createAddButton();
    removeBusy();
}

void SceneDrawingEditor::updateAddImage(float) {
    log("SceneDrawingEditor::updateAddImage");
    unschedule("SceneDrawingEditor.updateAddImage");
    if (pickedImagePath.empty()) {
        removeBusy();
        return;
    }
    engine::Sprite* picture = engine::Sprite::create(pickedImagePath);
    if (!picture) {
        log("updateAddImage no picture " + pickedImagePath);
        removeBusy();
        return;
    }
    const engine::Size content = picture->getContentSize();
    const float csf = engine::Director::getInstance()->getContentScaleFactor();
    const engine::Size pixels(content.width * csf, content.height * csf);
    log("updateAddImage originalSize:" + std::to_string(static_cast<int>(pixels.width)) + "," +
        std::to_string(static_cast<int>(pixels.height)));
    const float f = MAX_SIDE / std::max(pixels.width, pixels.height);
    log("updateAddImage scale:" + std::to_string(f));
    if (f >= 1) {
        afterPictureAdded(pickedImagePath);
        return;
    }
    auto* target =
        engine::RenderTexture::create(static_cast<int>(content.width * f), static_cast<int>(content.height * f));
    if (!target) {
        removeBusy();
        return;
    }
    target->beginWithClear(0, 0, 0, 0);
    auto* layer = engine::LayerColor::create(engine::Color4B(30, 154, 10, 255), content.width, content.height);
    layer->setAnchorPoint(engine::Vec2(0, 0));
    layer->setPosition(engine::Vec2(0, 0));
    layer->setScale(f);
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(engine::Vec2(0, 0));
    layer->addChild(picture, 0);
    target->draw(layer);
    target->end();
    log("renderTexture->end()");
    ++tempImageCount;
    const bool png = pickedImagePath.find(".png") != std::string::npos;
    const std::string name = "tempImage" + std::to_string(tempImageCount) + (png ? ".png" : ".jpg");
    const std::string picked = pickedImagePath;
    auto self = DrawingEditorSave::hold(this);
    const bool started =
        target->saveToFile(name, true, [self, picked](engine::RenderTexture*, const std::string& path) {
            const std::string written = path;
            engine::Director::getInstance()->getScheduler()->runOnMainThread([self, picked, written] {
                engine::TextureCache::getInstance().removeUnusedTextures();
                engine::TextureCache::getInstance().removeTextureForKey(picked);
                log("renderTexture->saveToFile() : " + written);
                self->afterPictureAdded(written);
            });
        });
    log("updateAddImage return");
    if (!started) removeBusy();
}

// --- Taps and the control panel --------------------------------------------------------

int SceneDrawingEditor::countMeasArea() const {
    int count = 0;
    const size_t end = std::min(views.size(), static_cast<size_t>(std::max(activeView, 0)));
    for (size_t v = 0; v < end; ++v) count += views[v]->getMeasCount();
    if (activeView < 0 || static_cast<size_t>(activeView) >= views.size()) return count;
    return count - 1;
}

void SceneDrawingEditor::onDrawViewTapped(engine::Touch* touch, engine::Event* event) {
    DrawingView* view = getCurrentView();
    if (!view || saving_) return;
    const engine::Vec2 p = touch->getLocation();
    if (!canvasHost->getBoundingBox().containsPoint(p)) return;
    const engine::Size zoomed = view->getZoomedSize();
    const engine::Vec2 host = canvasHost->getPosition();
    const float hostHeight = canvasHost->getContentSize().height;
    const engine::Rect picture(host.x, host.y + std::max(0.0f, hostHeight - zoomed.height), zoomed.width,
                               zoomed.height);
    if (!picture.containsPoint(p)) return;
    event->stopPropagation();
    const int tab = controlPanel->getOpenTabTag();
    log("SceneDrawingEditor::DrawingView_onTapEnded() " + std::to_string(tab));
    const bool toggle = (static_cast<unsigned>(controlPanel->getActiveSubMenuTag()) & TOGGLE_BITS) != 0;
    switch (tab) {
    case KIND_MEAS:
        // The new box's record is inserted at its position (the change
        // lists are worked out from the boxes at the save), so the linked
        // boxes of later views move up by one.
        if (toggle || !view->addMeas(p, controlPanel->getMeasParam(), -1)) return;
        shiftLinks(views, static_cast<size_t>(activeView) + 1, 0, 1);
        break;
    case KIND_TEXT:
        if (!toggle && view->addText(p, controlPanel->getTextParam(), -1)) view->openTextEditor();
        break;
    case KIND_SHAPE: view->addSharp(p, controlPanel->createShape(view), -1); break;
    case KIND_STAMP:
        if (!toggle) view->addTextStamp(p, controlPanel->getTextStampParam(), -1);
        break;
    case KIND_FREEHAND:
        if (!toggle) view->addFreehand(p, -1);
        break;
    default: break;
    }
}

void SceneDrawingEditor::onDrawViewSelectionExchanged(engine::Ref*, int tag) {
    log("SceneDrawingEditor::onDrawViewSelectionExchanged() " + std::to_string(tag));
    if (controlPanel->getOpenTabTag() != TAB_ARRANGE) controlPanel->ChangePanel(tag & KIND_MASK);
}

void SceneDrawingEditor::onOpenPanel(DrawingControlPanel*) {
    const engine::Size target = panelOpenRect.size;
    for (DrawingView* view : views) {
        if (view->getViewSize() == target) continue;
        view->setViewSize(target);
        const engine::Vec2 lo = view->minContainerOffset(), hi = view->maxContainerOffset();
        engine::Vec2 offset = view->getContentOffset();
        offset.x = std::clamp(offset.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
        offset.y = std::clamp(offset.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
        view->setContentOffset(offset, true);
    }
}

void SceneDrawingEditor::onClosePanel(DrawingControlPanel*) {
    const engine::Size target = panelClosedRect.size;
    for (DrawingView* view : views) {
        if (view->getViewSize() == target) continue;
        view->setViewSize(target);
        const engine::Vec2 lo = view->minContainerOffset(), hi = view->maxContainerOffset();
        engine::Vec2 offset = view->getContentOffset();
        offset.x = std::clamp(offset.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
        offset.y = std::clamp(offset.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
        view->setContentOffset(offset, true);
    }
}

void SceneDrawingEditor::onChangedPanelTab(DrawingControlPanel*, int tag) {
    log("SceneDrawingEditor::onChangedPanelTab() tag:" + std::to_string(tag));
    if (tag == TAB_ARRANGE) return;
    if (DrawingView* view = getCurrentView()) view->clearSelect();
}

void SceneDrawingEditor::onSubmenuTapped(DrawingControlPanel* panel, int tag) {
    log("SceneDrawingEditor::onSubmenuTapped() tag:" + std::to_string(tag));
    DrawingView* view = getCurrentView();
    if (!view) return;
    view->setSelectionMode(static_cast<unsigned>(tag));
    const int k = (tag >> 12) & 15;
    const int type = tag & 0xF00;
    const DrawingControlPanel::Settings& settings = panel->getSettings();
    const engine::Color4F& line = settings.shapeParam.lineColor;
    switch (k) {
    case 1: view->selectAllItems(tag ^ 0x1000); break;
    case 4:
        if (view->getSelection().size() > 0)
            if (auto* box =
                    btframework::MessageBox::create(LocalizedString::getString("scene.drawingEditor.deleteconfirm"),
                                                    LocalizedString::getString("scene.confirm"), 36, this)) {
                box->setTag(TAG_DELETE_ITEMS);
                addChild(box, 30);
            }
        break;
    case 5:
        if (type == KIND_MEAS) view->setItemColor(KIND_MEAS, settings.measParam.fontColor);
        if (type == KIND_TEXT) view->setItemColor(KIND_TEXT, settings.textParam.fontColor);
        break;
    case 6:
        if (type == KIND_MEAS) view->setItemFontSize(KIND_MEAS, settings.measParam.fontSize);
        if (type == KIND_TEXT) view->setItemFontSize(KIND_TEXT, settings.textParam.fontSize);
        break;
    case 9:
        if (type == KIND_SHAPE)
            view->setItemColor(KIND_SHAPE,
                               engine::Color3B(static_cast<uint8_t>(line.r * 255), static_cast<uint8_t>(line.g * 255),
                                               static_cast<uint8_t>(line.b * 255)));
        break;
    case 10:
        if (type == KIND_SHAPE) view->setItemWidth(KIND_SHAPE, settings.shapeParam.lineWidth);
        break;
    default: break;
    }
    switch (tag) {
    case 0x10000: view->doAlignmentLeft(); break;
    case 0x20000: view->doAlignmentCenter(); break;
    case 0x30000: view->doAlignmentRight(); break;
    case 0x40000: view->doAlignmentLeftRight(); break;
    case 0x100000: view->doAlignmentTop(); break;
    case 0x200000: view->doAlignmentMiddle(); break;
    case 0x300000: view->doAlignmentBottom(); break;
    case 0x400000: view->doAlignmentTopBottom(); break;
    case 0x1000000: view->doArrangeTop(); break;
    case 0x2000000: view->doArrangeForward(); break;
    case 0x3000000: view->doArrangeBack(); break;
    case 0x4000000: view->doArrangeBottom(); break;
    default: break;
    }
}

// --- Deleting ----------------------------------------------------------------------------

bool SceneDrawingEditor::MessageBoxClosing(const btframework::MessageBox* box, MessageBoxResult result) {
    if (result != MessageBoxResultYes || !box) return true;
    DrawingView* view = getCurrentView();
    if (!view) return true;
    if (box->getTag() == TAG_DELETE_ITEMS) {
        int deleted = 0;
        for (DrawingItem* item : view->getSelection().getItems())
            if (auto* measBox = dynamic_cast<DrawingMeasValue*>(item)) {
                ++deleted;
                changes_.forget(measBox);
            }
        view->deleteSelectedItem();
        if (deleted > 0) shiftLinks(views, static_cast<size_t>(activeView) + 1, deleted, -deleted);
    } else if (box->getTag() == TAG_DELETE_VIEW) {
        removeView();
    }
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
    DrawingView* view = getCurrentView();
    if (!view) return;
    const int boxes = view->getMeasCount();
    for (DrawingMeasValue* box : view->getBoxes()) changes_.forget(box);
    if (existingData && boxes > 0) shiftLinks(views, static_cast<size_t>(activeView) + 1, boxes, -boxes);
    for (size_t v = static_cast<size_t>(activeView) + 1; v < views.size(); ++v)
        views[v]->setViewsNum(static_cast<int>(v) - 1);
    if (auto* button = static_cast<engine::Node*>(view->getUserData())) button->removeFromParentAndCleanup(true);
    views.erase(views.begin() + activeView);
    canvasHost->removeChild(view, true);
    createAddButton();
    placeViewButtons();
    if (!views.empty()) {
        showView(static_cast<int>(views.size()) - 1);
    } else {
        activeView = 0;
        if (auto* save = header()->getChildByNameAs<engine::ui::Widget>(SAVE_NAME)) save->setEnabled(false);
    }
}

void SceneDrawingEditor::placeViewButtons() {
    for (size_t j = 0; j < views.size(); ++j) {
        auto* button = static_cast<engine::ui::Button*>(views[j]->getUserData());
        if (!button) continue;
        const engine::Size b = button->getContentSize();
        const float k = b.height > 0 ? headerHeight_ / b.height : 1.0f;
        button->setEnabled(true);
        button->setTitleText(std::to_string(j + 1));
        button->setPosition(engine::Vec2(static_cast<float>(j + 1) * b.width * k + 8, 0));
        button->setTag(static_cast<int>(j));
    }
}

// --- Leaving ---------------------------------------------------------------------------------

void SceneDrawingEditor::dropPictures() {
    for (DrawingView* view : views) {
        if (engine::Node* content = view->getContainer()) {
            content->setVisible(false);
            if (engine::Node* picture = content->getChildByName(DrawingView::PICTURE))
                picture->removeFromParentAndCleanup(true);
        }
    }
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
}

engine::Scene* SceneDrawingEditor::makeDisplay() {
    using btframework::PendingScreens;
    // Opened from the measuring screen, the editor holds the data set of the
    // transaction still running there: the display goes on with it, and
    // with the instrument's link, under the editor's back code.
    btframework::BTContext* context = btframework::BTContext::getInstance();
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
    dropPictures();
    controlPanel->SavePreference();
    SceneCommons::replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::LEFT_OVER);
}

// --- Saving ----------------------------------------------------------------------------------

void SceneDrawingEditor::computeChangeLists() { changes_.compute(boxesOf(views), deletedMeasNos, insertedMeasNos); }

void SceneDrawingEditor::startSave() {
    if (saving_ || left_ || views.empty()) return;
    saving_ = true;
    ++saveRun_;
    dropPictures();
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
        int boxes = 0;
        for (DrawingView* view : views) boxes += view->getMeasCount();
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
    auto editorFile = DrawingEditorSave::writeEditorFile(drawingData, views);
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
    for (DrawingView* view : views) view->restorePicture();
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
