/*
 * Converts a list of views to one JSON document and back. load() builds a view from each JSON
 * object, passes its item lists through a shared reader that drops and notes bad items, and
 * appends the view to items; toJson() walks items again and save() hands the text to
 * DrawingJson::writeFile. A load may put off decoding pictures: it then keeps their text and
 * records in textLoad_ and textViews_ what decodeKeptPictures() needs to finish later. textViews_
 * is indexed like items, so the views must keep their order between the two calls.
 */
#include "drawing/DrawingEditorFile.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/BTData.h"
#include "core/DrawViewNativeInterface.h"

namespace drawing {

using btframework::DrawViewNativeInterface;
using J = DrawingJson;

DrawingEditorFile* DrawingEditorFile::create(const std::string& filePath, const std::string& fileComment) {
    return engine::createAutoreleased<DrawingEditorFile>(filePath, fileComment);
}

bool DrawingEditorFile::init(const std::string& path, const std::string& comment) {
    filePath = path;
    fileComment = comment;
    return true;
}

bool DrawingEditorFile::isTemplatePath(const std::string& path) {
    // The same rule as the catalogue's: the file's own folder is a templates folder.
    return btframework::BTData::isTemplateRoot(std::filesystem::path(path).parent_path().string());
}

// load() and decodeKeptPictures() both build the name here, so a picture decoded late gets the
// path it would have had at once, provided both count k alike. View 2 with k 0 gives the name part
// "2_0".
std::string DrawingEditorFile::freehandPicturePath(int view, int k, unsigned load) {
    return J::scratchPath("freehandImage", std::to_string(view) + "_" + std::to_string(k), load);
}

void DrawingEditorFile::noteError(const std::string& error) {
    DrawViewNativeInterface::log("DrawingEditorFile::load() " + error);
    loadErrors.push_back(error);
}

namespace {
void writeText(J::Writer& w, const DrawingFileItemText& t) {
    w.StartObject();
    J::writeCommon(w, t);
    w.Key("text");
    // The length is passed with the pointer, so text with an embedded NUL is written whole.
    w.String(t.param.text.c_str(), static_cast<rapidjson::SizeType>(t.param.text.size()));
    w.Key("fontSize");
    w.Double(t.param.fontSize);
    J::writeColor3(w, "fontColor", t.param.fontColor);
    w.EndObject();
}

void writeShape(J::Writer& w, const DrawingFileItemShape& s) {
    w.StartObject();
    J::writeCommon(w, s);
    w.Key("type");
    w.String(s.type.c_str());
    w.Key("lineWidth");
    w.Double(s.param.lineWidth);
    w.Key("lineColor");
    w.StartObject();
    w.Key("r");
    w.Double(s.param.lineColor.r);
    w.Key("g");
    w.Double(s.param.lineColor.g);
    w.Key("b");
    w.Double(s.param.lineColor.b);
    w.Key("a");
    w.Double(s.param.lineColor.a);
    w.EndObject();
    // load() takes up a list of exactly four and no other, so other sizes are left out here and
    // such a shape comes back with empty points.
    if (s.points.size() == 4) {
        w.Key("points");
        w.StartArray();
        for (float p : s.points) w.Double(p);
        w.EndArray();
    }
    w.EndObject();
}

template <typename List, typename Fn>
void writeArray(J::Writer& w, const char* name, const List& list, Fn each) {
    w.Key(name);
    w.StartArray();
    for (auto* item : list) each(*item);
    w.EndArray();
}

// Elements that are not objects are passed over, so the callbacks may use FindMember, which
// RapidJSON allows on objects alone.
template <typename Fn>
void forEach(const J::Value& view, const char* name, Fn each) {
    if (const J::Value* list = J::array(view, name))
        for (const auto& element : list->GetArray())
            if (element.IsObject()) each(element);
}

} // namespace

std::string DrawingEditorFile::toJson() const {
    rapidjson::StringBuffer buffer;
    J::Writer w(buffer);
    w.StartArray();
    for (DrawingEditorFileItem* view : items) {
        w.StartObject();
        // The comment is stored once per view, so a document without views is just "[]" and
        // carries no comment.
        w.Key("fileComment");
        w.String(fileComment.c_str(), static_cast<rapidjson::SizeType>(fileComment.size()));
        w.Key("originalImage");
        const std::string picture = view->keptOriginal.encode(view->originalImage, true);
        w.String(picture.c_str(), static_cast<rapidjson::SizeType>(picture.size()));
        writeArray(w, "meas", view->meas, [&](const DrawingFileItemMeas& m) { J::writeMeas(w, m); });
        writeArray(w, "text", view->text, [&](const DrawingFileItemText& t) { writeText(w, t); });
        writeArray(w, "stamp", view->stamp, [&](const DrawingFileItemImage& s) {
            w.StartObject();
            J::writeCommon(w, s);
            w.Key("path");
            w.String(s.path.c_str(), static_cast<rapidjson::SizeType>(s.path.size()));
            w.EndObject();
        });
        writeArray(w, "textStamp", view->textStamp, [&](const DrawingFileItemText& t) { writeText(w, t); });
        writeArray(w, "shape", view->shape, [&](const DrawingFileItemShape& s) { writeShape(w, s); });
        w.Key("freehandImageData");
        w.String("");
        writeArray(w, "freehand", view->freehand, [&](const DrawingFileItemImageData& f) {
            w.StartObject();
            J::writeCommon(w, f);
            w.Key("offsetX");
            w.Int(0);
            w.Key("offsetY");
            w.Int(0);
            w.Key("ImageData");
            // An empty path means there is no picture file to read, so the text kept by an AS_TEXT
            // load goes back unchanged; otherwise the file at path is encoded anew.
            const std::string data = f.path.empty() ? f.keptData : DrawViewNativeInterface::encodeToPngBase64(f.path);
            w.String(data.c_str(), static_cast<rapidjson::SizeType>(data.size()));
            w.EndObject();
        });
        w.EndObject();
    }
    w.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool DrawingEditorFile::save() {
    DrawViewNativeInterface::log("DrawingEditorFile::save() path:" + filePath);
    return J::writeFile(toJson(), filePath);
}

bool DrawingEditorFile::load(Pictures pictures) {
    DrawViewNativeInterface::log("DrawingEditorFile::load() " + filePath);
    rapidjson::Document doc;
    // Parsing comes before any change to this object, so a failed load leaves items, fileComment
    // and the state of an earlier AS_TEXT load as they were.
    if (!J::parse(filePath, doc)) return false;
    const unsigned load = J::nextLoad();
    const bool asText = pictures == Pictures::AS_TEXT;
    if (asText) {
        textLoad_ = load;
        // Views already in items get entries that are not pending, so that an index means the same
        // view in both lists: with two views present, the first one loaded becomes entry 2. This
        // also drops the pending marks of an earlier AS_TEXT load, whose pictures must therefore
        // be decoded before this point.
        textViews_.assign(items.size(), TextView{});
    }
    for (const auto& element : doc.GetArray()) {
        if (!element.IsObject()) continue;
        // The number is the view's position in items, not in the JSON array: views from earlier
        // loads count, skipped elements do not.
        const int n = static_cast<int>(items.size());
        DrawingEditorFileItem* view = DrawingEditorFileItem::create();
        fileComment = J::text(element, "fileComment");
        std::vector<bool> heldData;
        if (asText) {
            view->keptOriginal.keep(J::text(element, "originalImage"));
        } else {
            view->originalImage = J::scratchPath("originalImage", std::to_string(n), load);
            if (!view->keptOriginal.decode(J::text(element, "originalImage"), view->originalImage))
                view->originalImage.clear();
        }
        // Each kind's items in order; one with a number out of range is left out.
        auto each = [&](const char* kind, auto read) {
            // Counts the objects of the list, including those left out. If the second of three is
            // bad, its note says 1 and the third is still 2.
            int index = 0;
            forEach(element, kind, [&](const J::Value& o) {
                // Each item gets its own ItemNumbers. The reader adds the item if its numbers are
                // good, and the check after it makes the note, so the readers below just return on
                // failure.
                ItemNumbers numbers(o);
                read(o, numbers);
                if (!numbers.ok()) noteError(J::itemError(n, kind, index, numbers.bad()));
                ++index;
            });
        };
        struct Place {
            float x, y, width, height;
        };
        auto place = [](ItemNumbers& r) {
            // Members in braces are evaluated from left to right, so the numbers are read in the
            // order x, y, width, height; as arguments of an ordinary call their order would be
            // open.
            return Place{r.real("x"), r.real("y"), r.whole("width"), r.whole("height")};
        };
        each("meas", [&](const J::Value& o, ItemNumbers& r) {
            std::string bad;
            // readMeas names a bad number through the string instead of through r; handing it to
            // r.fail() lets the common check note it like those of the other kinds.
            DrawingFileItemMeas* box = J::readMeas(o, bad);
            if (box)
                view->meas.pushBack(box);
            else
                r.fail(bad);
        });
        auto textParam = [](const J::Value& o, ItemNumbers& r) {
            return DrawingTextParam{J::text(o, "text"), r.real("fontSize"), J::color3(o, "fontColor")};
        };
        each("text", [&](const J::Value& o, ItemNumbers& r) {
            const Place p = place(r);
            const DrawingTextParam param = textParam(o, r);
            if (r.ok()) view->addText(p.x, p.y, J::zOrder(o), p.width, p.height, param);
        });
        each("textStamp", [&](const J::Value& o, ItemNumbers& r) {
            const Place p = place(r);
            const DrawingTextParam param = textParam(o, r);
            if (r.ok()) view->addTextStamp(p.x, p.y, J::zOrder(o), p.width, p.height, param);
        });
        each("stamp", [&](const J::Value& o, ItemNumbers& r) {
            const Place p = place(r);
            if (r.ok()) view->addStamp(p.x, p.y, J::zOrder(o), p.width, p.height, J::text(o, "path"));
        });
        each("shape", [&](const J::Value& o, ItemNumbers& r) {
            const Place p = place(r);
            DrawingShapeParamater param;
            param.lineWidth = r.real("lineWidth");
            // A shape without a "lineColor" object keeps this fully transparent colour.
            param.lineColor = engine::Color4F(0, 0, 0, 0);
            std::string bad;
            if (auto it = o.FindMember("lineColor"); it != o.MemberEnd() && it->value.IsObject()) {
                // The channels sit in a nested object and need their own ItemNumbers. A failure
                // there reaches r through bad, under the name "lineColor" and not that of the
                // channel.
                ItemNumbers c(it->value);
                param.lineColor = engine::Color4F(c.real("r"), c.real("g"), c.real("b"), c.real("a"));
                if (!c.ok()) bad = "lineColor";
            }
            std::vector<float> points;
            if (const J::Value* list = J::array(o, "points"); list && list->Size() == 4)
                for (const auto& v : list->GetArray()) {
                    const double d = v.IsNumber() ? v.GetDouble() : 0.0;
                    // The range is checked before the cast because converting a double beyond
                    // float range is undefined. A value such as 1e39 sets bad; zeros are stored
                    // from then on, and the whole shape is dropped below. An element that is not a
                    // number counts as 0.
                    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) bad = "points";
                    points.push_back(bad.empty() ? static_cast<float>(d) : 0.0f);
                }
            if (!bad.empty()) r.fail(bad);
            if (!r.ok()) return;
            DrawingFileItemShape* shape =
                view->addShape(p.x, p.y, J::zOrder(o), p.width, p.height, param, J::text(o, "type"));
            shape->points = points;
        });
        // Counts the items that hold "ImageData", even when decoding fails; an item without it
        // takes the current number but does not use it up. Held, not held, held gives 0, 1, 1.
        int k = 0;
        each("freehand", [&](const J::Value& o, ItemNumbers& r) {
            const Place p = place(r);
            if (!r.ok()) return;
            std::string path = asText ? std::string() : freehandPicturePath(n, k, load);
            const bool held = o.FindMember("ImageData") != o.MemberEnd();
            if (held) {
                if (!asText && !J::decodeInto(J::text(o, "ImageData"), path)) path.clear();
                ++k;
            }
            DrawingFileItemImageData* image = view->addFreehandImage(p.x, p.y, J::zOrder(o), p.width, p.height, path);
            if (asText && image) {
                image->keptData = J::text(o, "ImageData");
                // Rejected items have returned by now, so there is one flag per stored item and
                // heldData[i] belongs to view->freehand[i].
                heldData.push_back(held);
            }
        });
        addItem(view);
        if (asText) textViews_.push_back(TextView{true, std::move(heldData)});
    }
    return true;
}

void DrawingEditorFile::decodeKeptPictures() {
    for (std::size_t n = 0; n < items.size(); ++n) decodeKeptPictures(n);
}

void DrawingEditorFile::decodeKeptPictures(std::size_t n) {
    // Both sizes are checked because addItem() or a DECODED load can lengthen items without adding
    // to textViews_.
    if (n >= items.size() || n >= textViews_.size() || !textViews_[n].pending) return;
    // Cleared before the work so that a second call does nothing; the freehand texts are emptied
    // below and could not be decoded twice.
    textViews_[n].pending = false;
    DrawingEditorFileItem* view = items[n];
    const std::vector<bool>& heldData = textViews_[n].freehandHeldData;
    view->originalImage = J::scratchPath("originalImage", std::to_string(n), textLoad_);
    if (!view->keptOriginal.decode(view->keptOriginal.keptText(), view->originalImage)) view->originalImage.clear();
    // A freehand item takes the name of the k-th picture held so far, as
    // the whole load names it; only one that held "ImageData" is decoded.
    int k = 0;
    // Flags and items are paired by index, so loaded items must keep their places until this has
    // run. Items added behind them have no flag and are left alone.
    for (std::size_t i = 0; i < view->freehand.size() && i < heldData.size(); ++i) {
        DrawingFileItemImageData* image = view->freehand[i];
        std::string path = freehandPicturePath(static_cast<int>(n), k, textLoad_);
        if (heldData[i]) {
            if (!J::decodeInto(image->keptData, path)) path.clear();
            ++k;
        }
        image->path = path;
        // toJson() consults keptData just while path is empty, so the text is dropped once the
        // item has its path.
        image->keptData.clear();
    }
}

} // namespace drawing
