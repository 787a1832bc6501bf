#include "core/BTData.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/DrawingViews.h"
#include "core/ModelManager.h"
#include "core/NativeInterface.h"
#include "core/StringUtils.h"
#include "core/WriteFailureNotice.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/WriteQueue.h"

namespace btframework {

namespace {

const char* const CRLF = "\r\n";

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A line break inside a comment or a record would split its line for the
// reader; it is written as a blank instead.
void appendOneLine(std::string& out, const std::string& text) { StringUtils::appendOneLine(out, text); }
std::string oneLine(const std::string& text) { return StringUtils::oneLine(text); }

// The column-header lines of a data file: "No," and the header, or a header
// row of a model-written body ("No.," ...). Record lines start with their
// number, so a record that holds "No," elsewhere is still a record.
bool isHeaderLine(std::string_view line) { return line.starts_with("No,") || line.starts_with("No.,"); }

// A line as the reader sees it: trimmed at both ends of StringUtils::TRIM_CHARS.
std::string_view trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(StringUtils::TRIM_CHARS);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(StringUtils::TRIM_CHARS) - first + 1);
}

// A record line as the writer numbers it: one or two digits, then ",", within
// the first three characters.
bool isNumberedRecordLine(std::string_view line) {
    auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
    return digit(0) && ((line.size() > 1 && line[1] == ',') || (digit(1) && line.size() > 2 && line[2] == ','));
}

std::string lastFolderName(const std::string& folderPath) {
    std::string p = folderPath;
    while (!p.empty() && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

// True when line is what a record was written as: the record itself but for
// its line breaks and NULs (see oneLine).
bool writtenAs(const std::string& record, std::string_view line) {
    if (record.size() == line.size() && std::memcmp(record.data(), line.data(), line.size()) == 0) return true;
    return oneLine(record) == line;
}

} // namespace

BTData* BTData::create(std::string& modelID, std::string& modelName, std::string& fileName, std::string& storageRoot) {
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
    setDrawing(false); // sets folder and path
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
bool BTData::hasDrawing() { return isDrawing() || files()->isFileExist(getFilePathCustomExtension("json")); }
void BTData::load() { refresh(true); }

bool BTData::padRecords(std::size_t count) {
    if (records.size() >= count) return true;
    // Records on disk but never read would be written over.
    if (static_cast<int64_t>(records.size()) < getRecordCount()) load();
    if (records.size() >= count) return true;
    records.resize(count);
    return flash();
}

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
    lastWrite_ = (isDrawing() || isTemplate()) ? writeDrawingFile() : writeMeasurementFile();
    return lastWrite_ != WriteResult::Failed;
}

bool BTData::flashToDisk() {
    mustReachDisk_ = true;
    const bool written = flash();
    mustReachDisk_ = false;
    return written;
}

bool BTData::lastSaveLanded() {
    if (lastWrite_ != WriteResult::Written) return lastWrite_ == WriteResult::Skipped;
    if (!lastLanded_) return true;
    // Its result is told before the write counts as landed.
    engine::WriteQueue::getInstance().join(path);
    return lastLanded_->load();
}

std::string BTData::instrumentAndCommentLines() {
    return modelName + "," + serialNo + "," + address + CRLF + "FileComment," + oneLine(comment) + CRLF;
}

BTData::WriteResult BTData::writeMeasurementFile() {
    std::string key = modelName;
    ModelDelegate* model = ModelManager::getModel(key);
    if (getComment().empty() && records.empty() && fileSize == 0 && !isDrawing()) return WriteResult::Skipped;
    if (header.empty() && model) header = model->header;

    std::ostringstream out;
    out << instrumentAndCommentLines();
    if (model && model->flashData(&out, &records)) {
        written_ = {};
        return writeFile(out.str(), false, false);
    }
    // Lines 1 to 3 and whatever a model wrote before it declined the body.
    out << "No," << header << CRLF;
    std::string head = out.str();

    const bool sameHead = written_.valid && written_.modelName == modelName && written_.serialNo == serialNo &&
                          written_.address == address && written_.comment == comment && written_.header == header &&
                          written_.text.compare(0, written_.headSize, head) == 0 && head.size() == written_.headSize;
    const std::size_t kept = sameHead ? keptRecords() : 0;
    const bool append = sameHead && kept == written_.records.size();
    if (sameHead && !append) {
        // Records changed from kept on: the text up to them stays, the rest is built again.
        const std::size_t lineStart = written_.records[kept].first - std::to_string(kept + 1).size() - 1;
        written_.text.resize(lineStart);
        written_.records.resize(kept);
    } else if (!append) {
        written_ = {};
        written_.modelName = modelName;
        written_.serialNo = serialNo;
        written_.address = address;
        written_.comment = comment;
        written_.header = header;
        written_.text = std::move(head);
        written_.headSize = written_.text.size();
    }
    const std::size_t unread = append ? written_.text.size() : 0;
    for (std::size_t i = written_.records.size(); i < records.size(); ++i) {
        std::string& text = written_.text;
        text += std::to_string(i + 1);
        text += ',';
        const std::size_t begin = text.size();
        appendOneLine(text, records[i]);
        written_.records.emplace_back(begin, text.size() - begin);
        text += CRLF;
    }
    written_.valid = true;
    WriteResult result = writeFile(written_.text, false, append, unread);
    if (result != WriteResult::Written) written_ = {};
    return result;
}

std::size_t BTData::keptRecords() {
    const std::size_t n = std::min(records.size(), written_.records.size());
    const std::string_view text = written_.text;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [begin, size] = written_.records[i];
        if (!writtenAs(records[i], text.substr(begin, size))) return i;
    }
    return n;
}

