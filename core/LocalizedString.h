#pragma once
// The process-wide table from text keys to the texts shown to the user, loaded
// from "localize/ja.strings" when the engine's language is Japanese, else from
// "localize/en.strings", and reloaded when the language changes. Main thread
// only.
//
// File format, line by line (LF): spaces and tabs trimmed at both ends; "//"
// starts a line comment; a line beginning "/*" opens a block comment that ends
// at the first line ending "*/"; any other line with "=" is an entry
// "key" = "text"; (quotes, semicolon and trailing comment stripped). In the
// text, \n is a line feed and \" a double quote. The first definition wins.

#include <map>
#include <string>

namespace btframework {

class LocalizedString {
public:
    // Loads the table for the current language unless it is loaded already.
    static void init();
    // The key's text, or the fallback (an empty text when null) for a missing key.
    static const char* getString(const char* key, const char* fallback = nullptr);

    // Parses the content of a text file into the table (existing keys kept).
    static void parse(const std::string& content, std::map<std::string, std::string>& table);

    // Forgets the table so that the next lookup loads it again.
    static void reset();

private:
    static std::map<std::string, std::string> table;
    static bool loaded;
    static int language;
};

} // namespace btframework
