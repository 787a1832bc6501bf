/*
 * Keeps one set of template numbers as the form's whole state: a tap on a tile flips its number in
 * the set, the badge shows the set's size, and a confirmed deletion hands the numbers to the
 * report store. Tiles are not built with the areas; the row loader calls back into the form with a
 * template at a time. A turn or a return to the foreground is answered by building a new form from
 * the set and replacing this one, so whatever must survive has to be in the set.
 */
#include "screens/SceneDeleteForm.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "report/ReportManager.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "screens/TemplateTileRows.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
constexpr const char* SELECTED_NAME = "selected";
constexpr const char* LOADER_KEY = "SceneDeleteForm.templates";
const engine::Color4B FORM_BAR_COLOUR{0, 169, 104, 255};
} // namespace

SceneDeleteForm* SceneDeleteForm::create() { return engine::createAutoreleased<SceneDeleteForm>(); }

SceneDeleteForm* SceneDeleteForm::create(std::unordered_set<int>& selection) {
    return engine::createAutoreleased<SceneDeleteForm>(selection);
}

SceneDeleteForm::~SceneDeleteForm() = default;

// The set is copied before the common set-up, because the tiles look in it to decide whether their
// frame starts visible. On a rebuild the source is the old form's member, which goes away with
// that form.
bool SceneDeleteForm::init(std::unordered_set<int>& kept) {
    selection = kept;
    return init();
}

bool SceneDeleteForm::init() {
    if (!Scene::init()) return false;
    ScreenWidgets::drawAreas(this);
    handlingRotate();
    return true;
}

void SceneDeleteForm::drawHeader(Size& size, Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(FORM_BAR_COLOUR, size, centre);
    SceneCommons::addHeaderTitle(header, SceneCommons::text("report.template.delete"), s);
    engine::ui::Button* cancel =
        ScreenWidgets::textButton(SceneCommons::text("scene.cancel"), 22 * s, Size(192 * s, 48 * s));
    // The button is 192 s wide, so a centre 96 s from the right edge puts it flush with that edge:
    // in a header 800 wide at s = 1 it spans 608 to 800.
    cancel->setPosition(Vec2(size.width - 96 * s, 24 * s));
    cancel->setTag(TAG_CANCEL);
    ScreenWidgets::bind(cancel, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    header->addChild(cancel);
    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneDeleteForm::drawFooter(Size& size, Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(FORM_BAR_COLOUR, size, centre);
    deleteButton = ScreenWidgets::deleteButton("trash", s);
    deleteButton->setPosition(Vec2(size.width - 80 * s, 48 * s));
    deleteButton->setTag(TAG_DELETE);
    ScreenWidgets::bind(deleteButton,
                        [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    footer->addChild(deleteButton);
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
    // A form rebuilt with a kept selection shows its count at once, before a tile is there.
    updateBadge();
}

void SceneDeleteForm::drawContents(Size& size, Vec2& centre, float s) { drawContents_ModeSelection(size, centre, s); }

void SceneDeleteForm::drawContents_ModeSelection(Size& size, Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre);
    listView = TemplateTileRows::addTitledList(contents, "scene.modeselection.report.delete", size, s);
    addChild(contents);

    // The row builder must know the new list and its width before the first row starts, since the
    // width decides where a row breaks.
    rows_.reset(listView, size.width, s, false);
    rows_.startRow();
    rows_.loadTiles(this, LOADER_KEY, nullptr, [this](const TemplateInfo& info) { addTile(info); });
}

std::vector<float> SceneDeleteForm::tileOffsets(float rowWidth, float s, int count) {
    return TemplateTileRows::tileOffsets(rowWidth, s, count);
}

void SceneDeleteForm::addTile(const TemplateInfo& info) {
    engine::Texture2D* texture = nullptr;
    engine::ui::Button* tile = rows_.addTile(
        info, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); }, &texture,
        [this, &info](engine::ui::Button* button) {
            if (engine::Scale9Sprite* frame = engine::Scale9Sprite::create("report_selection1.png")) {
                frame->setContentSize(Size(TILE, TILE));
                frame->setPosition(Vec2(TILE / 2, TILE / 2));
                frame->setName(SELECTED_NAME);
                // The frame is there from the start and is merely shown or hidden later;
                // touchButtonCallback finds it again by its name.
                frame->setVisible(selection.count(info.seq) != 0);
                button->addChild(frame);
            }
        });
    // A tile without a preview cannot be selected.
    if (texture) tile->setTag(info.seq);
    tiles_.push_back(tile);
}

void SceneDeleteForm::updateBadge() { ScreenWidgets::updateDeleteBadge(deleteButton, selection.size()); }

void SceneDeleteForm::touchButtonCallback(engine::Ref* sender, TouchType type) {
    const int tag = SceneCommons::tagOf(sender);
    if (type == TouchType::ENDED && tag >= 1) {
        auto* tile = dynamic_cast<engine::Node*>(sender);
        engine::Node* frame = tile ? tile->getChildByName(SELECTED_NAME) : nullptr;
        // The erase is also the test: with {3, 7} selected, a tap on 7 removes it and hides the
        // frame, and the next tap finds nothing to erase, so 7 is inserted and the frame shown.
        if (selection.erase(tag)) {
            if (frame) frame->setVisible(false);
        } else {
            selection.insert(tag);
            if (frame) frame->setVisible(true);
        }
        updateBadge();
        return;
    }
    if (type == TouchType::ENDED && tag == TAG_DELETE) {
        const std::string message =
            ScreenWidgets::countText("scene.deleteconfirm", static_cast<long>(selection.size()));
        addChild(MessageBox::create(message, SceneCommons::text("scene.confirm"), 0x24, this), 20);
        return;
    }
    if (type == TouchType::BEGAN && tag == TAG_CANCEL) {
        // The listeners go first, so that a turn cannot start a rebuild while the scene is being
        // replaced.
        RotationWatch::stopWithForeground();
        leave();
    }
}

bool SceneDeleteForm::MessageBoxClosing(const MessageBox*, MessageBoxResult result) {
    if (result != MessageBoxResultYes) return true;
    // The store's answer is logged and the loop goes on whatever it says, so one template's
    // outcome does not hold up the others.
    for (int seq : selection) {
        const std::string outcome = ReportManager::getInstance()->deleteTemplate(seq);
        engine::log("SceneDeleteForm: template %d: %s", seq, outcome.c_str());
    }
    // Without this, the rebuild that leave() falls back to would carry the deleted numbers into
    // the new form and its badge.
    selection.clear();
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    leave();
    return true;
}

void SceneDeleteForm::leave() {
    if (engine::Scene* menu = PendingScreens::make(PendingScreens::xlsxMenu)) {
        SceneCommons::replaceScene(menu);
        return;
    }
    // No report menu in this build: the form shows the templates as they are now.
    SceneCommons::removeListeners(SceneCommons::EVENT_FOREGROUND);
    rebuild();
}

void SceneDeleteForm::handlingRotate() {
    rotation_.startWithForeground(
        this,
        [this] {
            engine::TextureCache::getInstance().removeUnusedTextures();
            restart();
        },
        [this] { restart(); });
}

void SceneDeleteForm::restart() {
    unscheduleAllCallbacks();
    // The listeners are removed without naming a form, so this has to come before rebuild(), where
    // the new form's set-up registers its own.
    RotationWatch::stopWithForeground();
    rebuild();
}

void SceneDeleteForm::rebuild() { SceneCommons::replaceScene(create(selection)); }

} // namespace btframework
