// The drawing's two files from outside (a copied data folder): the drawing
// file (".json", the boxes) and the editor file (the items, pictures as
// Base64). Whatever a file holds, load either refuses it or takes it; what it
// took saves, and the saved file loads again and saves the same bytes (the
// writer's output is a fixed point of load and save).
//
// Input: byte 0: bit 0 picks the editor file; the rest is the file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzEnvironment.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFile.h"
#include "engine/WriteQueue.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "drawing: %s %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}

// The file once the host's queued writes of it have landed.
std::string readFile(const std::string& path) {
    engine::WriteQueue::getInstance().join(path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The editor file's pictures are encoded anew by the host on every save, so
// only the drawing file is compared byte for byte.
template <typename File, typename Make>
void loadSaveLoad(const std::string& path, Make make, bool sameBytes) {
    File* first = make(path);
    if (!first || !first->load() || first->items.empty()) return;
    const std::string copy = path + ".copy";
    File* saved = make(copy);
    saved->items = first->items;
    if (!saved->save()) fail("a loaded file that cannot be saved");
    const std::string once = readFile(copy);
    File* second = make(copy);
    if (!second->load()) fail("a saved file that does not load", once);
    if (second->items.size() != first->items.size()) fail("a saved file that loads other views", once);
    if (!second->save()) fail("a reloaded file that cannot be saved");
    if (sameBytes && readFile(copy) != once) fail("save, load, save changed the file", once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto& environment = fuzzing::FuzzEnvironment::get();
    const bool editor = (data[0] & 1) != 0;
    const std::string folder = environment.documents() + "/OVK-BT/drawing/";
    std::filesystem::create_directories(folder);
    const std::string path = folder + (editor ? "plan.edit.json" : "plan.json");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    if (editor) {
        loadSaveLoad<drawing::DrawingEditorFile>(
            path, [](const std::string& p) { return drawing::DrawingEditorFile::create(p, "fuzz"); }, false);
    } else {
        loadSaveLoad<drawing::DrawingFile>(
            path, [](const std::string& p) { return drawing::DrawingFile::create(p); }, true);
    }
    environment.reset();
    std::error_code ec;
    std::filesystem::remove_all(environment.documents() + "/OVK-BT", ec);
    return 0;
}
