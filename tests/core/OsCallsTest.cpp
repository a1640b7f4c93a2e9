// The table of file, profile and registry calls: every call can be replaced
// by name and put back, and an injected failure looks like the system's.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/OsCalls.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/TempDir.h"

using testsupport::InjectedFailure;
using testsupport::TempDir;

TEST(OsCalls, EveryCallIsNamedOnce_AndStartsAsTheSystemsOwn) {
    std::set<std::string> names;
    for (const char* name = os::NextSystemCall(nullptr); name; name = os::NextSystemCall(name))
        EXPECT_TRUE(names.insert(name).second) << name;
    for (const char* expected : {"CopyFileA", "MoveFileExA", "DeleteFileA", "CreateDirectoryA", "RemoveDirectoryA", "CreateFileA",
                                 "FlushFileBuffers", "ReadFile", "WriteFile", "WritePrivateProfileStringA", "RegOpenKeyExA",
                                 "RegCreateKeyExA", "RegSetValueExA", "RegDeleteValueA", "OpenClipboard", "CloseClipboard",
                                 "EmptyClipboard", "EnumClipboardFormats", "GetClipboardData", "SetClipboardData",
                                 "SetWindowsHookExA", "UnhookWindowsHookEx", "SendInput"})
        EXPECT_EQ(names.count(expected), 1u) << expected;
    const os::SystemCallPointer standard = os::GetSystemCall("CopyFileA");
    EXPECT_NE(standard, nullptr);
    os::SetSystemCall("CopyFileA", nullptr);
    EXPECT_EQ(os::GetSystemCall("CopyFileA"), standard);
    EXPECT_EQ(os::GetSystemCall("NoSuchCall"), nullptr);
    EXPECT_FALSE(os::SetSystemCall("NoSuchCall", nullptr));
}

namespace {
int g_moves = 0;
BOOL WINAPI CountingMove(LPCSTR from, LPCSTR to, DWORD flags) {
    ++g_moves;
    return ::MoveFileExA(from, to, flags);
}
}  // namespace

TEST(OsCalls, AReplacedCallIsUsed_UntilItIsPutBack) {
    TempDir dir;
    ASSERT_TRUE(dir.Write("a", "x"));
    g_moves = 0;
    ASSERT_TRUE(os::SetSystemCall("MoveFileExA", reinterpret_cast<os::SystemCallPointer>(&CountingMove)));
    EXPECT_TRUE(os::MoveFileExA(dir.File("a").c_str(), dir.File("b").c_str(), 0));
    EXPECT_EQ(g_moves, 1);
    ASSERT_TRUE(os::SetSystemCall("MoveFileExA", nullptr));
    EXPECT_TRUE(os::MoveFileExA(dir.File("b").c_str(), dir.File("c").c_str(), 0));
    EXPECT_EQ(g_moves, 1);
    // A null name puts every call back.
    os::SetSystemCall("MoveFileExA", reinterpret_cast<os::SystemCallPointer>(&CountingMove));
    os::SetSystemCall(nullptr, nullptr);
    EXPECT_NE(os::GetSystemCall("MoveFileExA"), reinterpret_cast<os::SystemCallPointer>(&CountingMove));
}

TEST(InjectedFailure, FailsTheWayTheSystemDoes_ForThePickedCallsOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.Write("from", "bytes"));
    {
        InjectedFailure<&::CopyFileA> full("CopyFileA", ERROR_DISK_FULL,
                                           [](LPCSTR, LPCSTR to, BOOL) { return std::string(to).ends_with("b"); });
        SetLastError(0);
        EXPECT_FALSE(os::CopyFileA(dir.File("from").c_str(), dir.File("b").c_str(), FALSE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        EXPECT_TRUE(os::CopyFileA(dir.File("from").c_str(), dir.File("c").c_str(), FALSE));
        EXPECT_EQ(full.Calls(), 2);
        EXPECT_EQ(full.Failures(), 1);
    }
    EXPECT_TRUE(os::CopyFileA(dir.File("from").c_str(), dir.File("b").c_str(), FALSE));
    {
        InjectedFailure<&::RegOpenKeyExA> denied("RegOpenKeyExA", ERROR_ACCESS_DENIED, {}, 1);
        HKEY key = nullptr;
        EXPECT_EQ(os::RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(os::RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
    }
    {
        InjectedFailure<&::CreateFileA> cannot("CreateFileA", ERROR_ACCESS_DENIED);
        EXPECT_EQ(os::CreateFileA(dir.File("new").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}
