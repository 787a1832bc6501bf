/*
 * Builds the measuring screen's button panel and carries out what its buttons and menu ask for.
 * The icons and the menu share one set of tags, so touchButtonCallback_Normal and ModalMenuClosing
 * lead to the same actions. The editors and message boxes get the panel as their delegate and
 * answer through the Closing methods. Changes that alter what the screen shows end in
 * actions_.rebuild, with the shared BTContext updated beforehand where needed. Parts of the
 * context may be null, and the actions check for that before they use them.
 */
#include "screens/MeasuringControlPanel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/LocalizedString.h"
#include "core/ModelDelegate.h"
#include "core/NativeInterface.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/ColumnEditor.h"
#include "widgets/FileInfoEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalMenu.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {

// Unscaled width of an icon slot; on the panel a slot takes SLOT * s.
constexpr float SLOT = 48;
// For this model the buzzer's slot stays empty and the menu has no buzzer item, whatever
// hasBuzzer() answers.
constexpr const char* NO_BUZZER_SLOT_MODEL = "DEDA111ZO";

} // namespace

MeasuringControlPanel* MeasuringControlPanel::create(const MeasuringActions& actions, float width, float s) {
    return engine::createAutoreleased<MeasuringControlPanel>(actions, width, s);
}

bool MeasuringControlPanel::init(const MeasuringActions& withActions, float width, float s) {
    if (!Layer::init()) return false;
    // Stored before the draw calls, which read the data set and the model through it.
    actions_ = withActions;
    setContentSize(Size(width, HEIGHT));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    drawFileInfo(width, s);

    menuButton_ = addIcon("menu", TAG_MENU, width - 2, s);
    drawIcons(width, s);
    return true;
}

// Only the last extension goes: "a.b.csv" gives "a.b", a name without a dot stays whole, and
// ".csv" gives an empty string. FileInfoEditorClosing adds ".csv" again.
std::string MeasuringControlPanel::baseName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

void MeasuringControlPanel::drawFileInfo(float width, float s) {
    BTData* data = actions_.context ? actions_.context->data : nullptr;
    engine::ui::Button* info = engine::ui::Button::create("input_0.png", "input_1.png");
    info->setScale9Enabled(true);
    // Divided by s because the button is scaled by s afterwards: with width 640 and s = 2 the size
    // is 159, which covers 318 on the panel. The minimum of 1 keeps the size positive on a very
    // narrow panel.
    const Size own(std::max((width / 2 - 2) / s, 1.0f), 48);
    info->setContentSize(own);
    info->setScale(s);
    info->setAnchorPoint(Vec2(0, 1));
    info->setPosition(Vec2(1, HEIGHT - 1));
    info->setTag(TAG_FILE_INFO);
    info->addTouchEventListener(
        [this](engine::Ref* sender, TouchType type) { touchButtonCallback_Normal(sender, type); });
    ScreenWidgets::fillFileBox(info, data ? baseName(data->getName()) : std::string(),
                               data ? data->getComment() : std::string());
    addChild(info);
}

// The room runs from 2 right of the middle to 2 before the right edge. Width 640 with s = 1 leaves
// 638 - 322 = 316, which holds 6 slots; width 320 leaves 156, which holds 3. A scale of 0 gives no
// slots instead of a division by zero.
int MeasuringControlPanel::slotCount(float width, float s) {
    const float room = width - 2 - (width / 2 + 2);
    return room > 0 && s > 0 ? static_cast<int>(std::floor(room / (SLOT * s))) : 0;
}

bool MeasuringControlPanel::isAndroid() {
    engine::Application* app = engine::Application::getInstance();
    return app && app->getTargetPlatform() == engine::Platform::ANDROID;
}

engine::ui::Button* MeasuringControlPanel::addIcon(const std::string& picture, int tag, float rightEdge, float s) {
    engine::ui::Button* icon = engine::ui::Button::create(picture + "_0.png", picture + "_1.png");
    icon->setScale(s);
    // Placed by its right edge and its top, 1 below the panel's top.
    const Size size = icon->getContentSize() * s;
    icon->setPosition(Vec2(rightEdge - size.width / 2, HEIGHT - 1 - size.height / 2));
    icon->setTag(tag);
    icon->addTouchEventListener(
        [this](engine::Ref* sender, TouchType type) { touchButtonCallback_Normal(sender, type); });
    addChild(icon);
    return icon;
}

