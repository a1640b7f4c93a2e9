#pragma once
// The in-memory timed-task list and the store operations that keep it in
// step (store first, memory only when the store took the change). The main
// thread changes it; the scheduler thread copies what it needs under the
// same mutex, and never holds the mutex while a task runs.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Records.h"

class CConfigStore;

class CTimedTaskList {
public:
    explicit CTimedTaskList(CConfigStore* store) : store_(store) {}
    CTimedTaskList(const CTimedTaskList&) = delete;
    CTimedTaskList& operator=(const CTimedTaskList&) = delete;

    // Main thread. Same rules as CShortcutList: false means the store
    // refused, and memory is unchanged.
    bool Load();
    bool Add(const TimedTaskRecord& record);
    bool Replace(const TimedTaskRecord& record);  // in one change: no pass sees the task missing
    bool Delete(const std::string& name);
    // By row id, as CShortcutList: Replace writes only the changed fields of
    // the entry record.id, Delete removes the row `id` and its entry.
    bool Delete(int id);
    // A copy of the entry of row `id`; false when there is none.
    bool Find(int id, TimedTaskRecord& task) const;
    int Remove(const std::string& name);
    TimedTaskRecord Stored(const std::string& name) const;
    bool IsStored(const std::string& name) const;
    // Reading on the main thread needs no lock: only this thread changes
    // the list. Callers must not hold on to it across a change.
    const TimedTaskList& Items() const { return items_; }

    // Any thread: copies of the entries `wanted` accepts, in list order,
    // taken under the mutex.
    std::vector<TimedTaskRecord> CopyIf(const std::function<bool(const TimedTaskRecord&)>& wanted) const;
    TimedTaskList Snapshot() const;
    // Any thread: `read` sees the list under the mutex, and must neither
    // keep references into it nor call back into this list.
    void Read(const std::function<void(const TimedTaskList&)>& read) const;

private:
    CConfigStore* store_;
    mutable std::mutex mutex_;
    TimedTaskList items_;
};
