/*
 * Builds and keeps the sorted catalogue of data sets by listing the folders under one storage root
 * and wrapping each accepted file in a BTData. The catalogue holds either templates or ordinary
 * data at a time, and the mode and a dirty flag are shared by the methods here. Queries such as
 * getDataList() first choose the mode, then call refresh(), which rescans when the flag is set,
 * then filter the result. The storage root must be settled before a scan, so getInstance() sees to
 * it first.
 */
#include "core/BTDataManager.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "core/ModelManager.h"
#include "core/NativeInterface.h"
#include "core/ReportStore.h"
#include "core/StringUtils.h"
#include "engine/AtomicFile.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace btframework {

namespace {

// Handing out the static pointer by reference lets getInstance() fill it and destroyInstance()
// empty it; a later getInstance() then starts with a new catalogue.
std::unique_ptr<BTDataManager>& holder() {
    static std::unique_ptr<BTDataManager> instance;
    return instance;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Distinct texts in order of first appearance.
void addOnce(std::vector<std::string>& list, const std::string& key) {
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

} // namespace

// The root is checked on every call, because the host may become ready only after the first one.
// The rebuild argument does not force a scan: refresh() returns at once while the catalogue is not
// dirty.
BTDataManager* BTDataManager::getInstance(bool rebuild) {
    auto& instance = holder();
    if (!instance) instance.reset(new BTDataManager());
    instance->ensureStorageRoot();
    if (rebuild) instance->refresh();
    return instance.get();
}

void BTDataManager::destroyInstance() { holder().reset(); }

void BTDataManager::ensureStorageRoot() {
    if (rootFromHost_) return;
    std::string documents = NativeInterface::getDocumentDirectory();
    if (documents.empty()) {
        // The host is not ready: use the bare root for now and ask again on the
        // next call instead of keeping a wrong root for the whole run.
        if (storageRoot.empty()) storageRoot = "/OVK-BT/";
        return;
    }
    storageRoot = documents + "/OVK-BT/";
    rootFromHost_ = true;
    // Whatever was listed under the bare root is out of date once the root changes.
    dirty = true;
    // Temp files of saves that a crash cut short. Nothing writes yet: the
    // catalogue is made at start, before any data set is saved.
    if (std::size_t stale = engine::AtomicFile::removeStale(storageRoot, true)) {
        engine::log("BTDataManager: removed %zu temp files of unfinished saves", stale);
    }
}

std::string BTDataManager::getStorageRoot() { return storageRoot; }

void BTDataManager::setTemplatesMode(bool templates) {
    // Asking for templates marks the catalogue dirty even when it already holds them, so each
    // template query rescans the folder. Ordinary data is rescanned only on a change of mode or
    // when something else set the flag.
    if (templates || templatesMode != templates) dirty = true;
    templatesMode = templates;
}

// The new list is gathered folder by folder, with the reports added before the sort so that they
// are ordered together with the rest.
void BTDataManager::refresh() {
    if (!dirty) return;
    dataList.clear();
    if (templatesMode) {
        std::string id = "template", name = "*";
        refresh(id, name);
    } else {
        for (ModelDelegate* model : ModelManager::getModels()) refresh(model->modelID, model->modelName);
        std::string id = "drawing", name = "*";
        refresh(id, name);
        ReportStore::getInstance()->getReportDataList(&dataList);
    }
    sort(&dataList);
    dirty = false;
}

void BTDataManager::refreshAll() {
    dirty = true;
    refresh();
}

// Adds one folder's files to dataList without clearing it, creating the folder when it does not
// exist.
void BTDataManager::refresh(std::string& modelID, std::string& modelName) {
    auto* files = engine::FileUtils::getInstance();
    std::string folder = storageRoot + modelID + "/";
    if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    const bool templateFolder = BTData::isTemplateRoot(folder);
    if (templateFolder && !templatesMode) return;
    for (const std::string& entry : files->listFiles(folder)) {
        // An entry must be longer than the folder path and begin with it, so the name cut out next
        // is never empty and name.back() is valid.
        if (entry.size() <= folder.size() || entry.compare(0, folder.size(), folder) != 0) continue;
        std::string name = entry.substr(folder.size());
        if (name.back() == '/') continue; // a subfolder
        // A save in progress, or one a crash cut short: never a data set.
        if (engine::AtomicFile::isTemporaryName(name)) continue;
        // Pictures and drawing files lie beside the drawing data files.
        if (!templatesMode && (contains(name, ".jpg") || contains(name, ".json"))) continue;
        BTData* data = BTData::create(modelID, modelName, name, storageRoot);
        if (!data) continue;
        if (data->isTemplate() == templatesMode) dataList.pushBack(data);
    }
}

engine::RefVector<BTData> BTDataManager::getDataList(std::string& key, bool templates) {
    setTemplatesMode(templates);
    refresh();
    engine::RefVector<BTData> out;
    for (BTData* data : dataList) {
        if (templates) {
            if (data->isTemplate() && data->exists()) out.pushBack(data);
        } else if (!data->isTemplate() && data->exists() &&
                   (data->getModelID() == key || data->getModelName() == key)) {
            out.pushBack(data);
        }
    }
    return out;
}

std::vector<std::string> BTDataManager::getModelNameList() {
    setTemplatesMode(false);
    refresh();
    std::vector<std::string> keys;
    for (BTData* data : dataList) {
        if (data->isTemplate()) continue;
        std::string id = data->getModelID();
        // The drawing folder is scanned with the model name "*", so its id serves as the key
        // instead. getDataList() compares its key with both id and name, so either kind of key
        // finds its data sets.
        addOnce(keys, (id == "report" || id == "drawing") ? id : data->getModelName());
    }
    return keys;
}

std::vector<std::string> BTDataManager::getModelIDList() {
    refresh();
    std::vector<std::string> ids;
    for (BTData* data : dataList) addOnce(ids, data->getModelID());
    return ids;
}

engine::RefVector<BTData> BTDataManager::getRecentDataList(int count) {
    setTemplatesMode(false);
    refresh();
    engine::RefVector<BTData> out;
    for (BTData* data : dataList) {
        // The catalogue is sorted newest first, so the scan can stop once enough are found. A
        // count of zero or less gives an empty list.
        if (static_cast<int>(out.size()) >= count) break;
        if (!data->isTemplate() && data->exists()) out.pushBack(data);
    }
    return out;
}

std::string BTDataManager::uniqueNewName(const std::string& modelName, const std::string& folder) {
    std::tm now = engine::Clock::localTime();
    // The tm fields count years from 1900 and months from 0: year 124, month 2, day 5 at 14:07:09
    // gives "<model>_2024-03-05-14-07-09".
    std::string stem = StringUtils::format("%s_%d-%02d-%02d-%02d-%02d-%02d", modelName.c_str(), now.tm_year + 1900,
                                           now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    auto taken = [&](const std::string& name) {
        std::string p = folder + name;
        if (engine::FileUtils::getInstance()->isFileExist(p)) return true;
        // A new set without comment and records has no file yet, so the names held in memory are
        // checked as well as the disk.
        for (BTData* data : dataList) {
            if (data->getCsvFilePath() == p) return true;
        }
        return false;
    };
    // Two data sets made within one second must not share a file.
    std::string name = stem + ".csv";
    // The first clash gives "<stem>-2.csv", the next "<stem>-3.csv".
    for (int n = 2; taken(name); ++n) name = stem + "-" + std::to_string(n) + ".csv";
    return name;
}

BTData* BTDataManager::createData(std::string& modelID, std::string& modelName, std::string& serialNo,
                                  std::string& address, std::string fileName, int drawingRows) {
    std::string folder = storageRoot + (modelID == "drawing" ? std::string("drawing") : modelID) + "/";
    std::string name = fileName.empty() ? uniqueNewName(modelName, folder) : fileName;
    BTData* data = BTData::create(modelID, modelName, name, storageRoot);
    if (!data) return nullptr;
    data->setDeviceInfo(serialNo, address);
    // Placed in front as the newest, which spares a new sort.
    dataList.insert(0, data);
    if (modelName == "drawing") {
        for (int i = 0; i < drawingRows; ++i) data->getRepogitory()->push_back(",");
    }
    data->flash();
    return data;
}

void BTDataManager::appendData(BTData* data) {
    if (!data) return;
    dataList.pushBack(data);
    // The entry is at the end, out of order, until the next refresh() rebuilds the list from the
    // folders.
    dirty = true;
}

void BTDataManager::deleteData(BTData* data) {
    if (!data || !dataList.contains(data)) return;
    // This extra reference keeps the object alive while the list drops its own, since the loop
    // still compares against the pointer.
    data->retain();
    data->removeFile();
    while (dataList.contains(data)) dataList.eraseObject(data);
    data->release();
}

void BTDataManager::sort(engine::RefVector<BTData>* list) {
    if (!list || list->size() < 2) return;
    struct Key {
        std::tuple<int, int, int, int, int, int> time;
        std::string modelID, comment, name;
    };
    // Keys are taken once per data set, not at every comparison. The plain pointers stay valid
    // because the old list holds its references until it is replaced at the end.
    std::vector<std::pair<Key, BTData*>> keyed;
    keyed.reserve(list->size());
    for (BTData* data : *list) {
        tm t{};
        data->getFileInfo(&t, nullptr);
        keyed.push_back({{{t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec},
                          data->getModelID(),
                          data->getComment(),
                          data->getName()},
                         data});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Tuples compare from the year down to the second, so the 5th at 10:00 comes before the
        // 4th at 23:59. Equal times fall back to id, comment and name in ascending order.
        if (a.first.time != b.first.time) return a.first.time > b.first.time; // newer first
        return std::tie(a.first.modelID, a.first.comment, a.first.name) <
               std::tie(b.first.modelID, b.first.comment, b.first.name);
    });
    // Rebuild the list in the new order; each entry keeps its one reference.
    engine::RefVector<BTData> sorted;
    for (auto& k : keyed) sorted.pushBack(k.second);
    *list = std::move(sorted);
}

} // namespace btframework
