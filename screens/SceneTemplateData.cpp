/*
 * Lists the templates stored under one key in one of two modes, chosen by the static sceneid:
 * tapping a row opens it in the editor, or marks it for deletion. The mode is never switched in
 * place: sceneid is set first, then replaceWith builds a new scene that draws its header, list and
 * footer to suit. A selection to be kept travels through create and is matched against the list
 * read anew. A row's tag is its index in list_, and the touch callbacks take a tag of 0 or more as
 * a row. left_ blocks further touches and replacements once a successor is on its way.
 */
#include "screens/SceneTemplateData.h"

#include <new>

#include "core/AppShell.h"
#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/ReturnCode.h"
#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/MainMenu.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

namespace btframework {

// 1 means deletion mode; other values give the plain list. Being static, it outlives the single
// scene, so a scene rebuilt after a turn comes up in the same mode.
int SceneTemplateData::sceneid = 0;

namespace {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

} // namespace

SceneTemplateData* SceneTemplateData::create(std::string key) { return create(std::move(key), {}); }

SceneTemplateData* SceneTemplateData::create(std::string key, const std::vector<BTData*>& keep) {
    return engine::createAutoreleased<SceneTemplateData>(key, keep);
}

// The selection has to be filled before the other init runs, because drawContents matches it
// against the list and the footer's badge counts it. An entry given twice is taken once.
bool SceneTemplateData::init(std::string& withKey, const std::vector<BTData*>& keep) {
    for (BTData* data : keep)
        if (!selection.contains(data)) selection.pushBack(data);
    return init(withKey);
}

bool SceneTemplateData::init(std::string& withKey) {
    if (!Scene::init()) return false;
    key = withKey;
    SceneCommons::Areas a = SceneCommons::areas();
    // The list's lower edge lies 96 * s above the origin, and the rest of the deduction is left
    // free at the top. With s = 1 in portrait and a height of 1280, the list is 1120 high and
    // spans 96 to 1216, leaving 64; in landscape 48 are left.
    a.contents = Size(a.size.width, a.size.height - (a.portrait ? 160 : 144) * a.s);
    a.contentsCentre = a.origin + Vec2(a.size.width / 2, a.contents.height / 2 + 96 * a.s);
    // Contents come first: they drop selected entries that are gone, and the footer's badge must
    // count what remains. The bars added afterwards also lie above the list.
    drawContents(a.contents, a.contentsCentre, a.s);
    drawHeader(a.header, a.headerCentre, a.s);
    drawFooter(a.footer, a.footerCentre, a.s);
    handlingRotate();
    return true;
}

void SceneTemplateData::drawHeader(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    if (engine::Label* title = engine::Label::createWithTTF(
            " " + SceneCommons::text("scene.templatedata.titlename") + " ", SceneCommons::TITLE_FONT, 32 * s)) {
        title->enableWrap(false);
        title->setOverflow(engine::Label::Overflow::SHRINK);
        title->setColor(engine::Color3B::white());
        title->setPosition(Vec2(size.width / 2, 24 * s));
        header->addChild(title);
    }
    // The handler keeps the mode this scene was drawn in. sceneid may already hold the next
    // scene's mode while this one still receives touches.
    const bool deletion = sceneid == 1;
    const ScreenWidgets::Handler handler = [this, deletion](engine::Ref* r, TouchType t) {
        if (deletion)
            touchButtonCallback_DataDeletion(r, t);
        else
            touchButtonCallback_DataList(r, t);
    };
    auto textButton = [&](const char* key, int tag, const Size& bs, float x) {
        engine::ui::Button* b = ScreenWidgets::textButton(SceneCommons::text(key), 22 * s, bs);
        b->setPosition(Vec2(x, 24 * s));
        b->setTag(tag);
        ScreenWidgets::bind(b, handler);
        header->addChild(b);
    };
    if (!deletion) {
        engine::ui::Button* back = ScreenWidgets::pictureButton("back_0.png", "back_1.png", s);
        back->setPosition(Vec2((back->getContentSize().width / 2 + 8) * s, 24 * s));
        back->setTag(TAG_BACK);
        ScreenWidgets::bind(back, handler);
        header->addChild(back);
        textButton("scene.delete", TAG_DELETE, Size(128 * s, 48 * s), size.width - 64 * s);
    } else {
        textButton("scene.all", TAG_ALL, Size(128 * s, 48 * s), 64 * s);
        textButton("scene.cancel", TAG_CANCEL, Size(128 * s, 48), size.width - 64 * s);
    }
    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneTemplateData::drawFooter(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    if (sceneid == 1) {
        deleteButton = ScreenWidgets::deleteButton("trash", s);
        deleteButton->setPosition(Vec2(size.width - 80 * s, size.height / 2));
        deleteButton->setTag(TAG_DELETE);
        ScreenWidgets::bind(deleteButton,
                            [this](engine::Ref* r, TouchType t) { touchButtonCallback_DataDeletion(r, t); });
        footer->addChild(deleteButton);
        updateBadge();
    } else {
        MainMenu::createMenu(footer, size, centre, s, RETURN_DRAWING_MENU);
        // A chosen menu item leads away from here, so the surface listeners are dropped to keep a
        // late surface event from putting this list back.
        SceneCommons::listen(footer, SceneCommons::EVENT_MENU_SELECTED, [](engine::EventCustom*) {
            SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
        });
    }
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
}

void SceneTemplateData::drawContents(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre);
    addChild(contents);
    list_ = BTDataManager::getInstance(false)->getDataList(key, true);
    // The catalogue makes its data sets anew when it reads the folder again,
    // so a kept selection is found again by file; one that is no longer a
    // template is dropped.
    engine::RefVector<BTData> kept;
    // Matches are gathered in a separate vector because the selection is still being read. list_
    // must already be loaded, and the contains test keeps two entries that lead to the same file
    // from being counted twice.
    for (BTData* chosen : selection) {
        for (BTData* data : list_) {
            if (data == chosen || data->getEditorFilePath() == chosen->getEditorFilePath()) {
                if (!kept.contains(data)) kept.pushBack(data);
                break;
            }
        }
    }
    selection.clear();
    for (BTData* data : kept) selection.pushBack(data);
    const bool deletion = sceneid == 1;
    engine::ui::ListView* view = engine::ui::ListView::create();
    view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    view->setBounceEnabled(true);
    view->setContentSize(size);
    view->setPosition(Vec2(0, 0));
    for (std::size_t i = 0; i < list_.size(); ++i) {
        BTData* data = list_[i];
        const std::string plate = !deletion                  ? "plate_b.png"
                                  : selection.contains(data) ? "plate_on.png"
                                                             : "plate_off.png";
        engine::ui::Button* row = SceneCommons::createBTDataListViewRow(data, plate, size);
        if (!row) continue;
        if (auto* title = dynamic_cast<engine::ui::Button*>(row->getChildByTag(TAG_PLATE_BUTTON)))
            title->setEnabled(false);
        // The index into list_ is used, not the position in the view, so a row that couldn't be
        // made and was skipped doesn't shift the tags of those after it. With row 1 missing, the
        // view's second row still has tag 2.
        row->setTag(static_cast<int>(i));
        ScreenWidgets::bind(row, [this, deletion](engine::Ref* r, TouchType t) {
            if (deletion)
                touchButtonCallback_DataDeletion(r, t);
            else
                touchButtonCallback_DataList(r, t);
        });
        view->pushBackCustomItem(row);
    }
    contents->addChild(view);
    if (!deletion && list_.empty()) {
        if (engine::Label* none = ScreenWidgets::label(SceneCommons::text("scene.nodeta"), SceneCommons::BODY_FONT,
                                                       22 * s, engine::Color3B::black())) {
            none->setPosition(Vec2(none->getContentSize().width / 2 + 8, size.height - 24 * s));
            contents->addChild(none);
        }
    }
}

void SceneTemplateData::handlingRotate() {
    rotation_.start(
        this,
        [this] {
            unscheduleAllCallbacks();
            replaceWith(true);
        },
        [this] { replaceWith(true); });
}

// Puts a new scene for the same key in place, in whatever mode sceneid now names. Listeners are
// removed by event name, without naming a scene, so this comes before create, whose init starts a
// rotation watch of its own. left_ is set only when the new scene exists.
void SceneTemplateData::replaceWith(bool keepSelection) {
    if (left_) return;
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    SceneTemplateData* next = keepSelection ? create(key, selection.items()) : create(key);
    if (!next) return;
    left_ = true;
    SceneCommons::replaceScene(next);
}

// Rows act when the touch ends, the header buttons as soon as it begins. A row's tag is checked
// against the list size before it is used as an index.
void SceneTemplateData::touchButtonCallback_DataList(engine::Ref* sender, TouchType type) {
    if (left_) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag >= 0) {
        if (type == TouchType::ENDED && static_cast<std::size_t>(tag) < list_.size())
            openData(list_[static_cast<std::size_t>(tag)]);
        return;
    }
    if (type != TouchType::BEGAN) return;
    if (tag == TAG_DELETE) {
        // Must be set before replaceWith, since the new scene reads it while drawing itself.
        sceneid = 1;
        replaceWith(false);
    } else if (tag == TAG_BACK) {
        SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
        engine::Scene* menu = PendingScreens::make(PendingScreens::drawingMenu);
        if (!menu) return;
        left_ = true;
        SceneCommons::replaceWithSlideInLeft(menu, 0.1f);
    }
}

