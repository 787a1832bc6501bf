#include "drawing/DrawingJson.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <rapidjson/error/en.h>

#include "core/DrawViewNativeInterface.h"
#include "core/NativeInterface.h"
#include "core/WriteFailureNotice.h"
#include "drawing/DrawingFileItemValue.h"
#include "engine/FileUtils.h"
#include "engine/WriteQueue.h"

namespace drawing {

using btframework::DrawViewNativeInterface;

namespace {
// Files are looked at through FileUtils, which waits for their pending writes.
engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

bool fileStamp(const std::string& path, std::uintmax_t& size, std::int64_t& stamp) {
    const engine::FileUtils::Stamp now = files()->getFileStamp(path);
    if (now.size < 0) return false;
    size = static_cast<std::uintmax_t>(now.size);
    stamp = now.modifiedNs;
    return true;
}
} // namespace

KeptPicture::Scratch::~Scratch() { files()->removeFile(path); }

bool DrawingJson::decodeInto(const std::string& base64, const std::string& path) {
    files()->removeFile(path);
    if (!base64.empty()) DrawViewNativeInterface::decodeByBase64(base64, path);
    if (files()->getFileSize(path) > 0) return true;
    files()->removeFile(path);
    return false;
}

bool KeptPicture::decode(std::string base64, const std::string& path) {
    scratch_.reset();
    base64_.clear();
    if (!DrawingJson::decodeInto(base64, path) || !fileStamp(path, size_, stamp_)) return false;
    scratch_.reset(new Scratch{path}); // made in place: a temporary's end would remove the file
    base64_ = std::move(base64);
    return true;
}

// Keeps the text with no file behind it; encode then returns it for an empty path.
void KeptPicture::keep(const std::string& base64) {
    scratch_.reset();
    base64_ = base64;
}

// True only for the decoded file itself with size and modification time unchanged, so an edited
// picture is encoded afresh.
bool KeptPicture::holds(const std::string& path) const {
    if (!scratch_ || path != scratch_->path) return false;
    std::uintmax_t size = 0;
    std::int64_t stamp = 0;
    return fileStamp(path, size, stamp) && size == size_ && stamp == stamp_;
}

std::string KeptPicture::encode(const std::string& path, bool jpeg) const {
    // An untouched picture goes back as the text it came from, without another round of
    // compression; jpeg has no say in this case.
    if (holds(path) || (path.empty() && !scratch_ && !base64_.empty())) return base64_;
    return jpeg ? DrawViewNativeInterface::encodeToJpegBase64(path) : DrawViewNativeInterface::encodeToPngBase64(path);
}

// A value that does not fit a float yields 0 and is noted; only the first such name is kept.
// Callers read all fields, then check once. A missing field is a plain 0, not an error.
float ItemNumbers::real(const char* name) {
    const double v = DrawingJson::number(object_, name);
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        if (bad_.empty()) bad_ = name;
        return 0;
    }
    return static_cast<float>(v);
}

// Drops the fraction: 12.9 gives 12. 2147483647 is refused, because as a float it rounds up to
// 2147483648, which no longer fits an int.
float ItemNumbers::whole(const char* name) {
    const double v = std::trunc(DrawingJson::number(object_, name));
    // Checked as the float the adders truncate to int, so that conversion is defined.
    const float f = std::isfinite(v) && std::fabs(v) < 4294967296.0 ? static_cast<float>(v) : INFINITY;
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) {
        if (bad_.empty()) bad_ = name;
        return 0;
    }
    return f;
}

double DrawingJson::number(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return 0;
    return it->value.GetDouble();
}

int DrawingJson::integer(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    // IsInt refuses numbers written with a fraction, so 3.0 reads as 0 here though number() would
    // give 3.
    if (it == object.MemberEnd() || !it->value.IsInt()) return 0;
    return it->value.GetInt();
}

// The fallback is 1, unlike the 0 of integer().
int DrawingJson::zOrder(const Value& object) {
    auto it = object.FindMember("z");
    if (it == object.MemberEnd() || !it->value.IsInt()) return 1;
    return it->value.GetInt();
}

std::string DrawingJson::text(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
    // Built with the length, so text containing a zero character is not cut short.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

engine::Color3B DrawingJson::color3(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsObject()) return engine::Color3B(0, 0, 0);
    const Value& c = it->value;
    // The casts keep the low eight bits: 300 becomes 44.
    return engine::Color3B(static_cast<uint8_t>(integer(c, "r")), static_cast<uint8_t>(integer(c, "g")),
                           static_cast<uint8_t>(integer(c, "b")));
}

// The result points into the document and is valid only while that lives unchanged.
const DrawingJson::Value* DrawingJson::array(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsArray()) return nullptr;
    return &it->value;
}

// Adds keys to an object the caller has opened and will close.
void DrawingJson::writeCommon(Writer& w, const DrawingFileItemValue& item) {
    w.Key("x");
    w.Double(item.x);
    w.Key("y");
    w.Double(item.y);
    w.Key("z");
    w.Int(item.z);
    w.Key("width");
    w.Double(item.width);
    w.Key("height");
    w.Double(item.height);
}

