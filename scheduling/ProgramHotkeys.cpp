#include "scheduling/ProgramHotkeys.h"

#include <future>

#include "core/OsCalls.h"
#include "core/SystemCalls.h"

namespace {

// The one table with the hook in: a hook procedure has no context of its
// own, and one program holds one. Set before the hook's thread starts and
// cleared after it has ended.
std::atomic<CProgramHotkeys*> g_hooked{nullptr};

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
    {
        const std::lock_guard<std::mutex> lock(tableLock_);
        table_[key].push_back(Holder{id, folded});
    }
    holders_[id] = key;
    changed_.insert(id);
    KeepHookToHolders();
}

void CProgramHotkeys::Release(int id) {
    const auto held = holders_.find(id);
    if (held == holders_.end()) return;
    {
        const std::lock_guard<std::mutex> lock(tableLock_);
        const auto entry = table_.find(held->second);
        if (entry != table_.end()) {
            std::erase_if(entry->second, [id](const Holder& holder) { return holder.id == id; });
            if (entry->second.empty()) table_.erase(entry);
        }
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
    if (hookThread_.Started()) return;
    const bool refused = !InstallHook();
    if (refused != refused_) Changed();
    refused_ = refused;
}

bool CProgramHotkeys::InstallHook() {
    // Keys held before the hook came in were never seen going down.
    held_ = 0;
    swallowed_.clear();
    g_hooked = this;
    auto installed = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = installed->get_future();
    const bool started = hookThread_.Start(
        [this, installed] {
            // A low-level hook is called on the thread that set it, from its message loop.
            const UniqueOwner<HookTraits> hook(
                os::SetWindowsHookExA(WH_KEYBOARD_LL, HookProcedure, GetModuleHandleA(nullptr), 0));
            MSG message;
            // The queue exists before the main thread may post the quit to it.
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
            hookThreadId_ = GetCurrentThreadId();
            installed->set_value(static_cast<bool>(hook));
            if (!hook) return;
            while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        },
        false);
    if (started && answer.get()) return true;
    RemoveHook();
    return false;
}

void CProgramHotkeys::RemoveHook() {
    if (hookThread_.Started()) {
        if (const DWORD thread = hookThreadId_.exchange(0)) PostThreadMessageA(thread, WM_QUIT, 0, 0);
        hookThread_.Join();
    }
    CProgramHotkeys* self = this;
    g_hooked.compare_exchange_strong(self, nullptr);
}

bool CProgramHotkeys::InTable(int combination) const {
    const std::lock_guard<std::mutex> lock(tableLock_);
    return table_.count(combination) != 0;
}

std::vector<int> CProgramHotkeys::Decide(HotkeyCombination pressed, const std::string& foreground) const {
    std::vector<int> run;
    const std::lock_guard<std::mutex> lock(tableLock_);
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
    if (!InTable(pressed.Id())) return false;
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
    CProgramHotkeys* hooked = g_hooked;
    if (code == HC_ACTION && hooked) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
        if (hooked->OnKey(key->vkCode, down)) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