// x is the right edge of the next icon and b the number of slots used up at the buzzer's place, 0
// or 1. The two must move together, or the tests against k would no longer match the places left
// before the menu button.
void MeasuringControlPanel::drawIcons(float width, float s) {
    BTContext* context = actions_.context;
    ModelDelegate* model = context ? context->model : nullptr;
    BTData* data = context ? context->data : nullptr;
    const bool buzzer = model && model->hasBuzzer();
    const int slots = slotCount(width, s);
    // The menu button takes one of the slots, so k are left for icons. With a buzzer and 3 slots
    // at width 320 and s = 1, k is 2: the buzzer ends at 222, deletion at 270 and the menu at 318,
    // while export finds no room. With one slot or none, k is 0 or less and no icon is drawn.
    const int k = std::min(buzzer ? 5 : 4, slots) - 1;
    float x = width - 2 - static_cast<float>(k) * SLOT * s;
    int b = 0;
    if (data && data->getModelName() == NO_BUZZER_SLOT_MODEL) {
        x += SLOT * s;
        b = 1;
    } else if (buzzer) {
        if (slots >= 2) {
            // Both buttons stand in the same slot and only the one for the current setting is
            // visible, so switching needs no new layout.
            const bool on = context->buzzerOn;
            buzzerOnButton = addIcon("buzzer_on", TAG_BUZZER, x, s);
            buzzerOnButton->setName("buzzer");
            buzzerOnButton->setVisible(on);
            buzzerOffButton = addIcon("buzzer_off", TAG_BUZZER, x, s);
            buzzerOffButton->setName("offbuzzer");
            buzzerOffButton->setVisible(!on);
            x += SLOT * s;
        }
        b = 1;
    }
    if (b < k) {
        addIcon("delete", TAG_DELETE_MODE, x, s);
        x += SLOT * s;
    }
    if (b + 1 < k) {
        exportButton = addIcon("export", TAG_OTHER_APPS, x, s);
        x += SLOT * s;
    }
    // On other platforms this slot stays empty, as k does not depend on the platform.
    if (isAndroid() && b + 2 < k) addIcon("excel", TAG_SPREADSHEET, x, s);
}

void MeasuringControlPanel::touchButtonCallback_Normal(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    switch (SceneCommons::tagOf(sender)) {
    case TAG_FILE_INFO: openFileInfoEditor(); break;
    case TAG_MENU: openMenu(); break;
    case TAG_DELETE_MODE: enterDeleteMode(); break;
    case TAG_BUZZER:
        // Hands over the touched button itself, whereas the menu's way through switchBuzzer has
        // none to give and uses the pair's first button.
        if (actions_.switchBuzzer) actions_.switchBuzzer(dynamic_cast<engine::Node*>(sender));
        break;
    case TAG_OTHER_APPS: openOtherApps(); break;
    case TAG_SPREADSHEET: openSpreadsheetApp(); break;
    default: break;
    }
}

// The menu is made anew at each opening, so its buzzer item fits the setting of that moment. It
// also reaches the actions whose icons found no room on the panel.
void MeasuringControlPanel::openMenu() {
    ModalMenu* menu = ModalMenu::create(this);
    if (!menu) return;
    BTContext* context = actions_.context;
    ModelDelegate* model = context ? context->model : nullptr;
    BTData* data = context ? context->data : nullptr;
    const auto text = [](const char* key) { return SceneCommons::text(key); };
    menu->addMenuItem("edit.png", text("modalmenu.fileedit"), TAG_FILE_INFO);
    menu->addMenuItem("setup.png", text("modalmenu.coledit"), TAG_COLUMNS);
    menu->addMenuItem("delete_0.png", text("modalmenu.del_record"), TAG_DELETE_MODE);
    // Same condition as for the icon in drawIcons, apart from the room; the two have to change
    // together.
    if (model && model->hasBuzzer() && !(data && data->getModelName() == NO_BUZZER_SLOT_MODEL)) {
        if (context->buzzerOn) {
            menu->addMenuItem("buzzer_off_0.png", text("modalmenu.buzzer_off"), TAG_BUZZER);
        } else {
            menu->addMenuItem("buzzer_on_0.png", text("modalmenu.buzzer_on"), TAG_BUZZER);
        }
    }
    menu->addMenuItem("export_0.png", text("modalmenu.openotherapps"), TAG_OTHER_APPS);
    if (isAndroid()) menu->addMenuItem("excel_0.png", text("modalmenu.openexcel"), TAG_SPREADSHEET);
    // Added to the scene, not to the panel, which is only HEIGHT high. While the panel is in no
    // scene, nothing opens; the editors and messages below do the same.
    if (engine::Scene* screen = getScene()) screen->addChild(menu);
}

