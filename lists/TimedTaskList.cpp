#include "lists/TimedTaskList.h"

#include <algorithm>

#include "storage/ConfigStore.h"

bool CTimedTaskList::Load() {
    TimedTaskList loaded;
    const bool whole = store_ && store_->LoadTimedTasks(loaded);
    loaded.shrink_to_fit();  // read row by row: the spare room would stay for the program's life
    std::lock_guard<std::mutex> lock(mutex_);
    items_.swap(loaded);
    return whole;
}

bool CTimedTaskList::Add(const TimedTaskRecord& record) {
    TimedTaskRecord added = record;
    if (!store_ || !store_->AddTimedTask(record, &added.id)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(added));
    return true;
}

bool CTimedTaskList::Replace(const TimedTaskRecord& record) {
    TimedTaskRecord before;
    const bool byId = record.id > 0 && Find(record.id, before);
    if (!store_ || !(byId ? store_->UpdateTimedTask(before, record) : store_->UpdateTimedTask(record))) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    TimedTaskRecord replaced = record;
    // The scheduler knows a task by its row id, so an entry replaced by
    // name keeps the id of the row it stands for.
    if (!byId)
        for (const TimedTaskRecord& t : items_)
            if (t.Name == record.Name && t.id > 0) {
                replaced.id = t.id;
                break;
            }
    std::erase_if(items_, [&](const TimedTaskRecord& t) { return byId ? t.id == record.id : t.Name == record.Name; });
    items_.push_back(std::move(replaced));
    return true;
}

bool CTimedTaskList::Delete(int id) {
    if (!store_ || store_->DeleteTimedTask(id) != 1) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(items_, [&](const TimedTaskRecord& t) { return t.id == id; });
    return true;
}

bool CTimedTaskList::Find(int id, TimedTaskRecord& task) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const TimedTaskRecord& t : items_)
        if (t.id == id) {
            task = t;
            return true;
        }
    return false;
}

bool CTimedTaskList::Delete(const std::string& name) {
    // Still stored means it comes back at the next start; it keeps firing
    // until then rather than vanish for one run only.
    if (!store_ || store_->DeleteTimedTask(name) != 1) return false;
    Remove(name);
    return true;
}

int CTimedTaskList::Remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::erase_if(items_, [&](const TimedTaskRecord& t) { return t.Name == name; }));
}

TimedTaskRecord CTimedTaskList::Stored(const std::string& name) const {
    TimedTaskRecord record;
    if (store_ && !name.empty()) store_->GetTimedTask(name, record);
    return record;
}

bool CTimedTaskList::IsStored(const std::string& name) const { return store_ && store_->TimedTaskExists(name) == 1; }

std::vector<TimedTaskRecord> CTimedTaskList::CopyIf(const std::function<bool(const TimedTaskRecord&)>& wanted) const {
    std::vector<TimedTaskRecord> copies;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const TimedTaskRecord& task : items_)
        if (wanted(task)) copies.push_back(task);
    return copies;
}

TimedTaskList CTimedTaskList::Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
}

void CTimedTaskList::Read(const std::function<void(const TimedTaskList&)>& read) const {
    std::lock_guard<std::mutex> lock(mutex_);
    read(items_);
}
