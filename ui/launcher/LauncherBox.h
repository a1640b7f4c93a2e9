#pragma once
// The launcher box: a small box in the middle of the screen that its own
// hotkey opens. What is typed finds shortcuts by name, by the pinyin of the
// name or by target, the most used first; Up and Down choose, Enter (or a
// double click) starts the chosen one as its hotkey would, Escape closes
// the box and gives the foreground back to the window that had it.
//
// Made once and kept hidden between openings; the list is virtual, so a
// key typed with 10,000 shortcuts costs the finder's time and no more.
#include <cstddef>
#include <vector>

#include "controller/ShortcutControl.h"
#include "ui/kit/DialogBase.h"

class CLauncherBox : public CDialogBase, public ILauncherBox {
public:
    CLauncherBox();

    // The controller's shortcut part, set before the first opening.
    ShortcutControl* control = nullptr;

    // Shows the box with an empty query, every shortcut listed (main thread).
    void OpenLauncher() override;
    // Hides it; `giveBack`: the window that was in front before is again.
    void CloseLauncher(bool giveBack);
    bool IsOpen() const { return IsWindowCreated() && IsWindowVisible(hwnd()); }
    // The shortcuts found for the query now, as positions in the
    // controller's launcher rows, and which of them is chosen (-1: none).
    const std::vector<std::size_t>& Found() const { return found_; }
    int Chosen() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND item) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    void OnOK() override;
    void OnCancel() override { CloseLauncher(true); }

private:
    void Refill();
    void Choose(int row);
    void StartChosen();
    void PlaceOnScreen();

    std::vector<std::size_t> found_;
    HWND previous_ = nullptr;  // the window in front when the box opened
};
