#pragma once
// Reads the product version out of an executable's version resource: the
// program's own version (for the data version, the version label and the
// website link) and the separate updater's.
#include <windows.h>

#include <string>
#include <vector>

class CGetFileVersion {
public:
    // Size of QueryString's output buffer, terminating zero included.
    static constexpr int kValueBuffer = 255;

    CGetFileVersion() = default;
    CGetFileVersion(const CGetFileVersion&) = delete;
    CGetFileVersion& operator=(const CGetFileVersion&) = delete;
    virtual ~CGetFileVersion() { Reset(); }

    // Loads the version resource of `path` (ANSI); returns IsValid().
    bool LoadFile(const std::string& path);
    // Copies the string value `name` of the first translation into
    // `output` (kValueBuffer bytes, always zero-terminated).
    bool QueryString(const char* name, char* output) const;
    bool IsValid() const { return valid_; }
    const VS_FIXEDFILEINFO& FixedInfo() const { return fixed_; }

    void Reset();

private:
    VS_FIXEDFILEINFO fixed_ = {};
    std::vector<unsigned char> data_;
    const DWORD* translations_ = nullptr;  // into data_
    int translationIndex_ = 0;
    int translationCount_ = 0;
    bool valid_ = false;
};

// The "ProductVersion" of `path` with every "," turned into "." and every
// blank removed ("1, 0, 0, 1" -> "1.0.0.1"); empty when unreadable.
std::string ReadProductVersion(const std::string& path);
