#pragma once
// The in-memory shortcut list and the store operations that keep it in
// step: every change is written to the store first and made in memory only
// when the store took it, so the list never holds what the next start
// would not find. Main thread only.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/Records.h"

class CConfigStore;

class CShortcutList {
public:
    explicit CShortcutList(CConfigStore* store) : store_(store) {}
    CShortcutList(const CShortcutList&) = delete;
    CShortcutList& operator=(const CShortcutList&) = delete;

    // Replaces the list with the store's rows, in the store's order. False
    // when reading stopped early: the list then holds the rows read before.
    bool Load();
    // Stores `record` and appends it with the new row's id; false (nothing
    // changed) when the store refused it.
    bool Add(const ShortcutRecord& record);
    // Rewrites the stored row record.id (record.Name for a record without
    // an id) with the fields that differ from its entry, so that text this
    // program cannot show stays as stored; then that entry goes and the
    // record is appended. False (nothing changed) when the store refused
    // the write.
    bool Replace(const ShortcutRecord& record);
    // Deletes the stored rows of `name`, then its entries. False (nothing
    // changed) when the store could not delete them.
    bool Delete(const std::string& name);
    // Deletes the stored row `id`, then its entry: two names that read
    // alike in the ANSI code page are still two rows.
    bool Delete(int id);
    // The entry of row `id`; null when there is none.
    const ShortcutRecord* Find(int id) const;
    // Removes the entries of `name` from memory only; how many went.
    int Remove(const std::string& name);

    // The stored row of `name` (empty record when there is none).
    ShortcutRecord Stored(const std::string& name) const;
    bool IsStored(const std::string& name) const;

    const ShortcutList& Items() const { return items_; }
    // The combination of the entry at `position` of Items(), as read when
    // it came in.
    HotkeyCombination CombinationAt(std::size_t position) const { return combinations_[position]; }
    // The entries stored with `pressed`, in list order: what one press of
    // it runs. Valid until the list changes.
    std::vector<const ShortcutRecord*> WithCombination(HotkeyCombination pressed) const;

private:
    void Append(ShortcutRecord record);
    // Removes the entries for which `gone` is true; how many went.
    template <typename Predicate>
    std::size_t EraseIf(Predicate gone);
    void IndexCombinations();

    CConfigStore* store_;
    ShortcutList items_;
    // In step with items_: each entry's combination, read once.
    std::vector<HotkeyCombination> combinations_;
    // Combination id -> the positions in items_ of its entries, ascending.
    std::map<int, std::vector<std::size_t>> byCombination_;
};
