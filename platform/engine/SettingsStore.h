#pragma once
// Key-value settings store kept in one file, "settings.txt" in the writable folder.
//
//   auto* s = SettingsStore::getInstance();
//   s->setIntegerForKey("sheet.auto", 1);
//   s->flush();                                   // writes the file
//   int v = s->getIntegerForKey("sheet.auto", 0); // default when absent
//
// Values are byte strings; the typed setters store their text form (integers in
// decimal, floats and doubles with enough digits to read back exactly, booleans
// as "true"/"false", blobs as raw bytes), and the typed getters give the default
// when the key is absent or its text is not of that type. Keys and values may
// hold any bytes.
//
// The file is read on first use. Changes stay in memory until flush(), which
// writes the whole store atomically (temporary file, fsync, rename), so a crash
// leaves the previous file intact; a pending change is also flushed when the
// application goes to the background and at process exit. deleteValueForKey does
// not flush.
//
// File format, one entry per line after the header line "meterapp-settings 1":
//   <key> <value>
// where key and value are percent-escaped: every byte outside "!".."~", and "%",
// is written as %XX. Malformed lines are skipped when reading.
//
// Tests point the store at another folder with reloadFrom(folder), which drops
// what is in memory (unflushed changes are lost, as in a crash) and reads
// "settings.txt" of that folder; reloadFrom("") goes back to the writable folder.
// Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* FILE_NAME = "settings.txt";

    static SettingsStore* getInstance();

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    std::vector<std::uint8_t> getDataForKey(const std::string& key, const std::vector<std::uint8_t>& defaultValue = {});

    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setBoolForKey(const std::string& key, bool value);
    void setDataForKey(const std::string& key, const std::vector<std::uint8_t>& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Writes pending changes; true when the file is up to date afterwards.
    bool flush();

    // Drops the in-memory state and reads the store of `folder` ("" = writable folder).
    void reloadFrom(const std::string& folder);
    // The file in use ("" before first use).
    std::string getFilePath();

    // The file text for a set of entries, and back (exposed for tests).
    static std::string serialize(const std::map<std::string, std::string>& entries);
    static std::map<std::string, std::string> parse(const std::string& text);

private:
    SettingsStore() = default;
    void ensureLoadedLocked();
    void setLocked(const std::string& key, std::string value);
    bool flushLocked();
    const std::string* findLocked(const std::string& key);

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool unreadable_ = false; // the file exists but could not be read: never overwrite it
    std::string folder_;
    std::string filePath_;
    std::map<std::string, std::string> values_;
};

} // namespace engine
