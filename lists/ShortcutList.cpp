#include "lists/ShortcutList.h"

#include "storage/ConfigStore.h"

template <typename Predicate>
std::size_t CShortcutList::EraseIf(Predicate gone) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (gone(items_[i])) continue;
        if (kept != i) {
            items_[kept] = std::move(items_[i]);
            combinations_[kept] = combinations_[i];
        }
        ++kept;
    }
    const std::size_t erased = items_.size() - kept;
    items_.resize(kept);
    combinations_.resize(kept);
    if (erased > 0) IndexCombinations();
    return erased;
}

void CShortcutList::Append(ShortcutRecord record) {
    const HotkeyCombination combination = HotkeyCombination::Of(record);
    items_.push_back(std::move(record));
    combinations_.push_back(combination);
    if (combination.Id() >= 0) byCombination_[combination.Id()].push_back(items_.size() - 1);
}

void CShortcutList::IndexCombinations() {
    byCombination_.clear();
    for (std::size_t i = 0; i < combinations_.size(); ++i)
        if (combinations_[i].Id() >= 0) byCombination_[combinations_[i].Id()].push_back(i);
}

bool CShortcutList::Load() {
    ShortcutList loaded;
    const bool whole = store_ && store_->LoadShortcuts(loaded);
    // The loaded rows become the list as they are, without a second copy
    // that grows beside them.
    loaded.shrink_to_fit();
    items_ = std::move(loaded);
    combinations_.clear();
    combinations_.reserve(items_.size());
    for (const ShortcutRecord& record : items_) combinations_.push_back(HotkeyCombination::Of(record));
    IndexCombinations();
    return whole;
}

bool CShortcutList::Add(const ShortcutRecord& record) {
    ShortcutRecord added = record;
    if (!store_ || !store_->AddShortcut(record, &added.id)) return false;
    Append(std::move(added));
    return true;
}

bool CShortcutList::Replace(const ShortcutRecord& record) {
    const ShortcutRecord* before = record.id > 0 ? Find(record.id) : nullptr;
    if (!store_ || !(before ? store_->UpdateShortcut(*before, record) : store_->UpdateShortcut(record))) return false;
    ShortcutRecord replaced = record;
    if (before) {
        EraseIf([&](const ShortcutRecord& s) { return s.id == record.id; });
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
    Append(std::move(replaced));
    return true;
}

bool CShortcutList::Delete(int id) {
    if (!store_ || store_->DeleteShortcut(id) != 1) return false;
    EraseIf([&](const ShortcutRecord& s) { return s.id == id; });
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
    return static_cast<int>(EraseIf([&](const ShortcutRecord& s) { return s.Name == name; }));
}

std::vector<const ShortcutRecord*> CShortcutList::WithCombination(HotkeyCombination pressed) const {
    std::vector<const ShortcutRecord*> found;
    const auto positions = byCombination_.find(pressed.Id());
    if (positions == byCombination_.end()) return found;
    for (const std::size_t position : positions->second) found.push_back(&items_[position]);
    return found;
}

ShortcutRecord CShortcutList::Stored(const std::string& name) const {
    ShortcutRecord record;
    if (store_ && !name.empty()) store_->GetShortcut(name, record);
    return record;
}

bool CShortcutList::IsStored(const std::string& name) const { return store_ && store_->ShortcutExists(name) == 1; }
