/*
 * Turns the text of a manifest into asset entries, in manifest order, and throws a ManifestError
 * at the first mistake. Each logical line loses its comment, gets its variables put in and is
 * split into words, in that order: a '#' from a variable cannot start a comment, and a variable
 * may hold several words or quotes. The words then either open an entry or shape, or belong to the
 * block that is open. Variables and shapes last for one parse and must be defined above their use.
 */
#include "tools/assetgen/ManifestParser.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "tools/assetgen/ManifestError.h"

namespace assetgen {

namespace {

// A line, its variables put in, is at most this long: variables that hold
// variables cannot grow without end.
constexpr std::size_t MAX_LINE_LENGTH = 65536;
// A block holds at most this many drawing commands, the commands of its
// 'use'd shapes counted.
constexpr std::size_t MAX_BLOCK_COMMANDS = 10000;

struct Line {
    int number;
    std::string text;
};

// One word with its quotes removed. For w=10 the key is "w" and the text "10". The quoted flag
// lets a quoted "{" or "}" be an ordinary word and not a block mark.
struct Token {
    std::string text;
    std::string key; // set when the word was key=value
    bool isSetting = false;
    bool quoted = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Physical lines joined where one ends in a backslash; each keeps the number of its first line.
std::vector<Line> logicalLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool continuing = false;
    while (std::getline(in, raw)) {
        ++number;
        // Files with CRLF line ends leave a '\r' here, which would hide a backslash at the end of
        // the line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string body = trim(raw);
        // Tested after trimming, so blanks behind the backslash do no harm.
        const bool continues = !body.empty() && body.back() == '\\';
        if (continues) body.pop_back();
        if (continuing) {
            // Joined with a blank, so a word cannot run on from one line to the next.
            lines.back().text += " " + body;
        } else {
            lines.push_back({number, body});
        }
        continuing = continues;
    }
    // Still set after the loop only when the last physical line asked for another.
    if (continuing) throw ManifestError(lines.back().number, "the last line ends in '\\' but nothing follows");
    return lines;
}

// Cuts a comment off: '#' at the start of a word and followed by a blank (or the
// end), outside quotes; a line whose first character is '#' is a comment whole.
std::string stripComment(const std::string& text) {
    if (!text.empty() && text[0] == '#') return "";
    bool inQuotes = false;
    // Colours survive this scan: in "fill #ff3b30" no blank follows the '#', and in "on=#ff3b30"
    // none stands before it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // Skips the character after a backslash, so an escaped quote does not end the quoted
            // text.
            if (c == '\\' && i + 1 < text.size())
                ++i;
            else if (c == '"')
                inQuotes = false;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '#' && (i == 0 || isBlank(text[i - 1])) && (i + 1 == text.size() || isBlank(text[i + 1]))) {
            return trim(text.substr(0, i));
        }
    }
    return text;
}

// The cast matters: the bytes of UTF-8 text can be negative as char, which the ctype functions do
// not accept.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Puts in the variables in one pass, inside quotes too. Inserted text is not scanned again, so a
// '$' within a value stays as it is. With size=16, "w=${size}" becomes "w=16", and "$$" becomes
// "$".
std::string substitute(const std::string& text, const std::map<std::string, std::string>& vars, int line) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '$') {
            out += '$';
            ++i;
            continue;
        }
        std::string name;
        std::size_t next = i + 1;
        // Braces mark the end of a name when a letter, digit or underscore follows it directly.
        if (next < text.size() && text[next] == '{') {
            const std::size_t close = text.find('}', next);
            if (close == std::string::npos) throw ManifestError(line, "'${' without a closing '}'");
            name = text.substr(next + 1, close - next - 1);
            next = close + 1;
        } else {
            while (next < text.size() && isNameChar(text[next])) name += text[next++];
        }
        // Only the first character is tested. A braced name with an odd character further in ends
        // as an unknown variable, since let refuses such names.
        if (name.empty() || !isNameStart(name[0]))
            throw ManifestError(line, "'$' must start a variable name (write '$$' for a dollar sign)");
        auto it = vars.find(name);
        if (it == vars.end()) throw ManifestError(line, "unknown variable '$" + name + "'");
        // Tested before the value is added, so a chain of variables that each double the last one
        // stops at the limit.
        if (out.size() + it->second.size() > MAX_LINE_LENGTH) {
            throw ManifestError(line, "with its variables put in the line is longer than " +
                                          std::to_string(MAX_LINE_LENGTH) + " characters");
        }
        out += it->second;
        // The loop's own step then moves on to the first character after the name.
        i = next - 1;
    }
    return out;
}

