#include "screens/SceneOpenData.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/LegibleText.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/NativeInterface.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "screens/MainMenu.h"
#include "screens/SceneCommons.h"
#include "screens/SceneRecentData.h"
#include "screens/ScreenWidgets.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {

// These two pictures show whether a row is marked; the list builder and the tap handler must use
// the same pair.
constexpr const char* PLATE_ON = "plate_on.png";
constexpr const char* PLATE_OFF = "plate_off.png";
constexpr float MODEL_ROW_HEIGHT = 96;

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The key as the bubble sort compares it: drawings and reports first.
std::string sortKey(const std::string& name) { return (name == "drawing" || name == "report") ? "0" + name : name; }

engine::ui::ListView* verticalList(const Size& size) {
    engine::ui::ListView* list = engine::ui::ListView::create();
    list->setContentSize(size);
    list->setPosition(Vec2(0, 0));
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    return list;
}

} // namespace

// Static, so the mode outlives the scene that set it and is still there for the init() of the
// replacement.
int SceneOpenData::sceneid = SceneOpenData::MODEL_SELECTION;

SceneOpenData* SceneOpenData::create(std::string name) { return engine::createAutoreleased<SceneOpenData>(name); }

SceneOpenData* SceneOpenData::create(std::string name, engine::RefVector<BTData>& selected) {
    return engine::createAutoreleased<SceneOpenData>(name, selected);
}

SceneOpenData::~SceneOpenData() {
    selection.clear();
    dataList.clear();
}

bool SceneOpenData::init(std::string& listName, engine::RefVector<BTData>& selected) {
    // The marks must be in place before the other init() runs, because drawing the rows and the
    // badge reads them.
    selection = selected;
    return init(listName);
}

bool SceneOpenData::init(std::string& listName) {
    if (!Scene::init()) return false;
    name = resolveKey(listName);
    // An empty key always means the model plates. With a key, only MODEL_SELECTION is moved on to
    // DATA_LIST; DELETION stays, which lets deletion mode be rebuilt with the same name.
    if (name.empty()) {
        sceneid = MODEL_SELECTION;
    } else if (sceneid == MODEL_SELECTION) {
        sceneid = DATA_LIST;
    }
    ScreenWidgets::drawAreas(this);
    handlingRotate();
    return true;
}

// Reduces a key to the short form used for the record lookup. An id of up to four characters,
// "report" and "drawing" come back unchanged: "OVK1234" gives "1234" without asking the models. A
// longer one such as "OVK12345" is looked up with its prefix, then compared as "12345" with the
// plate texts, and falls back to "1234".
std::string SceneOpenData::resolveKey(const std::string& key) {
    std::string id = startsWith(key, "OVK") ? key.substr(3) : key;
    if (id.size() <= 4 || id == "report" || id == "drawing") return id;
    std::string lookup = key;
    if (ModelDelegate* model = ModelManager::getModel(lookup)) return model->modelID;
    // A plate text: a model name shown without its brand prefix. Cutting it to
    // four characters would name another model when the id is longer, so the
    // registered models are asked first.
    for (ModelDelegate* model : ModelManager::getModels()) {
        if (model && SceneCommons::plateText(model->modelName) == id) return model->modelID;
    }
    return id.substr(0, 4);
}

void SceneOpenData::sort(std::vector<std::string>& names) {
    const std::size_t n = names.size();
    if (n < 2) return;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        // The test runs before the decrement, so i goes from n - 2 down to j; with three names and
        // j = 0 the pairs are (1, 2) and (0, 1). Each pass carries the smallest remaining name to
        // position j. The strict comparison leaves equal names in their order. "B", "report", "A"
        // becomes "report", "B", "A" and then "report", "A", "B".
        for (std::size_t i = n - 1; i-- > j;) {
            if (sortKey(names[i]).compare(sortKey(names[i + 1])) > 0) std::swap(names[i], names[i + 1]);
        }
    }
}

void SceneOpenData::drawContents(Size& size, Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre);
    addChild(contents);
    switch (sceneid) {
    case DATA_LIST: drawContents_DataList(contents, size, false); break;
    case DELETION: drawContents_DataList(contents, size, true); break;
    default: drawContents_ModelSelection(contents, size, s); break;
    }
}