// Hands a template to the editor, in two steps: the busy layer goes up now and the editor is built
// 0.2 s later, so the layer can be drawn before the slow part. Without an editor the user is told
// so and this scene stays usable.
void SceneTemplateData::openData(BTData* data) {
    if (!data || left_) return;
    if (!PendingScreens::storedDrawingEditor) {
        PendingScreens::notAvailable();
        return;
    }
    // Reshapes the portrait scene to landscape proportions ahead of the rotation lock. For a view
    // of 720 x 1280 with origin 0 the scales are about 1.78 and 0.56, and the shift of (280, -280)
    // is the way from the centre (360, 640) to (640, 360).
    if (SceneCommons::isPortrait()) {
        auto* director = engine::Director::getInstance();
        const Size v = director->getVisibleSize();
        const Vec2 o = director->getVisibleOrigin();
        setScaleX(v.height / v.width);
        setScaleY(v.width / v.height);
        setPosition(Vec2((o.y - o.x) + (v.height - v.width) / 2, (o.x - o.y) + (v.width - v.height) / 2));
    }
    if (engine::Node* busy = ModalBusy::create()) addChild(busy, 10);
    // The rotation checks are taken off before the lock, so that a turn brought about by the lock
    // isn't answered with a rebuilt list while the editor is pending.
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    unschedule("checkRotate");
    AppShell::lockRotation(static_cast<LockRotation>(2));
    left_ = true;
    // Keeps the data set alive across the delay; the matching release comes after the editor has
    // been made from it.
    data->retain();
    scheduleOnce(
        [data](float) {
            engine::TextureCache::getInstance().removeUnusedTextures();
            engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
            // The editor knows a template by its folder and goes back to the
            // drawing menu (-4) when it is left.
            engine::Scene* editor =
                PendingScreens::make(PendingScreens::storedDrawingEditor, data, RETURN_DRAWING_MENU);
            data->release();
            SceneCommons::replaceWithZoomFlip(editor, 0.2f, engine::TransitionScene::Orientation::RIGHT_OVER);
        },
        0.2f, "openData");
}