// Splits at blanks outside quotes. Quotes may start within a word, so text="a b" is one setting
// with the value "a b", and "" gives an empty word.
std::vector<Token> tokenize(const std::string& text, int line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i >= text.size()) break;
        Token token;
        bool inQuotes = false;
        bool sawQuote = false;
        // A position in the collected text, not in the line, because quotes and escapes are left
        // out of the former.
        std::size_t keyEnd = std::string::npos;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (inQuotes) {
                if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    token.text += text[++i];
                } else if (c == '"') {
                    inQuotes = false;
                } else {
                    token.text += c;
                }
            } else if (isBlank(c)) {
                break;
            } else if (c == '"') {
                inQuotes = true;
                sawQuote = true;
            } else {
                // The first '=' before any quote splits the word. a=b=c has the key "a" and the
                // value "b=c", while a wholly quoted "a=b" stays a plain word.
                if (c == '=' && !sawQuote && keyEnd == std::string::npos) keyEnd = token.text.size();
                token.text += c;
            }
        }
        if (inQuotes) throw ManifestError(line, "a quoted text is not closed");
        token.quoted = sawQuote;
        if (keyEnd != std::string::npos) {
            token.isSetting = true;
            token.key = token.text.substr(0, keyEnd);
            token.text = token.text.substr(keyEnd + 1);
            if (token.key.empty()) throw ManifestError(line, "'=' without a setting name before it");
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

[[noreturn]] void tooManyCommands(int line) {
    throw ManifestError(line,
                        "the block would hold more than " + std::to_string(MAX_BLOCK_COMMANDS) + " drawing commands");
}

// Tests the text of the path alone, without looking at the disk.
void checkOutputPath(const std::string& path, int line) {
    const std::string problem = "the output path '" + path + "' ";
    if (path.empty()) throw ManifestError(line, "the output path is missing");
    if (path[0] == '/') throw ManifestError(line, problem + "must be relative to the output folder");
    // Windows also takes a backslash as a separator, so a '..' between backslashes would slip past
    // the split at '/' below.
    if (path.find('\\') != std::string::npos) throw ManifestError(line, problem + "must use '/' between folders");
    std::size_t start = 0;
    // Runs once more when start equals the size, so the empty part after a trailing slash is seen:
    // "icons/" is refused, as is "icons//a.png".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            throw ManifestError(line,
                                problem + "must name a file inside the output folder (no empty, '.' or '..' parts)");
        }
        start = end + 1;
    }
}

// Collects the words from index from onwards. Settings go into the result and plain words, in
// their order, into plainWords; with a null plainWords a plain word is an error. Both kinds may be
// mixed.
Params settingsOf(const std::vector<Token>& tokens, std::size_t from, int line, const std::string& context,
                  std::vector<std::string>* plainWords) {
    Params params(line, context);
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.isSetting) {
            params.set(t.key, t.text);
        } else if (plainWords) {
            plainWords->push_back(t.text);
        } else {
            throw ManifestError(line, context + ": unexpected word '" + t.text + "' (settings are written key=value)");
        }
    }
    return params;
}

} // namespace