void SceneOpenData::drawContents_ModelSelection(engine::Node* contents, const Size& size, float s) {
    const float W = size.width, Hc = size.height;
    modelNames_ = BTDataManager::getInstance(false)->getModelNameList();
    sort(modelNames_);

    const char* captionKey = modelNames_.empty() ? "scene.nodeta" : "scene.modelselection";
    if (engine::Label* caption = ScreenWidgets::label(SceneCommons::text(captionKey), SceneCommons::BODY_FONT, 22 * s,
                                                      engine::Color3B::black())) {
        caption->setAnchorPoint(Vec2(0, 0.5f));
        caption->setPosition(Vec2(std::max(8.0f, btframework::LegibleText::edgeMargin()), Hc - 24 * s));
        contents->addChild(caption);
    }
    if (modelNames_.empty()) return;

    engine::ui::ListView* list = verticalList(Size(W, Hc - 48 * s));
    const ScreenWidgets::Handler handler = [this](engine::Ref* sender, TouchType type) {
        touchButtonCallback_ModelSelection(sender, type);
    };
    engine::ui::Layout* row = nullptr;
    float x = 0;
    for (std::size_t i = 0; i < modelNames_.size(); ++i) {
        if (!row) {
            row = engine::ui::Layout::create();
            row->setContentSize(Size(W, MODEL_ROW_HEIGHT));
            list->pushBackCustomItem(row);
        }
        engine::Sprite* plate = engine::Sprite::create("modelbutton_b.png");
        const Size plateSize = plate->getContentSize();
        plate->setAnchorPoint(Vec2(0, 0.5f));
        plate->setPosition(Vec2(x + 8, MODEL_ROW_HEIGHT / 2));
        plate->setTag(TAG_PLATE);
        row->addChild(plate);

        const std::string& key = modelNames_[i];
        std::string title = SceneCommons::plateText(key);
        if (key == "report") {
            title = SceneCommons::text("scene.recent.platename.report");
        } else if (key == "drawing") {
            title = SceneCommons::text("scene.recent.platename");
        }
        engine::ui::Button* button = engine::ui::Button::create();
        button->setTitleFontName(SceneCommons::TITLE_FONT);
        button->setTitleFontSize(SceneCommons::plateTitleSize(title, 32));
        button->setTitleText(title);
        button->setContentSize(plateSize);
        button->setPosition(Vec2(x + 8 + plateSize.width / 2, MODEL_ROW_HEIGHT / 2));
        button->setTag(static_cast<int>(i));
        ScreenWidgets::bind(button, handler);
        row->addChild(button);

        const float right = std::floor(x + 8 + plateSize.width);
        if (W - right < plateSize.width + 8) {
            row = nullptr;
            x = 0;
        } else {
            x = right;
        }
    }
    contents->addChild(list);
}

void SceneOpenData::drawContents_DataList(engine::Node* contents, const Size& size, bool deletion) {
    // Fetched anew for each screen; the row tags index this member, so it must not be reordered
    // while the rows are shown.
    dataList = BTDataManager::getInstance(false)->getDataList(name, false);
    engine::ui::ListView* list = verticalList(size);
    const ScreenWidgets::Handler handler = [this, deletion](engine::Ref* sender, TouchType type) {
        if (deletion) {
            touchButtonCallback_DataDeletion(sender, type);
        } else {
            touchButtonCallback_DataList(sender, type);
        }
    };
    for (std::size_t i = 0; i < dataList.size(); ++i) {
        BTData* data = dataList[i];
        // In deletion mode the picture comes from selection, so marks handed over by the previous
        // screen show again after a rebuild.
        const char* plate = !deletion ? "plate_b.png" : selection.contains(data) ? PLATE_ON : PLATE_OFF;
        engine::ui::Button* row = SceneCommons::createBTDataListViewRow(data, plate, size);
        if (!row) continue;
        // The tag is the index in dataList, not the position in the list view, so a skipped row
        // does not shift the records behind the others.
        row->setTag(static_cast<int>(i));
        ScreenWidgets::bind(row, handler);
        list->pushBackCustomItem(row);
    }
    contents->addChild(list);
}

