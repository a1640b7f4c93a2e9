#pragma once
// The clipboard and the program in front, played through the OS-call table
// (core/OsCalls.h) for as long as the object lives: the clipboard's calls
// keep formats in memory, and SendInput records what was sent and, on a
// Ctrl+V, pastes as an edit box does (opens the clipboard, asks for
// CF_UNICODETEXT, which a delayed format renders through its owner's
// WM_RENDERFORMAT, and closes it). The real clipboard, which the tests
// running beside this one share, is never touched.
#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/OsCalls.h"

namespace testsupport {

class FakeClipboard {
public:
    struct Format {
        UINT format;
        HANDLE data;  // global memory, a GDI-like token, or null while only offered
    };
    std::vector<Format> formats;
    std::vector<INPUT> sent;
    std::vector<std::wstring> pasted;  // what each Ctrl+V took
    bool programPastes = true;         // false: the program in front ignores Ctrl+V
    bool sendInputRefuses = false;     // the system takes no key
    int opens = 0;

    FakeClipboard() {
        if (self_) throw std::logic_error("one fake clipboard at a time");
        self_ = this;
        Set("OpenClipboard", &Open);
        Set("CloseClipboard", &Close);
        Set("EmptyClipboard", &Empty);
        Set("EnumClipboardFormats", &Enum);
        Set("GetClipboardData", &Get);
        Set("SetClipboardData", &SetData);
        Set("SendInput", &Send);
    }
    ~FakeClipboard() {
        for (const char* name : {"OpenClipboard", "CloseClipboard", "EmptyClipboard", "EnumClipboardFormats",
                                 "GetClipboardData", "SetClipboardData", "SendInput"})
            os::SetSystemCall(name, nullptr);
        FreeAll();
        self_ = nullptr;
    }
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    // Puts `bytes` in as `format` (global memory, as a program would).
    void Hold(UINT format, const void* bytes, std::size_t size) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(memory), bytes, size);
        GlobalUnlock(memory);
        SetData(format, memory);
    }
    void HoldText(const std::wstring& text) { Hold(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }
    // The bytes of `format`, empty when it is not there.
    std::vector<unsigned char> Bytes(UINT format) const {
        for (const Format& each : formats)
            if (each.format == format && each.data) {
                const auto* first = static_cast<const unsigned char*>(GlobalLock(each.data));
                std::vector<unsigned char> bytes(first, first + GlobalSize(each.data));
                GlobalUnlock(each.data);
                return bytes;
            }
        return {};
    }
    std::vector<UINT> FormatIds() const {
        std::vector<UINT> ids;
        for (const Format& each : formats) ids.push_back(each.format);
        return ids;
    }
    bool IsOpen() const { return openBy_ != kClosed; }

private:
    static inline FakeClipboard* self_ = nullptr;
    static inline const HWND kClosed = reinterpret_cast<HWND>(-1);
    HWND openBy_ = kClosed;
    HWND owner_ = nullptr;

    template <class Function>
    static void Set(const char* name, Function function) {
        os::SetSystemCall(name, reinterpret_cast<os::SystemCallPointer>(function));
    }
    static bool IsMemory(UINT format) { return format != CF_BITMAP && format != CF_ENHMETAFILE && format != CF_PALETTE; }
    void FreeAll() {
        for (const Format& each : formats)
            if (each.data && IsMemory(each.format)) GlobalFree(each.data);
        formats.clear();
    }

    static BOOL WINAPI Open(HWND window) {
        ++self_->opens;
        if (self_->IsOpen()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        self_->openBy_ = window;
        return TRUE;
    }
    static BOOL WINAPI Close() {
        self_->openBy_ = kClosed;
        return TRUE;
    }
    static BOOL WINAPI Empty() {
        if (!self_->IsOpen()) return FALSE;
        self_->FreeAll();
        self_->owner_ = self_->openBy_;
        return TRUE;
    }
    static UINT WINAPI Enum(UINT after) {
        const auto& formats = self_->formats;
        if (after == 0) return formats.empty() ? 0 : formats.front().format;
        for (std::size_t i = 0; i + 1 < formats.size(); ++i)
            if (formats[i].format == after) return formats[i + 1].format;
        return 0;
    }
    static HANDLE WINAPI Get(UINT format) {
        for (Format& each : self_->formats)
            if (each.format == format) {
                if (!each.data && self_->owner_) SendMessageW(self_->owner_, WM_RENDERFORMAT, format, 0);
                for (const Format& rendered : self_->formats)
                    if (rendered.format == format) return rendered.data;
            }
        return nullptr;
    }
    static HANDLE WINAPI SetData(UINT format, HANDLE data) {
        for (Format& each : self_->formats)
            if (each.format == format) {
                if (each.data && IsMemory(format)) GlobalFree(each.data);
                each.data = data;
                return data;
            }
        self_->formats.push_back({format, data});
        return data;
    }
    static UINT WINAPI Send(UINT count, LPINPUT inputs, int) {
        if (self_->sendInputRefuses) return 0;
        self_->sent.insert(self_->sent.end(), inputs, inputs + count);
        bool paste = false;
        for (UINT i = 0; i < count; ++i)
            if (inputs[i].ki.wVk == 'V' && !(inputs[i].ki.dwFlags & KEYEVENTF_KEYUP)) paste = true;
        if (paste && self_->programPastes && Open(nullptr)) {
            const auto* text = static_cast<const wchar_t*>(GlobalLock(Get(CF_UNICODETEXT)));
            self_->pasted.push_back(text ? text : L"");
            if (text) GlobalUnlock(Get(CF_UNICODETEXT));
            Close();
        }
        return count;
    }
};

}  // namespace testsupport
