#pragma once
// Typed access to the engine's key-value settings store, file removal with the
// host's sync, and a debugging time text.

#include <string>
#include <type_traits>

namespace btframework {

class CommonUtils {
public:
    // Stores the value (a string, a float or an int) under the key and flushes
    // the store at once.
    template <typename K, typename V>
    static void savePreference(K key, V value) {
        const std::string k(key);
        if constexpr (std::is_convertible_v<V, std::string>) {
            setString(k, std::string(value));
        } else if constexpr (std::is_floating_point_v<V>) {
            setFloat(k, static_cast<float>(value));
        } else {
            static_assert(std::is_integral_v<V>, "savePreference takes a string, a float or an int");
            setInt(k, static_cast<int>(value));
        }
        flushPreferences();
    }

    // The string stored under the key, or the fallback when there is none.
    static std::string getKeyValueforString(std::string key, std::string fallback);
    // Removes the key from the store (no flush).
    static void deleteValueForKey(std::string key);
    // Deletes the file and asks the host to make the change visible.
    static void removeFile(std::string path);
    // Deletes the drawing editor's freehand work pictures from the writable folder.
    static void removeEditorFreehandImage();
    // "HH:MM SS秒mmmミリ秒" of the current time in UTC+9.
    static std::string Now();

private:
    static void setString(const std::string& key, const std::string& value);
    static void setFloat(const std::string& key, float value);
    static void setInt(const std::string& key, int value);
    static void flushPreferences();
};

} // namespace btframework
