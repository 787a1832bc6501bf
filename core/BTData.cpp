#include "core/BTData.h"

#include <rapidjson/document.h>

#include <sstream>
#include <vector>

#include "core/DrawingViews.h"
#include "core/ModelManager.h"
#include "core/NativeInterface.h"
#include "core/StringUtils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace btframework {

namespace {

const char* const CRLF = "\r\n";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A line break inside a comment or a record would split its line for the
// reader; it is written as a blank instead.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// The column-header lines of a data file: "No," and the header, or a header
// row of a model-written body ("No.," ...). Record lines start with their
// number, so a record that holds "No," elsewhere is still a record.
bool isHeaderLine(const std::string& line) { return startsWith(line, "No,") || startsWith(line, "No.,"); }

std::string lastFolderName(const std::string& folderPath) {
    std::string p = folderPath;
    while (!p.empty() && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

} // namespace

BTData* BTData::create(std::string& modelID, std::string& modelName, std::string& fileName,
                       std::string& storageRoot) {
    return engine::createAutoreleased<BTData>(modelID, modelName, fileName, storageRoot);
}

bool BTData::isTemplateRoot(const std::string& root) { return contains(lastFolderName(root), "template"); }

bool BTData::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool BTData::init(std::string& id, std::string& name, std::string& file, std::string& root) {
    storageRoot = root;
    modelID = id;
    modelName = name;
    fileName = file;
    setDrawing(false);  // sets folder and path
    setTemplate(false);
    mrv2 = false;
    computeBaseName();
    if (modelID == "drawing") setDrawing(true);
    if (isTemplateRoot(folder)) {
        // A drawing template (its folder is a templates folder): its comment is the JSON member "fileComment".
        rapidjson::Document doc;
        doc.Parse(files()->getStringFromFile(path).c_str());
        comment.clear();
        if (!doc.HasParseError() && doc.IsObject()) {
            auto it = doc.FindMember("fileComment");
            if (it != doc.MemberEnd() && it->value.IsString()) comment = it->value.GetString();
        }
        setTemplate(true);
    }
    refresh(false);
    return true;
}

BTData::~BTData() = default;

std::string BTData::getModelID() { return modelID; }
std::string BTData::getModelName() { return modelName; }
std::string BTData::getName() { return fileName; }
std::string BTData::getSerialNo() { return serialNo; }
std::string BTData::getAddress() { return address; }
std::string BTData::getCsvFilePath() { return path; }

std::string BTData::getFileInfo(tm* time, long* size) {
    refresh(false);
    if (time) *time = fileTime;
    if (size) *size = static_cast<long>(fileSize);
    tm copy = fileTime;
    return StringUtils::convertLongDatetimeFormat(copy);
}

std::string BTData::getComment() {
    refresh(false);
    return comment;
}

std::string BTData::getFilePathCustomExtension(std::string ext) { return folder + baseName + "." + ext; }

// A data set listed by its editor file itself (a drawing template,
// "<name>_editor.json") is its own editor file. Any other data set's editor
// file is base + "_editor.json", which can never be its drawing file
// base + ".json", whatever the data set's name (also one with "_editor" in it).
std::string BTData::getEditorFilePath() {
    if (endsWith(fileName, ".json")) return getFilePathCustomExtension("json");
    return folder + baseName + "_editor.json";
}

int64_t BTData::getRecordCount() {
    if (mrv2) return -1;
    refresh(false);
    return recordCount;
}

void BTData::setDeviceInfo(std::string& serial, std::string& addr) {
    serialNo = serial;
    address = addr;
    flash();
}

BTDataRipository* BTData::getRepogitory() { return &records; }

void BTData::setModelName(const std::string& name) { modelName = name; }

std::string BTData::dataFolder() {
    if (isTemplateRoot(storageRoot)) return storageRoot;
    return isDrawing() ? storageRoot + "drawing/" : storageRoot + modelID + "/";
}

void BTData::setDrawing(bool value) {
    drawing = value;
    folder = dataFolder();
    path = folder + fileName;
}

void BTData::setTemplate(bool value) { isTemplateData = value; }
bool BTData::isDrawing() { return drawing; }
bool BTData::isTemplate() { return isTemplateData; }
bool BTData::isMrv2() { return mrv2; }
bool BTData::exists() { return fileSize > 0; }
void BTData::load() { refresh(true); }

void BTData::computeBaseName() {
    // The extension is recognised at the end of the name only, so a name such
    // as "json notes.csv" keeps its base name.
    if (endsWith(fileName, ".mrv2")) {
        mrv2 = true;
        baseName = fileName.substr(0, fileName.size() - 5);
    } else if (endsWith(fileName, ".json")) {
        baseName = fileName.substr(0, fileName.size() - 5);
    } else {
        baseName = fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
    }
}

// --- writing ---

bool BTData::flash() {
    lastWrite = (isDrawing() || isTemplate()) ? writeDrawingFile() : writeMeasurementFile();
    return lastWrite != WriteResult::Failed;
}

BTData::WriteResult BTData::writeMeasurementFile() {
    std::string key = modelName;
    ModelDelegate* model = ModelManager::getModel(key);
    if (getComment().empty() && records.empty() && fileSize == 0 && !isDrawing()) return WriteResult::Skipped;
    if (header.empty() && model) header = model->header;

    std::ostringstream out;
    out << modelName << "," << serialNo << "," << address << CRLF;
    out << "FileComment," << oneLine(comment) << CRLF;
    if (!(model && model->flashData(&out, &records))) {
        out << "No," << header << CRLF;
        int n = 0;
        for (const std::string& record : records) out << ++n << "," << oneLine(record) << CRLF;
    }
    return writeFile(out.str());
}

void BTData::flashDrawing() { lastWrite = writeDrawingFile(); }

BTData::WriteResult BTData::writeDrawingFile() {
    if (getComment().empty() && records.empty() && fileSize == 0 && !isDrawing()) return WriteResult::Skipped;

    std::ostringstream out;
    out << modelName << "," << serialNo << "," << address << CRLF;
    out << "FileComment," << oneLine(comment) << CRLF;
    out << DRAWING_HEADER << CRLF;

    std::vector<int> boxes;
    if (DrawingViews* views = DrawingViews::getInstance()) boxes = views->getMeasBoxCounts();
    if (boxes.empty()) {
        int n = 0;
        for (const std::string& record : records) out << ++n << "," << oneLine(record) << CRLF;
    } else {
        // The n-th record belongs to the n-th box counted across the pictures.
        size_t next = 0;
        for (size_t picture = 0; picture < boxes.size() && next < records.size(); ++picture) {
            for (int box = 1; box <= boxes[picture] && next < records.size(); ++box) {
                out << StringUtils::format("'%d-%d", static_cast<int>(picture) + 1, box) << ","
                    << oneLine(records[next++]) << CRLF;
            }
        }
        if (next < records.size()) {
            engine::log("BTData: %zu records past the drawing's last box are not written",
                        records.size() - next);
        }
    }
    return writeFile(out.str());
}

BTData::WriteResult BTData::writeFile(const std::string& text) {
    NativeInterface::writeToFile(text, path);
    // The host reports nothing; what reached the disk is checked by reading it back.
    bool ok = files()->getStringFromFile(path) == text;
    if (!ok) engine::log("BTData: writing %s failed", path.c_str());
    stale = true;
    refresh(false);
    return ok ? WriteResult::Written : WriteResult::Failed;
}

// --- reading ---

bool BTData::readTrimmedLines(std::vector<std::string>& lines) {
    recordCount = 0;
    NativeInterface::getTimestamp(path, &fileTime);
    std::string content = files()->getStringFromFile(path);
    if (content.empty()) return false;
    fileSize = static_cast<int64_t>(content.size());
    lines = StringUtils::splitFileLines(content, true);
    for (std::string& line : lines) line = StringUtils::trim(line, StringUtils::TRIM_CHARS);
    return true;
}

bool BTData::takeCommentLine(const std::string& line) {
    if (line.size() > 10 && line.find("fileComment") == 3) {
        if (line.size() < 17) {
            comment.clear();
        } else {
            auto image = line.find("originalImage");
            size_t end = image == std::string::npos ? line.size() : (image >= 2 ? image - 2 : 0);
            comment = end > 16 ? StringUtils::trim(line.substr(16, end - 16), StringUtils::TRIM_CHARS) : "";
        }
        return true;
    }
    if (line.size() > 11 && startsWith(line, "FileComment,")) {
        comment = StringUtils::trim(line.substr(12), StringUtils::TRIM_CHARS);
        return true;
    }
    return false;
}

void BTData::takeRecordLine(const std::string& line, bool force) {
    if (isHeaderLine(line)) return;
    auto comma = line.find(',');
    if (comma == std::string::npos) return;
    ++recordCount;
    if (force) records.push_back(line.substr(comma + 1));
}

void BTData::refresh(bool force) {
    if (isDrawing() || isTemplate()) {
        refreshDrawing(force);
        return;
    }
    if (mrv2) {
        refreshMrv2(force);
        return;
    }
    readDataFile(force, false);
}

void BTData::refreshDrawing(bool force) { readDataFile(force, true); }

void BTData::readDataFile(bool force, bool drawingFile) {
    if (!stale && !force) return;
    if (force) records.clear();
    std::vector<std::string> lines;
    if (!readTrimmedLines(lines)) return;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The instrument line: a drawing file's first line, which names the
        // model; in a measurement file a line that begins with the model name.
        bool instrumentLine = drawingFile ? i == 0 : (modelName.empty() || startsWith(line, modelName.c_str()));
        if (instrumentLine) {
            std::vector<std::string> parts;
            StringUtils::split(line, ",", parts);
            if (drawingFile) modelName = parts[0];
            if (parts.size() > 1) serialNo = parts[1];
            if (parts.size() > 2) address = parts[2];
            continue;
        }
        if (takeCommentLine(line)) continue;
        takeRecordLine(line, force);
    }
    stale = false;
}

void BTData::refreshMrv2(bool force) {
    if (!stale && !force) return;
    std::vector<std::string> lines;
    if (!readTrimmedLines(lines)) return;
    bool counting = false;
    for (const std::string& line : lines) {
        if (contains(line, "[DATA]")) {
            counting = true;
        } else if (counting) {
            ++recordCount;
        }
    }
    stale = false;
}

// --- renaming and removing ---

bool BTData::hasDrawingCompanions() { return isDrawing() || folder == storageRoot + "drawing/"; }

bool BTData::setName(const std::string& newName, const std::string& newComment) {
    if (!isPlainFileName(newName)) {
        engine::log("BTData: \"%s\" is not a file name", newName.c_str());
        return false;
    }
    const std::string oldPath = path;
    const std::string oldName = fileName;
    const std::string oldComment = comment;
    const std::string oldBase = baseName;
    const bool oldMrv2 = mrv2;
    const std::string oldEditor = getEditorFilePath();
    const std::string oldJson = getFilePathCustomExtension("json");

    const std::string newPath = dataFolder() + newName;
    if (newPath != oldPath && files()->isFileExist(newPath)) {
        engine::log("BTData: %s exists already", newPath.c_str());
        return false;
    }

    path = newPath;
    fileName = newName;
    comment = newComment;
    mrv2 = false;
    computeBaseName();

    if (newName != oldName || newComment != oldComment) {
        const bool oldFileOnDisk = files()->isFileExist(oldPath);
        flash();
        const bool safe = lastWrite == WriteResult::Written || (lastWrite == WriteResult::Skipped && !oldFileOnDisk);
        if (newPath != oldPath && !safe) {
            // The new file is not on disk: keep the old one and point back at it.
            engine::log("BTData: %s kept, its new file could not be written", oldPath.c_str());
            files()->removeFile(newPath);
            path = oldPath;
            fileName = oldName;
            comment = oldComment;
            baseName = oldBase;
            mrv2 = oldMrv2;
            stale = true;
            refresh(false);
            return false;
        }
    }
    if (newPath != oldPath) {
        std::string oldP = oldPath;
        files()->removeFile(oldP);
        NativeInterface::syncFile(oldP);
        if (hasDrawingCompanions()) {
            std::string fromEditor = oldEditor, toEditor = getEditorFilePath();
            std::string fromJson = oldJson, toJson = getFilePathCustomExtension("json");
            files()->renameFile(fromEditor, toEditor);
            files()->renameFile(fromJson, toJson);
            NativeInterface::syncFile(fromEditor);
            NativeInterface::syncFile(toEditor);
            NativeInterface::syncFile(fromJson);
            NativeInterface::syncFile(toJson);
        }
    }
    return true;
}

void BTData::removeFile() {
    files()->removeFile(path);
    NativeInterface::syncFile(path);
    if (hasDrawingCompanions()) {
        std::string editor = getEditorFilePath();
        std::string json = getFilePathCustomExtension("json");
        files()->removeFile(editor);
        NativeInterface::syncFile(editor);
        files()->removeFile(json);
        NativeInterface::syncFile(json);
    }
}

} // namespace btframework
