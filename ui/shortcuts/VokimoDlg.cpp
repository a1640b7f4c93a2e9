#include "ui/shortcuts/VokimoDlg.h"

#include <cstdlib>

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "controller/ShortcutControl.h"
#include "ui/PageLayout.h"
#include "ui/kit/Images.h"
#include "ui/kit/ListColumns.h"
#include "ui/kit/ListKeys.h"
#include "ui/kit/MemDC.h"
#include "ui/kit/Message.h"
#include "ui/kit/Scale.h"
#include "ui/pickers/DialogText.h"
#include "ui/shortcuts/HotkeyText.h"
#include "ui/shortcuts/TaskAddDlg.h"
#include "ui/shortcuts/TaskEditDlg.h"
#include "ui/shortcuts/resource.h"

namespace {
// Grid lines, header drag and drop, full-row select, one-click activate and
// flat scroll bars.
constexpr DWORD kListExtendedStyles = 0x171;
// The columns' shares of the list's width: name, hotkey, link, parameters.
constexpr int kColumnShares[] = {26, 24, 32, 18};
// Posted to itself after rows were added or cleared.
constexpr UINT WM_APP_SYNC_ROWS = WM_APP + 1;
// A shortcut limited to one program was pressed in it; wParam is its row id.
constexpr UINT WM_APP_PROGRAM_HOTKEY = WM_APP + 2;

// The tree's children are exactly the link types a shortcut's Type holds.
const char* const kCategories[] = {LinkType::File, LinkType::Folder, LinkType::Web, LinkType::System,
                                   LinkType::Custom, LinkType::Text};

}  // namespace

CVokimoDlg::CVokimoDlg(CTaskAddDlg* addDialog, CTaskEditDlg* editDialog)
    : CDialogBase(IDD_SHORTCUT_PAGE), addDialog_(addDialog), editDialog_(editDialog) {
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_HOTKEY_CLASS | ICC_TAB_CLASSES};
    // Already done by the application as a rule; repeating it is harmless
    // and lets the page stand alone in tests.
    InitCommonControlsEx(&controls);
}

CVokimoDlg::~CVokimoDlg() = default;

BOOL CVokimoDlg::OnInitDialog() {
    tree_ = Item(IDC_SHORTCUT_CATEGORY_TREE);
    list_ = Item(IDC_SHORTCUT_LIST);
    const int dpi = kit::ScreenDpi();
    background_.SetSource([dpi] { return kit::LoadScaledBitmap(KIT_IMAGE_SET(IDB_PAGE_BACKGROUND), dpi); });
    // A missing image leaves an ordinary button with its text.
    const struct {
        CGdipButton& button;
        int id;
        kit::ImageSet image;
        const char* tip;
    } buttons[] = {{addButton_, IDC_SHORTCUT_ADD_BUTTON, KIT_IMAGE_SET(IDP_ADD_BUTTON), "添加"},
                   {editButton_, IDC_SHORTCUT_EDIT_BUTTON, KIT_IMAGE_SET(IDP_EDIT_BUTTON), "修改"},
                   {deleteButton_, IDC_SHORTCUT_DELETE_BUTTON, KIT_IMAGE_SET(IDP_DELETE_BUTTON), "删除"}};
    for (const auto& entry : buttons) {
        if (!entry.button.Attach(hwnd(), entry.id)) continue;
        if (!entry.button.LoadScaledImage(entry.image, dpi, RT_PNG_IMAGE)) {
            entry.button.Detach();
            continue;
        }
        entry.button.SizeToImage();
        entry.button.SetToolTip(entry.tip);
    }
    categories_.Attach(tree_, ResourceInstance(), IDI_CATEGORY_NODE, kCategoryAll, kCategories);
    BuildList();
    rows_.Attach(hwnd(), list_, WM_APP_SYNC_ROWS);
    // Without tips the list works as before.
    tips_.Attach(list_, [this](int row, int column) { return CellTip(row, column); });
    // The start has loaded the list before the windows.
    if (control) control->ListShortcuts(kCategoryAll);
    // No row is selected at start: the user picks the row an edit or a
    // delete is for.
    SetFocus(list_);
    return FALSE;  // the focus is set
}