std::string SceneOpenData::listTitle() const {
    std::string title;
    if (name == "report") {
        title = SceneCommons::text("scene.opendata.titlename.report");
    } else if (name == "drawing") {
        title = SceneCommons::text("scene.opendata.titlename");
    } else {
        std::string key = name;
        ModelDelegate* model = ModelManager::getModel(key);
        // A key no registered model answers to shows as it is.
        title = model ? model->modelName : name;
    }
    return " " + title + " ";
}

void SceneOpenData::drawHeader(Size& size, Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    drawHeader_Mode(header, size, s);
    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneOpenData::drawHeader_Mode(engine::Node* header, const Size& size, float s) {
    const float W = size.width;
    const bool narrow = s < 0.75f || !SceneCommons::isPortrait();
    ScreenWidgets::Handler handler;
    switch (sceneid) {
    case DATA_LIST: handler = [this](engine::Ref* r, TouchType t) { touchButtonCallback_DataList(r, t); }; break;
    case DELETION: handler = [this](engine::Ref* r, TouchType t) { touchButtonCallback_DataDeletion(r, t); }; break;
    default: handler = [this](engine::Ref* r, TouchType t) { touchButtonCallback_ModelSelection(r, t); }; break;
    }
    auto addButton = [&](engine::ui::Button* button, int tag) {
        button->setTag(tag);
        ScreenWidgets::bind(button, handler);
        header->addChild(button);
        return button;
    };
    auto addTitle = [&](const std::string& text, float width) -> engine::Label* {
        engine::Label* title = ScreenWidgets::label(text, SceneCommons::TITLE_FONT, 32 * s, engine::Color3B::white());
        if (!title) return nullptr;
        title->enableWrap(false);
        if (width > 0) {
            title->setOverflow(engine::Label::Overflow::SHRINK);
            title->setDimensions(width, 0);
            title->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        }
        title->setPosition(Vec2(W / 2, SceneCommons::headerTitleY(header, s)));
        header->addChild(title);
        return title;
    };

    if (sceneid == DELETION) {
        engine::ui::Button* all =
            ScreenWidgets::textButton(SceneCommons::text("scene.all"), 22 * s, Size(128 * s, 48 * s));
        all->setPosition(Vec2(64 * s, 24 * s));
        addButton(all, TAG_ALL);
        addTitle(listTitle(), std::max(W - 272 * s, 0.0f));
        engine::ui::Button* cancel =
            ScreenWidgets::textButton(SceneCommons::text("scene.cancel"), 22 * s, Size(128 * s, 48));
        cancel->setPosition(Vec2(W - 64 * s, 24 * s));
        addButton(cancel, TAG_CANCEL);
        return;
    }

    engine::ui::Button* back = ScreenWidgets::pictureButton("back_0.png", "back_1.png", s);
    const float backWidth = back->getContentSize().width;
    back->setPosition(Vec2((backWidth / 2 + 8) * s, 24 * s));
    addButton(back, TAG_BACK);

    if (sceneid == DATA_LIST) {
        if (narrow) {
            const std::string text = SceneCommons::text("scene.back2model");
            const float width = ScreenWidgets::textWidth(text, SceneCommons::TITLE_FONT, 22 * s) + 24 * s;
            engine::ui::Button* models = ScreenWidgets::textButton(text, 22 * s, Size(width, 48 * s));
            models->setTitleAlignment(engine::TextHAlignment::LEFT);
            DialogKit::fitTitle(models, width - 2 * DialogKit::BUTTON_TEXT_INSET);
            models->setAnchorPoint(Vec2(0, 0.5f));
            models->setPosition(Vec2(back->getPositionX() + backWidth / 2, 24 * s));
            addButton(models, TAG_BACK);
        }
        addTitle(listTitle(), std::max(W - 272 * s, 0.0f));
        engine::ui::Button* remove =
            ScreenWidgets::textButton(SceneCommons::text("scene.delete"), 22 * s, Size(128 * s, 48 * s));
        remove->setPosition(Vec2(W - 64 * s, 24 * s));
        addButton(remove, TAG_DELETE);
        return;
    }

    if (narrow) {
        const std::string text = SceneCommons::text("scene.recentdata");
        const float width =
            ScreenWidgets::textWidth(text, SceneCommons::TITLE_FONT, 22 * s) + 2 * DialogKit::BUTTON_TEXT_INSET;
        engine::ui::Button* recent = ScreenWidgets::textButton(text, 22 * s, Size(width, 48 * s));
        recent->setTitleAlignment(engine::TextHAlignment::LEFT);
        DialogKit::fitTitle(recent, width - 2 * DialogKit::BUTTON_TEXT_INSET);
        recent->setAnchorPoint(Vec2(0, 0.5f));
        recent->setPosition(Vec2((backWidth + 2) * s, 24 * s));
        addButton(recent, TAG_BACK);
    }
    const engine::Label* title = addTitle(SceneCommons::text("scene.alldata"), 0);

    const std::string folder = NativeInterface::getDocumentDirectory().find("meterapp.host") != std::string::npos
                                   ? "/Android/data/meterapp.host/files/Documents/OVK-BT/"
                                   : "/Documents/OVK-BT/";
    if (engine::Label* saveTo = ScreenWidgets::label(SceneCommons::text("scene.saveto") + folder,
                                                     SceneCommons::BODY_FONT, 18 * s, engine::Color3B::white())) {
        // At the top right, off the screen's edges and right of the title:
        // shrunk no lower than legible, else on two lines.
        const float edge = btframework::LegibleText::edgeMargin();
        const float left = title ? title->getBoundingBox().getMaxX() + 8 * s : edge;
        saveTo->enableWrap(false);
        saveTo->setDimensions(std::max(1.0f, size.width - edge - left), 0);
        saveTo->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
        btframework::LegibleText::fit(saveTo, "", 2, btframework::LegibleText::legibleSize(nullptr));
        saveTo->setAnchorPoint(Vec2(0, 1));
        saveTo->setPosition(Vec2(left, size.height - edge));
        header->addChild(saveTo);
    }
}

void SceneOpenData::drawFooter(Size& size, Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    if (sceneid == DELETION) {
        deleteButton = ScreenWidgets::deleteButton("trash", s);
        deleteButton->setPosition(Vec2(size.width - 80 * s, size.height / 2));
        deleteButton->setTag(TAG_DELETE);
        ScreenWidgets::bind(deleteButton,
                            [this](engine::Ref* r, TouchType t) { touchButtonCallback_DataDeletion(r, t); });
        footer->addChild(deleteButton);
        // Needed at once, because a rebuilt screen may start with records already marked.
        updateBadge();
    } else {
        MainMenu::createMenu(footer, size, centre, s, CODE);
        SceneCommons::listen(footer, SceneCommons::EVENT_MENU_SELECTED, [](engine::EventCustom*) {});
    }
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
}

// Called only in deletion mode, the one mode whose footer creates deleteButton.
void SceneOpenData::updateBadge() { ScreenWidgets::updateDeleteBadge(deleteButton, selection.size()); }

// Takes a function rather than a finished scene: creating the scene runs its init(), which
// registers listeners, and that must wait until the old ones are gone.
void SceneOpenData::replaceWith(const std::function<engine::Scene*()>& next) {
    // The listeners go before the next screen registers its own.
    unhandlingRotate();
    SceneCommons::replaceScene(next());
}

void SceneOpenData::touchButtonCallback_ModelSelection(engine::Ref* sender, TouchType type) {
    const int tag = SceneCommons::tagOf(sender);
    // Back reacts to the start of the touch, the plates only to its end.
    if (type == TouchType::BEGAN && tag == TAG_BACK) {
        unhandlingRotate();
        SceneCommons::replaceWithSlideInLeft(SceneRecentData::create(), 0.1f);
        return;
    }
    if (type != TouchType::ENDED || tag < 0 || static_cast<std::size_t>(tag) >= modelNames_.size()) return;
    unhandlingRotate();
    // sceneid is still MODEL_SELECTION here; the new screen's init() turns it into DATA_LIST
    // because the name is not empty.
    SceneCommons::replaceWithSlideInRight(create(modelNames_[static_cast<std::size_t>(tag)]), 0.1f);
}

void SceneOpenData::touchButtonCallback_DataList(engine::Ref* sender, TouchType type) {
    const int tag = SceneCommons::tagOf(sender);
    if (type == TouchType::BEGAN) {
        if (tag == TAG_DELETE) {
            // Set before create(), whose init() draws according to it.
            sceneid = DELETION;
            replaceWith([&] { return create(name); });
        } else if (tag == TAG_BACK) {
            unhandlingRotate();
            SceneCommons::replaceWithSlideInLeft(create(""), 0.1f);
        }
        return;
    }
    if (type != TouchType::ENDED || tag < 0 || static_cast<std::size_t>(tag) >= dataList.size()) return;
    BTData* data = dataList[static_cast<std::size_t>(tag)];
    // Such records are not opened by this app's own screens; the row is passed along with the
    // record to the shared helper.
    if (data->isMrv2()) {
        SceneCommons::openOtherAppsForRow(dynamic_cast<engine::Node*>(sender), data);
        return;
    }
    openData(data);
}

void SceneOpenData::touchButtonCallback_DataDeletion(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag >= 0) {
        if (static_cast<std::size_t>(tag) >= dataList.size()) return;
        auto* row = dynamic_cast<engine::Node*>(sender);
        auto* plate = row ? row->getChildByTagAs<engine::Sprite>(TAG_PLATE) : nullptr;
        // Without the plate nothing is toggled, so the picture and the selection cannot drift
        // apart.
        if (!plate) return;
        BTData* data = dataList[static_cast<std::size_t>(tag)];
        // Unmarking removes every occurrence of the record, since a single one left behind would
        // keep it counted in the badge and deleted later.
        if (selection.contains(data)) {
            plate->setTexture(PLATE_OFF);
            while (selection.contains(data)) selection.eraseObject(data);
        } else {
            plate->setTexture(PLATE_ON);
            selection.pushBack(data);
        }
        updateBadge();
        return;
    }
    switch (tag) {
    case TAG_DELETE: {
        // With nothing marked there is no question to ask. Otherwise this screen is the box's
        // delegate, and the deletion itself waits for MessageBoxClosing().
        if (selection.empty()) return;
        const std::string message =
            ScreenWidgets::countText("scene.deleteconfirm", static_cast<long>(selection.size()));
        if (MessageBox* box = MessageBox::create(message, SceneCommons::text("scene.confirm"), 0x24, this)) {
            addChild(box);
        }
        break;
    }
    case TAG_CANCEL:
        sceneid = DATA_LIST;
        // No selection is passed on, so cancelling drops the marks.
        replaceWith([&] { return create(name); });
        break;
    case TAG_ALL:
        // Works as a switch, judged by the counts alone. With 3 of 5 records marked the next
        // screen has all 5 marked; pressed again, 5 equals 5 and the marks are cleared. sceneid is
        // untouched, so deletion mode goes on.
        if (selection.size() == dataList.size()) {
            selection.clear();
            replaceWith([&] { return create(name, selection); });
        } else {
            replaceWith([&] { return create(name, dataList); });
        }
        break;
    default: break;
    }
}

