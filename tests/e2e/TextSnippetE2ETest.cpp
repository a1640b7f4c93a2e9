// A "文本" shortcut as a user meets it: the real Orbqikey.exe, its hotkey
// pressed by keys from another process (SendInput) while a window with an
// edit box is in front. The box gets the text exactly, and the clipboard
// holds what it held before, its text and its image.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/SnippetText.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Handles this thread's messages, then asks `condition`: the edit box lives
// on this thread, so a wait that does not handle them would never see it change.
bool PumpUntil(const std::function<bool()>& condition) {
    return driver::WaitUntil([&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return condition();
    });
}

std::vector<unsigned char> ClipboardBytes(UINT format) {
    std::vector<unsigned char> bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HANDLE data = GetClipboardData(format)) {
        const auto* first = static_cast<const unsigned char*>(GlobalLock(data));
        if (first) bytes.assign(first, first + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

bool Hold(UINT format, const std::vector<unsigned char>& bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    if (SetClipboardData(format, memory)) return true;
    GlobalFree(memory);
    return false;
}

std::vector<unsigned char> BytesOf(const std::wstring& text) {
    const auto* first = reinterpret_cast<const unsigned char*>(text.c_str());
    return {first, first + (text.size() + 1) * sizeof(wchar_t)};
}

// A 2 x 2 image of 32 bits, as CF_DIB holds it.
std::vector<unsigned char> SmallDib() {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::vector<unsigned char> bytes(sizeof header + 16);
    std::memcpy(bytes.data(), &header, sizeof header);
    const unsigned char pixels[16] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 12, 34, 56, 0};
    std::memcpy(bytes.data() + sizeof header, pixels, sizeof pixels);
    return bytes;
}

}  // namespace

TEST(TextSnippetE2E, ItsHotkeyPastesTheTextExactlyIntoTheBoxInFront_AndGivesTheClipboardBack) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string text = U8(u8"你好，世界 😀\r\n第二行 𠀀 end");
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        ShortcutRecord record;
        record.Name = "签名";
        record.HotKeyName = "Ctrl + Alt + Y";
        record.Mod = "3";
        record.VirtKey = std::to_string('Y');
        record.Execute = SnippetStoredForm(text);
        record.Value = kNoParameters;
        record.Type = LinkType::Text;
        ASSERT_EQ(store.AddShortcut(record), 1);
    }
    driver::Tikora app(dir, "-s");
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);

    HWND frame = CreateWindowExW(0, L"STATIC", L"SnippetTarget", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80, 420, 200,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    HWND box = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0, 400,
                               160, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(box, nullptr);
    SetForegroundWindow(frame);
    SetFocus(box);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == frame && GetFocus() == box; }));

    // What the user had copied before: a text and an image.
    const std::wstring copied = L"复制过的 ✂ text";
    const std::vector<unsigned char> image = SmallDib();
    ASSERT_TRUE(OpenClipboard(frame));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(Hold(CF_UNICODETEXT, BytesOf(copied)));
    ASSERT_TRUE(Hold(CF_DIB, image));
    ASSERT_TRUE(CloseClipboard());

    ASSERT_EQ(testsupport::RunTool("send_keys", "3 " + std::to_string('Y')), 0);
    const std::wstring expected = Utf8ToUtf16(text);
    const auto boxText = [&] {
        std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
        typed.resize(static_cast<std::size_t>(GetWindowTextW(box, typed.data(), static_cast<int>(typed.size()))));
        return typed;
    };
    EXPECT_TRUE(PumpUntil([&] { return boxText() == expected; })) << "the box holds: " << Utf16ToUtf8(boxText());
    EXPECT_TRUE(PumpUntil([&] { return ClipboardBytes(CF_UNICODETEXT) == BytesOf(copied); }))
        << "the clipboard's text was not given back: " << ClipboardBytes(CF_UNICODETEXT).size() << " bytes, "
        << Utf16ToUtf8(reinterpret_cast<const wchar_t*>(ClipboardBytes(CF_UNICODETEXT).data()));
    const std::vector<unsigned char> dib = ClipboardBytes(CF_DIB);
    EXPECT_EQ(dib, image) << "the clipboard's image was not given back";
    EXPECT_TRUE(driver::MessageBoxes(app.Pid()).empty()) << "something was told";
    DestroyWindow(frame);
}
