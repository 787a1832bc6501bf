// The canvas and the editor file: a canvas written as one editor-file view,
// a canvas rebuilt from one, and a stored view rendered into a picture.
//
// Shapes are stored with their content size (|d| + 2 per axis) and, for a
// line, its end points; createStoredShape takes the 2 off again (and uses
// the end points) so a shape survives save and reopen unchanged.
//
// Rendering reads the data CSV lines (from the fourth line of the file):
// box i of the view takes line rowBase + 1 + i, a row label, "," and the
// record, whose text is the box text of the data file's record layout (for a
// drawing record its fields 4 and 5, the line's fields 5 and 6). A line that
// does not exist leaves the box without a value.
#include <algorithm>

#include "core/DrawViewNativeInterface.h"
#include "core/DrawingRecordLayout.h"
#include "core/StringUtils.h"
#include "drawing/DrawingCircle.h"
#include "drawing/DrawingEditorFileItem.h"
#include "drawing/DrawingFreehand.h"
#include "drawing/DrawingLine.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "drawing/DrawingStamp.h"
#include "drawing/DrawingTextArea.h"
#include "drawing/DrawingTextStamp.h"
#include "drawing/DrawingView.h"
#include "engine/FileUtils.h"
#include "engine/LayerColor.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace drawing {

using btframework::DrawViewNativeInterface;
using btframework::StringUtils;

namespace {
constexpr engine::Color4B BACKGROUND(30, 154, 10, 255);

std::string num(float v) { return StringUtils::format("%g", static_cast<double>(v)); }

// Undoes the margin that the content size carries: with a margin of 2, a stored 42 gives 40. The
// floor at 0 keeps a stored size smaller than the margin, say 1, from turning into a negative
// extent.
float inner(float stored) { return std::max(stored - DrawingShape::BOX_MARGIN, 0.0f); }
} // namespace

// Shared by reopening, which passes the canvas, and by rendering, which passes nullptr because the
// shape belongs to no canvas there. A type that is none of the three gives nullptr, so callers
// must test the result before placing it.
DrawingShape* DrawingView::createStoredShape(const DrawingFileItemShape& s, DrawingView* canvas) {
    if (s.type == DrawingLine::TYPE) {
        // The four numbers are x and y of the first point, then x and y of the second, as
        // saveToEditorFile writes them.
        if (s.points.size() == 4)
            return DrawingLine::create(s.param, canvas, engine::Vec2(s.points[0], s.points[1]),
                                       engine::Vec2(s.points[2], s.points[3]));
        // Without exactly four numbers only the box is known, so the line becomes its diagonal
        // from (0, 0). The direction cannot be recovered this way: a line from (0, 30) to (40, 0),
        // stored as 42 by 32, would come back as (0, 0) to (40, 30).
        return DrawingLine::create(s.param, canvas, engine::Vec2(0, 0), engine::Vec2(inner(s.width), inner(s.height)));
    }
    const engine::Size size(inner(s.width), inner(s.height));
    if (s.type == DrawingRectangle::TYPE) return DrawingRectangle::create(s.param, canvas, size);
    if (s.type == DrawingCircle::TYPE) return DrawingCircle::create(s.param, canvas, size);
    return nullptr;
}

// Boxes are written in the order of boxes_, and that order matters: setEditorFileItem pairs box i
// with link i, and saveEditedImage picks the CSV line from i.
DrawingEditorFileItem* DrawingView::saveToEditorFile(bool withoutLinks) {
    DrawViewNativeInterface::log("DrawingView::saveToEditorFile() Start\xEF\xBC\x9A" + std::to_string(viewNumber_));
    DrawingEditorFileItem* view = DrawingEditorFileItem::create();
    view->originalImage = picturePath_;
    view->keptOriginal = keptOriginal_;
    for (DrawingMeasValue* box : boxes_) {
        // Works on a copy, so clearing the text and the link below leaves the box on the canvas
        // unchanged. The text is not stored; it comes back from the links on reopening or from the
        // CSV when rendering.
        DrawingMeasParam param = box->getParam();
        param.text.clear();
        int no = param.csvNo;
        // The number is stored twice, inside the parameters and beside them, so both are set to -1
        // together. Reopening reads the one beside them.
        if (withoutLinks) param.csvNo = no = -1;
        const engine::Vec2 p = box->getPosition();
        const engine::Size s = box->getContentSize();
        view->addMeas(p.x, p.y, box->getLocalZOrder(), s.width, s.height, no, param);
    }
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    for (DrawingItem* item : items_) {
        const engine::Vec2 p = item->getPosition();
        const engine::Size s = item->getContentSize();
        const int z = item->getLocalZOrder();
        // The first matching type decides how the item is stored; an item that matches none of the
        // casts is left out of the view.
        if (auto* stamp = dynamic_cast<DrawingStamp*>(item)) {
            view->addStamp(p.x, p.y, z, s.width, s.height, stamp->getPath());
        } else if (auto* textStamp = dynamic_cast<DrawingTextStamp*>(item)) {
            view->addTextStamp(p.x, p.y, z, s.width, s.height, textStamp->getParam());
        } else if (auto* shape = dynamic_cast<DrawingShape*>(item)) {
            DrawingFileItemShape* stored =
                view->addShape(p.x, p.y, z, s.width, s.height, shape->getParam(), shape->getType());
            // Only a line needs its points, since a rectangle or circle is rebuilt from its size
            // alone.
            if (shape->getType() == DrawingLine::TYPE && shape->getPoints().size() == 2) {
                const auto& pts = shape->getPoints();
                stored->points = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
            }
        } else if (auto* freehand = dynamic_cast<DrawingFreehand*>(item)) {
            // Stored with the writable folder in front, because reopening and rendering both hand
            // this path to Sprite::create as it stands.
            view->addFreehandImage(p.x, p.y, z, s.width, s.height, writable + freehand->getFileName());
        } else if (auto* text = dynamic_cast<DrawingTextArea*>(item)) {
            view->addText(p.x, p.y, z, s.width, s.height, text->getParam());
        }
    }
    return view;
}

