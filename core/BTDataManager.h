#pragma once
// The process-wide catalogue of everything stored: the data files of every
// registered model, the drawing data files and the reports, as one list of
// data sets, newest first. It also fixes the storage root, the host's
// documents folder + "/OVK-BT/", under which every data folder lies: one per
// model id, "drawing/", "template/" (drawing templates) and "report/".
//
// The temp files of atomic writes (engine::AtomicFile, ".<name>.tmp-XXXXXX")
// are never listed; the ones that a crash left under the storage root are
// removed when the catalogue first fixes the root, at start.

#include <string>
#include <vector>

#include "core/BTData.h"
#include "engine/RefVector.h"

namespace btframework {

class BTDataManager {
public:
    static BTDataManager* getInstance(bool rebuild);
    // Releases the catalogue (process end; tests start afresh with it).
    static void destroyInstance();

    std::string getStorageRoot();
    // Rebuilds the list from the folders when it is out of date.
    void refresh();
    // Rebuilds it now.
    void refreshAll();
    // Lists one data folder into the list.
    void refresh(std::string& modelID, std::string& modelName);

    // With templates: the drawing templates that exist. Without: the data sets
    // that exist, are no templates and whose model id, or else model name,
    // equals the key.
    engine::RefVector<BTData> getDataList(std::string& key, bool templates);
    // One key per kind of data stored, in catalogue order: "report",
    // "drawing", or the model name.
    std::vector<std::string> getModelNameList();
    std::vector<std::string> getModelIDList();
    // The first count data sets that exist and are no templates.
    engine::RefVector<BTData> getRecentDataList(int count);

    // A new data set at the front of the list (named after the model and the
    // local time now unless fileName is given); written once it has content.
    BTData* createData(std::string& modelID, std::string& modelName, std::string& serialNo, std::string& address,
                       std::string fileName, int drawingRows);
    // Appends a data set made elsewhere (a new report) and marks the list for
    // a full rebuild at its next read, which reads every data set again from
    // its store. Until then the list holds this very object, so whatever is
    // set on it later is what the lists hand on.
    void appendData(BTData* data);
    // Removes the data set's file and takes it out of the list; a data set
    // that is not in the list is left alone.
    void deleteData(BTData* data);

    // Newest first; equal times by model id, then comment, then file name.
    static void sort(engine::RefVector<BTData>* list);

private:
    BTDataManager() = default;
    void ensureStorageRoot();
    void setTemplatesMode(bool templates);
    std::string uniqueNewName(const std::string& modelName, const std::string& folder);

    engine::RefVector<BTData> dataList;
    std::string storageRoot;
    bool dirty = true;
    bool templatesMode = false;
    bool rootFromHost_ = false;
};

} // namespace btframework
