/*
 * Shows the stored records of a data set one to a page, the last record first, and lets the user
 * turn pages, edit a record's two comments, open its place on a map, delete it or go back to
 * measuring. Pages are put in empty; the page view's callback has fillPage() build one from the
 * repository's current text and empties it again later. recordIndex_, an index into the repository
 * and not a page number, links the parts: page turns set it from the page's tag, and editing,
 * deleting, the map and rebuilding read it. A timer polls the context and adds pages for new
 * records. Rotation and deletion replace the whole screen, and left_ is set beforehand so that
 * later touches and polls do nothing.
 */
#include "screens/SceneDataDetails.h"

#include <algorithm>
#include <new>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/LegibleText.h"
#include "core/ModelDelegate.h"
#include "core/NativeInterface.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneCommons.h"
#include "screens/SceneMeasuring.h"
#include "screens/ScreenWidgets.h"
#include "widgets/CommentEditor.h"
#include "widgets/CommentRecord.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {

const engine::Color4B BACKGROUND{39, 49, 66, 255};
const Color3B BLUE{0, 0, 255};
const Color3B GREY{128, 128, 128};
// Serves both as the fallback for a missing latitude or longitude column and as the value
// createMeasInfo() tests for, so a record that stores "-" itself also counts as having no
// location.
constexpr const char* NO_LOCATION = "-";
// The date and time end this much further left than 48 from the row's end,
// clear of the delete button in the screen's corner (56 wide).
constexpr float STAMP_CLEARANCE = 8;

// Places a node so that its lower-left corner is at the point, whatever its anchor.
void placeLowerLeft(engine::Node* node, const Vec2& point) {
    // setPosition() places the anchor point, so the scaled distance from the corner to the anchor
    // is added first. A 100 x 40 node at scale 2 with a centred anchor has its anchor at (50, 20)
    // and moves by (100, 40). Size, scale and anchor must therefore be final before this is
    // called.
    Vec2 p = point;
    if (!node->isIgnoreAnchorPointForPosition()) {
        const Vec2 anchor = node->getAnchorPointInPoints();
        p = p + Vec2(anchor.x * node->getScaleX(), anchor.y * node->getScaleY());
    }
    node->setPosition(p);
}

engine::ui::Layout* layoutOf(const Size& size) {
    engine::ui::Layout* layout = engine::ui::Layout::create();
    layout->setContentSize(size);
    return layout;
}

} // namespace

// recordIndex counts in the repository's order, which is the reverse of the page order;
// buildPages() converts it and clamps it to the records that exist.
SceneDataDetails* SceneDataDetails::create(BTContext* context, int recordIndex) {
    return engine::createAutoreleased<SceneDataDetails>(context, recordIndex);
}

SceneDataDetails::~SceneDataDetails() {
    // A comment editor still open when the screen goes lets go of the box it held.
    for (engine::Node* child : getChildren()) {
        auto* editor = dynamic_cast<CommentEditor*>(child);
        auto* box = editor ? static_cast<engine::Node*>(editor->getUserData()) : nullptr;
        if (!box) continue;
        // Cleared before the release, so that a closing callback arriving afterwards finds no box
        // and can't release it a second time.
        editor->setUserData(nullptr);
        box->release();
    }
}

