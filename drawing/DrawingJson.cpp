#include "drawing/DrawingJson.h"

#include <filesystem>
#include <limits>

#include <rapidjson/error/en.h>

#include "core/DrawViewNativeInterface.h"
#include "core/NativeInterface.h"
#include "core/WriteFailureNotice.h"
#include "drawing/DrawingFileItemValue.h"
#include "engine/FileUtils.h"

namespace drawing {

namespace fs = std::filesystem;
using btframework::DrawViewNativeInterface;

namespace {
bool fileStamp(const std::string& path, std::uintmax_t& size, std::int64_t& stamp) {
    std::error_code ec;
    size = fs::file_size(path, ec);
    if (ec) return false;
    auto time = fs::last_write_time(path, ec);
    if (ec) return false;
    stamp = static_cast<std::int64_t>(time.time_since_epoch().count());
    return true;
}
} // namespace

void KeptPicture::decode(const std::string& base64, const std::string& path) {
    DrawViewNativeInterface::decodeByBase64(base64, path);
    path_ = path;
    base64_ = base64;
    if (!fileStamp(path, size_, stamp_)) path_.clear();
}

bool KeptPicture::holds(const std::string& path) const {
    if (path_.empty() || path != path_) return false;
    std::uintmax_t size = 0;
    std::int64_t stamp = 0;
    return fileStamp(path, size, stamp) && size == size_ && stamp == stamp_;
}

std::string KeptPicture::encode(const std::string& path, bool jpeg) const {
    if (holds(path)) return base64_;
    return jpeg ? DrawViewNativeInterface::encodeToJpegBase64(path) : DrawViewNativeInterface::encodeToPngBase64(path);
}

double DrawingJson::number(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return 0;
    return it->value.GetDouble();
}

int DrawingJson::integer(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsInt()) return 0;
    return it->value.GetInt();
}

int DrawingJson::zOrder(const Value& object) {
    auto it = object.FindMember("z");
    if (it == object.MemberEnd() || !it->value.IsInt()) return 1;
    return it->value.GetInt();
}

std::string DrawingJson::text(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

engine::Color3B DrawingJson::color3(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsObject()) return engine::Color3B(0, 0, 0);
    const Value& c = it->value;
    return engine::Color3B(static_cast<uint8_t>(integer(c, "r")), static_cast<uint8_t>(integer(c, "g")),
                           static_cast<uint8_t>(integer(c, "b")));
}

const DrawingJson::Value* DrawingJson::array(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsArray()) return nullptr;
    return &it->value;
}

void DrawingJson::writeCommon(Writer& w, const DrawingFileItemValue& item) {
    w.Key("x");
    w.Double(item.x);
    w.Key("y");
    w.Double(item.y);
    w.Key("z");
    w.Int(item.z);
    w.Key("width");
    w.Double(item.width);
    w.Key("height");
    w.Double(item.height);
}

void DrawingJson::writeColor3(Writer& w, const char* name, const engine::Color3B& color) {
    w.Key(name);
    w.StartObject();
    w.Key("r");
    w.Int(color.r);
    w.Key("g");
    w.Int(color.g);
    w.Key("b");
    w.Int(color.b);
    w.EndObject();
}

void DrawingJson::writeMeas(Writer& w, const DrawingFileItemMeas& meas) {
    w.StartObject();
    writeCommon(w, meas);
    w.Key("no");
    w.Int(meas.no);
    w.Key("text");
    w.String("");
    w.Key("fontSize");
    w.Double(meas.param.fontSize);
    writeColor3(w, "fontColor", meas.param.fontColor);
    w.EndObject();
}

DrawingFileItemMeas* DrawingJson::readMeas(const Value& o) {
    DrawingMeasParam param;
    param.fontSize = static_cast<float>(number(o, "fontSize"));
    param.fontColor = color3(o, "fontColor");
    return DrawingFileItemMeas::create(static_cast<float>(number(o, "x")), static_cast<float>(number(o, "y")),
                                       zOrder(o), static_cast<int>(number(o, "width")),
                                       static_cast<int>(number(o, "height")), integer(o, "no"), param);
}

bool DrawingJson::parse(const std::string& path, rapidjson::Document& doc) {
    const std::string content = engine::FileUtils::getInstance()->getStringFromFile(path);
    doc.Parse(content.c_str(), content.size());
    if (doc.HasParseError()) {
        DrawViewNativeInterface::log(std::string("parse error:") + rapidjson::GetParseError_En(doc.GetParseError()) +
                                     "(" + std::to_string(doc.GetErrorOffset()) + ")");
        return false;
    }
    if (!doc.IsArray()) {
        DrawViewNativeInterface::log("parse error:The document root is not an array.(0)");
        return false;
    }
    return true;
}

bool DrawingJson::writeFile(const std::string& text, const std::string& path) {
    const bool ok = engine::FileUtils::getInstance()->writeStringToFile(text, path);
    std::string synced = path;
    btframework::NativeInterface::syncFile(synced);
    if (ok) {
        btframework::WriteFailureNotice::succeeded(btframework::WriteFailureNotice::Kind::SAVE);
    } else {
        DrawViewNativeInterface::log("write failed:" + path);
        btframework::WriteFailureNotice::failed(btframework::WriteFailureNotice::Kind::SAVE, path);
    }
    return ok;
}

std::string DrawingJson::writablePath() { return engine::FileUtils::getInstance()->getWritablePath(); }

} // namespace drawing
