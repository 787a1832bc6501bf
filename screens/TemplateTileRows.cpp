/*
 * Lays template tiles into the rows of a list and spreads the work over frames. After reset has
 * set the list, row size and scale, addTile places a tile at xOffset_ in currentRow_ and lets go
 * of the row once no further tile fits; the next tile then opens a new one. loadTiles schedules
 * loadStep, which waits, reads the templates and hands them one by one to the caller's function.
 * Loading does not call addTile itself: that function has to.
 */
#include "screens/TemplateTileRows.h"

#include <algorithm>
#include <utility>

#include "core/LegibleText.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "report/ReportManager.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/ModalBusy.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

namespace {
constexpr const char* BUSY_NAME = "waiting";
} // namespace

// Items already in the list stay there; with currentRow_ null the next tile begins a row of its
// own.
void TemplateTileRows::reset(engine::ui::ListView* list, float rowWidth, float s, bool previewFromTop) {
    listView = list;
    previewFromTop_ = previewFromTop;
    currentRow_ = nullptr;
    rowSize_ = Size(rowWidth, TILE * s);
    scale = s;
    xOffset_ = 0;
}

engine::ui::Layout* TemplateTileRows::startRow() {
    currentRow_ = engine::ui::Layout::create();
    currentRow_->setContentSize(rowSize_);
    if (listView) listView->pushBackCustomItem(currentRow_);
    xOffset_ = 0;
    return currentRow_;
}

// Null when the template has no picture bytes or they do not decode. A failure is not remembered,
// so the next call tries again.
engine::Texture2D* TemplateTileRows::previewTexture(const TemplateInfo& info) {
    auto& cache = engine::TextureCache::getInstance();
    const std::string key = textureKey(info);
    if (engine::Texture2D* cached = cache.getTextureForKey(key)) return cached;
    if (info.img.empty()) return nullptr;
    engine::Image image;
    if (!image.initWithImageData(info.img.data(), info.img.size())) return nullptr;
    return cache.addImage(&image, key);
}

// Repeats addTile's steps, cut to whole units at the same places, so the two have to change
// together. At rowWidth 800 and s 1 the offsets are 8, 256, 504 and then 8 again: after the third
// tile x is 744, and the 56 left are less than 248.
std::vector<float> TemplateTileRows::tileOffsets(float rowWidth, float s, int count) {
    std::vector<float> offsets;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        x = static_cast<int>(x + TILE_GAP * s);
        offsets.push_back(static_cast<float>(x));
        x = static_cast<int>(x + TILE * s);
        if (rowWidth - x < TILE * s + TILE_GAP * s) x = 0;
    }
    return offsets;
}