bool SceneDataDetails::init(BTContext* ctx, int index) {
    if (!Scene::init()) return false;
    // Comes first, so that the caches give up what nothing uses any more before this screen loads
    // its own pictures.
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();

    auto* director = engine::Director::getInstance();
    Size area = director->getVisibleSize();
    Vec2 origin = director->getVisibleOrigin();
    // Changes both arguments in place. A visible area of 2400 x 1080 is cut to about 1920 wide
    // with the origin moved right by 240, and the layout below works only with the clamped values.
    SceneCommons::adjustAspect(area, origin);
    const float W = area.width, H = area.height;

    engine::LayerColor* background = engine::LayerColor::create(BACKGROUND, W, H);
    // Everything else is placed inside the background, so the coordinates from here on start at 0
    // in the clamped area and need no origin added.
    background->setPosition(origin);
    addChild(background);

    context = ctx;
    recordIndex_ = index;
    BTData* data = context ? context->data : nullptr;
    // The number of records that have pages. updateContext() compares the repository's size with
    // it to notice new ones, so it must keep in step with the pages: set here for buildPages() and
    // raised in showNewRecords().
    recordCountAtBuild_ = data ? static_cast<int>(data->getRepogitory()->size()) : 0;

    // The remembered orientation is used rather than a fresh test, so that pages added later by
    // showNewRecords() get the same layout as those built now.
    if (rotation_.builtPortrait()) {
        createPortraite(background);
    } else {
        createLandscape(background);
    }

    const ScreenWidgets::Handler handler = [this](engine::Ref* sender, TouchType type) {
        touchButtonCallback(sender, type);
    };
    struct Corner {
        const char* picture;
        int tag;
        float fx, fy; // which corner: 0 left/bottom, 1 right/top
    };
    const Corner corners[] = {{"back_b.png", TAG_BACK, 0, 1},
                              {"trash_b.png", TAG_DELETE, 1, 1},
                              {"previtem.png", TAG_PREVIOUS, 0, 0},
                              {"nextitem.png", TAG_NEXT, 1, 0}};
    // The buttons belong to the background and not to a page, so they stay in their corners while
    // the pages slide.
    for (const Corner& corner : corners) {
        engine::ui::Button* button = engine::ui::Button::create(corner.picture);
        const Size b = button->getContentSize();
        // The position is the button's centre, half its size in from the chosen corner. In an area
        // 720 x 1280 a 56 x 56 button stands at (28, 1252) for the upper left and at (692, 1252)
        // for the upper right.
        button->setPosition(
            Vec2(corner.fx > 0 ? W - b.width / 2 : b.width / 2, corner.fy > 0 ? H - b.height / 2 : b.height / 2));
        button->setTag(corner.tag);
        ScreenWidgets::bind(button, handler);
        background->addChild(button);
        if (corner.tag == TAG_PREVIOUS) previousButton_ = button;
        if (corner.tag == TAG_NEXT) nextButton_ = button;
    }
    // Needs the page view and both arrow buttons, and returns without effect while one of them is
    // missing, so it comes after the loop.
    updateButtons();

    handlingRotate();
    schedule([this](float dt) { updateContext(dt); }, POLL_INTERVAL, "updateContext");
    return true;
}

void SceneDataDetails::createPortraite(engine::LayerColor* background) { buildPages(background, true); }

void SceneDataDetails::createLandscape(engine::LayerColor* background) { buildPages(background, false); }

void SceneDataDetails::buildPages(engine::LayerColor* background, bool portrait) {
    pageView_ = engine::ui::PageView::create();
    pageView_->setContentSize(background->getContentSize());
    pageView_->setTouchEnabled(true);
    // The pages slide as pictures: only what comes into view is painted.
    pageView_->setPagesUseKeptSubtrees(true);
    BTData* data = context ? context->data : nullptr;
    if (data) {
        const BTDataRipository& records = *data->getRepogitory();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (portrait) {
                addPortraitPage(pageView_, static_cast<int>(i), records[i]);
            } else {
                addLandscapePage(pageView_, static_cast<int>(i), records[i]);
            }
        }
    }
    // With no records there is no page to select, and the clamp below would get an upper bound of
    // -1, under its lower one, which std::clamp doesn't allow.
    const int count = static_cast<int>(pageView_->getPageCount());
    if (count > 0) {
        const int index = std::clamp(recordIndex_, 0, count - 1);
        // Turns a record index into a page index, since addPage() puts each later record in front.
        // With 5 records, record 4 is page 0 and record 3 is page 1.
        pageView_->setCurrentPageIndex(static_cast<std::size_t>(count - 1 - index));
    }
    background->addChild(pageView_);
    pageView_->setPageContentsCallback([this](engine::ui::Widget* page, bool fill) {
        const auto found = pageRecords_.find(page);
        // Only pages registered by addPage() can be filled or emptied; another widget is left as
        // it is.
        if (found == pageRecords_.end()) return;
        // The record as it stands now (its comments may have been edited since).
        const PageRecord& shown = found->second;
        const BTDataRipository* now = context && context->data ? context->data->getRepogitory() : nullptr;
        // When the index no longer lies within the repository, or there is no data, the page falls
        // back to the copy of the record taken when it was added.
        const bool stored = now && shown.index >= 0 && static_cast<std::size_t>(shown.index) < now->size();
        if (fill)
            fillPage(page, shown.index, stored ? (*now)[static_cast<std::size_t>(shown.index)] : shown.record,
                     shown.portrait);
        else
            page->removeAllChildren();
    });
    pageView_->addEventListener(
        [this](engine::Ref* sender, engine::ui::PageView::EventType type) { pageviewCallBack(sender, type); });
}

