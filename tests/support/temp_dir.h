// A private, uniquely named scratch folder for one test, removed with everything in it, so
// tests running side by side never share a file.
#pragma once

#include <filesystem>
#include <string>

namespace hyx::testsupport {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "hyx-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The whole content of a file (empty when it cannot be read).
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace hyx::testsupport
