#pragma once
// The fields of one multipart form request as the HTTP server's form
// callbacks collect them (XlsxServer).

#include <cstddef>
#include <map>
#include <string>

namespace btframework {

struct FormData {
    std::string currentField;                 // text field whose value arrives now
    std::map<std::string, std::string> files; // file field -> path of its stored upload
    std::map<std::string, std::string> texts; // text field -> value
    std::string uploadFolder;                 // this request's own folder for uploads
    std::size_t storedFiles = 0;              // uploads stored so far
    std::size_t parts = 0;                    // parts the library has found so far
    std::size_t bodyLength = 0;               // the request's Content-Length: no chunk is longer
    bool refused = false;                     // more parts than a form of ours has

    // The value of a field; a field that never arrived reads as "".
    std::string text(const std::string& name) const {
        auto it = texts.find(name);
        return it == texts.end() ? std::string() : it->second;
    }
};

} // namespace btframework