void CVokimoDlg::OnDestroy() {
    tips_.Detach();
    rows_.Detach();
    categories_.Detach();
    tree_ = nullptr;
    list_ = nullptr;
}

void CVokimoDlg::BuildList() {
    ListView_SetExtendedListViewStyle(list_, kListExtendedStyles);
    kit::InsertColumns(list_, {{"名字", kColumnShares[0]},
                               {"热键", kColumnShares[1]},
                               {"链接", kColumnShares[2]},
                               {"参数", kColumnShares[3]}});
}

void CVokimoDlg::FitColumns() {
    if (!list_) return;
    // Hotkey names are short and all alike in form; the column is as wide
    // as the longest one, so every name reads whole.
    kit::FitColumns(list_, kColumnShares, kHotkeyColumn, hotkeyWidth_.Of(list_, rows_, kHotkeyColumn));
}

// --- IVokimoView ---

bool CVokimoDlg::RegisterHotkey(int id, unsigned modifiers, unsigned key) {
    if (hotkeyWindow_) return hotkeyWindow_->RegisterHotkey(id, modifiers, key);
    // A held combination fires once (Windows 7 and later); the controller
    // drops the repeats of systems that post them anyway.
    return ::RegisterHotKey(hwnd(), id, modifiers | MOD_NOREPEAT, key) != FALSE;
}

bool CVokimoDlg::UnregisterHotkey(int id) {
    if (hotkeyWindow_) return hotkeyWindow_->UnregisterHotkey(id);
    return ::UnregisterHotKey(hwnd(), id) != FALSE;
}

void CVokimoDlg::PostProgramHotkey(int id) {
    // From inside the keyboard hook, which must return before the target starts.
    PostMessageA(hwnd(), WM_APP_PROGRAM_HOTKEY, static_cast<WPARAM>(id), 0);
}

kit::VirtualRows::Cells CVokimoDlg::MakeRow(const ShortcutRecord& record) {
    // The row id rides along after the shown columns: rows are addressed by
    // it, since two names may read alike in the ANSI code page.
    return {record.Name, record.HotKeyName, record.Execute, record.Value, std::to_string(record.id)};
}

void CVokimoDlg::AddShortcutRow(ShortcutRecord record) {
    const bool listing = rows_.ListingPending();
    rows_.Append(MakeRow(record));
    // A row added on its own fits the columns at once; a listing fits them
    // once, when it is over.
    if (!listing) FitColumns();
}

// The controller has registered the hotkey already (one registration per
// combination, shared by every shortcut that has it); these two only show
// the row.
void CVokimoDlg::AddRegisteredShortcutRow(ShortcutRecord record) { AddShortcutRow(std::move(record)); }

void CVokimoDlg::UpdateRegisteredShortcutRow(ShortcutRecord record, int row) {
    rows_.Replace(row - 1, MakeRow(record));
    FitColumns();
}

void CVokimoDlg::ClearShortcutRows() { rows_.Clear(); }

void CVokimoDlg::ReportStoreFailure(const std::string& what) {
    // Owned by whatever window of ours is active (a dialog may still be
    // up), so the message comes up in front.
    kit::Fail(kit::ActiveOr(hwnd()), what.empty() ? "数据库写入失败，列表未改变。" : what);
}

void CVokimoDlg::ReportLaunchRefused(const std::string& why) {
    // A hotkey comes from anywhere on the desktop: the message has no window
    // of ours to come up behind, so it takes the foreground itself.
    kit::Warn(kit::ActiveOr(hwnd()), why, kit::Front::Foreground);
}

void CVokimoDlg::ShowHotkeyState(const ShortcutRecord& shortcut, HotkeyState state) {
    auto [entry, added] = states_.try_emplace(shortcut.id, state);
    if (!added && entry->second == state) return;
    entry->second = state;
    // Rows are drawn from the states, so a repaint shows the change.
    rows_.Redraw();
}

// --- rows ---

int CVokimoDlg::RowCount() { return rows_.Count(); }

