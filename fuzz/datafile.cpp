// The data-file reader, checked by a load-save-load round: what a data set
// reads from any file, it writes, and reading that file again gives the same
// instrument line fields, comment and records (a line break inside a field is
// written as a blank, by rule, and compared so; the address, last on its
// line, loses trailing blanks and quotes as every line does; a drawing's
// model name, first in the file, loses a leading UTF-8 signature).
//
// Input: byte 0 picks the model (FuzzModels order; the registered model writes
// the body), byte 1 bit 0 makes it a drawing data set; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzModels.h"
#include "core/BTData.h"
#include "core/StringUtils.h"
#include "engine/WriteQueue.h"

namespace {

struct Loaded {
    std::string modelName, serialNo, address, comment;
    std::vector<std::string> records;
    int64_t count = 0;

    bool operator==(const Loaded&) const = default;
};

Loaded load(std::string modelID, std::string modelName, std::string root) {
    std::string fileName = "fuzz.csv";
    btframework::BTData* data = btframework::BTData::create(modelID, modelName, fileName, root);
    data->load();
    Loaded out{data->getModelName(), data->getSerialNo(),    data->getAddress(),
               data->getComment(),   *data->getRepogitory(), data->getRecordCount()};
    return out;
}

// The writer's rule for a field that would split its line.
std::string blankBreaks(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// The address is the last field of the written instrument line, and every
// line is trimmed when read.
std::string lastField(std::string text) {
    const auto end = text.find_last_not_of(btframework::StringUtils::TRIM_CHARS);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The written file, for the report of a failure.
std::string& writtenFile() {
    static std::string path;
    return path;
}

// A drawing file's model name begins the file, where a UTF-8 signature
// (EF BB BF) is skipped and what follows it is trimmed as a line start.
std::string withoutSignature(const std::string& text) {
    if (text.rfind("\xEF\xBB\xBF", 0) != 0) return text;
    const auto begin = text.find_first_not_of(btframework::StringUtils::TRIM_CHARS, 3);
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
    engine::WriteQueue::getInstance().join(writtenFile());
    std::ifstream in(writtenFile(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "datafile: %s differs after a save: \"%s\" then \"%s\"; the file written:\n%s\n", what,
                 first.c_str(), second.c_str(), written.c_str());
    std::abort();
}

void compare(const Loaded& first, const Loaded& second) {
    if (blankBreaks(first.comment) != second.comment) fail("comment", first.comment, second.comment);
    if (first.serialNo != second.serialNo) fail("serial number", first.serialNo, second.serialNo);
    if (lastField(first.address) != second.address) fail("address", first.address, second.address);
    if (withoutSignature(first.modelName) != second.modelName) fail("model name", first.modelName, second.modelName);
    if (first.records.size() != second.records.size())
        fail("record count", std::to_string(first.records.size()), std::to_string(second.records.size()));
    for (std::size_t i = 0; i < first.records.size(); ++i) {
        if (blankBreaks(first.records[i]) != second.records[i]) fail("a record", first.records[i], second.records[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    auto& environment = fuzzing::FuzzEnvironment::get();
    fuzzing::FuzzModels::registerAll();
    btframework::ModelDelegate* model = fuzzing::FuzzModels::make(data[0]);
    const bool drawing = (data[1] & 1) != 0;
    const std::string modelID = drawing ? "drawing" : model->modelID;
    const std::string root = environment.documents() + "/OVK-BT/";
    const std::string folder = root + (drawing ? "drawing" : modelID);
    std::filesystem::create_directories(folder);
    writtenFile() = folder + "/fuzz.csv";
    {
        std::ofstream out(writtenFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }

    const auto save = [&] {
        std::string id = modelID, name = model->modelName, root_ = root, fileName = "fuzz.csv";
        btframework::BTData* set = btframework::BTData::create(id, name, fileName, root_);
        set->load();
        if (!set->flash()) fail("the file", "written", "not on disk");
    };
    // The installation testers write their records in blocks by Function and
    // leave out, by rule, a record without one, so their first save may drop
    // records of a foreign file; from then on a save must keep everything.
    if (!drawing && (model->modelName == "OVKQ112BT" || model->modelName == "OVKQ113BT")) save();
    const Loaded first = load(modelID, model->modelName, root);
    save();
    const Loaded second = load(modelID, model->modelName, root);
    compare(first, second);

    std::error_code ec;
    environment.reset();
    std::filesystem::remove_all(root, ec);
    return 0;
}