void SceneDataDetails::addPortraitPage(engine::ui::PageView* pages, int index, const std::string& record) {
    addPage(pages, index, record, true);
}

void SceneDataDetails::addLandscapePage(engine::ui::PageView* pages, int index, const std::string& record) {
    addPage(pages, index, record, false);
}

void SceneDataDetails::addPage(engine::ui::PageView* pages, int index, const std::string& record, bool portrait) {
    engine::ui::Layout* page = layoutOf(pages->getContentSize());
    // The tag is the record's index, not the page's position. Positions shift each time a page is
    // put in front, while the tag stays right, which is why showPage() and pageviewCallBack() read
    // it to set recordIndex_.
    page->setTag(index);
    pageRecords_[page] = PageRecord{index, record, portrait};
    // Inserting at 0 reverses the order: adding records 0, 1 and 2 in turn gives the pages 2, 1,
    // 0. Callers must therefore add records in rising order.
    pages->insertPage(page, 0);
}

void SceneDataDetails::fillPage(engine::ui::Widget* page, int index, const std::string& record, bool portrait) {
    const Size pageSize = page->getContentSize();
    const float Wp = pageSize.width, Hp = pageSize.height;

    if (engine::Texture2D* paper = engine::TextureCache::getInstance().addImage("paper.png")) {
        paper->setLinearFilter(true);
        // The sprite's rectangle below may be larger than the picture; with repeat on, the paper
        // is tiled over the page instead of being stretched at its edges. The sheet leaves 4 free
        // on each side.
        paper->setRepeat(true);
        engine::Sprite* sheet = engine::Sprite::createWithTexture(paper, engine::Rect(0, 0, Wp - 8, Hp - 8));
        sheet->setPosition(Vec2(Wp / 2, Hp / 2));
        page->addChild(sheet);
    }

    std::vector<std::string> fields;
    StringUtils::split(record, ",", fields);

    // The height of one of the three stacked parts in portrait: 52 is kept below them and 84
    // above, of which the info row takes 48. With Hp = 1036, T is 300, and the parts stand at 52,
    // 352 and 652 with the info row at 952.
    const float T = (Hp - 136) / 3;
    // The parts stand E in from the page's sides, which are the screen's:
    // 4, or more where the panels' texts (at their panels' edges) would
    // come within the edge margin of the screen's edge.
    const float E = std::max(4.0f, LegibleText::edgeMargin());
    engine::ui::Layout* info = createDataInfo(Size(Wp - 2 * E, 48), index + 1, fields);
    placeLowerLeft(info, portrait ? Vec2(E, Hp - 84) : Vec2(E, Hp - 52));
    page->addChild(info);

    // In landscape the right column starts at Wp / 2 + 4 and ends, as in
    // portrait, at Wp - E.
    const Size panelSize = portrait ? Size(Wp - 2 * E, T) : Size(Wp / 2 - 4 - E, (Hp - 104) / 2);
    // Made before the display because its absence decides the display's size. In portrait without
    // a detail panel the display takes two parts, 2 T high from T + 52 up, so no gap is left; in
    // landscape its size stays the same and the upper right stays empty.
    engine::Node* detail = context ? context->createMeasDetail(fields, panelSize) : nullptr;

    const Size displaySize = !portrait ? Size(Wp / 2 - E, Hp - 104)
                             : detail  ? Size(Wp - 2 * E, T)
                                       : Size(Wp - 2 * E, 2 * T);
    engine::ui::Layout* display = createDisplay(displaySize, record);
    placeLowerLeft(display, !portrait ? Vec2(E, 52) : detail ? Vec2(E, 2 * T + 52) : Vec2(E, T + 52));
    page->addChild(display);

    if (detail) {
        // In landscape the right column is split into two equal halves above the lower 52. With Hp
        // = 604 each is 250 high, the comment panel from 52 and the detail panel from 302, both
        // ending where the display on the left does, at 552.
        placeLowerLeft(detail, portrait ? Vec2(E, T + 52) : Vec2(Wp / 2 + 4, (Hp - 104) / 2 + 52));
        page->addChild(detail);
    }

    engine::ui::Layout* measInfo = createMeasInfo(panelSize, 0, fields);
    placeLowerLeft(measInfo, portrait ? Vec2(E, 52) : Vec2(Wp / 2 + 4, 52));
    page->addChild(measInfo);

    if (context && MeasuringDataList::isNew(fields, context->beginTime)) {
        if (engine::Sprite* badge = engine::Sprite::create("new_large.png")) {
            const float p = badge->getContentSize().width;
            // Half the badge's width is used for both directions, so a square picture sits exactly
            // in the display's upper left corner. Its z order of 1 keeps it over the frame and the
            // display copy.
            badge->setPosition(Vec2(p / 2, display->getContentSize().height - p / 2));
            badge->setName(NEW_BADGE);
            display->addChild(badge, 1);
        }
    }
}