std::string CVokimoDlg::CellText(int row, int column) {
    const std::string& text = rows_.Cell(row, column);
    if (column == kNameColumn && !text.empty() && HeldElsewhere(row)) return kHeldElsewhereMark + text;
    return text;
}

std::string CVokimoDlg::CellTip(int row, int column) {
    const std::string text = CellText(row, column);
    std::string tip = kit::CellTips::CutOffText(list_, row, column, text);
    if (column == kNameColumn && HeldElsewhere(row)) {
        ShortcutRecord shortcut;
        shortcut.Name = rows_.Cell(row, kNameColumn);
        shortcut.HotKeyName = rows_.Cell(row, kHotkeyColumn);
        // The tip names the shortcut, so a cut-off name reads whole in it.
        tip = HeldElsewhereTip(shortcut);
    }
    return tip;
}

std::string CVokimoDlg::HeldElsewhereTip(const ShortcutRecord& shortcut) {
    return ShortcutControl::HeldHotkeyText(shortcut) + "，按下它不会运行";
}

std::string CVokimoDlg::RowName(int index) { return rows_.Cell(index, kNameColumn); }

int CVokimoDlg::RowId(int index) { return std::atoi(rows_.Cell(index, kIdCell).c_str()); }

int CVokimoDlg::SelectedRow() { return rows_.Selected(); }

bool CVokimoDlg::HeldElsewhere(int row) {
    if (row < 0 || row >= rows_.Held()) return false;
    auto found = states_.find(RowId(row));
    return found != states_.end() && found->second == HotkeyState::HeldElsewhere;
}

// --- actions ---

void CVokimoDlg::AddNewShortcut() {
    CTaskAddDlg* dialog = addDialog_;
    if (!dialog || !control) return;
    if (dialog->DoModal(hwnd()) != IDOK) return;
    // The controller appends the row whatever category the tree shows.
    control->CreateShortcut(dialog->ToRecord());
}

void CVokimoDlg::EditSelectedShortcut() {
    CTaskEditDlg* dialog = editDialog_;
    if (!dialog || !control || !list_) return;
    // Without a selected row there is nothing to edit; a guess at the first
    // row would edit a shortcut the user did not point at.
    const int selected = SelectedRow();
    if (selected < 0) return;
    const int row = selected + 1;
    const ShortcutRecord stored = control->ShortcutById(RowId(row - 1));
    dialog->FromRecord(stored);

    // The combination is free while the dialog is open, so the user can
    // press it into the hotkey control.
    if (stored.id > 0) control->SuspendHotkey(stored.id);
    if (dialog->DoModal(hwnd()) == IDOK) {
        // Saved or not, the controller takes care of the hotkey from here.
        ShortcutRecord edited = dialog->ToRecord();
        edited.id = stored.id;
        control->EditShortcut(row, edited);
    } else if (stored.id > 0) {
        control->ResumeHotkey(stored.id);
    }
}

void CVokimoDlg::DeleteSelectedShortcut() {
    if (!control || !list_) return;
    const int selected = SelectedRow();
    if (selected < 0) return;
    // A delete cannot be taken back: the user says which row goes.
    if (!AskBeforeDeleting(hwnd(), "快捷方式", RowName(selected))) return;
    // When the store cannot delete it, the shortcut stays everywhere rather
    // than come back at the next start; the controller says so.
    if (!control->DeleteShortcut(RowId(selected))) return;
    rows_.Erase(selected);
}

// --- events ---

void CVokimoDlg::ListCategoryUnderCursor() {
    // A click beside every node names no category; the list stays as it is.
    const std::optional<std::string> category = categories_.NodeUnderCursor();
    if (category && control) control->ListShortcuts(*category);
}

void CVokimoDlg::ShowContextMenu() {
    if (!menu_) menu_.reset(LoadMenuA(ResourceInstance(), MAKEINTRESOURCEA(IDR_SHORTCUT_MENU)));
    HMENU popup = menu_ ? GetSubMenu(menu_.get(), 0) : nullptr;
    if (!popup) return;
    POINT at;
    GetCursorPos(&at);
    // The chosen item arrives as WM_COMMAND at the page.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd(), nullptr);
}

