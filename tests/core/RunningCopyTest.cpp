// What a start learns about whoever holds the single-instance mutex: a main
// dialog of ours that answers, one that does not, another program's window,
// nothing published, or a holder that lets go. Private names, so no running
// Tikora and no other test meets these objects.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/RunningCopy.h"
#include "core/UniqueOwner.h"

namespace {

std::string PrivateName(const char* what) {
    static int serial = 0;
    return std::string("TikoraRunningCopyTest-") + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++serial);
}

std::string OwnFileName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// Another thread owns the mutex (as another process would) until Release;
// with `windowTitle` it also makes a dialog-class window that it never
// pumps, as a hung copy's main dialog.
class Holder {
public:
    Holder(const std::string& mutexName, const char* windowTitle = nullptr) {
        thread_ = std::thread([this, mutexName, windowTitle] {
            UniqueHandle mutex(CreateMutexA(nullptr, TRUE, mutexName.c_str()));
            if (windowTitle)
                window_ = CreateWindowExA(0, "#32770", windowTitle, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                          nullptr);
            SetEvent(ready_.get());
            WaitForSingleObject(release_.get(), 60000);
            if (mutex) ReleaseMutex(mutex.get());
            if (window_) DestroyWindow(window_);
        });
        WaitForSingleObject(ready_.get(), 10000);
    }
    ~Holder() { Release(); }
    void Release() {
        SetEvent(release_.get());
        if (thread_.joinable()) thread_.join();
    }
    HWND Window() const { return window_; }

private:
    UniqueHandle ready_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle release_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HWND window_ = nullptr;
    std::thread thread_;
};

// This process's handle to a mutex that existed already, as a start has it.
UniqueHandle OpenExisting(const std::string& name) {
    UniqueHandle mutex(CreateMutexA(nullptr, TRUE, name.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    return mutex;
}

TEST(RunningCopy, AWindowInTheMapping_IsOursOnlyAsATitledDialogOfThisProgram_AndOursMustAnswer) {
    struct Case {
        const char* name;
        const char* className;
        const char* title;
        bool onHolderThread;  // made by the holder, which never pumps
        InstanceHolder::Kind expected;
    } cases[] = {
        {"our main dialog, answering", "#32770", "Tikora", false, InstanceHolder::Kind::RunningCopy},
        {"our main dialog, hung", "#32770", "Tikora", true, InstanceHolder::Kind::NotAnswering},
        {"a dialog with another title", "#32770", "Other", false, InstanceHolder::Kind::ForeignWindow},
        {"a window of another class", "STATIC", "Tikora", false, InstanceHolder::Kind::ForeignWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mutexName = PrivateName("mutex");
        const std::string mappingName = PrivateName("mapping");
        Holder holder(mutexName, c.onHolderThread ? c.title : nullptr);
        HWND window = c.onHolderThread ? holder.Window()
                                       : CreateWindowExA(0, c.className, c.title, WS_POPUP, 0, 0, 10, 10, nullptr,
                                                         nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        CInstanceMapping published;
        ASSERT_TRUE(published.Publish(window, mappingName.c_str()));
        UniqueHandle mutex = OpenExisting(mutexName);

        const InstanceHolder found = FindInstanceHolder(mutex.get(), mappingName.c_str(), 1500);
        EXPECT_EQ(found.kind, c.expected);
        EXPECT_EQ(found.window, window);
        EXPECT_EQ(found.pid, GetCurrentProcessId());
        EXPECT_STRCASEEQ(found.processName.c_str(), OwnFileName().c_str());
        holder.Release();
        if (!c.onHolderThread) DestroyWindow(window);
    }
}

// Updaters and installers of other releases read the mapping as raw bytes,
// and a copy of another release may have written it: its size and layout
// stay a 4-byte handle both ways.
TEST(RunningCopy, InstanceMapping_IsFourBytesOfTheHandle_AsOtherReleasesWriteAndReadIt) {
    HWND window = CreateWindowExA(0, "STATIC", "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const std::string name = PrivateName("layout");
    EXPECT_EQ(PublishedWindow(name.c_str()), nullptr) << "no mapping yet";
    {
        CInstanceMapping mapping;
        ASSERT_TRUE(mapping.Publish(window, name.c_str()));
        UniqueHandle raw(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()));
        ASSERT_TRUE(raw);
        MappedView view(MapViewOfFile(raw.get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(view);
        MEMORY_BASIC_INFORMATION region{};
        ASSERT_NE(VirtualQuery(view.get(), &region, sizeof region), 0u);
        EXPECT_EQ(region.RegionSize, 4096u) << "one page: 4 bytes asked for";
        DWORD value = 0;
        std::memcpy(&value, view.get(), sizeof value);
        EXPECT_EQ(value, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window)));
        EXPECT_EQ(PublishedWindow(name.c_str()), window);
        // Written by another program: the reader takes the raw value, and
        // a value that names no window is none.
        UniqueHandle writable(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str()));
        MappedView written(writable ? MapViewOfFile(writable.get(), FILE_MAP_WRITE, 0, 0, sizeof(DWORD)) : nullptr);
        ASSERT_TRUE(written);
        const DWORD none = 0x7FFFFFF0;
        std::memcpy(written.get(), &none, sizeof none);
        EXPECT_EQ(PublishedWindow(name.c_str()), nullptr);
    }
    EXPECT_EQ(PublishedWindow(name.c_str()), nullptr) << "gone with its writer";
    DestroyWindow(window);
}

TEST(RunningCopy, NothingPublished_IsUnknown_AndAHolderThatLetsGo_HandsTheMutexOver) {
    {
        const std::string mutexName = PrivateName("mutex");
        Holder holder(mutexName);
        UniqueHandle mutex = OpenExisting(mutexName);
        const InstanceHolder found = FindInstanceHolder(mutex.get(), PrivateName("mapping").c_str(), 300);
        EXPECT_EQ(found.kind, InstanceHolder::Kind::Unknown);
        EXPECT_EQ(found.window, nullptr);
        EXPECT_NE(found.pid, GetCurrentProcessId()) << "this start is never its own holder";
    }
    {
        const std::string mutexName = PrivateName("mutex");
        Holder holder(mutexName);
        UniqueHandle mutex = OpenExisting(mutexName);
        holder.Release();
        const InstanceHolder found = FindInstanceHolder(mutex.get(), PrivateName("mapping").c_str(), 5000);
        EXPECT_EQ(found.kind, InstanceHolder::Kind::Released);
        EXPECT_TRUE(ReleaseMutex(mutex.get())) << "the caller owns it now";
    }
}

}  // namespace
