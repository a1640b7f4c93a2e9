#pragma once
// One move-only owner for every kind of handle the program takes, so each is
// given back exactly once, on every path. `Traits` names the handle type,
// what "none" is and how the handle is given back:
//
//   struct KernelHandleTraits { using Handle = HANDLE;
//       static HANDLE none(); static void free(HANDLE); };
//   UniqueHandle mutex(CreateMutexA(...));    // CloseHandle
//
// The window layer adds its GDI and user owners on the same template.
#include <windows.h>

#include <cstdio>
#include <utility>

template <typename Traits>
class UniqueOwner {
public:
    using Handle = typename Traits::Handle;

    UniqueOwner() = default;
    explicit UniqueOwner(Handle handle) : handle_(handle) {}
    ~UniqueOwner() { reset(); }
    UniqueOwner(UniqueOwner&& other) noexcept : handle_(other.release()) {}
    UniqueOwner& operator=(UniqueOwner&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::none(); }
    Handle release() { return std::exchange(handle_, Traits::none()); }
    void reset(Handle handle = Traits::none()) {
        if (handle_ != Traits::none()) Traits::free(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::none();
};

struct KernelHandleTraits {
    using Handle = HANDLE;
    static HANDLE none() { return nullptr; }
    static void free(HANDLE h) { CloseHandle(h); }
};
// Handles whose "none" is null (mutexes, mappings, processes, threads, events).
using UniqueHandle = UniqueOwner<KernelHandleTraits>;

struct FileHandleTraits {
    using Handle = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static void free(HANDLE h) { CloseHandle(h); }
};
// Handles whose "none" is INVALID_HANDLE_VALUE (CreateFile, snapshots).
using UniqueFile = UniqueOwner<FileHandleTraits>;

struct FindHandleTraits {
    using Handle = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static void free(HANDLE h) { FindClose(h); }
};
// A search of FindFirstFile, which only FindClose ends.
using UniqueFind = UniqueOwner<FindHandleTraits>;

struct StdFileTraits {
    using Handle = std::FILE*;
    static std::FILE* none() { return nullptr; }
    static void free(std::FILE* f) { std::fclose(f); }
};
// A C runtime stream (fopen / fclose). Where the result of fclose matters,
// close it with fclose(file.release()).
using UniqueStdFile = UniqueOwner<StdFileTraits>;

struct RegistryKeyTraits {
    using Handle = HKEY;
    static HKEY none() { return nullptr; }
    static void free(HKEY h) { RegCloseKey(h); }
};
using UniqueKey = UniqueOwner<RegistryKeyTraits>;

struct ModuleTraits {
    using Handle = HMODULE;
    static HMODULE none() { return nullptr; }
    static void free(HMODULE h) { FreeLibrary(h); }
};
using UniqueModule = UniqueOwner<ModuleTraits>;

struct MappedViewTraits {
    using Handle = void*;
    static void* none() { return nullptr; }
    static void free(void* p) { UnmapViewOfFile(p); }
};
using MappedView = UniqueOwner<MappedViewTraits>;

struct GlobalTraits {
    using Handle = HGLOBAL;
    static HGLOBAL none() { return nullptr; }
    static void free(HGLOBAL h) { GlobalFree(h); }
};
using UniqueGlobal = UniqueOwner<GlobalTraits>;

struct LocalMemoryTraits {
    using Handle = HLOCAL;
    static HLOCAL none() { return nullptr; }
    static void free(HLOCAL h) { LocalFree(h); }
};
// Memory the system allocated for the caller and wants back by LocalFree
// (FormatMessage's allocated buffer, CommandLineToArgvW, CryptDecodeObjectEx).
using UniqueLocal = UniqueOwner<LocalMemoryTraits>;
