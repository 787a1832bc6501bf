/*
 * Keeps settings as a map of byte strings behind one mutex, loads them from the file on first
 * access and writes them back on flush. The typed getters and setters convert to and from text
 * around findLocked and setLocked, which need the mutex held by the caller and load the store if
 * that has not happened yet. A change just marks the map dirty; flush then writes the whole map.
 */
#include "engine/SettingsStore.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "engine/AtomicFile.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr const char* HEADER = "meterapp-settings 1";

// Space is escaped because parse splits each line at its first space, and newline because it ends
// an entry. "a b%" becomes "a%20b%25".
std::string escape(const std::string& in) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(in.size());
    // The unsigned type keeps bytes above 127 positive, so c >> 4 is a valid index into hex.
    for (unsigned char c : in) {
        if (c > ' ' && c <= '~' && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False when the text holds a broken escape or a byte the writer always escapes.
bool unescape(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '%') {
            // Both digits must be present: in "%4", i + 2 equals the size and the text is
            // rejected.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c <= ' ' || c == 0x7f) {
            return false;
        } else {
            out += static_cast<char>(c);
        }
    }
    return true;
}

// from_chars skips no leading blanks and reports overflow through ec, so "12x", " 12" and numbers
// out of T's range all fail.
template <typename T>
bool parseWhole(const std::string& text, T& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && !text.empty();
}

// The stored text as a T, or the default when absent or not wholly a T.
template <typename T>
T numberOr(const std::string* text, T defaultValue) {
    T out;
    return text && parseWhole(*text, out) ? out : defaultValue;
}

// Without a precision argument to_chars gives the shortest text that reads back to the same value,
// which fits in the buffer for int, float and double.
template <typename T>
std::string toText(T value) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

} // namespace

SettingsStore* SettingsStore::getInstance() {
    // Never destroyed, so late users during exit stay safe; pending changes are
    // written by the exit handler.
    static SettingsStore* instance = [] {
        auto* s = new SettingsStore();
        std::atexit([] { SettingsStore::getInstance()->flush(); });
        return s;
    }();
    return instance;
}

std::string SettingsStore::serialize(const std::map<std::string, std::string>& entries) {
    std::string out = HEADER;
    out += '\n';
    for (const auto& [key, value] : entries) {
        out += escape(key);
        out += ' ';
        out += escape(value);
        out += '\n';
    }
    return out;
}

// The header is looked for on the first line alone; if it is absent, that line is read as an
// entry. When a key occurs twice, the later line wins.
std::map<std::string, std::string> SettingsStore::parse(const std::string& text) {
    std::map<std::string, std::string> entries;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Accepts CRLF line ends. A '\r' that belongs to a value is unaffected, since the writer
        // stores it as %0D.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first && line == HEADER) {
            first = false;
            continue;
        }
        first = false;
        std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string key, value;
        // An empty value leaves the space as the last character, so the entry is kept with "". A
        // second raw space makes unescape fail and the line is skipped.
        if (!unescape(line.substr(0, space), key) || !unescape(line.substr(space + 1), value)) continue;
        entries[key] = value;
    }
    return entries;
}

void SettingsStore::ensureLoadedLocked() {
    if (loaded_) return;
    FileUtils* files = FileUtils::getInstance();
    std::string folder = folder_.empty() ? files->getWritablePath() : folder_;
    if (folder.back() != '/') folder += '/';
    filePath_ = folder + FILE_NAME;
    // Temp files of flushes that a crash cut short; no flush runs while the lock is held.
    AtomicFile::removeStale(folder, false, FILE_NAME);
    std::string text = files->getStringFromFile(filePath_);
    // Empty text from a file that has a size means the read failed, not that there are no
    // settings. Without this flag the next flush would replace the file with just the new changes.
    unreadable_ = text.empty() && files->getFileSize(filePath_) > 0;
    if (unreadable_) log("SettingsStore: cannot read %s; it will not be overwritten", filePath_.c_str());
    values_ = parse(text);
    dirty_ = false;
    loaded_ = true;
}

// The pointer leads into values_, so callers must copy what they need before they release the
// mutex or change the map.
const std::string* SettingsStore::findLocked(const std::string& key) {
    ensureLoadedLocked();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void SettingsStore::setLocked(const std::string& key, std::string value) {
    ensureLoadedLocked();
    auto it = values_.find(key);
    // Setting an equal value leaves dirty_ alone, which spares a file write at the next flush.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = findLocked(key);
    return v ? *v : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    return numberOr(findLocked(key), defaultValue);
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    return numberOr(findLocked(key), defaultValue);
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    return numberOr(findLocked(key), defaultValue);
}

// Numbers 1 and 0 stored with setIntegerForKey read back as booleans here; the reverse does not
// hold, as "true" is no integer.
bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = findLocked(key);
    if (!v) return defaultValue;
    if (*v == "true" || *v == "1") return true;
    if (*v == "false" || *v == "0") return false;
    return defaultValue;
}

// Works on a value stored by any setter: the integer 12 comes back as the two bytes '1' and '2'.
std::vector<std::uint8_t> SettingsStore::getDataForKey(const std::string& key,
                                                       const std::vector<std::uint8_t>& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = findLocked(key);
    return v ? std::vector<std::uint8_t>(v->begin(), v->end()) : defaultValue;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value);
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, toText(value));
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, toText(value));
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, toText(value));
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value ? "true" : "false");
}

void SettingsStore::setDataForKey(const std::string& key, const std::vector<std::uint8_t>& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, std::string(value.begin(), value.end()));
}

bool SettingsStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return findLocked(key) != nullptr;
}

void SettingsStore::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    if (values_.erase(key) > 0) dirty_ = true;
}

// The caller holds mutex_. An unreadable file counts as a failure just when changes are pending,
// because otherwise there is nothing to lose.
bool SettingsStore::flushLocked() {
    if (!loaded_ || !dirty_) return true;
    if (unreadable_) return false;
    if (!FileUtils::getInstance()->writeStringToFile(serialize(values_), filePath_)) {
        log("SettingsStore: cannot write %s", filePath_.c_str());
        // dirty_ stays set, so the next flush tries again.
        return false;
    }
    dirty_ = false;
    return true;
}

bool SettingsStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushLocked();
}

// Loads at once instead of on the next access, so getFilePath names the new file right after this
// returns. The load also sets dirty_ and unreadable_ afresh.
void SettingsStore::reloadFrom(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = folder;
    values_.clear();
    loaded_ = false;
    ensureLoadedLocked();
}

std::string SettingsStore::getFilePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    return filePath_;
}

} // namespace engine
