#include "lists/ShortcutList.h"

#include <algorithm>

#include "storage/ConfigStore.h"

bool CShortcutList::Load() {
    ShortcutList loaded;
    const bool whole = store_ && store_->LoadShortcuts(loaded);
    items_.swap(loaded);
    return whole;
}

bool CShortcutList::Add(const ShortcutRecord& record) {
    ShortcutRecord added = record;
    if (!store_ || !store_->AddShortcut(record, &added.id)) return false;
    items_.push_back(std::move(added));
    return true;
}

bool CShortcutList::Replace(const ShortcutRecord& record) {
    const ShortcutRecord* before = record.id > 0 ? Find(record.id) : nullptr;
    if (!store_ || !(before ? store_->UpdateShortcut(*before, record) : store_->UpdateShortcut(record))) return false;
    ShortcutRecord replaced = record;
    if (before) {
        std::erase_if(items_, [&](const ShortcutRecord& s) { return s.id == record.id; });
    } else {
        // The hotkeys are held by row id, so an entry replaced by name keeps
        // the id of the row it stands for.
        for (const ShortcutRecord& s : items_)
            if (s.Name == record.Name && s.id > 0) {
                replaced.id = s.id;
                break;
            }
        Remove(record.Name);
    }
    items_.push_back(std::move(replaced));
    return true;
}

bool CShortcutList::Delete(int id) {
    if (!store_ || store_->DeleteShortcut(id) != 1) return false;
    std::erase_if(items_, [&](const ShortcutRecord& s) { return s.id == id; });
    return true;
}

const ShortcutRecord* CShortcutList::Find(int id) const {
    for (const ShortcutRecord& s : items_)
        if (s.id == id) return &s;
    return nullptr;
}

bool CShortcutList::Delete(const std::string& name) {
    if (!store_ || store_->DeleteShortcut(name) != 1) return false;
    Remove(name);
    return true;
}

int CShortcutList::Remove(const std::string& name) {
    return static_cast<int>(std::erase_if(items_, [&](const ShortcutRecord& s) { return s.Name == name; }));
}

ShortcutRecord CShortcutList::Stored(const std::string& name) const {
    ShortcutRecord record;
    if (store_ && !name.empty()) store_->GetShortcut(name, record);
    return record;
}

bool CShortcutList::IsStored(const std::string& name) const { return store_ && store_->ShortcutExists(name) == 1; }