void BTData::flashDrawing() { lastWrite_ = writeDrawingFile(); }

BTData::WriteResult BTData::writeDrawingFile() {
    if (getComment().empty() && records.empty() && fileSize == 0 && !isDrawing()) return WriteResult::Skipped;

    std::ostringstream out;
    out << instrumentAndCommentLines();
    out << DRAWING_HEADER << CRLF;

    // The drawing's own boxes, from its file beside the data set: the n-th
    // record belongs to the n-th box counted across the pictures.
    std::vector<int> boxes;
    if (DrawingViews* views = DrawingViews::getInstance())
        boxes = views->getStoredBoxCounts(getFilePathCustomExtension("json"));
    size_t next = 0;
    for (size_t picture = 0; picture < boxes.size() && next < records.size(); ++picture) {
        for (int box = 1; box <= boxes[picture] && next < records.size(); ++box) {
            out << StringUtils::format("'%d-%d", static_cast<int>(picture) + 1, box) << "," << oneLine(records[next++])
                << CRLF;
        }
    }
    // Records without a box (all of them without pictures) keep their number
    // as label: every record is written.
    for (; next < records.size(); ++next) out << next + 1 << "," << oneLine(records[next]) << CRLF;
    written_ = {};
    return writeFile(out.str(), true, false);
}

bool BTData::reachedFile(const std::string& text, const engine::FileUtils::Stamp& before) {
    const engine::FileUtils::Stamp after = files()->getFileStamp(path);
    if (after.size != static_cast<long long>(text.size())) return false;
    // The end of the file is the part that differs after an append.
    const std::size_t tail = std::min<std::size_t>(text.size(), 4096);
    const std::string end = files()->getStringFromFile(path, after.size - static_cast<long long>(tail), tail);
    if (std::string_view(text).substr(text.size() - tail) != end) return false;
    // A new or rewritten file holds the write; one that seems untouched is compared whole.
    return after != before || files()->getStringFromFile(path) == text;
}

BTData::WriteResult BTData::writeFile(const std::string& text, bool drawingFile, bool append, std::size_t unread) {
    engine::WriteQueue& writes = engine::WriteQueue::getInstance();
    // The stamp is taken without waiting for an earlier save still on its way.
    const bool earlierPending = writes.isPending(path);
    const engine::FileUtils::Stamp before =
        earlierPending && !mustReachDisk_ ? engine::FileUtils::Stamp{} : files()->getFileStamp(path);
    NativeInterface::writeToFile(text, path);
    // A host that writes on the write queue tells the result once the file
    // landed: the failure notice then, and the next read shows the file.
    const std::shared_ptr<std::atomic<bool>> failed = landingFailed_;
    const auto landed = std::make_shared<std::atomic<bool>>(false);
    const bool queued =
        !mustReachDisk_ && writes.whenWritten(path, [failed, landed, target = path](bool ok, const std::string&) {
            landed->store(ok);
            if (ok) {
                WriteFailureNotice::succeeded(WriteFailureNotice::Kind::SAVE);
            } else {
                failed->store(true);
                WriteFailureNotice::failed(WriteFailureNotice::Kind::SAVE, target);
            }
        });
    lastLanded_ = queued ? landed : nullptr;
    if (queued) {
        takeWritten(text, drawingFile, append, unread, true);
        return WriteResult::Written;
    }
    // The host reports nothing: the file's size, end and identity tell whether the write arrived.
    if (!reachedFile(text, before)) {
        WriteFailureNotice::failed(WriteFailureNotice::Kind::SAVE, path);
        stale = true;
        refresh(false);
        return WriteResult::Failed;
    }
    WriteFailureNotice::succeeded(WriteFailureNotice::Kind::SAVE);
    takeWritten(text, drawingFile, append, unread, false);
    return WriteResult::Written;
}