// Adds the stored items to what the canvas already holds; nothing is emptied first. The links are
// matched to boxes by index, and the list may be shorter than the boxes or hold null entries.
void DrawingView::setEditorFileItem(DrawingEditorFileItem* view, std::vector<DrawingFileItemValueCsvNo*> links) {
    DrawViewNativeInterface::log("DrawingView::setEditorFileItem() getZoomScale:" + num(getZoomScale()));
    if (!view) return;
    // The flag is taken over only when the view was made for the picture now shown; otherwise the
    // canvas keeps its own.
    if (view->originalImage == picturePath_) keptOriginal_ = view->keptOriginal;
    engine::Node* container = getContainer();
    // Stored positions are container coordinates, while the add methods are given world points, so
    // the container's present transform is applied here.
    auto world = [container](float x, float y) { return container->convertToWorldSpace(engine::Vec2(x, y)); };
    for (size_t i = 0; i < view->meas.size(); ++i) {
        const DrawingFileItemMeas* m = view->meas[i];
        DrawingMeasParam param = m->param;
        // Without a link from the drawing file the box keeps the one stored here.
        param.csvNo = m->no;
        // A link overrides both the text and the number, so the two always come from the same
        // source.
        if (i < links.size() && links[i]) {
            param.text = links[i]->value;
            param.csvNo = links[i]->csvNo;
        }
        // Only boxes are shifted by half their height: y 100 with height 40 is passed as 120. The
        // other kinds pass their stored y unchanged.
        addMeas(world(m->x, m->y + m->height / 2), param, m->z);
    }
    for (auto* t : view->text) addText(world(t->x, t->y), t->param, t->z);
    for (auto* s : view->stamp) addStamp(world(s->x, s->y), s->path, s->z);
    for (auto* t : view->textStamp) addTextStamp(world(t->x, t->y), t->param, t->z);
    for (auto* s : view->shape)
        if (DrawingShape* shape = createStoredShape(*s, this)) addSharp(world(s->x, s->y), shape, s->z);
    // A freehand drawing whose picture cannot be loaded is skipped, and the rest still load.
    for (auto* f : view->freehand)
        if (engine::Sprite* sprite = engine::Sprite::create(f->path)) createFreehand(world(f->x, f->y), sprite, f->z);
    clearSelect();
    invalidateKept();
}