// Here everything, buttons included, acts when the touch ends. A tapped row changes its plate and
// the badge in place, with no new scene, so the list keeps its scroll position.
void SceneTemplateData::touchButtonCallback_DataDeletion(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || left_) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag >= 0) {
        auto* row = dynamic_cast<engine::Node*>(sender);
        if (static_cast<std::size_t>(tag) >= list_.size() || !row) return;
        auto* plate = dynamic_cast<engine::Sprite*>(row->getChildByTag(TAG_PLATE));
        if (!plate) return;
        BTData* data = list_[static_cast<std::size_t>(tag)];
        if (selection.contains(data)) {
            plate->setTexture(engine::TextureCache::getInstance().addImage("plate_off.png"));
            selection.eraseObject(data);
        } else {
            plate->setTexture(engine::TextureCache::getInstance().addImage("plate_on.png"));
            selection.pushBack(data);
        }
        updateBadge();
        return;
    }
    switch (tag) {
    case TAG_DELETE: {
        // With nothing marked no box appears. Otherwise the deletion itself waits for the answer
        // in MessageBoxClosing.
        if (selection.empty()) return;
        const std::string message =
            ScreenWidgets::countText("scene.deleteconfirm", static_cast<long>(selection.size()));
        if (MessageBox* box = MessageBox::create(message, SceneCommons::text("scene.confirm"), 36, this))
            addChild(box, 10);
        break;
    }
    case TAG_CANCEL:
        sceneid = 0;
        replaceWith(false);
        break;
    case TAG_ALL:
        // Works as a toggle on the counts: with 3 of 5 marked all 5 become marked, and with 5 of 5
        // none. The scene is then rebuilt with the selection kept, which redraws each plate to
        // match.
        if (selection.size() == list_.size()) {
            selection.clear();
        } else {
            selection.clear();
            for (BTData* data : list_) selection.pushBack(data);
        }
        replaceWith(true);
        break;
    default: break;
    }
}

// Any answer but yes leaves the selection and the scene as they are. After a yes, sceneid is still
// 1, so the new scene reads the shortened list and stays in deletion mode.
bool SceneTemplateData::MessageBoxClosing(const MessageBox*, MessageBoxResult result) {
    if (result != MessageBoxResultYes) return true;
    BTDataManager* manager = BTDataManager::getInstance(false);
    // The loop runs over a copy of the pointers, and the selection is cleared only after the last
    // deletion, so it keeps its entries until then.
    const std::vector<BTData*> doomed = selection.items();
    for (BTData* data : doomed) manager->deleteData(data);
    selection.clear();
    replaceWith(false);
    return true;
}

// The button is made by drawFooter in deletion mode only, hence the null test.
void SceneTemplateData::updateBadge() {
    if (deleteButton) ScreenWidgets::updateDeleteBadge(deleteButton, selection.size());
}

} // namespace btframework
