#include "drawing/DrawingEditorFile.h"

#include <filesystem>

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

std::string DrawingEditorFile::freehandPicturePath(int view, int k) {
    return J::writablePath() + "freehandImage" + std::to_string(view) + "_" + std::to_string(k) + ".jpeg";
}

namespace {
void writeText(J::Writer& w, const DrawingFileItemText& t) {
    w.StartObject();
    J::writeCommon(w, t);
    w.Key("text");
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

template <typename Fn>
void forEach(const J::Value& view, const char* name, Fn each) {
    if (const J::Value* list = J::array(view, name))
        for (const auto& element : list->GetArray())
            if (element.IsObject()) each(element);
}

float num(const J::Value& o, const char* name) { return static_cast<float>(J::number(o, name)); }
} // namespace

std::string DrawingEditorFile::toJson() const {
    rapidjson::StringBuffer buffer;
    J::Writer w(buffer);
    w.StartArray();
    for (DrawingEditorFileItem* view : items) {
        w.StartObject();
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
            const std::string data =
                f.path.empty() ? std::string() : DrawViewNativeInterface::encodeToPngBase64(f.path);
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

bool DrawingEditorFile::load() {
    DrawViewNativeInterface::log("DrawingEditorFile::load() " + filePath);
    rapidjson::Document doc;
    if (!J::parse(filePath, doc)) return false;
    for (const auto& element : doc.GetArray()) {
        if (!element.IsObject()) continue;
        const int n = static_cast<int>(items.size());
        DrawingEditorFileItem* view = DrawingEditorFileItem::create();
        fileComment = J::text(element, "fileComment");
        view->originalImage = J::writablePath() + "originalImage" + std::to_string(n) + ".jpeg";
        view->keptOriginal.decode(J::text(element, "originalImage"), view->originalImage);
        forEach(element, "meas", [&](const J::Value& o) { view->meas.pushBack(J::readMeas(o)); });
        auto textParam = [](const J::Value& o) {
            return DrawingTextParam{J::text(o, "text"), num(o, "fontSize"), J::color3(o, "fontColor")};
        };
        forEach(element, "text", [&](const J::Value& o) {
            view->addText(num(o, "x"), num(o, "y"), J::zOrder(o), num(o, "width"), num(o, "height"), textParam(o));
        });
        forEach(element, "textStamp", [&](const J::Value& o) {
            view->addTextStamp(num(o, "x"), num(o, "y"), J::zOrder(o), num(o, "width"), num(o, "height"), textParam(o));
        });
        forEach(element, "stamp", [&](const J::Value& o) {
            view->addStamp(num(o, "x"), num(o, "y"), J::zOrder(o), num(o, "width"), num(o, "height"),
                           J::text(o, "path"));
        });
        forEach(element, "shape", [&](const J::Value& o) {
            DrawingShapeParamater param;
            param.lineWidth = num(o, "lineWidth");
            param.lineColor = engine::Color4F(0, 0, 0, 0);
            if (auto it = o.FindMember("lineColor"); it != o.MemberEnd() && it->value.IsObject())
                param.lineColor =
                    engine::Color4F(num(it->value, "r"), num(it->value, "g"), num(it->value, "b"), num(it->value, "a"));
            DrawingFileItemShape* shape = view->addShape(num(o, "x"), num(o, "y"), J::zOrder(o), num(o, "width"),
                                                         num(o, "height"), param, J::text(o, "type"));
            if (const J::Value* points = J::array(o, "points"); points && points->Size() == 4) {
                for (const auto& p : points->GetArray()) shape->points.push_back(p.IsNumber() ? p.GetFloat() : 0.0f);
            }
        });
        int k = 0;
        forEach(element, "freehand", [&](const J::Value& o) {
            const std::string path = freehandPicturePath(n, k);
            if (auto it = o.FindMember("ImageData"); it != o.MemberEnd()) {
                DrawViewNativeInterface::decodeByBase64(J::text(o, "ImageData"), path);
                ++k;
            }
            view->addFreehandImage(num(o, "x"), num(o, "y"), J::zOrder(o), num(o, "width"), num(o, "height"), path);
        });
        addItem(view);
    }
    return true;
}

} // namespace drawing