void DrawingJson::writeColor3(Writer& w, const char* name, const engine::Color3B& color) {
    w.Key(name);
    w.StartObject();
    w.Key("r");
    w.Int(color.r);
    w.Key("g");
    w.Int(color.g);
    w.Key("b");
    w.Int(color.b);
    w.EndObject();
}

void DrawingJson::writeMeas(Writer& w, const DrawingFileItemMeas& meas) {
    w.StartObject();
    writeCommon(w, meas);
    w.Key("no");
    w.Int(meas.no);
    w.Key("text");
    w.String("");
    w.Key("fontSize");
    w.Double(meas.param.fontSize);
    writeColor3(w, "fontColor", meas.param.fontColor);
    w.EndObject();
}

DrawingFileItemMeas* DrawingJson::readMeas(const Value& o, std::string& bad) {
    ItemNumbers n(o);
    DrawingMeasParam param;
    param.fontSize = n.real("fontSize");
    param.fontColor = color3(o, "fontColor");
    const float x = n.real("x"), y = n.real("y"), width = n.whole("width"), height = n.whole("height");
    bad = n.bad();
    // Checked before the casts below, which are defined only for values that whole() accepted.
    if (!n.ok()) return nullptr;
    return DrawingFileItemMeas::create(x, y, zOrder(o), static_cast<int>(width), static_cast<int>(height),
                                       integer(o, "no"), param);
}

std::string DrawingJson::itemError(int view, const char* kind, int index, const std::string& bad) {
    return "view " + std::to_string(view) + " " + kind + " " + std::to_string(index) + ": \"" + bad + "\" out of range";
}

// Stem "a", number "1" and load 3 give "a1-3.jpeg" in the writable folder; the load number keeps
// the files of different loads apart.
std::string DrawingJson::scratchPath(const std::string& stem, const std::string& number, unsigned load) {
    return writablePath() + stem + number + "-" + std::to_string(load) + ".jpeg";
}

// Counts from 1. The counter has no lock, so calls may not overlap between threads.
unsigned DrawingJson::nextLoad() {
    static unsigned loads = 0;
    return ++loads;
}

namespace {
// The text of each path's last write still on the write queue, so that a
// load right after a save (the next reading's) parses it instead of waiting
// for the disk. An entry goes when its write lands.
std::mutex queuedMutex;
std::map<std::string, std::shared_ptr<const std::string>> queuedTexts;

// The shared pointer keeps the text alive for the reader even if the write lands and its entry
// goes meanwhile.
std::shared_ptr<const std::string> queuedText(const std::string& path) {
    std::lock_guard<std::mutex> lock(queuedMutex);
    auto it = queuedTexts.find(path);
    return it == queuedTexts.end() ? nullptr : it->second;
}

void keepQueued(const std::string& path, const std::shared_ptr<const std::string>& text) {
    std::lock_guard<std::mutex> lock(queuedMutex);
    queuedTexts[path] = text;
}

// Only the entry of that write: a later write's text stays.
void forgetQueued(const std::string& path, const std::shared_ptr<const std::string>& text) {
    std::lock_guard<std::mutex> lock(queuedMutex);
    auto it = queuedTexts.find(path);
    // Compares the pointers, not the characters, so two saves of equal text still count as
    // different writes.
    if (it != queuedTexts.end() && it->second == text) queuedTexts.erase(it);
}

// The last write of each path through writeFile (or the last read marked),
// and once it landed the identity of the file it left (device, inode, size
// and time stamp), so that a caller keeping the written (or read) content
// knows whether the file still holds it. Stamps are taken outside the lock:
// FileUtils may wait for a pending write, whose landing takes the lock.
struct LastWrite {
    std::uint64_t number = 0;
    bool landed = false;
    engine::FileUtils::Stamp identity;
};
// Guarded by queuedMutex, as is writeCount. The mutex is not recursive, so helpers that lock it
// must not be called with it held.
std::map<std::string, LastWrite> lastWrites;
std::uint64_t writeCount = 0;

// Replaces the path's entry, so numbers given out earlier for it stop holding at once.
std::uint64_t startWrite(const std::string& path) {
    std::lock_guard<std::mutex> lock(queuedMutex);
    LastWrite& last = lastWrites[path];
    last = LastWrite{};
    last.number = ++writeCount;
    return last.number;
}

// Write `number` of path landed (or failed); a later write's entry stays.
// On the write queue's thread FileUtils waits for nothing.
void endWrite(const std::string& path, std::uint64_t number, bool landed) {
    const engine::FileUtils::Stamp left = landed ? files()->getFileStamp(path) : engine::FileUtils::Stamp{};
    std::lock_guard<std::mutex> lock(queuedMutex);
    auto it = lastWrites.find(path);
    if (it == lastWrites.end() || it->second.number != number) return;
    if (left.size >= 0) {
        it->second.landed = true;
        it->second.identity = left;
    } else {
        lastWrites.erase(it);
    }
}

// The entry of path: whether there is one, and a copy.
bool lastWriteOf(const std::string& path, LastWrite& out) {
    std::lock_guard<std::mutex> lock(queuedMutex);
    auto it = lastWrites.find(path);
    if (it == lastWrites.end()) return false;
    out = it->second;
    return true;
}
} // namespace