bool SceneOpenData::MessageBoxClosing(const MessageBox*, MessageBoxResult result) {
    // Any answer but Yes lets the box close and keeps the marks as they are.
    if (result != MessageBoxResultYes) return true;
    BTDataManager* catalogue = BTDataManager::getInstance(false);
    // The loop runs over its own list, so it does not depend on selection staying unchanged during
    // the deletions.
    const engine::RefVector<BTData> doomed = selection;
    for (BTData* data : doomed) catalogue->deleteData(data);
    selection.clear();
    // The mode is still DELETION, so the user returns to the shortened list with nothing marked.
    replaceWith([&] { return create(name); });
    return true;
}

void SceneOpenData::openData(BTData* data) {
    // The callback lets the shared opening code start the rotation watch on this screen again.
    SceneCommons::openData(this, data, CODE, [this] { handlingRotate(); });
}

void SceneOpenData::handlingRotate() {
    rotation_.start(
        this,
        [this] {
            unscheduleAllCallbacks();
            replaceWith([&] { return create(name, selection); });
        },
        [this] { replaceWith([&] { return create(name, selection); }); });
}

// Listeners are removed by event name, not by screen, so this must run before a successor
// registers its own. The scheduled orientation check is not touched here.
void SceneOpenData::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

} // namespace btframework
