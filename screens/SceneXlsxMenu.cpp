/*
 * Builds the report tab in init and then reacts to taps, which all land in touchButtonCallback and
 * are told apart by the sender's tag. The template tiles arrive later, through two callbacks
 * handed to rows_: one closes the button row once the templates are known, the other adds a tile.
 * An import runs in a dialog whose result comes back through ReportTemplateImporterClosing. The
 * menu is not refreshed in place: whatever makes it out of date goes through restart, which puts a
 * newly created scene on stage.
 */
#include "screens/SceneXlsxMenu.h"

#include <algorithm>

#include "core/LegibleText.h"

#include "core/LockRotation.h"
#include "core/NativeInterface.h"
#include "core/ReturnCode.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "report/ReportTemplateImporter.h"
#include "screens/MainMenu.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDeleteForm.h"
#include "screens/ScreenWidgets.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalImageView.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
constexpr const char* LOADER_KEY = "SceneXlsxMenu.templates";
// In unscaled units: the buttons are scaled as a whole, so positions in the row multiply this by
// s, while positions inside a button do not.
constexpr float BUTTON_WIDTH = 160;

// Textures and sprite frames that no node uses any more.
void purgeCaches() {
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
}

// The message of an import that ended without a template; empty for the others.
const char* importErrorKey(ReportTemplateImporterResult result) {
    // The result is never a null pointer, so the caller can test its first character to learn
    // whether there is anything to show.
    switch (result) {
    case ReportTemplateImporterResultNotUsable: return "scene.xlsx.selection";
    case ReportTemplateImporterResultStrict: return "scene.xlsx.strict";
    case ReportTemplateImporterResultError: return "scene.xlsx.loaderror";
    default: return "";
    }
}
} // namespace

SceneXlsxMenu* SceneXlsxMenu::create() { return engine::createAutoreleased<SceneXlsxMenu>(); }

bool SceneXlsxMenu::init() {
    if (!Scene::init()) return false;
    ScreenWidgets::drawAreas(this);
    handlingRotate();
    return true;
}

void SceneXlsxMenu::drawHeader(Size& size, Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    SceneCommons::addHeaderTitle(header, SceneCommons::text("scene.xlsx"), s);
    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneXlsxMenu::drawFooter(Size& size, Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    MainMenu::createMenu(footer, size, centre, s, RETURN_REPORT_MENU);
    // The menu bar changes the screen itself; this screen only stops listening.
    SceneCommons::listen(footer, SceneCommons::EVENT_MENU_SELECTED,
                         [](engine::EventCustom*) { RotationWatch::stopWithForeground(); });
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
}

void SceneXlsxMenu::drawContents(Size& size, Vec2& centre, float s) { drawContents_ModeSelection(size, centre, s); }

// Reads the member scale, so drawContents_ModeSelection has to set that before the first call.
engine::ui::Button* SceneXlsxMenu::menuButton(const char* normal, const char* pressed, const char* labelKey, int tag) {
    engine::ui::Button* button = engine::ui::Button::create(normal, pressed);
    button->setContentSize(Size(BUTTON_WIDTH, TemplateTileRows::TILE));
    button->setScale(scale);
    button->setTag(tag);
    ScreenWidgets::bind(button, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    // The caption keeps in from the tile's sides, so that the first tile's
    // keeps the edge margin off the screen's edge (the tile stands a gap in).
    const float inset = std::max(4.0f, LegibleText::edgeMargin(button) - TemplateTileRows::TILE_GAP);
    // The text box is centred in the button and loses the inset on both sides: with the smallest
    // inset, 4, it is 160 - 8 = 152 wide. If no label can be made, the button is still returned,
    // without a caption.
    if (engine::Label* label = engine::Label::createWithTTF(
            SceneCommons::text(labelKey), SceneCommons::TITLE_FONT, 16, Size(BUTTON_WIDTH - 2 * inset, 32),
            engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER)) {
        label->setTextColor(engine::Color4B(0, 0, 0, 255));
        label->enableWrap(true);
        LegibleText::fit(label, LegibleText::shortForm(labelKey), 0, LegibleText::legibleSize(button));
        label->setPosition(Vec2(BUTTON_WIDTH / 2, 16));
        button->addChild(label);
    }
    return button;
}

void SceneXlsxMenu::drawContents_ModeSelection(Size& size, Vec2& centre, float s) {
    scale = s;
    engine::LayerColor* contents = SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre);
    listView = TemplateTileRows::addTitledList(contents, "scene.modeselection.report", size, s);
    addChild(contents);

    // First row: import, then delete, 8 s before each.
    rows_.reset(listView, size.width, s, true);
    engine::ui::Layout* first = rows_.startRow();
    const float tileHeight = TemplateTileRows::TILE * s;
    importButton_ = menuButton("report_import0.png", "report_import1.png", "report.template.import", TAG_IMPORT);
    // The position is the button's centre: one gap plus half a width, 80 s. The delete button's
    // centre is at two gaps plus 240 s, so its left edge is one gap past the import button's right
    // edge at 160 s plus one gap.
    importButton_->setPosition(Vec2(TemplateTileRows::TILE_GAP * s + BUTTON_WIDTH / 2 * s, tileHeight / 2));
    first->addChild(importButton_);
    deleteButton = menuButton("report_delete0.png", "report_delete1.png", "report.template.delete", TAG_DELETE);
    deleteButton->setPosition(Vec2(2 * TemplateTileRows::TILE_GAP * s + BUTTON_WIDTH * 1.5f * s, tileHeight / 2));
    first->addChild(deleteButton);

    // The first row stays open until the templates are known, because only then is it clear
    // whether the delete button is shown. It is hidden rather than removed, so the pointer kept in
    // deleteButton stays usable.
    rows_.loadTiles(
        this, LOADER_KEY,
        [this](const std::vector<TemplateInfo>& templates) {
            if (templates.empty()) deleteButton->setVisible(false);
            rows_.endRow();
        },
        [this](const TemplateInfo& info) { addTile(info); });
}

void SceneXlsxMenu::addTile(const TemplateInfo& info) {
    engine::Texture2D* texture = nullptr;
    engine::ui::Button* tile = rows_.addTile(
        info, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); }, &texture);
    // The tag is how a tap finds its template. It has to be 1 or more: 0 would be taken for the
    // import button and -101 for the delete button.
    tile->setTag(info.seq);
    // texture stays null when addTile sets none, and the tile then gets no zoom button.
    if (texture) {
        // The zoom button names the preview's cache key, so the tap finds the picture.
        engine::ui::Button* zoom = engine::ui::Button::create("template_zoom.png");
        zoom->setAnchorPoint(Vec2(1, 1));
        zoom->setPosition(Vec2(TemplateTileRows::TILE, TemplateTileRows::TILE));
        zoom->setTag(TAG_ZOOM);
        zoom->setName(TemplateTileRows::textureKey(info));
        ScreenWidgets::bind(zoom, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
        tile->addChild(zoom);
    }
    // Plain pointers that keep nothing alive; they are of use only while the tiles exist.
    tiles_.push_back(tile);
}

