/*
 * Looks up display texts in a table that follows the engine's language. Each getString() first
 * runs init(), which compares the current language with the loaded one and, on a change, clears
 * the table and has parse() refill it. The returned pointers point into the table's strings, so
 * they hold only until the next reload or reset(); callers that keep a text must copy it.
 */
#include "core/LocalizedString.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace btframework {

std::map<std::string, std::string> LocalizedString::table;
bool LocalizedString::loaded = false;
// The language the table was loaded for; -1 before the first load and after reset().
int LocalizedString::language = -1;

namespace {

const char* const BLANKS = " \t";

std::string trimBlanks(const std::string& s) {
    auto first = s.find_first_not_of(BLANKS);
    // An empty or all-blank text has no character to keep, and substr() from npos would throw.
    if (first == std::string::npos) return "";
    auto last = s.find_last_not_of(BLANKS);
    return s.substr(first, last - first + 1);
}

// Drops everything up to and including the first double quote, and everything
// from the last one on; a part without quotes stays as it is.
std::string unquote(const std::string& part) {
    std::string s = trimBlanks(part);
    auto first = s.find('"');
    if (first != std::string::npos) s = s.substr(first + 1);
    // Searching from the end keeps escaped quotes inside the text: "say \"hi\""; becomes say
    // \"hi\" with its backslashes, which parse() resolves afterwards.
    auto last = s.rfind('"');
    if (last != std::string::npos) s = s.substr(0, last);
    return s;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement is not scanned again. An empty
    // search text would never end the loop.
    for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
        s.replace(pos, from.size(), to);
    }
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& s, const char* suffix) {
    std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

void LocalizedString::parse(const std::string& content, std::map<std::string, std::string>& out) {
    bool inBlock = false;
    std::string::size_type begin = 0;
    // The end position itself is allowed, so begin must go to size + 1 to stop. For "a\nb" (size
    // 3) begin runs 0, 2, 4, and the last line is read although no LF follows it.
    while (begin <= content.size()) {
        auto lf = content.find('\n', begin);
        std::string line = trimBlanks(content.substr(begin, lf == std::string::npos ? std::string::npos : lf - begin));
        begin = lf == std::string::npos ? content.size() + 1 : lf + 1;

        // Tested before anything else, so that entries and "//" lines within a block comment are
        // skipped.
        if (inBlock) {
            if (endsWith(line, "*/")) inBlock = false;
            continue;
        }
        if (startsWith(line, "//")) continue;
        if (startsWith(line, "/*")) {
            // A line such as "/* note */" opens and closes on itself.
            inBlock = !endsWith(line, "*/");
            continue;
        }
        // Splits at the first "=", so a text may contain the sign but a key may not: "a" = "x=1"
        // gives the key a and the text x=1.
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = unquote(line.substr(0, eq));
        std::string text = unquote(line.substr(eq + 1));
        replaceAll(text, "\\n", "\n");
        replaceAll(text, "\\\"", "\"");
        out.emplace(key, text); // the first definition wins
    }
}

namespace {

int currentLanguage() {
    auto* app = engine::Application::getInstance();
    // English stands in while there is no application object; a later lookup reloads if the
    // application then reports another language.
    return static_cast<int>(app ? app->getCurrentLanguage() : engine::LanguageType::ENGLISH);
}

} // namespace

void LocalizedString::init() {
    int current = currentLanguage();
    if (loaded && current == language) return;
    // Recorded before the file is searched, so a missing file is logged once per language and not
    // at every lookup.
    language = current;
    loaded = true;
    table.clear();
    const char* file =
        current == static_cast<int>(engine::LanguageType::JAPANESE) ? "localize/ja.strings" : "localize/en.strings";
    auto* files = engine::FileUtils::getInstance();
    std::string full = files->fullPathForFilename(file);
    if (full.empty()) {
        engine::log("LocalizedString: %s not found", file);
        return;
    }
    parse(files->getStringFromFile(full), table);
}

const char* LocalizedString::getString(const char* key, const char* fallback) {
    init();
    if (key) {
        auto it = table.find(key);
        if (it != table.end()) return it->second.c_str();
    }
    // A null key ends here too; the result is never null, so it can go straight into a
    // std::string.
    return fallback ? fallback : "";
}

void LocalizedString::reset() {
    loaded = false;
    language = -1;
    table.clear();
}

} // namespace btframework
