#pragma once
// A fresh folder under the system temporary folder, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace enginetest {

class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "meter-test-XXXXXX").string();
        if (char* made = ::mkdtemp(templ.data())) path_ = std::string(made) + "/";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends in "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace enginetest