engine::ui::Layout* SceneDataDetails::createDataInfo(const Size& size, int number,
                                                     const std::vector<std::string>& fields) {
    engine::ui::Layout* row = layoutOf(size);
    // The number shown is one more than the record's index, padded to four places: index 6 reads
    // "No.   7".
    if (engine::Label* no = ScreenWidgets::label(StringUtils::format("No.%4d", number), SceneCommons::TITLE_FONT, 28,
                                                 Color3B::black())) {
        no->setAnchorPoint(Vec2(0, 0.5f));
        no->setPosition(Vec2(52, size.height / 2));
        row->addChild(no);
    }
    // Date and time are taken by position, as the first two fields, and not through the context's
    // column lookup. A shorter record shows empty text in their place.
    const std::string date = fields.size() > 0 ? fields[0] : "";
    const std::string time = fields.size() > 1 ? fields[1] : "";
    if (engine::Label* stamp =
            ScreenWidgets::label(date + " " + time, SceneCommons::TITLE_FONT, 24, Color3B::black())) {
        // The stamp gets about two thirds of what is left beside the two ends and shrinks to fit,
        // so a long date doesn't run into the number. A row 632 wide gives 532 * 2 / 3 - 16, about
        // 338; the minimum of 1 keeps the width positive in a very narrow row.
        stamp->setDimensions(std::max((size.width - 100) * 2 / 3 - 16, 1.0f), size.height);
        stamp->setAlignment(engine::TextHAlignment::RIGHT, engine::TextVAlignment::CENTER);
        stamp->setOverflow(engine::Label::Overflow::SHRINK);
        stamp->setAnchorPoint(Vec2(1, 0.5f));
        stamp->setPosition(Vec2(size.width - 48 - STAMP_CLEARANCE, size.height / 2));
        row->addChild(stamp);
    }
    return row;
}

engine::ui::Layout* SceneDataDetails::createDisplay(const Size& size, const std::string& record) {
    engine::ui::Layout* panel = layoutOf(size);
    const Size inner(size.width - 8, size.height - 8);
    const Vec2 centre(size.width / 2, size.height / 2);
    if (engine::Scale9Sprite* frame = engine::Scale9Sprite::create("display_frame.png")) {
        frame->setContentSize(inner);
        frame->setPosition(centre);
        panel->addChild(frame);
    }
    engine::Node* copy = context ? context->createDisplay(record, false, 0) : nullptr;
    if (copy) {
        const Size c = copy->getContentSize();
        // A copy without a size keeps its own scale, as the division would fail. Otherwise the
        // smaller ratio wins, so the whole copy fits: in a panel of 632 x 300, a copy of 312 x 100
        // could grow by 2 in width and 2.9 in height, and gets 2.
        if (c.width > 0 && c.height > 0) {
            copy->setScale(std::min(inner.width / c.width, (size.height - 10) / c.height));
        }
        // A node that ignores its anchor would have its lower left corner put at the centre, so
        // this is switched off before the copy is centred.
        copy->setIgnoreAnchorPointForPosition(false);
        copy->setAnchorPoint(Vec2(0.5f, 0.5f));
        copy->setPosition(centre);
        copy->setName("display");
        panel->addChild(copy);
    }
    return panel;
}

