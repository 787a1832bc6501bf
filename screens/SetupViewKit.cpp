/*
 * Supplies the common groundwork of the setup views: cache clearing, the area to draw in, the
 * title and the scaled list on its panel. The functions keep no state; the area and centre a
 * caller works out from screenArea() are what addList() builds on.
 */
#include "screens/SetupViewKit.h"

#include <algorithm>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "engine/Director.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/ListView.h"
#include "screens/SceneCommons.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

void SetupViewKit::freeUnusedPictures() {
    // The frames go first because they hold references to their textures, which would otherwise
    // still count as used in the next call.
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    engine::TextureCache::getInstance().removeUnusedTextures();
}

// Only the embedded case attaches the view and sizes it. Without a parent just area and origin are
// filled in, and adding the view to a scene is left to the caller.
void SetupViewKit::screenArea(engine::Node* parent, engine::Node* view, Size& area, Vec2& origin) {
    if (parent) {
        area = parent->getContentSize();
        origin = Vec2(0, 0);
        view->setContentSize(area);
        parent->addChild(view);
        return;
    }
    auto* director = engine::Director::getInstance();
    area = director->getVisibleSize();
    origin = director->getVisibleOrigin();
    SceneCommons::adjustAspect(area, origin);
}

std::string SetupViewKit::headerTitle(BTContext* context, bool rangeSetup) {
    BTData* data = context ? context->data : nullptr;
    std::string name = data ? data->getModelName() : std::string();
    if (name == "drawing") name = SceneCommons::text("scene.opendata.titlename");
    // A report's view sets the range limits: its title names them.
    if (rangeSetup && data && data->getModelID() == "report") name = SceneCommons::text("DeviceRSetupView.title4");
    return " " + name + SceneCommons::text("settings");
}

engine::ui::ListView* SetupViewKit::addList(engine::Node* view, const Size& contents, const Vec2& centre, float s) {
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    const float shorter = std::min(visible.width, visible.height);
    const float bottom = centre.y - contents.height / 2;
    if (engine::Scale9Sprite* panel = engine::Scale9Sprite::create("datalist_0.png")) {
        // Sizes are divided by s because the node is scaled by s afterwards. With a shorter side
        // of 640, contents 803 high and s = 2, the panel is 320 x 400 units and the list 317 x
        // 398.
        panel->setContentSize(Size(shorter / s, (contents.height - 3) / s));
        panel->setScale(s);
        panel->setAnchorPoint(Vec2(0.5f, 0));
        panel->setPosition(Vec2(centre.x, bottom));
        view->addChild(panel);
    }
    auto* list = engine::ui::ListView::create();
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setScrollBarEnabled(false);
    list->setContentSize(Size((shorter - 6) / s, (contents.height - 3) / s - 2));
    list->setScale(s);
    list->setAnchorPoint(Vec2(0.5f, 0));
    list->setPosition(Vec2(centre.x, bottom));
    view->addChild(list);
    return list;
}

} // namespace btframework
