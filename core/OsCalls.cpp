#include "core/OsCalls.h"

#include <cstring>
#include <iterator>

namespace os {
namespace {

struct Entry {
    const char* name;
    SystemCallPointer standard;
};

// The system's own functions, in the table's order.
const Entry kEntries[] = {
#define TIKORA_OS_CALL_STANDARD(name) {#name, reinterpret_cast<SystemCallPointer>(&::name)},
    TIKORA_OS_CALLS(TIKORA_OS_CALL_STANDARD)
#undef TIKORA_OS_CALL_STANDARD
};
constexpr std::size_t kCount = std::size(kEntries);

struct Table {
    SystemCallPointer current[kCount];
    Table() { Reset(); }
    void Reset() {
        for (std::size_t i = 0; i < kCount; ++i) current[i] = kEntries[i].standard;
    }
};

Table& TheTable() {
    static Table table;
    return table;
}

int IndexOf(const char* name) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (std::strcmp(kEntries[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

SystemCallPointer Current(Call call) { return TheTable().current[static_cast<std::size_t>(call)]; }

bool SetSystemCall(const char* name, SystemCallPointer call) {
    if (!name) {
        TheTable().Reset();
        return true;
    }
    const int index = IndexOf(name);
    if (index < 0) return false;
    TheTable().current[index] = call ? call : kEntries[index].standard;
    return true;
}

SystemCallPointer GetSystemCall(const char* name) {
    const int index = name ? IndexOf(name) : -1;
    return index < 0 ? nullptr : TheTable().current[index];
}

const char* NextSystemCall(const char* name) {
    if (!name) return kEntries[0].name;
    const int index = IndexOf(name);
    if (index < 0 || index + 1 >= static_cast<int>(kCount)) return nullptr;
    return kEntries[index + 1].name;
}

}  // namespace os