std::string SceneDataDetails::field(const std::vector<std::string>& fields, unsigned fieldId,
                                    const std::string& fallback) const {
    const int index = context ? context->getRecordColumnIndex(fieldId) : -1;
    // The fallback covers a missing context, a model without this column and a record too short to
    // reach it. A column that is there but empty is returned as an empty text, not as the
    // fallback.
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return fallback;
    return fields[static_cast<std::size_t>(index)];
}

engine::Node* SceneDataDetails::createCommentText(const Size& box, const std::string& comment1,
                                                  const std::string& comment2) {
    engine::Label* text = nullptr;
    // One filled comment is enough for the two-line text; the first line is then blank if only the
    // second comment is filled. With both empty, a grey hint is centred instead. The label is
    // returned without a parent, so the caller must add it.
    if (!comment1.empty() || !comment2.empty()) {
        text = ScreenWidgets::label(comment1 + "\n" + comment2, SceneCommons::BODY_FONT, 24, BLUE);
        if (!text) return nullptr;
        text->enableWrap(true);
        text->setDimensions(std::max(box.width - 8, 1.0f), std::max(box.height - 8, 1.0f));
        text->setOverflow(engine::Label::Overflow::SHRINK);
        text->setAnchorPoint(Vec2(0, 1));
        text->setPosition(Vec2(4, box.height - 4));
    } else {
        text = ScreenWidgets::label(SceneCommons::text("scene.commentwatermark"), SceneCommons::BODY_FONT,
                                    rotation_.builtPortrait() ? 24 : 20, GREY);
        if (!text) return nullptr;
        text->setPosition(Vec2(box.width / 2, box.height / 2));
    }
    return text;
}

