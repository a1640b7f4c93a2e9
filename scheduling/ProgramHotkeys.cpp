#include "scheduling/ProgramHotkeys.h"

#include "core/OsCalls.h"
#include "core/SystemCalls.h"

namespace {

// The one table with the hook in: a hook procedure has no context of its
// own, and one main thread holds one.
CProgramHotkeys* g_hooked = nullptr;

unsigned ModifierOf(unsigned virtualKey) {
    switch (virtualKey) {
    case VK_MENU: case VK_LMENU: case VK_RMENU: return MOD_ALT;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return MOD_CONTROL;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return MOD_SHIFT;
    case VK_LWIN: case VK_RWIN: return MOD_WIN;
    default: return 0;
    }
}

}  // namespace

void CProgramHotkeys::HookTraits::free(HHOOK hook) { os::UnhookWindowsHookEx(hook); }

std::string CProgramHotkeys::Folded(const std::string& program) {
    const std::size_t first = program.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::string folded = program.substr(first, program.find_last_not_of(" \t") - first + 1);
    // The code page's own letter case, so double-byte names fold as Windows folds them.
    CharLowerBuffA(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

void CProgramHotkeys::Take(int id, HotkeyCombination combination, const std::string& program) {
    Release(id);
    const int key = combination.Id();
    const std::string folded = Folded(program);
    if (key < 0 || folded.empty()) return;
    table_[key].push_back(Holder{id, folded});
    holders_[id] = key;
    changed_.insert(id);
    KeepHookToHolders();
}

void CProgramHotkeys::Release(int id) {
    const auto held = holders_.find(id);
    if (held == holders_.end()) return;
    const auto entry = table_.find(held->second);
    if (entry != table_.end()) {
        std::erase_if(entry->second, [id](const Holder& holder) { return holder.id == id; });
        if (entry->second.empty()) table_.erase(entry);
    }
    holders_.erase(held);
    changed_.insert(id);
    KeepHookToHolders();
}

void CProgramHotkeys::ReleaseAll() {
    while (!holders_.empty()) Release(holders_.begin()->first);
}

HotkeyState CProgramHotkeys::StateOf(int id) const {
    if (!holders_.count(id) || refused_) return HotkeyState::Inactive;
    return HotkeyState::Registered;
}

std::set<int> CProgramHotkeys::TakeChanged() {
    std::set<int> changed;
    changed.swap(changed_);
    return changed;
}

void CProgramHotkeys::Suspend() {
    if (suspensions_++ == 0) KeepHookToHolders();
}

void CProgramHotkeys::Resume() {
    if (suspensions_ == 0 || --suspensions_ > 0) return;
    KeepHookToHolders();
}

void CProgramHotkeys::Changed() {
    for (const auto& [id, key] : holders_) changed_.insert(id);
}

void CProgramHotkeys::KeepHookToHolders() {
    const bool wanted = !holders_.empty() && suspensions_ == 0;
    if (!wanted) {
        RemoveHook();
        // A refused hook is tried afresh with the next holder or the Resume.
        if (holders_.empty() && refused_) refused_ = false;
        return;
    }
    if (hook_) return;
    hook_.reset(os::SetWindowsHookExA(WH_KEYBOARD_LL, HookProcedure, GetModuleHandleA(nullptr), 0));
    const bool refused = !hook_;
    if (refused != refused_) Changed();
    refused_ = refused;
    if (!refused) {
        g_hooked = this;
        // Keys held before the hook came in were never seen going down.
        held_ = 0;
        swallowed_.clear();
    }
}

void CProgramHotkeys::RemoveHook() {
    if (g_hooked == this) g_hooked = nullptr;
    hook_.reset();
}

std::vector<int> CProgramHotkeys::Decide(HotkeyCombination pressed, const std::string& foreground) const {
    std::vector<int> run;
    const auto entry = table_.find(pressed.Id());
    if (entry == table_.end() || foreground.empty()) return run;
    for (const Holder& holder : entry->second)
        if (holder.program == foreground) run.push_back(holder.id);
    return run;
}

bool CProgramHotkeys::OnKey(unsigned virtualKey, bool down) {
    if (const unsigned modifier = ModifierOf(virtualKey)) {
        held_ = down ? held_ | modifier : held_ & ~modifier;
        return false;
    }
    if (!down) return swallowed_.erase(virtualKey) > 0;
    // A key held down repeats: it was decided at its first down.
    if (swallowed_.count(virtualKey)) return true;
    const HotkeyCombination pressed = HotkeyCombination::Pressed(held_, virtualKey);
    // Most keys are no limited combination: they cost one look-up, and the
    // foreground window's process is asked about only for one that is.
    if (!table_.count(pressed.Id())) return false;
    const std::vector<int> run = Decide(pressed, Folded(system_.ForegroundProgram()));
    if (run.empty()) return false;
    swallowed_.insert(virtualKey);
    if (held_ & (MOD_ALT | MOD_WIN)) {
        // Injected, it comes back through this hook as a key of no combination.
        INPUT mask[2]{};
        for (INPUT& input : mask) {
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = static_cast<WORD>(kMaskKey);
        }
        mask[1].ki.dwFlags = KEYEVENTF_KEYUP;
        os::SendInput(2, mask, sizeof(INPUT));
    }
    if (window_)
        for (const int id : run) window_->PostProgramHotkey(id);
    return true;
}

LRESULT CALLBACK CProgramHotkeys::HookProcedure(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && g_hooked) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
        if (g_hooked->OnKey(key->vkCode, down)) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
