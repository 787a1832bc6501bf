#include "drawing/DrawingFile.h"

#include <cmath>
#include <limits>

#include "core/DrawViewNativeInterface.h"

namespace drawing {

using btframework::DrawViewNativeInterface;
using J = DrawingJson;

std::string DrawingFile::toJson() const {
    rapidjson::StringBuffer buffer;
    J::Writer w(buffer);
    w.StartArray();
    for (DrawingFileItem* view : items) {
        w.StartObject();
        w.Key("editedImage");
        const std::string picture = view->keptEdited.encode(view->editedImage, true);
        w.String(picture.c_str(), static_cast<rapidjson::SizeType>(picture.size()));
        w.Key("editedImage.scale");
        w.Double(static_cast<double>(view->scale));
        w.Key("meas");
        w.StartArray();
        for (DrawingFileItemMeas* box : view->meas) J::writeMeas(w, *box);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool DrawingFile::save() {
    DrawViewNativeInterface::log("DrawingFile::save() path:" + filePath);
    return J::writeFile(toJson(), filePath);
}

namespace {
float readScale(const J::Value& view) {
    auto it = view.FindMember("editedImage.scale");
    if (it == view.MemberEnd() || !it->value.IsDouble() || it->value.IsInt64() || it->value.IsUint64()) return -1;
    const double v = it->value.GetDouble();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return -1;
    return static_cast<float>(v);
}
} // namespace

bool DrawingFile::load(Pictures pictures) {
    DrawViewNativeInterface::log("DrawingFile::load() " + filePath);
    rapidjson::Document doc;
    if (!J::parse(filePath, doc)) return false;
    const unsigned load = J::nextLoad();
    for (const auto& element : doc.GetArray()) {
        if (!element.IsObject()) continue;
        const int n = static_cast<int>(items.size());
        DrawingFileItem* view = DrawingFileItem::create();
        if (pictures == Pictures::AS_TEXT) {
            view->keptEdited.keep(J::text(element, "editedImage"));
        } else {
            view->editedImage = J::scratchPath("editedImage", std::to_string(n), load);
            if (!view->keptEdited.decode(J::text(element, "editedImage"), view->editedImage)) view->editedImage.clear();
        }
        view->scale = readScale(element);
        if (const J::Value* boxes = J::array(element, "meas")) {
            int index = 0;
            for (const auto& o : boxes->GetArray()) {
                if (!o.IsObject()) continue;
                std::string bad;
                if (DrawingFileItemMeas* box = J::readMeas(o, bad))
                    view->meas.pushBack(box);
                else
                    noteError(J::itemError(n, "meas", index, bad));
                ++index;
            }
        }
        addItem(view);
    }
    return true;
}

void DrawingFile::noteError(const std::string& error) {
    DrawViewNativeInterface::log("DrawingFile::load() " + error);
    loadErrors.push_back(error);
}

} // namespace drawing