bool DrawingJson::holdsWrite(const std::string& path, std::uint64_t written) {
    LastWrite last;
    if (written == 0 || !lastWriteOf(path, last) || last.number != written) return false;
    if (!last.landed) return true; // still on the write queue, the last one asked for
    const engine::FileUtils::Stamp now = files()->getFileStamp(path);
    return now.size >= 0 && now == last.identity;
}

std::uint64_t DrawingJson::markRead(const std::string& path) {
    LastWrite last;
    if (lastWriteOf(path, last) && !last.landed) return last.number; // parse takes that write's text
    // Taken before the read: a change after it shows as another identity.
    const engine::FileUtils::Stamp now = files()->getFileStamp(path);
    std::lock_guard<std::mutex> lock(queuedMutex);
    auto it = lastWrites.find(path);
    if (it != lastWrites.end() && !it->second.landed) return it->second.number; // a write began meanwhile
    if (now.size < 0) return 0;
    if (it != lastWrites.end() && now == it->second.identity) return it->second.number;
    LastWrite& read = lastWrites[path];
    read.number = ++writeCount;
    read.landed = true;
    read.identity = now;
    return read.number;
}

bool DrawingJson::parse(const std::string& path, rapidjson::Document& doc) {
    std::shared_ptr<const std::string> content = queuedText(path);
    if (!content)
        content = std::make_shared<const std::string>(engine::FileUtils::getInstance()->getStringFromFile(path));
    // Parse copies strings into the document, so content may go afterwards. Empty text counts as a
    // parse error.
    doc.Parse(content->c_str(), content->size());
    if (doc.HasParseError()) {
        DrawViewNativeInterface::log(std::string("parse error:") + rapidjson::GetParseError_En(doc.GetParseError()) +
                                     "(" + std::to_string(doc.GetErrorOffset()) + ")");
        return false;
    }
    if (!doc.IsArray()) {
        DrawViewNativeInterface::log("parse error:The document root is not an array.(0)");
        return false;
    }
    return true;
}

bool DrawingJson::writeFile(std::string text, const std::string& path, std::uint64_t* written) {
    using btframework::WriteFailureNotice;
    std::string target = path;
    // The host makes missing folders; a drawing goes only into its own folder.
    bool ok = !path.empty() && files()->isDirectoryExist(std::filesystem::path(path).parent_path().string());
    if (ok) {
        engine::WriteQueue& writes = engine::WriteQueue::getInstance();
        // Only the write queue holds writes pending: the stamp is wanted only
        // from a host that writes at once, and taken without waiting.
        const engine::FileUtils::Stamp before =
            writes.isPending(path) ? engine::FileUtils::Stamp{} : files()->getFileStamp(path);
        const long long size = static_cast<long long>(text.size());
        // Kept before the write is handed over: it may land at once.
        auto kept = std::make_shared<const std::string>(text);
        keepQueued(target, kept);
        const std::uint64_t number = startWrite(target);
        btframework::NativeInterface::writeToFile(std::move(text), target);
        const bool queued = writes.whenWritten(path, [target, kept, number](bool landed, const std::string&) {
            forgetQueued(target, kept);
            endWrite(target, number, landed);
            if (landed)
                WriteFailureNotice::succeeded(WriteFailureNotice::Kind::SAVE);
            else
                WriteFailureNotice::failed(WriteFailureNotice::Kind::SAVE, target);
        });
        if (queued) {
            btframework::NativeInterface::syncFile(target);
            if (written) *written = number;
            return true;
        }
        forgetQueued(target, kept);
        // Written at once: an atomic replacement is a new file of the text's size.
        const engine::FileUtils::Stamp after = files()->getFileStamp(path);
        ok = after.size == size && after != before;
        endWrite(target, number, ok);
        if (written) *written = ok ? number : 0;
    } else {
        std::lock_guard<std::mutex> lock(queuedMutex);
        lastWrites.erase(target);
    }
    if (!ok && written) *written = 0;
    btframework::NativeInterface::syncFile(target);
    if (ok) {
        WriteFailureNotice::succeeded(WriteFailureNotice::Kind::SAVE);
    } else {
        DrawViewNativeInterface::log("write failed:" + path);
        WriteFailureNotice::failed(WriteFailureNotice::Kind::SAVE, path);
    }
    return ok;
}

std::string DrawingJson::writablePath() { return engine::FileUtils::getInstance()->getWritablePath(); }

} // namespace drawing
