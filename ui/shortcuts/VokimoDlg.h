#pragma once
// The shortcut page (template 102): a child of the main dialog with the
// category tree at the left and the shortcut list at the right. Its window
// is the one every global hotkey is registered on, so WM_HOTKEY arrives
// here and goes on to the controller, unless the program gives it a window
// of its own for them (UseHotkeyWindow).
//
// Use: construct once at start-up, Create(mainDialog) once; the controller
// is set through the contract before the window is created.
//
// The list view is a virtual list: the page keeps the rows' texts, in the
// order the controller added them, and the list view asks for what it
// shows. Filling a list view row by row costs milliseconds per row under
// some platforms, and a listing of thousands of shortcuts would stall the
// window; the item count is therefore brought up to date once the listing
// is over (before the next message, or before the page reads a row).
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "controller/Contracts.h"
#include "ui/kit/CategoryTree.h"
#include "ui/kit/CellTips.h"
#include "ui/kit/DialogBase.h"
#include "ui/kit/Gdi.h"
#include "ui/kit/GdipButton.h"
#include "ui/kit/ListColumns.h"
#include "ui/kit/VirtualRows.h"

class CTaskAddDlg;
class CTaskEditDlg;

class CVokimoDlg : public CDialogBase, public IVokimoView {
public:
    // The page opens these two for its add and edit (null: it opens none).
    explicit CVokimoDlg(CTaskAddDlg* addDialog = nullptr, CTaskEditDlg* editDialog = nullptr);
    ~CVokimoDlg() override;

    // The hotkeys are registered on `window` (null: this page's window), one
    // that exists before the page does, so they work from the first moment
    // of a start. Set before the first registration.
    void UseHotkeyWindow(IHotkeyWindow* window) { hotkeyWindow_ = window; }

    // IVokimoView
    bool RegisterHotkey(int id, unsigned modifiers, unsigned key) override;
    bool UnregisterHotkey(int id) override;
    void PostProgramHotkey(int id) override;
    void AddShortcutRow(ShortcutRecord record) override;
    void AddRegisteredShortcutRow(ShortcutRecord record) override;
    void UpdateRegisteredShortcutRow(ShortcutRecord record, int row) override;
    void ClearShortcutRows() override;
    void ReportStoreFailure(const std::string& what) override;
    void ReportLaunchRefused(const std::string& why) override;
    void ShowHotkeyState(const ShortcutRecord& shortcut, HotkeyState state) override;

    // The page's three actions, also reached from the list's context menu.
    void AddNewShortcut();
    void EditSelectedShortcut();
    void DeleteSelectedShortcut();

    // The list columns: the four of a shortcut.
    enum Column { kNameColumn, kHotkeyColumn, kLinkColumn, kValueColumn };
    // Not shown: the row id of the record behind the row.
    static constexpr int kIdCell = kValueColumn + 1;
    // Shown before the name of a shortcut whose combination another program
    // holds, so it shows in the first column of every row, selected or not,
    // with the row's colour; the name's tip says what it means, naming the
    // shortcut and its combination.
    static constexpr const char* kHeldElsewhereMark = "× ";
    static std::string HeldElsewhereTip(const ShortcutRecord& shortcut);

    // The rows as shown, for tests and benchmarks: the number of rows, and
    // the text of one cell ("" beyond the rows).
    int RowCount();
    std::string CellText(int row, int column);
    // The tip of a cell: its whole text when the column cuts it off, and
    // for the name of a shortcut that cannot fire, why; "" for none.
    std::string CellTip(int row, int column);
    // Whether the shortcut of a row cannot fire because another program
    // holds its combination.
    bool HeldElsewhere(int row);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND sender) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    // Enter and Escape never close or hide the page.
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    // Delete, Enter and F2 in the list act on its selected row.
    bool PreTranslateMessage(MSG& msg) override;

private:
    CTaskAddDlg* addDialog_;
    CTaskEditDlg* editDialog_;
    void BuildList();
    void ListCategoryUnderCursor();
    void ShowContextMenu();
    void EraseBackground(HDC dc);
    LRESULT PaintRow(NMLVCUSTOMDRAW* draw);
    void Layout(int width, int height);
    std::string RowName(int index);
    int RowId(int index);
    int SelectedRow();
    // Fits the columns to the list, the hotkey column to its longest name.
    void FitColumns();

    // Name, HotKeyName, Execute, Value.
    static kit::VirtualRows::Cells MakeRow(const ShortcutRecord& record);

    HWND tree_ = nullptr;
    HWND list_ = nullptr;
    kit::CategoryTree categories_;
    kit::LazyBitmap background_;
    kit::UniqueMenu menu_;
    CGdipButton addButton_;
    CGdipButton editButton_;
    CGdipButton deleteButton_;
    kit::VirtualRows rows_;
    kit::WidestCell hotkeyWidth_;
    IHotkeyWindow* hotkeyWindow_ = nullptr;
    kit::CellTips tips_;
    // The last state the controller reported per shortcut row id; the rows
    // read it whenever they are drawn.
    std::map<int, HotkeyState> states_;
};
