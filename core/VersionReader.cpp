#include "core/VersionReader.h"

#include <algorithm>
#include <cstring>

void CGetFileVersion::Reset() {
    fixed_ = {};
    data_.clear();
    data_.shrink_to_fit();
    translations_ = nullptr;
    translationIndex_ = 0;
    translationCount_ = 0;
    valid_ = false;
}

bool CGetFileVersion::LoadFile(const std::string& path) {
    Reset();
    if (path.empty()) return false;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return false;
    data_.resize(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) {
        Reset();
        return false;
    }
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data_.data(), "\\", &block, &length) || !block || length < sizeof(VS_FIXEDFILEINFO)) {
        Reset();
        return false;
    }
    std::memcpy(&fixed_, block, sizeof fixed_);
    valid_ = fixed_.dwSignature == 0xFEEF04BD;
    if (!VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", &block, &length) || !block ||
        length < sizeof(DWORD)) {
        Reset();
        return false;
    }
    translations_ = static_cast<const DWORD*>(block);
    translationCount_ = static_cast<int>(length / 4);
    return valid_;
}

bool CGetFileVersion::QueryString(const char* name, char* output) const {
    if (output) output[0] = '\0';
    if (!valid_ || !name || !*name || !output) return false;
    DWORD language = 0;
    DWORD codePage = 0;
    if (translationIndex_ < translationCount_) {
        const DWORD pair = translations_[translationIndex_];
        language = LOWORD(pair);
        codePage = HIWORD(pair);
    }
    // Room for the fixed part and eight digits; longer names cannot be
    // values of a version resource anyway.
    if (std::strlen(name) > 200) return false;
    char subBlock[260];
    wsprintfA(subBlock, "\\StringFileInfo\\%04X%04X\\%s", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    // VerQueryValueA only reads the buffer, whatever its signature says.
    if (!VerQueryValueA(const_cast<unsigned char*>(data_.data()), subBlock, &value, &length) || !value) return false;
    lstrcpynA(output, static_cast<const char*>(value), kValueBuffer);
    return true;
}

std::string ReadProductVersion(const std::string& path) {
    CGetFileVersion reader;
    char buffer[CGetFileVersion::kValueBuffer] = {};
    if (reader.LoadFile(path)) reader.QueryString("ProductVersion", buffer);
    std::string version(buffer);
    std::replace(version.begin(), version.end(), ',', '.');
    version.erase(std::remove(version.begin(), version.end(), ' '), version.end());
    return version;
}