BOOL CVokimoDlg::OnCommand(WORD id, WORD code, HWND sender) {
    switch (id) {
    case IDC_SHORTCUT_ADD_BUTTON:
        if (code == BN_CLICKED) AddNewShortcut();
        return TRUE;
    case IDC_SHORTCUT_EDIT_BUTTON:
    case IDM_SHORTCUT_EDIT:
        if (code == BN_CLICKED) EditSelectedShortcut();
        return TRUE;
    case IDC_SHORTCUT_DELETE_BUTTON:
    case IDM_SHORTCUT_DELETE:
        if (code == BN_CLICKED) DeleteSelectedShortcut();
        return TRUE;
    default:
        return CDialogBase::OnCommand(id, code, sender);
    }
}

BOOL CVokimoDlg::OnNotify(NMHDR* header, LRESULT& result) {
    if (categories_.KeepOpen(header, result)) return TRUE;
    if (categories_.IsClick(header)) {
        ListCategoryUnderCursor();
        return FALSE;
    }
    if (header->hwndFrom == list_) {
        if (rows_.AnswerDisplayInfo(header, [this](int row, int column) { return CellText(row, column); })) {
            return TRUE;
        }
        if (header->code == NM_CUSTOMDRAW) {
            result = PaintRow(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
            return TRUE;
        }
        if (header->code == NM_DBLCLK) {
            EditSelectedShortcut();
            return FALSE;
        }
        if (header->code == NM_RCLICK) {
            ShowContextMenu();
            return FALSE;
        }
    }
    return FALSE;
}

LRESULT CVokimoDlg::PaintRow(NMLVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        // A shortcut that cannot fire is a red row, selected or not: dark
        // red on pale red, and white on red while selected, where the
        // selection's own colours would hide the difference.
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        if (!HeldElsewhere(row)) return CDRF_DODEFAULT;
        const bool selected = (ListView_GetItemState(list_, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        draw->nmcd.uItemState &= ~(CDIS_SELECTED | CDIS_FOCUS);
        draw->clrText = selected ? RGB(255, 255, 255) : RGB(160, 0, 0);
        draw->clrTextBk = selected ? RGB(192, 0, 0) : RGB(255, 226, 226);
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

void CVokimoDlg::Layout(int width, int height) {
    if (!tree_ || !list_ || width <= 0 || height <= 0) return;
    // The page grows or shrinks with the main dialog; the list takes the room.
    LayOutPage(hwnd(), {tree_,
                        {Item(IDC_SHORTCUT_ADD_BUTTON), Item(IDC_SHORTCUT_EDIT_BUTTON), Item(IDC_SHORTCUT_DELETE_BUTTON)},
                        list_},
               width, height);
    FitColumns();
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void CVokimoDlg::EraseBackground(HDC dc) {
    RECT client;
    GetClientRect(hwnd(), &client);
    kit::CMemDC memory(dc, client);
    if (!memory.ok()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    kit::DrawBackground(memory, background_.get(), client, RGB(234, 241, 248));
    // The buttons show the page through their transparent corners.
    for (CGdipButton* button : {&addButton_, &editButton_, &deleteButton_}) {
        if (button->hwnd()) button->SetBackground(memory);
    }
}

bool CVokimoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (rows_.OnSyncMessage(message)) {
        // A listing is over.
        FitColumns();
        result = 0;
        return true;
    }
    switch (message) {
    case WM_HOTKEY:
        if (control) control->RunShortcutHotkey(LOWORD(lParam), HIWORD(lParam));
        result = 0;
        return true;
    case WM_APP_PROGRAM_HOTKEY:
        if (control) control->RunProgramHotkey(static_cast<int>(wParam));
        result = 0;
        return true;
    case WM_SIZE:
        Layout(LOWORD(lParam), HIWORD(lParam));
        return false;
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_SHOWWINDOW:
        if (!wParam) background_.Release();
        return false;
    default:
        return false;
    }
}

bool CVokimoDlg::PreTranslateMessage(MSG& msg) {
    return kit::ActOnRowKey(msg, list_, [this] { EditSelectedShortcut(); }, [this] { DeleteSelectedShortcut(); });
}