void BTData::takeWritten(const std::string& text, bool drawingFile, bool append, std::size_t unread, bool queued) {
    // What reading the file back would give, from the text just written: the
    // time stamp and size, and the lines not read before.
    if (mrv2) {
        stale = true;
        refresh(false);
        return;
    }
    if (queued) {
        // The file's time is the time of the save (the host's would wait for the disk).
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &fileTime);
    } else {
        NativeInterface::getTimestamp(path, &fileTime);
    }
    fileSize = static_cast<int64_t>(text.size());
    if (append) {
        // The reader stops at a NUL byte: lines after one are not read.
        recordCount = written_.recordCount;
        if (!written_.cut) written_.cut = readLines(std::string_view(text).substr(unread), false, false, false);
    } else {
        recordCount = 0;
        written_.cut = readLines(text, true, false, drawingFile);
    }
    written_.recordCount = recordCount;
    stale = false;
}

// --- reading ---

bool BTData::readFileText(std::string& content) {
    recordCount = 0;
    NativeInterface::getTimestamp(path, &fileTime);
    content = files()->getStringFromFile(path);
    if (content.empty()) return false;
    fileSize = static_cast<int64_t>(content.size());
    return true;
}

bool BTData::readLines(std::string_view text, bool fromStart, bool force, bool drawingFile) {
    // Cut as the reader does: after a byte-order mark, up to a NUL, at LF.
    std::size_t begin = 0;
    if (fromStart && text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") begin = 3;
    std::size_t end = text.find('\0', begin);
    const bool cut = end != std::string_view::npos;
    if (!cut) end = text.size();
    std::size_t index = fromStart ? 0 : 1;
    while (begin < end) {
        std::size_t lf = text.find('\n', begin);
        if (lf == std::string_view::npos || lf > end) lf = end;
        takeLine(trimmed(text.substr(begin, lf - begin)), index++, force, drawingFile);
        begin = lf + 1;
    }
    return cut;
}

bool BTData::takeCommentLine(std::string_view line) {
    // The drawing editor's comment line ('[{"fileComment":...'). A numbered
    // record line ("1,x" or "12,") is never one: the record is text of the
    // instrument or the user, and would otherwise be read back as the comment
    // once renumbering brings "fileComment" to the fourth character.
    // "fileComment" cannot overlap itself, so its first place is 3 when it stands at 3.
    if (line.size() > 10 && line.substr(3, 11) == "fileComment" && !isNumberedRecordLine(line)) {
        if (line.size() < 17) {
            comment.clear();
        } else {
            auto image = line.find("originalImage");
            size_t end = image == std::string_view::npos ? line.size() : (image >= 2 ? image - 2 : 0);
            comment = end > 16 ? std::string(trimmed(line.substr(16, end - 16))) : "";
        }
        return true;
    }
    if (line.size() > 11 && line.starts_with("FileComment,")) {
        comment = std::string(trimmed(line.substr(12)));
        return true;
    }
    return false;
}

void BTData::takeRecordLine(std::string_view line, bool force) {
    if (isHeaderLine(line)) return;
    auto comma = line.find(',');
    if (comma == std::string_view::npos) return;
    ++recordCount;
    if (force) records.emplace_back(line.substr(comma + 1));
}

void BTData::takeLine(std::string_view line, std::size_t index, bool force, bool drawingFile) {
    // The instrument line: a drawing file's first line, which names the
    // model; in a measurement file a line that begins with the model name.
    bool instrumentLine =
        drawingFile ? index == 0 : (modelName.empty() || line.starts_with(std::string_view(modelName.c_str())));
    if (instrumentLine) {
        std::vector<std::string> parts;
        StringUtils::split(std::string(line), ",", parts);
        if (drawingFile && !parts.empty()) modelName = parts[0];
        if (parts.size() > 1) serialNo = parts[1];
        if (parts.size() > 2) address = parts[2];
        return;
    }
    if (takeCommentLine(line)) return;
    takeRecordLine(line, force);
}

void BTData::refresh(bool force) {
    if (landingFailed_->exchange(false)) {
        // A queued save did not land: the file holds what it held, and the next save writes it all.
        stale = true;
        written_ = {};
    }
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
    std::string content;
    if (!readFileText(content)) return;
    readLines(content, true, force, drawingFile);
    stale = false;
}

void BTData::refreshMrv2(bool force) {
    if (!stale && !force) return;
    std::string content;
    if (!readFileText(content)) return;
    bool counting = false;
    for (std::string line : StringUtils::splitFileLines(content, true)) {
        line = StringUtils::trim(line, StringUtils::TRIM_CHARS);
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
        // The old file goes only once the new one is known to be on disk.
        flashToDisk();
        const bool safe = lastWrite_ == WriteResult::Written || (lastWrite_ == WriteResult::Skipped && !oldFileOnDisk);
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