// Draws from the stored view alone, not from the items on the canvas. When it returns false for a
// missing view, picture or target, done is not called.
bool DrawingView::saveEditedImage(DrawingEditorFileItem* view, float scale, bool withValues, bool asJpeg,
                                  const std::string& csvPath, int fileNumber, int rowBase, SavedCallback done,
                                  bool numberVisible, bool frameVisible, bool valueVisible) {
    DrawViewNativeInterface::log("DrawingView::saveEditedImage() Start");
    if (!view) return false;
    engine::Sprite* picture = engine::Sprite::create(view->originalImage);
    if (!picture) {
        DrawViewNativeInterface::log("DrawingView::saveEditedImage() no picture " + view->originalImage);
        return false;
    }
    const engine::Size size = picture->getContentSize();
    // The casts drop fractions: a picture of 1001 by 751 at scale 0.5 gives a target of 500 by
    // 375.
    auto* target =
        engine::RenderTexture::create(static_cast<int>(size.width * scale), static_cast<int>(size.height * scale));
    if (!target) return false;
    target->begin();

    // The layer has the picture's unscaled size and carries everything drawn, so items keep their
    // stored coordinates and one setScale fits them all to the target. Anchoring it at (0, 0)
    // makes it scale from the corner that sits on the target's origin.
    engine::LayerColor* layer = engine::LayerColor::create(BACKGROUND, size.width, size.height);
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(engine::Vec2(0, 0));
    layer->setPosition(engine::Vec2(0, 0));
    layer->setScale(scale);
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(engine::Vec2(0, 0));
    layer->addChild(picture, 0);

    // Shapes pass sized as false: createStoredShape has already built them from the stored size
    // less its margin.
    auto put = [layer](engine::Node* item, const DrawingFileItemValue& stored, bool sized) {
        item->setPosition(engine::Vec2(stored.x, stored.y));
        if (sized) item->setContentSize(engine::Size(stored.width, stored.height));
        layer->addChild(item, stored.z);
    };

    if (withValues) {
        std::string path = csvPath;
        const std::vector<std::string> lines = StringUtils::loadCsv(path);
        const btframework::DrawingRecordLayout layout = btframework::DrawingRecordLayout::ofDataFile(path);
        // When no lines are read, no boxes are drawn at all, unlike a single missing line, which
        // only leaves its box empty.
        if (!lines.empty()) {
            for (size_t i = 0; i < view->meas.size(); ++i) {
                const DrawingFileItemMeas* m = view->meas[i];
                DrawViewNativeInterface::log("DrawingView::saveEditedImage() x:" + num(m->x) + ", y:" + num(m->y));
                DrawingMeasValue* box = DrawingMeasValue::create(static_cast<int>(i) + 1, m->param);
                if (!box) continue;
                box->setPosition(engine::Vec2(m->x, m->y));
                // With rowBase 0 the first box reads lines[1] and the third lines[3]. The sum
                // stays signed so that a negative result can be rejected before the cast: rowBase
                // -3 leaves the first two boxes without a value.
                const long line = static_cast<long>(rowBase) + 1 + static_cast<long>(i);
                if (line >= 0 && static_cast<size_t>(line) < lines.size()) {
                    // The row label, then the record.
                    std::vector<std::string> fields;
                    StringUtils::split(lines[static_cast<size_t>(line)], ",", fields);
                    // The label has to go before toDrawing, which expects the record's own fields
                    // from index 0.
                    fields.erase(fields.begin());
                    fields = layout.toDrawing(fields);
                    if (fields.size() > static_cast<size_t>(btframework::DrawingRecordLayout::UNIT))
                        box->setValue(btframework::DrawingRecordLayout::boxText(fields));
                }
                // The three switches below affect boxes only; texts, stamps, shapes and freehand
                // drawings are drawn regardless.
                box->setSelected(false);
                box->setNoVisible(numberVisible);
                box->setFrameVisible(frameVisible);
                box->setValueVisible(valueVisible);
                layer->addChild(box, m->z);
            }
        }
    }
    for (auto* t : view->text)
        if (auto* item = DrawingTextArea::create(t->param)) put(item, *t, true);
    for (auto* s : view->stamp) {
        DrawViewNativeInterface::log("DrawingView::saveEditedImage() addStamp");
        if (auto* item = DrawingStamp::create(s->path)) put(item, *s, true);
    }
    for (auto* t : view->textStamp)
        if (auto* item = DrawingTextStamp::create(t->param, nullptr)) put(item, *t, true);
    for (auto* s : view->shape)
        if (DrawingShape* shape = createStoredShape(*s, nullptr)) put(shape, *s, false);
    for (auto* f : view->freehand) {
        engine::Sprite* sprite = engine::Sprite::create(f->path);
        // The sprite is tested first, so an unreadable picture skips this drawing without failing
        // the whole image.
        if (auto* item = sprite ? DrawingFreehand::create(sprite) : nullptr) put(item, *f, true);
    }

    DrawViewNativeInterface::log("DrawingView::saveEditedImage() add items");
    // Must stay between begin and end, which direct the drawing into the target.
    target->draw(layer);
    DrawViewNativeInterface::log("DrawingView::saveEditedImage() bg->visit();");
    target->end();
    DrawViewNativeInterface::log("DrawingView::saveEditedImage() renderTexture->end();");

    // File number 3 as JPEG gives editedImage3.jpg; the same number and format give the same name
    // again.
    const std::string name = "editedImage" + std::to_string(fileNumber) + (asJpeg ? ".jpg" : ".png");
    // The alpha channel is kept for PNG only, as JPEG has none. The callback holds its own copy of
    // done, so it stays valid even if it runs after this method has returned.
    return target->saveToFile(name, asJpeg ? engine::Image::Format::JPG : engine::Image::Format::PNG, !asJpeg,
                              [done](engine::RenderTexture*, const std::string& path) {
                                  DrawViewNativeInterface::log("DrawingView::saveEditedImage() " + path);
                                  if (done) done(path);
                              });
}

} // namespace drawing
