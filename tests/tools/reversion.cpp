// Gives a copy of a program another version without building it again: the
// tests need a newer Orbqikey.exe to publish, and a second full build of the
// program would double the build. Only the version resource changes: the
// fixed numbers and every text of the old version, which must have as many
// characters as the new one.
//
//   reversion IN OUT VERSION      e.g. reversion Orbqikey.exe next\Orbqikey.exe 1.0.0.2
//
// Exit code 0 on success, 1 on failure (said on standard error), 2 on bad
// arguments.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Version {
    unsigned part[4] = {};
};

bool Parse(const char* text, Version& v) {
    return std::sscanf(text, "%u.%u.%u.%u", &v.part[0], &v.part[1], &v.part[2], &v.part[3]) == 4;
}

std::wstring Dotted(const Version& v) {
    wchar_t buffer[64];
    swprintf(buffer, 64, L"%u.%u.%u.%u", v.part[0], v.part[1], v.part[2], v.part[3]);
    return buffer;
}

std::wstring Commas(const Version& v) {
    wchar_t buffer[64];
    swprintf(buffer, 64, L"%u, %u, %u, %u", v.part[0], v.part[1], v.part[2], v.part[3]);
    return buffer;
}

// Replaces every UTF-16 occurrence of `from` in `data` by `to` (same length).
int ReplaceAll(std::vector<unsigned char>& data, const std::wstring& from, const std::wstring& to) {
    const std::size_t bytes = from.size() * sizeof(wchar_t);
    int count = 0;
    for (std::size_t i = 0; i + bytes <= data.size(); i += 2) {
        if (std::memcmp(&data[i], from.data(), bytes) == 0) {
            std::memcpy(&data[i], to.data(), bytes);
            ++count;
            i += bytes - 2;
        }
    }
    return count;
}

int Fail(const char* what) {
    std::fprintf(stderr, "reversion: %s (error %lu)\n", what, GetLastError());
    return 1;
}

struct Found {
    LPSTR name = nullptr;
    WORD language = 0;
    bool any = false;
};

BOOL CALLBACK FirstLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR data) {
    auto* found = reinterpret_cast<Found*>(data);
    found->language = language;
    found->any = true;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    Version next;
    if (argc != 4 || !Parse(argv[3], next)) {
        std::fprintf(stderr, "usage: reversion IN OUT VERSION\n");
        return 2;
    }
    if (!CopyFileA(argv[1], argv[2], FALSE)) return Fail("cannot copy the program");

    HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return Fail("cannot read the program");
    Found found;
    EnumResourceLanguagesA(module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), FirstLanguage,
                           reinterpret_cast<LONG_PTR>(&found));
    HRSRC resource = found.any ? FindResourceExA(module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), found.language)
                               : nullptr;
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        FreeLibrary(module);
        return Fail("the program has no version resource");
    }
    std::vector<unsigned char> data(static_cast<const unsigned char*>(bytes),
                                    static_cast<const unsigned char*>(bytes) + SizeofResource(module, resource));
    FreeLibrary(module);

    // The fixed block follows its key "VS_VERSION_INFO" at a 32-bit boundary.
    const DWORD signature = 0xFEEF04BD;
    VS_FIXEDFILEINFO* fixed = nullptr;
    for (std::size_t i = 0; i + sizeof(VS_FIXEDFILEINFO) <= data.size(); i += 4) {
        if (std::memcmp(&data[i], &signature, 4) == 0) {
            fixed = reinterpret_cast<VS_FIXEDFILEINFO*>(&data[i]);
            break;
        }
    }
    if (!fixed) return Fail("the version resource has no fixed block");
    Version old;
    old.part[0] = HIWORD(fixed->dwProductVersionMS);
    old.part[1] = LOWORD(fixed->dwProductVersionMS);
    old.part[2] = HIWORD(fixed->dwProductVersionLS);
    old.part[3] = LOWORD(fixed->dwProductVersionLS);
    fixed->dwFileVersionMS = fixed->dwProductVersionMS = MAKELONG(next.part[1], next.part[0]);
    fixed->dwFileVersionLS = fixed->dwProductVersionLS = MAKELONG(next.part[3], next.part[2]);

    if (Dotted(old).size() != Dotted(next).size()) {
        SetLastError(0);
        return Fail("the new version must have as many digits as the old one");
    }
    const int texts = ReplaceAll(data, Commas(old), Commas(next)) + ReplaceAll(data, Dotted(old), Dotted(next));

    HANDLE update = BeginUpdateResourceA(argv[2], FALSE);
    if (!update) return Fail("cannot open the copy for writing");
    if (!UpdateResourceA(update, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), found.language, data.data(),
                         static_cast<DWORD>(data.size()))) {
        EndUpdateResourceA(update, TRUE);
        return Fail("cannot replace the version resource");
    }
    if (!EndUpdateResourceA(update, FALSE)) return Fail("cannot write the copy");
    std::printf("version %u.%u.%u.%u -> %s, %d texts\n", old.part[0], old.part[1], old.part[2], old.part[3], argv[3],
                texts);
    return 0;
}
