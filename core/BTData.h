#pragma once
// One data set: the records of one instrument, kept as a list of record lines
// and stored as one CSV data file written whole through the host.
//
// Measurement data file (UTF-8, CR LF, no quoting):
//   modelName,serialNo,address
//   FileComment,<comment>
//   No,<column header>
//   1,<record>
//   2,<record> ...
// A model that writes the body itself (ModelDelegate::flashData) writes lines 3
// and on. Drawing data files have the fixed header line
// "No,Model,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,"
// and label each record with its box ("'<picture>-<box>", the boxes as the
// drawing file beside the data set holds them); a record past the last box,
// and every record of a drawing without pictures, is labelled by its number,
// so every record is written. A ".mrv2" file is
// only counted: every line after the first "[DATA]" line is one result.
//
// Saving: the whole file is written on every save, through the host. When only
// records were appended since the last save (the same lines 1 to 3, the
// earlier records as written), the text is the last one written plus the new
// record lines, byte for byte what building it anew gives; otherwise it is
// built anew. Whether the write arrived is told by the file's size, its last
// bytes and its identity (a replaced file), not by reading it back; and what
// reading it back would give (time stamp, size, serial number, address,
// comment, record count) is taken from the text just written, only its new
// lines being read. After a failed write the set is stale, and the next
// question about it reads the file. A host that writes on the write queue
// (engine::WriteQueue) returns before the disk's syncs: the save then takes
// the time stamp from the clock, and the write's result comes when it lands
// (the failure notice, and the set turns stale); a rename waits for it, as
// it removes the old file only once the new one is on disk. Main thread only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/BTDataRipository.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"

namespace btframework {

class BTData : public engine::Ref {
public:
    static constexpr const char* DRAWING_HEADER =
        "No,Model,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,";

    static BTData* create(std::string& modelID, std::string& modelName, std::string& fileName,
                          std::string& storageRoot);
    bool init(std::string& modelID, std::string& modelName, std::string& fileName, std::string& storageRoot);

    ~BTData() override;

    virtual std::string getModelID();
    virtual std::string getModelName();
    // The file name with its extension.
    virtual std::string getName();
    virtual std::string getSerialNo();
    virtual std::string getAddress();
    // Fills the file's time stamp and size (each pointer may be null); returns
    // the time stamp as "%d/%02d/%02d %02d:%02d:%02d".
    virtual std::string getFileInfo(tm* time, long* size);
    virtual std::string getComment();
    virtual std::string getCsvFilePath();
    // folder + baseName + "." + ext
    virtual std::string getFilePathCustomExtension(std::string ext);
    virtual std::string getEditorFilePath();
    // Renames the data set and sets its comment. The file is written under the
    // new name first; the old file is removed only once the new one is on disk.
    // False, with nothing changed, for a name that is not a plain file name, a
    // name that another file already has, or a write that did not reach the disk.
    virtual bool setName(const std::string& fileName, const std::string& comment);
    // Record lines in the file at the last read; -1 for a ".mrv2" file.
    virtual int64_t getRecordCount();
    // Sets both and writes the file.
    virtual void setDeviceInfo(std::string& serialNo, std::string& address);
    virtual BTDataRipository* getRepogitory();
    virtual void setModelName(const std::string& modelName);
    virtual void setDrawing(bool drawing);
    virtual void setTemplate(bool isTemplate);
    virtual bool isDrawing();
    virtual bool isTemplate();
    virtual bool isMrv2();
    // Writes the whole file. False when the write did not reach the disk (the
    // file does not hold what was written); true when written, or when there
    // was nothing to write (a new set without comment and records). With a
    // host that queues its writes, true once handed over: a failure is told
    // when the write lands (the failure notice; the set turns stale).
    virtual bool flash();
    // flash(), waiting for the write to land: false when it did not.
    bool flashToDisk();
    // Waits until the last save's write has landed: false when it did not
    // reach the disk, true when it did or when there was nothing to write.
    bool lastSaveLanded();
    // Reads the file again, replacing the records in memory.
    virtual void load();
    // Appends empty records until the set holds count (the records of the
    // file not read yet are read first) and writes the file when it added
    // any. False when that write failed.
    bool padRecords(std::size_t count);
    virtual void removeFile();
    // The last read found a non-empty file.
    virtual bool exists();
    // A drawing data set, or one with a drawing saved beside it (its drawing
    // file exists): a model's data set drawn on from the measuring screen.
    bool hasDrawing();