engine::ui::Layout* SceneDataDetails::createMeasInfo(const Size& size, int, const std::vector<std::string>& fields) {
    engine::ui::Layout* panel = layoutOf(size);
    const std::string latitude = field(fields, ModelDelegate::FIELD_LATITUDE, NO_LOCATION);
    const std::string longitude = field(fields, ModelDelegate::FIELD_LONGITUDE, NO_LOCATION);
    const std::string comment1 = field(fields, ModelDelegate::FIELD_COMMENT1, "");
    const std::string comment2 = field(fields, ModelDelegate::FIELD_COMMENT2, "");

    if (engine::Label* title = ScreenWidgets::label(SceneCommons::text("scene.detailviewcomment"),
                                                    SceneCommons::TITLE_FONT, 24, Color3B::black())) {
        title->setAnchorPoint(Vec2(0, 1));
        title->setPosition(Vec2(4, size.height));
        panel->addChild(title);
    }

    engine::ui::Button* box = engine::ui::Button::create("input_w_0.png", "input_w_1.png");
    box->setScale9Enabled(true);
    // The box runs from 30 below the panel's top, clear of the title, to 58 above its bottom,
    // clear of the location line. In a panel 300 high it is 212 high, from 58 to 270. The minimum
    // of 1 stops a low panel from giving a negative height.
    const Size boxSize(size.width - 16, std::max(size.height - 88, 1.0f));
    box->setContentSize(boxSize);
    box->setPosition(Vec2(size.width / 2, size.height - 30 - boxSize.height / 2));
    box->setTag(TAG_COMMENT);
    ScreenWidgets::bind(box, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    if (engine::Node* text = createCommentText(boxSize, comment1, comment2)) {
        box->addChild(text);
        // saveComment() finds the label to replace here. The pointer holds no reference; the label
        // lives as a child of the box, so whoever removes it must change the pointer too.
        box->setUserData(text);
    }
    panel->addChild(box);

    // Where the location's value starts: behind the caption, or at 4 if that label couldn't be
    // made.
    float x = 4;
    if (engine::Label* location = ScreenWidgets::label(SceneCommons::text("scene.location"), SceneCommons::TITLE_FONT,
                                                       24, Color3B::black())) {
        location->setAnchorPoint(Vec2(0, 0));
        location->setPosition(Vec2(4, 0));
        panel->addChild(location);
        x = location->getContentSize().width + 4;
    }
    if (latitude == NO_LOCATION || longitude == NO_LOCATION) {
        if (engine::Label* none = ScreenWidgets::label(SceneCommons::text("scene.nolocation"), SceneCommons::BODY_FONT,
                                                       24, Color3B::black())) {
            none->setAnchorPoint(Vec2(0, 0));
            none->setPosition(Vec2(x, 0));
            const Size natural = none->getContentSize();
            // Only a text too long for the rest of the line is limited. With x = 104 in a panel
            // 632 wide, a text of 560 would end at 664, so it is shrunk into 528.
            if (x + natural.width > size.width) {
                none->setDimensions(std::max(size.width - x, 1.0f), natural.height);
                none->setOverflow(engine::Label::Overflow::SHRINK);
            }
            panel->addChild(none);
        }
    } else {
        engine::ui::Button* map = engine::ui::Button::create();
        map->setTitleFontName(SceneCommons::BODY_FONT);
        map->setTitleFontSize(24);
        map->setTitleColor(BLUE);
        map->setTitleText(SceneCommons::text("scene.openmap"));
        map->setTag(TAG_MAP);
        const Size natural = map->getContentSize();
        if (x + natural.width > size.width) {
            map->setContentSize(Size(std::max(size.width - x, 1.0f), natural.height));
            map->setTitleFontSize(20);
        }
        map->setAnchorPoint(Vec2(0, 0));
        map->setPosition(Vec2(x, 0));
        ScreenWidgets::bind(map, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
        panel->addChild(map);
    }
    return panel;
}

engine::Node* SceneDataDetails::createMeasData(const Size& size, const std::vector<std::string>& fields) {
    return context ? context->createMeasDetail(fields, size) : nullptr;
}

void SceneDataDetails::updateButtons() {
    if (!pageView_ || !previousButton_ || !nextButton_) return;
    const long current = pageView_->getCurrentPageIndex();
    const long count = static_cast<long>(pageView_->getPageCount());
    // With 3 pages, page 0 hides "previous", page 2 hides "next" and page 1 shows both. One page
    // or none hides both.
    previousButton_->setVisible(current > 0);
    nextButton_->setVisible(current >= 0 && current < count - 1);
}

void SceneDataDetails::showPage(long page) {
    pageView_->setCurrentPageIndex(static_cast<std::size_t>(page));
    // recordIndex_ is set here directly, without relying on a page view event, so that an edit or
    // a deletion right after a button press works on the page now shown.
    if (engine::ui::Widget* shown = pageView_->getPage(static_cast<std::size_t>(page))) recordIndex_ = shown->getTag();
    updateButtons();
}

void SceneDataDetails::touchButtonCallback(engine::Ref* sender, TouchType type) {
    // Once left_ is set the screen may still be on stage, waiting for the next one to open;
    // touches must not start a second way out or a deletion then.
    if (type != TouchType::ENDED || left_) return;
    const long current = pageView_ ? pageView_->getCurrentPageIndex() : -1;
    const long count = pageView_ ? static_cast<long>(pageView_->getPageCount()) : 0;
    switch (SceneCommons::tagOf(sender)) {
    case TAG_MAP: openMap(); break;
    case TAG_COMMENT: openCommentEditor(sender); break;
    case TAG_NEXT:
        // The limits are the same as in updateButtons(), checked again here so that an index
        // outside the pages never reaches showPage().
        if (current >= 0 && current < count - 1) showPage(current + 1);
        break;
    case TAG_PREVIOUS:
        if (current >= 1) showPage(current - 1);
        break;
    case TAG_DELETE:
        if (MessageBox* box = MessageBox::create(SceneCommons::text("scene.detailviewdeleteconfirm"),
                                                 SceneCommons::text("scene.confirm"), 0x24, this)) {
            addChild(box);
        }
        break;
    case TAG_BACK:
        unhandlingRotate();
        left_ = true;
        // The opening happens later, once pictures are decoded. The callback therefore holds the
        // context itself and uses no member of this screen.
        SceneCommons::openMeasuring(this, context->data, [shared = context] {
            SceneCommons::replaceWithZoomFlip(SceneMeasuring::create(shared, nullptr), 0.2f,
                                              engine::TransitionScene::Orientation::LEFT_OVER);
        });
        break;
    default: break;
    }
}

void SceneDataDetails::pageviewCallBack(engine::Ref*, engine::ui::PageView::EventType type) {
    // Handles turns made on the page view itself, such as swipes; the arrow buttons do the same
    // work in showPage().
    if (type != engine::ui::PageView::EventType::TURNING || !pageView_) return;
    const long current = pageView_->getCurrentPageIndex();
    if (current < 0) return;
    if (engine::ui::Widget* shown = pageView_->getPage(static_cast<std::size_t>(current)))
        recordIndex_ = shown->getTag();
    updateButtons();
}

std::vector<std::string> SceneDataDetails::shownFields() const {
    std::vector<std::string> fields;
    BTData* data = context ? context->data : nullptr;
    // Reads the record afresh from the repository on each call, so edits already saved are
    // included. Without data or with an index out of range the result is empty, and field() then
    // gives its fallbacks.
    if (!data || recordIndex_ < 0) return fields;
    const BTDataRipository& records = *data->getRepogitory();
    if (static_cast<std::size_t>(recordIndex_) < records.size()) {
        StringUtils::split(records[static_cast<std::size_t>(recordIndex_)], ",", fields);
    }
    return fields;
}

void SceneDataDetails::openCommentEditor(engine::Ref* sender) {
    const std::vector<std::string> fields = shownFields();
    CommentEditor* editor = CommentEditor::create(field(fields, ModelDelegate::FIELD_COMMENT1, ""),
                                                  field(fields, ModelDelegate::FIELD_COMMENT2, ""), this);
    // Returning before the retain leaves nothing to release. From the retain on, exactly one of
    // CommentEditorClosing() and the destructor gives the reference back, whichever first finds
    // the box in the editor's user data.
    if (!editor) return;
    // The box stays while the editor is open, even when its page is emptied meanwhile.
    auto* box = dynamic_cast<engine::Node*>(sender);
    if (box) box->retain();
    editor->setUserData(box);
    addChild(editor);
}

bool SceneDataDetails::CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) {
    // The comment box, retained while the editor was open.
    auto* box = editor ? static_cast<engine::Node*>(editor->getUserData()) : nullptr;
    if (editor) editor->setUserData(nullptr);
    // Saving comes before the release, because the editor's reference may be the last one if the
    // page was emptied meanwhile, and saveComment() still uses the box.
    if (result == CommentEditorResultOK && editor) saveComment(*editor, box);
    if (box) box->release();
    return true;
}

void SceneDataDetails::saveComment(const CommentEditor& editor, engine::Node* box) {
    if (!context || !context->data) return;
    BTDataRipository& records = *context->data->getRepogitory();
    if (recordIndex_ < 0 || static_cast<std::size_t>(recordIndex_) >= records.size()) return;
    // A reference into the repository, so both replacements below change the stored record itself,
    // the second working on the result of the first. flash() is called once, after both.
    std::string& record = records[static_cast<std::size_t>(recordIndex_)];
    // The record keeps its form: no comma is added at its end by an edit.
    record = CommentRecord::replaceField(record, context->getRecordColumnIndex(ModelDelegate::FIELD_COMMENT1),
                                         editor.comment1);
    record = CommentRecord::replaceField(record, context->getRecordColumnIndex(ModelDelegate::FIELD_COMMENT2),
                                         editor.comment2);
    context->data->flash();

    if (!box) return;
    // The fields are split again from the changed record, so the box shows what was really stored
    // rather than what was typed.
    const std::vector<std::string> fields = shownFields();
    engine::Node* text = createCommentText(box->getContentSize(), field(fields, ModelDelegate::FIELD_COMMENT1, ""),
                                           field(fields, ModelDelegate::FIELD_COMMENT2, ""));
    auto* old = static_cast<engine::Node*>(box->getUserData());
    // The pointer moves to the new label before the old one is removed, so it never refers to a
    // freed label. If no label could be made it becomes null and the box stays blank.
    box->setUserData(text);
    if (text) box->addChild(text);
    if (old) old->removeFromParent();
}

bool SceneDataDetails::MessageBoxClosing(const MessageBox*, MessageBoxResult result) {
    if (result != MessageBoxResultYes || left_ || !context || !context->data) return true;
    BTData* data = context->data;
    BTDataRipository& records = *data->getRepogitory();
    // The size is taken before the removal; the choice of the next record below counts from it.
    const int before = static_cast<int>(records.size());
    if (recordIndex_ < 0 || recordIndex_ >= before) return true;
    records.remove({static_cast<unsigned int>(recordIndex_)});
    data->flash();
    // Must precede create(), whose init() registers the next screen's listener of the same event;
    // a removal by name afterwards would take that one away as well.
    unhandlingRotate();
    left_ = true;
    if (before - 1 != 0) {
        // The record that follows moves into the deleted one's index, so the index stays, unless
        // the last record went. Of 5 records, deleting index 2 shows index 2 again, while deleting
        // index 4 shows index 3. With none left, the measuring screen opens instead.
        const int next = recordIndex_ >= before - 1 ? before - 2 : recordIndex_;
        SceneCommons::replaceWithFade(create(context, next), 0.5f);
    } else {
        SceneCommons::openMeasuring(this, data, [shared = context] {
            SceneCommons::replaceWithFade(SceneMeasuring::create(shared, nullptr), 0.5f);
        });
    }
    return true;
}

bool SceneDataDetails::openMap() {
    const std::vector<std::string> fields = shownFields();
    // Passes "latitude,longitude" as one text. The button for this is only built when neither
    // value was "-" as its page was filled.
    return NativeInterface::openMapApp(field(fields, ModelDelegate::FIELD_LATITUDE, NO_LOCATION) + "," +
                                       field(fields, ModelDelegate::FIELD_LONGITUDE, NO_LOCATION));
}

void SceneDataDetails::updateContext(float dt) {
    if (left_ || !context) return;
    // Polling comes before the count is taken, so records it brings in get their pages in the same
    // tick. A count that is equal or lower changes nothing.
    context->polling(dt);
    BTData* data = context->data;
    if (!data) return;
    const int count = static_cast<int>(data->getRepogitory()->size());
    if (count > recordCountAtBuild_) showNewRecords(count);
}

void SceneDataDetails::showNewRecords(int count) {
    // Only the new records' pages are built: the pages shown so far, their
    // displays and pictures stay as they are.
    if (!pageView_) {
        leaveTo(count - 1);
        return;
    }
    const BTDataRipository& records = *context->data->getRepogitory();
    // Rising order leaves the newest in front. Going from 3 records to 5 adds records 3 and 4,
    // giving the pages 4, 3, 2, 1, 0; showPage(0) then makes recordIndex_ 4. The view jumps there
    // from whichever page was open.
    for (int i = recordCountAtBuild_; i < count; ++i)
        addPage(pageView_, i, records[static_cast<std::size_t>(i)], rotation_.builtPortrait());
    recordCountAtBuild_ = count;
    showPage(0); // the newest record
}

void SceneDataDetails::leaveTo(int index) {
    // The listeners go before the next screen registers its own.
    unhandlingRotate();
    left_ = true;
    SceneCommons::replaceScene(create(context, index));
}

void SceneDataDetails::handlingRotate() {
    rotation_.start(
        this,
        [this] {
            if (left_) return;
            // Also stops the "updateContext" timer, so no poll runs between here and the change of
            // scene. The new screen starts its own timer in init() and opens at the same record.
            unscheduleAllCallbacks();
            leaveTo(recordIndex_);
        },
        [this] {
            if (!left_) leaveTo(recordIndex_);
        });
}

void SceneDataDetails::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

} // namespace btframework