// Goes through the logical lines with one piece of state, the open block. Recipe kinds and command
// names are not checked here, only their form.
std::vector<AssetEntry> ManifestParser::parse(const std::string& text) const {
    std::vector<AssetEntry> entries;
    std::map<std::string, std::string> vars;
    std::map<std::string, std::vector<Command>> shapes;
    AssetEntry shape; // the shape whose block is open, when block points to it
    // Points to shape or to the last entry. The pointer into the vector stays valid because
    // entries grows only while no block is open.
    AssetEntry* block = nullptr;

    for (const Line& line : logicalLines(text)) {
        const std::string content = stripComment(line.text);
        if (content.empty()) continue;

        // Handled before the split into words, so the value keeps its quotes and blanks and is
        // split where it is used. Inside a block, "let" is read as a drawing command.
        if (!block && content.compare(0, 4, "let ") == 0) {
            const std::size_t eq = content.find('=');
            if (eq == std::string::npos) throw ManifestError(line.number, "let: write 'let NAME = value'");
            const std::string name = trim(content.substr(4, eq - 4));
            if (name.empty() || !isNameStart(name[0]))
                throw ManifestError(line.number, "let: '" + name + "' is not a variable name");
            for (char c : name) {
                if (!isNameChar(c)) throw ManifestError(line.number, "let: '" + name + "' is not a variable name");
            }
            if (vars.count(name)) throw ManifestError(line.number, "let: '" + name + "' is already defined");
            // Stored with its own variables already put in, which is why one pass in substitute is
            // enough. The value is worked out before the name is added, so a variable that names
            // itself is unknown.
            vars[name] = substitute(trim(content.substr(eq + 1)), vars, line.number);
            continue;
        }

        std::vector<Token> tokens = tokenize(substitute(content, vars, line.number), line.number);
        // A line of nothing but empty variables has no words left.
        if (tokens.empty()) continue;

        if (block) {
            if (tokens.size() == 1 && tokens[0].text == "}" && !tokens[0].quoted) {
                // A shape becomes known only when its block closes, so it cannot use itself.
                if (block == &shape) shapes[shape.path] = std::move(shape.body);
                block = nullptr;
                continue;
            }
            if (tokens[0].isSetting || tokens[0].quoted)
                throw ManifestError(line.number, "a drawing command must start with its name");
            if (tokens.back().text == "{" && !tokens.back().quoted)
                throw ManifestError(line.number, "blocks do not nest; close the block of line " +
                                                     std::to_string(block->line) + " first");
            if (tokens[0].text == "use") {
                if (tokens.size() != 2 || tokens[1].isSetting)
                    throw ManifestError(line.number, "use: write 'use NAME' with the name of a shape");
                auto found = shapes.find(tokens[1].text);
                if (found == shapes.end())
                    throw ManifestError(line.number, "use: unknown shape '" + tokens[1].text + "'");
                // Counted before copying, so shapes that use shapes cannot multiply past the
                // limit.
                if (block->body.size() + found->second.size() > MAX_BLOCK_COMMANDS) tooManyCommands(line.number);
                // The commands are copied with the line numbers of the shape, so a mistake in one
                // is reported where it was written. The open shape is not in the table yet, so the
                // source is not the vector being extended.
                block->body.insert(block->body.end(), found->second.begin(), found->second.end());
                continue;
            }
            if (block->body.size() >= MAX_BLOCK_COMMANDS) tooManyCommands(line.number);
            Command command;
            command.line = line.number;
            command.name = tokens[0].text;
            // Plain words become the arguments and key=value words the settings, wherever they
            // stand after the name.
            command.params = settingsOf(tokens, 1, line.number, command.name, &command.args);
            block->body.push_back(std::move(command));
            continue;
        }

        if (tokens.size() == 1 && tokens[0].text == "}") throw ManifestError(line.number, "'}' without an open block");
        AssetEntry entry;
        entry.line = line.number;
        std::size_t next = 0;
        if (tokens[0].text == "@sets" && !tokens[0].quoted) {
            entry.allSets = true;
            ++next;
        } else if (!tokens[0].text.empty() && tokens[0].text[0] == '@' && !tokens[0].quoted) {
            throw ManifestError(line.number, "unknown directive '" + tokens[0].text + "' (known: @sets)");
        }
        bool opensBlock = false;
        // Taken off before the kind and path are read, so that "icon {" reports a missing path and
        // does not take '{' for one.
        if (tokens.back().text == "{" && !tokens.back().quoted) {
            opensBlock = true;
            tokens.pop_back();
        }
        // The list may be used up by now, as with a line holding only "{" or "@sets".
        if (next >= tokens.size() || tokens[next].isSetting)
            throw ManifestError(line.number, "the line must start with a recipe kind");
        entry.kind = tokens[next++].text;
        if (next >= tokens.size() || tokens[next].isSetting)
            throw ManifestError(line.number, entry.kind + ": the output path is missing");
        entry.path = tokens[next++].text;
        if (entry.kind == "shape") {
            const std::string& name = entry.path;
            if (entry.allSets) throw ManifestError(line.number, "shape: a shape is no asset; drop @sets");
            // The name may be empty when written as "". Reading name[0] then gives the terminating
            // zero, which starts no name, so it is refused.
            if (!isNameStart(name[0]) || !std::all_of(name.begin(), name.end(), isNameChar)) {
                throw ManifestError(line.number, "shape: '" + name + "' is not a shape name");
            }
            if (shapes.count(name)) throw ManifestError(line.number, "shape: '" + name + "' is already defined");
            if (next != tokens.size()) throw ManifestError(line.number, "shape: a shape takes no settings");
            if (!opensBlock)
                throw ManifestError(line.number, "shape: end the line with '{' and give its drawing commands");
            // Replaces the whole of shape, so nothing is left over from the block before. A shape
            // is not added to entries, since it yields no asset of its own.
            shape = std::move(entry);
            block = &shape;
            continue;
        }
        checkOutputPath(entry.path, line.number);
        entry.params = settingsOf(tokens, next, line.number, entry.kind, nullptr);
        entries.push_back(std::move(entry));
        // Taken after the push, when the entry is at its final place. An entry without a block
        // keeps an empty body, which the recipe has to judge.
        if (opensBlock) block = &entries.back();
    }
    // Reported at the line that opened the block, as the end of the text says little about where
    // the '}' belongs.
    if (block) throw ManifestError(block->line, block->kind + ": the block opened here is not closed with '}'");
    return entries;
}

// Reads the file as raw bytes and leaves line ends to logicalLines. A file that cannot be opened
// is an error without a line, hence the 0; an empty file gives an empty list.
std::vector<AssetEntry> ManifestParser::parseFile(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ManifestError(0, "cannot read the manifest " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

} // namespace assetgen
