/*
 * Converts views, each with an edited picture, a scale and boxes, to JSON text and back. Writing
 * splits a view into a head, which holds the encoded picture, and its boxes, so a caller that
 * keeps the heads between saves has just the boxes written anew. load() appends views whose
 * pictures are either decoded at once or kept as text until decodeKeptPictures() turns them into
 * files. load() and boxCounts() both let DrawingJson::readMeas decide which boxes are accepted, so
 * their results agree.
 */
#include "drawing/DrawingFile.h"

#include <cmath>
#include <limits>

#include "core/DrawViewNativeInterface.h"

namespace drawing {

using btframework::DrawViewNativeInterface;
using J = DrawingJson;

std::string DrawingFile::toJson() const {
    std::vector<std::string> heads;
    return toJson(heads);
}

namespace {
// A view's object up to its first box: {"editedImage":"...","editedImage.scale":s,"meas":[
std::string viewHead(const DrawingFileItem& view) {
    rapidjson::StringBuffer buffer;
    J::Writer w(buffer);
    w.StartObject();
    w.Key("editedImage");
    const std::string picture = view.keptEdited.encode(view.editedImage, true);
    w.String(picture.c_str(), static_cast<rapidjson::SizeType>(picture.size()));
    w.Key("editedImage.scale");
    // Written as a real, so a scale of 1 appears as 1.0; readScale() would turn a plain 1 into -1.
    w.Double(static_cast<double>(view.scale));
    w.Key("meas");
    // The array is closed at once so that the writer completes a whole object; cutting its last
    // two characters then leaves the text open for the boxes.
    w.StartArray();
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize() - 2); // without "]}"
}

// The boxes of a view, comma-separated as the compact writer puts them.
std::string viewBoxes(const DrawingFileItem& view) {
    rapidjson::StringBuffer buffer;
    J::Writer w(buffer);
    w.StartArray();
    for (DrawingFileItemMeas* box : view.meas) J::writeMeas(w, *box);
    w.EndArray();
    // A view without boxes gives "[]", hence length 0 and an empty string.
    return std::string(buffer.GetString() + 1, buffer.GetSize() - 2); // without "[" and "]"
}
} // namespace

std::string DrawingFile::toJson(std::vector<std::string>& heads) const {
    // Just the number of heads is compared. A caller that changes a picture, a scale or the order
    // of the views must clear heads first, or the old text is written again.
    if (heads.size() != items.size()) {
        heads.clear();
        for (DrawingFileItem* view : items) heads.push_back(viewHead(*view));
    }
    std::vector<std::string> boxes;
    std::size_t size = 2;
    for (std::size_t i = 0; i < items.size(); ++i) {
        boxes.push_back(viewBoxes(*items[i]));
        // The 3 covers "]}" and a comma, the initial 2 the outer brackets. Two views reserve 8
        // characters for these and use 7.
        size += heads[i].size() + boxes[i].size() + 3;
    }
    std::string text;
    text.reserve(size);
    text += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ',';
        text += heads[i];
        text += boxes[i];
        text += "]}";
    }
    text += ']';
    return text;
}

bool DrawingFile::save() {
    std::vector<std::string> heads;
    return save(heads, nullptr);
}

bool DrawingFile::save(std::vector<std::string>& heads, std::uint64_t* written) {
    DrawViewNativeInterface::log("DrawingFile::save() path:" + filePath);
    return J::writeFile(toJson(heads), filePath, written);
}

namespace {
float readScale(const J::Value& view) {
    auto it = view.FindMember("editedImage.scale");
    // A whole number gives -1 even when it would be a sensible scale: 0.125 is taken, 1 is not.
    // Zero and negative reals pass through unchanged.
    if (it == view.MemberEnd() || !it->value.IsDouble() || it->value.IsInt64() || it->value.IsUint64()) return -1;
    const double v = it->value.GetDouble();
    // Tested before the cast, which is undefined for a double beyond float range; 1e39 gives -1.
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
                // Rejected boxes are counted too, so a note gives the box's place among the
                // objects in the file, which can differ from its place in view->meas.
                ++index;
            }
        }
        addItem(view);
    }
    return true;
}

void DrawingFile::decodeKeptPictures() {
    const unsigned load = J::nextLoad();
    for (std::size_t n = 0; n < items.size(); ++n) {
        DrawingFileItem* view = items[n];
        // Views that already have a picture path keep it. One whose decoding failed has an empty
        // path again, so a later call retries it under a new load number.
        if (!view->editedImage.empty()) continue;
        view->editedImage = J::scratchPath("editedImage", std::to_string(n), load);
        if (!view->keptEdited.decode(view->keptEdited.keptText(), view->editedImage)) view->editedImage.clear();
    }
}

std::vector<int> DrawingFile::boxCounts(const std::string& path) {
    std::vector<int> counts;
    rapidjson::Document doc;
    // An unreadable file and an empty array both give an empty list.
    if (!J::parse(path, doc)) return counts;
    for (const auto& element : doc.GetArray()) {
        if (!element.IsObject()) continue;
        int boxes = 0;
        if (const J::Value* meas = J::array(element, "meas")) {
            for (const auto& o : meas->GetArray()) {
                std::string bad;
                if (o.IsObject() && J::readMeas(o, bad)) ++boxes;
            }
        }
        // A view without a "meas" list still adds a 0, so that positions in the result match the
        // view order.
        counts.push_back(boxes);
    }
    return counts;
}

void DrawingFile::noteError(const std::string& error) {
    DrawViewNativeInterface::log("DrawingFile::load() " + error);
    loadErrors.push_back(error);
}

} // namespace drawing