engine::ui::Button* TemplateTileRows::addTile(const TemplateInfo& info, const Touch& touch, engine::Texture2D** texture,
                                              const std::function<void(engine::ui::Button*)>& decorate) {
    const float s = scale;
    engine::Texture2D* picture = previewTexture(info);
    if (texture) *texture = picture;
    // A row is opened when a tile needs it, so a last row that is just full leaves no empty row
    // after it.
    if (!currentRow_) startRow();
    xOffset_ = static_cast<int>(xOffset_ + TILE_GAP * s);

    engine::ui::Button* tile = engine::ui::Button::create("report_selection0.png", "report_selection1.png");
    // The tile keeps its design size and is scaled as a whole, so its children below are placed in
    // unscaled units. The row is not scaled, so the tile's position has to be: at s 0.5 the first
    // tile's centre is at 4 + 60 = 64.
    tile->setContentSize(Size(TILE, TILE));
    tile->setScale(s);
    tile->setPosition(Vec2(xOffset_ + TILE / 2 * s, TILE / 2 * s));
    tile->setTag(0);
    ScreenWidgets::bind(tile, touch);
    currentRow_->addChild(tile);
    if (decorate) decorate(tile);

    if (engine::Label* name =
            engine::Label::createWithTTF(info.name, SceneCommons::TITLE_FONT, 16, Size(TILE, 32),
                                         engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP)) {
        name->setTextColor(engine::Color4B(0, 0, 0, 255));
        name->enableWrap(true);
        name->setOverflow(engine::Label::Overflow::SHRINK);
        name->setPosition(Vec2(TILE / 2, 16));
        tile->addChild(name);
    }
    if (picture) {
        // A sprite's rectangle is in points of its texture (the picture's
        // pixels over the content scale).
        const float w = picture->getContentSize().width;
        const float h = picture->getContentSize().height;
        float keptW = w;
        // The largest part with the ratio 224 : 186, which is the full width if its height fits,
        // else the full height. A picture of 448 x 600 keeps 448 x 372; one of 800 x 372 also
        // keeps 448 x 372, from its left side.
        float keptH = w * PREVIEW_HEIGHT / PREVIEW_WIDTH;
        if (!(keptH < h)) {
            keptH = h;
            keptW = h * PREVIEW_WIDTH / PREVIEW_HEIGHT;
        }
        // Texture rectangles count from the picture's top edge.
        const float top = previewFromTop_ ? 0 : h - keptH;
        // Taken from the bottom, the 372 high part of a picture 600 high starts 228 down.
        if (engine::Sprite* preview = engine::Sprite::createWithTexture(picture, engine::Rect(0, top, keptW, keptH))) {
            preview->setName("preview");
            preview->setScale(PREVIEW_WIDTH / keptW, PREVIEW_HEIGHT / keptH);
            preview->setPosition(Vec2(TILE / 2, 139));
            tile->addChild(preview);
        }
    }

    xOffset_ = static_cast<int>(xOffset_ + TILE * s);
    if (rowSize_.width - static_cast<float>(xOffset_) < TILE * s + TILE_GAP * s) currentRow_ = nullptr;
    return tile;
}

void TemplateTileRows::loadTiles(engine::Node* screen, const char* key, ReadTemplates read, MakeTile tile) {
    loadScreen_ = screen;
    loadKey_ = key;
    read_ = std::move(read);
    makeTile_ = std::move(tile);
    startDelay_ = START_DELAY;
    nextTemplate_ = -1;
    ModalBusy* busy = ModalBusy::create();
    busy->setName(BUSY_NAME);
    screen->addChild(busy, 10);
    // The scheduled function holds this object, and loadStep uses the screen, so both have to live
    // until loading ends or is unscheduled.
    screen->schedule([this](float dt) { loadStep(dt); }, loadKey_);
}

void TemplateTileRows::loadStep(float dt) {
    // The frame that uses up the delay still returns: with frames of 0.03 s four go by, and the
    // templates are read in the fifth.
    if (startDelay_ > 0) {
        startDelay_ -= dt;
        return;
    }
    if (nextTemplate_ == -1) {
        templates_.clear();
        ReportManager::getInstance()->getTemplates(&templates_);
        // Positions count from 1, since -1 means not read yet. With no templates the next frame
        // finds 1 > 0 and takes the overlay away.
        nextTemplate_ = 1;
        if (read_) read_(templates_);
        return;
    }
    if (nextTemplate_ > static_cast<int>(templates_.size())) {
        loadScreen_->unschedule(loadKey_);
        loadScreen_->removeChildByName(BUSY_NAME, true);
        return;
    }
    makeTile_(templates_[static_cast<std::size_t>(nextTemplate_ - 1)]);
    ++nextTemplate_;
}

// The title's middle is 24 s below the top and the list begins 48 s below it, so the title has
// that strip to itself and the rows scroll beneath it.
engine::ui::ListView* TemplateTileRows::addTitledList(engine::Node* contents, const char* titleKey,
                                                      const engine::Size& size, float s) {
    if (engine::Label* title = ScreenWidgets::label(SceneCommons::text(titleKey), SceneCommons::BODY_FONT, 22 * s,
                                                    engine::Color3B::black())) {
        title->setAnchorPoint(engine::Vec2(0, 0.5f));
        title->setPosition(engine::Vec2(std::max(8.0f, LegibleText::edgeMargin()), size.height - 24 * s));
        contents->addChild(title);
    }
    engine::ui::ListView* list = engine::ui::ListView::create();
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setContentSize(engine::Size(size.width, size.height - 48 * s));
    list->setPosition(engine::Vec2(0, 0));
    contents->addChild(list);
    return list;
}

} // namespace btframework
