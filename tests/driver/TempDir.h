#pragma once
// A fresh, uniquely named folder under the temporary directory for one test
// (parallel test programs share the prefix's temporary directory), removed
// with everything in it when the object goes.
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    // `prefix` starts the folder's name, to tell the tests' leftovers apart.
    explicit TempDir(const std::string& prefix = "tikora");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // ANSI, without a trailing backslash; empty when it could not be made.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

    // Writes `bytes` to the file `name` in the folder, replacing it.
    bool Write(const std::string& name, const std::string& bytes) const;
    // The bytes of the file `name`; empty when it cannot be read.
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};

// Removes `path` and, for a folder, everything below it (read-only files
// included). False when something is left.
bool RemoveTree(const std::string& path);
// Copies a file, replacing the target.
bool CopyFileTo(const std::string& from, const std::string& to);
// The bytes of any file (ANSI path); empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The names in `folder` that match `pattern` (without "." and ".."), sorted
// as Windows lists them, whatever the case; empty when it is not there.
std::vector<std::string> FolderNames(const std::string& folder, const std::string& pattern = "*");
// How often `part` occurs in `text`, without overlaps.
int CountOf(const std::string& text, const std::string& part);

}  // namespace testsupport