void SceneXlsxMenu::touchButtonCallback(engine::Ref* sender, TouchType type) {
    // Acts once the touch has ended on the widget; the other touch events are ignored.
    if (type != TouchType::ENDED) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag >= 1) {
        if (!PendingScreens::spreadSheetFromTemplate) {
            PendingScreens::notAvailable();
            return;
        }
        // The sheet locks landscape itself once its report is made, before it
        // lays itself out; a report that cannot be made (the store tells why,
        // as a full store's notice) leaves the menu as it is, not turned.
        engine::Scene* sheet = PendingScreens::spreadSheetFromTemplate(tag, static_cast<int>(RETURN_REPORT_MENU));
        // Leaves before anything is stopped, so the menu goes on watching for rotation and loading
        // its tiles.
        if (!sheet) return;
        unscheduleAllCallbacks();
        RotationWatch::stopWithForeground();
        purgeCaches();
        SceneCommons::replaceWithZoomFlip(sheet, FLIP_TIME, engine::TransitionScene::Orientation::LEFT_OVER);
        return;
    }
    switch (tag) {
    case TAG_DELETE:
        // The watch's callbacks replace the scene, so it is stopped before the flip to the delete
        // screen begins.
        RotationWatch::stopWithForeground();
        SceneCommons::replaceWithZoomFlip(SceneDeleteForm::create(), FLIP_TIME,
                                          engine::TransitionScene::Orientation::LEFT_OVER);
        return;
    case TAG_ZOOM: {
        auto* node = dynamic_cast<engine::Node*>(sender);
        // The lookup gives null when the preview is no longer cached under that name.
        engine::Texture2D* picture =
            node ? engine::TextureCache::getInstance().getTextureForKey(node->getName()) : nullptr;
        if (ModalImageView* viewer = ModalImageView::create(picture)) addChild(viewer, 20);
        return;
    }
    case TAG_IMPORT:
        // A return to the foreground would otherwise call restart and replace this scene while the
        // dialog still has it as its delegate.
        unhandlingForeground();
        // The host keeps the orientation the device has now while the dialog is open.
        NativeInterface::lockRotation(SceneCommons::isPortrait() ? LOCK_PORTRAIT : LOCK_LANDSCAPE);
        if (ReportTemplateImporter* dialog = ReportTemplateImporter::create(this)) addChild(dialog, 20);
        return;
    default: return;
    }
}

bool SceneXlsxMenu::ReportTemplateImporterClosing(ReportTemplateImporter*, ReportTemplateImporterResult result) {
    // Undone before the result is looked at, so that a stored template, an error and a plain
    // cancel all leave the rotation and the listener restored.
    NativeInterface::unlockRotation();
    handlingForeground();
    // The tiles are loaded only while the screen is built, so a new template needs a new screen to
    // appear.
    if (result == ReportTemplateImporterResultStored) {
        purgeCaches();
        restart();
        return true;
    }
    const char* key = importErrorKey(result);
    if (*key) {
        // Order 30 puts the message above the import dialog and the picture viewer, which are
        // added at 20.
        addChild(MessageBox::create(SceneCommons::text(key), SceneCommons::text("scene.xlsx.readerr"), MessageBox::OK,
                                    nullptr),
                 30);
    }
    return true;
}

void SceneXlsxMenu::handlingRotate() {
    // Both callbacks rebuild the menu; only the first also drops unused pictures beforehand.
    rotation_.startWithForeground(
        this,
        [this] {
            purgeCaches();
            restart();
        },
        [this] { restart(); });
}

void SceneXlsxMenu::handlingForeground() {
    SceneCommons::listen(this, SceneCommons::EVENT_FOREGROUND, [this](engine::EventCustom*) { restart(); });
}

void SceneXlsxMenu::unhandlingForeground() { SceneCommons::removeListeners(SceneCommons::EVENT_FOREGROUND); }

// The stop call is static and create() starts the new screen's own watch from init, so the old
// watch must be stopped before the new scene is created. Nothing is handed over: the new screen
// loads its templates again.
void SceneXlsxMenu::restart() {
    unscheduleAllCallbacks();
    RotationWatch::stopWithForeground();
    SceneCommons::replaceScene(create());
}

} // namespace btframework
