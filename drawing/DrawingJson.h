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
// and atomically (the previous file stands until the new one is complete);
// the host sync follows every attempt, and a failed write is reported.
//
// Pictures: the files carry pictures as Base64. A picture decoded on load is
// remembered with its file's size and time stamp; saving it again while the
// file is unchanged writes the text as loaded instead of asking the host to
// encode it anew (each JPEG encoding loses quality).

#include <cstdint>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "drawing/DrawingParam.h"

namespace drawing {

class DrawingFileItemValue;
class DrawingFileItemMeas;

class KeptPicture {
public:
    // Decodes the text into path through the host and remembers it.
    void decode(const std::string& base64, const std::string& path);
    // The Base64 of the file at path: as loaded when unchanged, else the host's encoding.
    std::string encode(const std::string& path, bool jpeg) const;
    bool holds(const std::string& path) const;

private:
    std::string path_;
    std::string base64_;
    std::uintmax_t size_ = 0;
    std::int64_t stamp_ = 0;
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
    // The box of an object (parameter text empty, other fields default).
    static DrawingFileItemMeas* readMeas(const Value& object);

    // Reads and parses the file; false (with the "parse error:" log line)
    // when it is missing, empty, malformed, or its root is not an array.
    static bool parse(const std::string& path, rapidjson::Document& doc);
    // Writes the text whole and atomically, then syncs; false when the write failed.
    static bool writeFile(const std::string& text, const std::string& path);
    // The writable folder (ends in "/").
    static std::string writablePath();
};

} // namespace drawing
