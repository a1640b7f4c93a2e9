#include "scheduling/TextSnippet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>

#include "core/Keyboard.h"
#include "core/OsCalls.h"
#include "core/Records.h"
#include "core/UniqueOwner.h"

// --- keys ---

namespace {

INPUT KeyInput(WORD key, bool up, bool extended = false) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

INPUT UnicodeInput(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// An unassigned virtual key: pressed between an Alt or Windows key's down and
// up, it keeps that release from opening a menu.
constexpr WORD kMaskKey = 0xE8;

}  // namespace

std::vector<INPUT> ModifierReleaseInputs(IKeyboard& keyboard) {
    struct Modifier {
        WORD key;
        bool extended;
        bool opensMenu;
    };
    static constexpr Modifier kModifiers[] = {
        {VK_LCONTROL, false, false}, {VK_RCONTROL, true, false}, {VK_LSHIFT, false, false},
        {VK_RSHIFT, false, false},   {VK_LMENU, false, true},    {VK_RMENU, true, true},
        {VK_LWIN, true, true},       {VK_RWIN, true, true}};
    std::vector<INPUT> inputs;
    bool masked = false;
    for (const Modifier& modifier : kModifiers) {
        if (!keyboard.IsKeyDown(modifier.key)) continue;
        if (modifier.opensMenu && !masked) {
            inputs.push_back(KeyInput(kMaskKey, false));
            inputs.push_back(KeyInput(kMaskKey, true));
            masked = true;
        }
        inputs.push_back(KeyInput(modifier.key, true, modifier.extended));
    }
    return inputs;
}

std::vector<INPUT> TypingInputs(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            inputs.push_back(KeyInput(VK_RETURN, false));
            inputs.push_back(KeyInput(VK_RETURN, true));
            continue;
        }
        inputs.push_back(UnicodeInput(text[i], false));
        inputs.push_back(UnicodeInput(text[i], true));
    }
    return inputs;
}

std::vector<INPUT> PasteInputs() {
    return {KeyInput(VK_CONTROL, false), KeyInput('V', false), KeyInput('V', true), KeyInput(VK_CONTROL, true)};
}

// --- the clipboard ---

namespace {

// Formats whose handle is not global memory, and private ones, whose handle
// is whatever their program made it.
bool IsMemoryFormat(UINT format) {
    switch (format) {
    case CF_BITMAP: case CF_METAFILEPICT: case CF_PALETTE: case CF_ENHMETAFILE: case CF_OWNERDISPLAY:
    case CF_DSPBITMAP: case CF_DSPMETAFILEPICT: case CF_DSPENHMETAFILE:
        return false;
    default:
        return !(format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST);
    }
}

HGLOBAL GlobalCopy(const void* bytes, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(size, 1));
    if (!memory) return nullptr;
    void* place = GlobalLock(memory);
    if (!place) {
        GlobalFree(memory);
        return nullptr;
    }
    if (size) std::memcpy(place, bytes, size);
    GlobalUnlock(memory);
    return memory;
}

// Hands `memory` to the clipboard, which owns it from then on; freed here
// when the clipboard refused it.
bool SetClipboardMemory(UINT format, HGLOBAL memory) {
    if (!memory) return false;
    if (os::SetClipboardData(format, memory)) return true;
    GlobalFree(memory);
    return false;
}

HGLOBAL TextMemory(const std::wstring& text) { return GlobalCopy(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }

}  // namespace

ClipboardContent ReadClipboard() {
    ClipboardContent content;
    for (UINT format = os::EnumClipboardFormats(0); format != 0; format = os::EnumClipboardFormats(format)) {
        if (!IsMemoryFormat(format)) continue;
        HANDLE data = os::GetClipboardData(format);
        if (!data) continue;
        const SIZE_T size = GlobalSize(data);
        const void* bytes = GlobalLock(data);
        if (!bytes) continue;
        const auto* first = static_cast<const unsigned char*>(bytes);
        content.push_back({format, std::vector<unsigned char>(first, first + size)});
        GlobalUnlock(data);
    }
    return content;
}

bool WriteClipboard(const ClipboardContent& content) {
    bool all = true;
    for (const ClipboardFormat& format : content)
        all = SetClipboardMemory(format.format, GlobalCopy(format.bytes.data(), format.bytes.size())) && all;
    return all;
}

// --- putting the snippet in ---