    // True when a folder is a drawing-templates folder (its last folder name
    // contains "template"). A data set is a template when its data folder is
    // one: either its storage root is, or its model id names such a folder.
    static bool isTemplateRoot(const std::string& root);
    // True for a name that can stand as a file in a data folder: not empty, no
    // "/" or "\", not "." or "..".
    static bool isPlainFileName(const std::string& name);

    BTData() = default;

protected:
    void refresh(bool force);
    void flashDrawing();
    void refreshDrawing(bool force);
    void refreshMrv2(bool force);

    BTDataRipository records;
    bool stale = true;
    bool drawing = false;
    bool isTemplateData = false;
    std::string storageRoot;
    std::string path;
    std::string modelID;
    std::string modelName;
    std::string fileName;
    std::string folder;
    std::string baseName;
    std::string serialNo;
    std::string address;
    tm fileTime{};
    std::string comment;
    std::string header;
    int64_t recordCount = 0;
    int64_t fileSize = 0;
    bool mrv2 = false;

private:
    enum class WriteResult { Written, Skipped, Failed };

    // The text a measurement save last wrote, and what it was built from,
    // for the next save to append to.
    struct WrittenText {
        bool valid = false;
        std::string modelName, serialNo, address, comment, header;
        std::string text;
        std::size_t headSize = 0; // lines 1 to 3
        // Where each record's text lies in text (after its number and ",").
        std::vector<std::pair<std::size_t, std::size_t>> records;
        // Reading text: the record lines, and whether a NUL byte ended the reading.
        int64_t recordCount = 0;
        bool cut = false;
    };

    WriteResult writeMeasurementFile();
    WriteResult writeDrawingFile();
    std::string instrumentAndCommentLines();
    // How many records, from the first, are still as the last save wrote them.
    std::size_t keptRecords();
    // Hands text to the host and, when it arrived, takes what reading it back
    // gives: all of it, or with append only the lines from unread on.
    WriteResult writeFile(const std::string& text, bool drawingFile, bool append, std::size_t unread = 0);
    bool reachedFile(const std::string& text, const engine::FileUtils::Stamp& before);
    // The state after text was written (queued: its write is still on the write queue).
    void takeWritten(const std::string& text, bool drawingFile, bool append, std::size_t unread, bool queued);
    // Shared by the readers: time stamp, whole file, size; recordCount := 0.
    // False when the file is unreadable or empty.
    bool readFileText(std::string& content);
    // Reads lines as the data file reader does (trimmed; from the start of a
    // file: after a byte-order mark). True when a NUL byte ended the text.
    bool readLines(std::string_view text, bool fromStart, bool force, bool drawingFile);
    // One trimmed line; index 0 is a file's first line.
    void takeLine(std::string_view line, std::size_t index, bool force, bool drawingFile);
    // The comment rules shared by the measurement and drawing readers; true
    // when the line was a comment line.
    bool takeCommentLine(std::string_view line);
    void takeRecordLine(std::string_view line, bool force);
    // The reader of measurement and drawing data files.
    void readDataFile(bool force, bool drawingFile);
    void computeBaseName();
    // The data folder for the current flags and root.
    std::string dataFolder();
    bool hasDrawingCompanions();

    WriteResult lastWrite_ = WriteResult::Skipped;
    // Set (on the write queue's thread) when a queued save did not land.
    std::shared_ptr<std::atomic<bool>> landingFailed_ = std::make_shared<std::atomic<bool>>(false);
    // The last save's write while it is queued: set (on the write queue's
    // thread) to whether it landed; null for a write done at once.
    std::shared_ptr<std::atomic<bool>> lastLanded_;
    // Set while a save must tell whether it reached the disk (a rename).
    bool mustReachDisk_ = false;
    WrittenText written_;
};

} // namespace btframework