bool MeasuringControlPanel::ModalMenuClosing(const ModalMenu*, int tag) {
    switch (tag) {
    case TAG_FILE_INFO: openFileInfoEditor(); break;
    case TAG_COLUMNS: openColumnEditor(); break;
    case TAG_DELETE_MODE: enterDeleteMode(); break;
    case TAG_BUZZER: switchBuzzer(); break;
    case TAG_OTHER_APPS: openOtherApps(); break;
    case TAG_SPREADSHEET: openSpreadsheetApp(); break;
    default: break;
    }
    return true;
}

void MeasuringControlPanel::switchBuzzer() {
    if (!actions_.switchBuzzer) return;
    // One button of the pair lets the screen find both; without a pair only
    // the setting changes.
    actions_.switchBuzzer(buzzerOnButton ? static_cast<engine::Node*>(buzzerOnButton) : nullptr);
}

void MeasuringControlPanel::enterDeleteMode() {
    if (!actions_.context || !actions_.rebuild) return;
    // Both pointers are checked before the mode is set, so it does not change without a rebuild.
    // It is set first so that the new screen finds it in the context.
    actions_.context->deleteMode = VIEW_RECORD_DELETE;
    actions_.rebuild(nullptr, true);
}

void MeasuringControlPanel::openFileInfoEditor() {
    BTData* data = actions_.context ? actions_.context->data : nullptr;
    if (!data) return;
    FileInfoEditor* editor = FileInfoEditor::create(baseName(data->getName()), data->getComment(), this);
    if (!editor) return;
    if (engine::Scene* screen = getScene()) screen->addChild(editor);
}

// A cancelled edit changes nothing. The empty name is refused before setName is called, because
// with ".csv" added it would no longer be empty.
bool MeasuringControlPanel::FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) {
    BTContext* context = actions_.context;
    BTData* data = context ? context->data : nullptr;
    if (result != FileInfoEditorResultOK || !editor || !data) return true;
    // The data set renames its file and companions only when the new file is
    // on disk; the path it then answers is the one to use.
    if (editor->name.empty() || !data->setName(editor->name + ".csv", editor->comment)) {
        showMessage("scene.renameerror");
        return true;
    }
    // openOtherApps and openSpreadsheetApp take the path from the context, so it must follow the
    // renamed file before the screen is rebuilt.
    context->csvPath = data->getCsvFilePath();
    if (actions_.rebuild && actions_.selection) actions_.rebuild(actions_.selection, false);
    return true;
}

void MeasuringControlPanel::openColumnEditor() {
    ColumnEditor* editor = ColumnEditor::create(actions_.context, this);
    if (!editor) return;
    if (engine::Scene* screen = getScene()) screen->addChild(editor);
}

bool MeasuringControlPanel::ColumnEditorClosing(const ColumnEditor*, ColumnEditorResult result) {
    if (result == ColumnEditorResultOK && actions_.rebuild && actions_.selection)
        actions_.rebuild(actions_.selection, false);
    return true;
}

void MeasuringControlPanel::openOtherApps() {
    if (!actions_.context) return;
    const std::string path = actions_.context->csvPath;
    engine::log("csvpath:%s", path.c_str());
    auto* director = engine::Director::getInstance();
    const Size visible = director->getVisibleSize();
    // The export button is missing when drawIcons had no slot for it.
    engine::Node* anchor = exportButton ? static_cast<engine::Node*>(exportButton) : menuButton_;
    Vec2 p = anchor && anchor->getParent() ? anchor->getParent()->convertToWorldSpace(anchor->getPosition()) : Vec2();
    // The host gets the anchor as a fraction of the visible area, so the visible origin is taken
    // off first. A button at world x 590 with origin 0 and a visible width of 640 gives about
    // 0.92; a size of 0 gives 0.
    p = p - director->getVisibleOrigin();
    NativeInterface::openOtherApps(path, visible.width > 0 ? p.x / visible.width : 0,
                                   visible.height > 0 ? p.y / visible.height : 0);
}

void MeasuringControlPanel::openSpreadsheetApp() {
    if (!actions_.context) return;
    const std::string path = actions_.context->csvPath;
    engine::log("csvpath:%s", path.c_str());
    // Asked at each touch, so an app installed in the meantime is found without rebuilding the
    // panel.
    if (NativeInterface::canExcel()) {
        NativeInterface::openExcel(path);
    } else {
        showMessage("scene.excelnotinstalled");
    }
}

void MeasuringControlPanel::showMessage(const char* key) {
    MessageBox* box = MessageBox::create(SceneCommons::text(key), SceneCommons::text("scene.confirm"), 0x20, this);
    if (!box) return;
    if (engine::Scene* screen = getScene()) screen->addChild(box);
}

// The messages only inform, so the result is not looked at.
bool MeasuringControlPanel::MessageBoxClosing(const MessageBox*, MessageBoxResult) { return true; }

} // namespace btframework