namespace {

struct WindowTraits {
    using Handle = HWND;
    static HWND none() { return nullptr; }
    static void free(HWND window) { DestroyWindow(window); }
};
using UniqueWindow = UniqueOwner<WindowTraits>;

// The text offered on the clipboard, rendered when a program asks for it.
struct Offer {
    std::wstring text;
    bool offered = false;   // on the clipboard as a delayed format
    bool rendered = false;  // a program asked for it
};

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* offer = reinterpret_cast<Offer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_RENDERFORMAT:
        if (offer && offer->offered && wParam == CF_UNICODETEXT) {
            SetClipboardMemory(CF_UNICODETEXT, TextMemory(offer->text));
            offer->rendered = true;
            offer->offered = false;
        }
        return 0;
    case WM_RENDERALLFORMATS:
        // Going while the text is still only offered (the clipboard could not
        // be given back): the text stays on it. Wine asks this of every owner
        // that goes, even one whose formats are all set (the content given
        // back), which must then stay as it is.
        if (offer && offer->offered && os::OpenClipboard(window)) {
            if (GetClipboardOwner() == window) SetClipboardMemory(CF_UNICODETEXT, TextMemory(offer->text));
            os::CloseClipboard();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A message-only window that owns the clipboard while it offers the text.
HWND MakeOwner(Offer* offer) {
    static constexpr wchar_t kClassName[] = L"TikoraSnippetClipboard";
    static const ATOM kClass = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    if (!kClass) return nullptr;
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(offer));
    return window;
}

// Handles the messages sent to this thread (the pasting program's
// WM_RENDERFORMAT) until `done` or `ms` have passed. Posted messages stay
// queued, so no other hotkey, timer or click runs in between.
bool HandleSentUntil(const std::function<bool()>& done, unsigned ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (done()) return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return false;
        // Woken by a sent message at once; otherwise the clipboard is looked
        // at again, since nothing says when another program closes it.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(ms - elapsed, 10), QS_SENDMESSAGE);
    }
}

// How long another program's brief hold on the clipboard is waited out.
constexpr unsigned kOpenWaitMs = 250;

bool Send(const std::vector<INPUT>& inputs) {
    if (inputs.empty()) return true;
    const UINT count = static_cast<UINT>(inputs.size());
    return os::SendInput(count, const_cast<INPUT*>(inputs.data()), sizeof(INPUT)) == count;
}

}  // namespace

LaunchStatus PutSnippet(IKeyboard& keyboard, const std::string& stored, SnippetEntry entry, unsigned pasteWaitMs) {
    const std::wstring text = Utf8ToUtf16(SnippetText(stored));
    std::vector<INPUT> inputs = ModifierReleaseInputs(keyboard);
    // A window of this thread in front (the launcher box's caller, a
    // dialog of ours) reads its Ctrl+V only after this returns, when the
    // clipboard is the user's again: it gets the text typed instead.
    const bool ownWindowInFront = GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == GetCurrentThreadId();
    if (entry == SnippetEntry::Type || ownWindowInFront) {
        const std::vector<INPUT> typed = TypingInputs(text);
        inputs.insert(inputs.end(), typed.begin(), typed.end());
        return Send(inputs) ? LaunchStatus::Started : LaunchStatus::InputRefused;
    }

    Offer offer{text};
    UniqueWindow owner(MakeOwner(&offer));
    if (!owner) return LaunchStatus::ClipboardUnavailable;
    const auto open = [&] { return os::OpenClipboard(owner.get()) != FALSE; };
    if (!HandleSentUntil(open, kOpenWaitMs)) return LaunchStatus::ClipboardUnavailable;
    const ClipboardContent saved = ReadClipboard();
    if (!os::EmptyClipboard()) {
        os::CloseClipboard();
        return LaunchStatus::ClipboardUnavailable;
    }
    // Offered, not set: the render request tells when the paste took it.
    os::SetClipboardData(CF_UNICODETEXT, nullptr);
    offer.offered = true;
    os::CloseClipboard();

    const std::vector<INPUT> paste = PasteInputs();
    inputs.insert(inputs.end(), paste.begin(), paste.end());
    const bool sent = Send(inputs);
    if (sent) HandleSentUntil([&] { return offer.rendered; }, pasteWaitMs);
    // The pasting program holds the clipboard while it reads; it is given
    // back once that program let go of it.
    if (HandleSentUntil(open, pasteWaitMs)) {
        os::EmptyClipboard();
        offer.offered = false;
        WriteClipboard(saved);
        os::CloseClipboard();
    }
    return sent ? LaunchStatus::Started : LaunchStatus::InputRefused;
}
