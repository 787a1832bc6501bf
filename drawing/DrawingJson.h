#pragma once
// What the editor file and the drawing file share: the reading rules, the
// writer of the common item members and of a box object, whole-file reading
// and writing, and pictures kept as loaded.
//
// Reading rules: members by exact name; a number is read as a double whatever
// its JSON form (missing: 0); "z" only as a JSON integer that fits 32 bits,
// else 1; integers missing read as 0; colour channels are cut to their low
// byte; a missing text reads as empty; anything of another JSON type than
// the writer writes reads as missing.
//
// Writing: compact, floats widened to double and written as reals in the
// shortest form that reads back; ints as integers. A file is written whole
// and atomically through the host (the previous file stands until the new
// one is complete) into a folder that must exist; the host sync follows
// every attempt. A host that writes on the write queue (engine::WriteQueue)
// returns before the disk's syncs: until the write lands, parse() takes its
// text and other readers of the path wait for it; its result is told when
// it lands (the failure notice). Otherwise a failed write is reported at once.
//
// Pictures: the files carry pictures as Base64. Each load decodes them into
// scratch files of its own (scratchPath: a number per load in the name, so a
// later load never overwrites, or is shown from the cached texture of, an
// earlier one's picture). A text that gives no picture leaves no file and an
// empty path, never the picture of an earlier load. A decoded picture is
// remembered with its file's size and time stamp; saving it again while the
// file is unchanged writes the text as loaded instead of asking the host to
// encode it anew (each JPEG encoding loses quality). The scratch file goes
// with the last copy of the KeptPicture that decoded it. A load that only
// changes numbers keeps a picture as its text alone (keep()): no scratch
// file, and saving with the path still empty writes the text as loaded.
//
// Numbers: every number read from a file is checked against the range of
// the field it goes into before it is converted (ItemNumbers); an item with
// a number out of range is not loaded, and the file notes a load error for
// that item.

#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "drawing/DrawingParam.h"

namespace drawing {

class DrawingFileItemValue;
class DrawingFileItemMeas;

// How a load treats a file's pictures: decoded into scratch files, or kept as
// their text alone (a change of numbers or colours, which saves them as they
// were without writing any scratch file).
enum class LoadPictures { DECODED, AS_TEXT };

class KeptPicture {
public:
    // Decodes the text into path through the host (whatever stood there is
    // removed first) and remembers it; false, with no file at path, when the
    // text gives no picture. Taken by value, so the kept text itself may be
    // passed.
    bool decode(std::string base64, const std::string& path);
    // Remembers the text without a file (a load that leaves pictures alone).
    void keep(const std::string& base64);
    // The Base64 of the file at path: as loaded when unchanged (or when kept
    // as text and path is still empty), else the host's encoding.
    std::string encode(const std::string& path, bool jpeg) const;
    bool holds(const std::string& path) const;
    // The Base64 text remembered (empty when none).
    const std::string& keptText() const { return base64_; }

private:
    struct Scratch {
        std::string path;
        ~Scratch();
    };
    std::shared_ptr<const Scratch> scratch_;
    std::string base64_;
    std::uintmax_t size_ = 0;
    std::int64_t stamp_ = 0;
};

// The numbers of one JSON object, each checked before conversion; the first
// member out of range is kept (and further reads of it give 0).
class ItemNumbers {
public:
    explicit ItemNumbers(const rapidjson::Value& object) : object_(object) {}
    // A number within the range of a float (missing or not a number: 0).
    float real(const char* name);
    // A size: truncated toward zero, within the range of a 32-bit int.
    float whole(const char* name);
    // Marks the object as out of range in `name` (kept when the first).
    void fail(const std::string& name) {
        if (bad_.empty()) bad_ = name;
    }
    bool ok() const { return bad_.empty(); }
    // The member out of range ("width"), empty when all were in range.
    const std::string& bad() const { return bad_; }

private:
    const rapidjson::Value& object_;
    std::string bad_;
};

class DrawingJson {
public:
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
    using Value = rapidjson::Value;

    static double number(const Value& object, const char* name);
    static int integer(const Value& object, const char* name);
    static int zOrder(const Value& object);
    static std::string text(const Value& object, const char* name);
    static engine::Color3B color3(const Value& object, const char* name);
    static const Value* array(const Value& object, const char* name);

    static void writeCommon(Writer& w, const DrawingFileItemValue& item);
    static void writeColor3(Writer& w, const char* name, const engine::Color3B& color);
    // A box object, the same in both files: common members, "no", "text"
    // (always empty), "fontSize", "fontColor".
    static void writeMeas(Writer& w, const DrawingFileItemMeas& meas);
    // The box of an object (parameter text empty, other fields default);
    // null, with the member out of range in `bad`, when a number does not fit.
    static DrawingFileItemMeas* readMeas(const Value& object, std::string& bad);
    // The text of a load error for item `index` of kind `kind` in view `view`.
    static std::string itemError(int view, const char* kind, int index, const std::string& bad);
    // A scratch file of the writable folder for one load: <stem><number>"-"<load>".jpeg".
    static std::string scratchPath(const std::string& stem, const std::string& number, unsigned load);
    // A new number for each load.
    static unsigned nextLoad();
    // Decodes Base64 into a picture file at path through the host, after
    // removing whatever stood there; false, with no file, when nothing was written.
    static bool decodeInto(const std::string& base64, const std::string& path);

    // Reads and parses the file (while a write of it is on the write queue,
    // that write's text, without waiting for the disk); false (with the
    // "parse error:" log line) when it is missing, empty, malformed, or its
    // root is not an array.
    static bool parse(const std::string& path, rapidjson::Document& doc);
    // Writes the text whole and atomically, then syncs; false when the write
    // failed (or, on the write queue, is known to fail: its folder is missing).
    // `written`, when given, gets a number for this write of path (0 on failure).
    static bool writeFile(std::string text, const std::string& path, std::uint64_t* written = nullptr);
    // True while path still holds write `written`: no later write of it through
    // here, none failed, and once landed the file on disk is the one it left
    // (same identity, size and time stamp: not replaced, renamed or changed).
    static bool holdsWrite(const std::string& path, std::uint64_t written);
    // A number for the content a parse of path about to follow reads, kept
    // like a write's: holdsWrite(path, number) stays true until a later write
    // of it through here or a change of the file on disk. 0 when the file is
    // not there (and no write of it is on its way).
    static std::uint64_t markRead(const std::string& path);
    // The writable folder (ends in "/").
    static std::string writablePath();
};

} // namespace drawing
