#include "ui/timers/CorvaneTimerDlg.h"

#include <cstdlib>

#include "controller/TimedTaskControl.h"
#include "ui/PageLayout.h"
#include "ui/kit/ListColumns.h"
#include "ui/kit/ListKeys.h"
#include "ui/kit/MemDC.h"
#include "ui/kit/Message.h"
#include "ui/kit/Scale.h"
#include "ui/kit/WorkArea.h"
#include "ui/pickers/DialogText.h"
#include "ui/timers/TimerAddDlg.h"
#include "ui/timers/TimerEditDlg.h"
#include "ui/shortcuts/resource.h"
#include "ui/timers/resource.h"

namespace {
// The tree's children, in order, under the root "全部".
const char* const kCategories[] = {TimeType::Exact, TimeType::Daily, TimeType::Weekly,
                                   TimeType::Monthly, TimeType::Yearly};
// Grid lines, header drag and drop, full-row select, one-click activate,
// flat scroll bars.
constexpr DWORD kListStyles = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT |
                              LVS_EX_ONECLICKACTIVATE | LVS_EX_FLATSB;
// The columns' shares of the list's width: name, link, parameters, time type.
constexpr int kColumnShares[] = {26, 38, 18, 18};
// Posted to itself after rows were added or cleared.
constexpr UINT WM_APP_SYNC_ROWS = WM_APP + 1;
}  // namespace

CCorvaneTimerDlg::CCorvaneTimerDlg(CTimerAddDlg* addDialog, CTimerEditDlg* editDialog)
    : CDialogBase(IDD_TIMER_PAGE), addDialog_(addDialog), editDialog_(editDialog) {
    // "稍后提醒" in either popup: the controller keeps the snooze.
    const auto snooze = [this](const TimedTaskRecord& task, int minutes) {
        if (control) control->SnoozeReminder(task, minutes);
    };
    popup_.onSnooze = snooze;
    missed_.onSnooze = snooze;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
}

CCorvaneTimerDlg::~CCorvaneTimerDlg() {
    // The window goes before the image list its tree shows.
    Destroy();
}

// ------------------------------------------------------------ contract

kit::VirtualRows::Cells CCorvaneTimerDlg::MakeRow(const TimedTaskRecord& record) {
    // Rows are addressed by the id after the shown columns, since two names
    // may read alike in the ANSI code page.
    return {record.Name, record.Execute, record.Value, record.TimeType, std::to_string(record.id)};
}

void CCorvaneTimerDlg::AddTaskRow(TimedTaskRecord record) { rows_.Append(MakeRow(record)); }

long CCorvaneTimerDlg::ShowReminder(const TimedTaskRecord& task, const std::string& dueText) {
    if (!IsWindowCreated()) return 0;
    // Sent, not posted: the scheduler goes on only once it was shown.
    const ReminderMailbox::Number number = mailbox_.Post(task, dueText);
    const LRESULT result = SendMessageA(hwnd(), kShowReminderMessage, number, 0);
    mailbox_.Withdraw(number);
    return static_cast<long>(result);
}

long CCorvaneTimerDlg::ShowMissedReminders(const DueReminderList& reminders) {
    if (!IsWindowCreated()) return 0;
    const ReminderMailbox::Number number = mailbox_.Post(reminders);
    const LRESULT result = SendMessageA(hwnd(), kShowMissedMessage, number, 0);
    mailbox_.Withdraw(number);
    return static_cast<long>(result);
}

void CCorvaneTimerDlg::UpdateTaskRow(TimedTaskRecord record, int row) { rows_.Replace(row - 1, MakeRow(record)); }

void CCorvaneTimerDlg::ClearTaskRows() { rows_.Clear(); }

void CCorvaneTimerDlg::ReportStoreFailure(const std::string& what) {
    std::string text = what.empty() ? std::string("保存定时任务失败。") : what;
    text += "\n任务列表保持不变。";
    kit::Fail(hwnd(), text);
}

// ------------------------------------------------------------ handlers

void CCorvaneTimerDlg::AddNewTask() {
    CTimerAddDlg* dialog = addDialog_;
    if (!dialog || !control) return;
    dialog->ResetFields();
    if (dialog->DoModal(hwnd()) != IDOK) return;
    TimedTaskRecord record = dialog->Record();
    record.id = 0;
    control->CreateTimedTask(record);
}

void CCorvaneTimerDlg::EditSelectedTask() {
    CTimerEditDlg* dialog = editDialog_;
    if (!dialog || !control) return;
    // Without a selected row there is nothing to edit; a guess at the first
    // row would edit a task the user did not point at.
    const int row = SelectedRow();
    if (row < 0) return;
    const TimedTaskRecord stored = control->TimedTaskById(RowId(row));
    dialog->SetRecord(stored);
    if (dialog->DoModal(hwnd()) != IDOK) return;
    TimedTaskRecord record = dialog->Record();
    record.id = stored.id;
    control->EditTimedTask(record, row + 1);
}

void CCorvaneTimerDlg::DeleteSelectedTask() {
    if (!control) return;
    const int row = SelectedRow();
    if (row < 0) return;
    // A delete cannot be taken back: the user says which task goes.
    if (!AskBeforeDeleting(hwnd(), "定时任务", RowName(row))) return;
    // Still stored, it stays listed and keeps firing; the controller says so.
    if (!control->DeleteTimedTask(RowId(row))) return;
    rows_.Erase(row);
    UpdateWindow(list_);
}

// ------------------------------------------------------------ window

BOOL CCorvaneTimerDlg::OnInitDialog() {
    tree_ = Item(IDC_TIMER_CATEGORY_TREE);
    list_ = Item(IDC_TIMER_LIST);
    const int dpi = kit::ScreenDpi();
    background_ = kit::LoadScaledBitmap(KIT_IMAGE_SET(IDB_PAGE_BACKGROUND), dpi);
    const struct { CGdipButton& button; int id; kit::ImageSet image; const char* tip; } buttons[] = {
        {addButton_, IDC_TIMER_ADD, KIT_IMAGE_SET(IDP_ADD_BUTTON), "添加"},
        {editButton_, IDC_TIMER_EDIT, KIT_IMAGE_SET(IDP_EDIT_BUTTON), "修改"},
        {deleteButton_, IDC_TIMER_DELETE, KIT_IMAGE_SET(IDP_DELETE_BUTTON), "删除"}};
    for (const auto& b : buttons) {
        b.button.Attach(hwnd(), b.id);
        if (b.button.LoadScaledImage(b.image, dpi)) b.button.SizeToImage();
        b.button.SetToolTip(b.tip);
    }
    categories_.Attach(tree_, ResourceInstance(), IDI_CATEGORY_NODE, kCategoryAll, kCategories);
    SetUpList();
    rows_.Attach(hwnd(), list_, WM_APP_SYNC_ROWS);
    // Without tips the list works as before.
    tips_.Attach(list_, [this](int row, int column) { return CellTip(row, column); });

    // The start has loaded the list before the windows.
    if (control) control->ListTimedTasks(kCategoryAll);
    // No row is selected at start: the user picks the row an edit or a
    // delete is for.
    SetFocus(list_);
    return FALSE;  // the focus was set above
}

void CCorvaneTimerDlg::SetUpList() {
    kit::InsertColumns(list_, {{"名字", kColumnShares[0]},
                               {"链接", kColumnShares[1]},
                               {"参数", kColumnShares[2]},
                               {"时间类型", kColumnShares[3]}});
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyles, kListStyles);
}

void CCorvaneTimerDlg::FitToPage(int width, int height) {
    // The main dialog sizes the page; the list takes the room.
    LayOutPage(hwnd(), {tree_, {Item(IDC_TIMER_ADD), Item(IDC_TIMER_EDIT), Item(IDC_TIMER_DELETE)}, list_}, width,
               height);
    kit::FitColumns(list_, kColumnShares);
}

std::string CCorvaneTimerDlg::CellTip(int row, int column) const {
    return kit::CellTips::CutOffText(list_, row, column, rows_.Cell(row, column));
}

int CCorvaneTimerDlg::SelectedRow() { return rows_.Selected(); }

std::string CCorvaneTimerDlg::RowName(int row) const { return rows_.Cell(row, 0); }

int CCorvaneTimerDlg::RowId(int row) const { return std::atoi(rows_.Cell(row, 4).c_str()); }

void CCorvaneTimerDlg::FilterByClickedNode() {
    // A click beside every node names no category and lists nothing.
    if (control) control->ListTimedTasks(categories_.NodeUnderCursor().value_or(""));
}

void CCorvaneTimerDlg::ShowContextMenu() {
    kit::UniqueMenu menu(LoadMenuA(ResourceInstance(), MAKEINTRESOURCEA(IDR_TIMER_CONTEXT_MENU)));
    if (!menu) return;
    POINT at{};
    GetCursorPos(&at);
    TrackPopupMenu(GetSubMenu(menu.get(), 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd(), nullptr);
}

BOOL CCorvaneTimerDlg::OnCommand(WORD id, WORD code, HWND sender) {
    switch (id) {
    case IDC_TIMER_ADD:
        if (code == BN_CLICKED) AddNewTask();
        return TRUE;
    case IDC_TIMER_EDIT:
        if (code == BN_CLICKED) EditSelectedTask();
        return TRUE;
    case IDC_TIMER_DELETE:
        if (code == BN_CLICKED) DeleteSelectedTask();
        return TRUE;
    case ID_TIMER_MENU_EDIT:
        EditSelectedTask();
        return TRUE;
    case ID_TIMER_MENU_DELETE:
        DeleteSelectedTask();
        return TRUE;
    default:
        return CDialogBase::OnCommand(id, code, sender);
    }
}

BOOL CCorvaneTimerDlg::OnNotify(NMHDR* header, LRESULT& result) {
    if (categories_.KeepOpen(header, result)) return TRUE;
    if (categories_.IsClick(header)) {
        FilterByClickedNode();
        return FALSE;
    }
    if (header->hwndFrom == list_) {
        if (rows_.AnswerDisplayInfo(header)) return TRUE;
        if (header->code == NM_DBLCLK) {
            EditSelectedTask();
            return TRUE;
        }
        if (header->code == NM_RCLICK) {
            ShowContextMenu();
            return TRUE;
        }
    }
    return FALSE;
}

bool CCorvaneTimerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (rows_.OnSyncMessage(message)) {
        result = 0;
        return true;
    }
    switch (message) {
    case kShowReminderMessage:
        result = OnShowReminder(wParam);
        return true;
    case kShowMissedMessage:
        result = OnShowMissed(wParam);
        return true;
    case kTaskFailureMessage:
        OnTaskFailures();
        result = 0;
        return true;
    case WM_SIZE:
        FitToPage(LOWORD(lParam), HIWORD(lParam));
        return false;
    case WM_ERASEBKGND: {
        RECT area{};
        GetClientRect(hwnd(), &area);
        kit::CMemDC dc(reinterpret_cast<HDC>(wParam), area);
        kit::DrawBackground(dc, background_.get(), area, GetSysColor(COLOR_BTNFACE));
        addButton_.SetBackground(dc);
        editButton_.SetBackground(dc);
        deleteButton_.SetBackground(dc);
        result = 1;
        return true;
    }
    default:
        return false;
    }
}

void CCorvaneTimerDlg::OnDestroy() {
    tips_.Detach();
    rows_.Detach();
    categories_.Detach();
    addButton_.Detach();
    editButton_.Detach();
    deleteButton_.Detach();
    popup_.Destroy();
    missed_.Destroy();
}

LRESULT CCorvaneTimerDlg::OnShowReminder(WPARAM wParam) {
    // Only the record the mailbox holds under wParam is shown, since any
    // process can send this message; nothing once the program is stopping.
    TimedTaskRecord task;
    std::string due;
    if (!mailbox_.Take(wParam, task, due) || !control || control->RemindersClosed()) return 0;
    // Headed as a missed one is: its due time and its name.
    popup_.AddReminder(task, due.empty() ? std::string() : due + "  " + task.Name);
    ShowStacked(popup_, missed_);
    return 0;
}

void CCorvaneTimerDlg::ReportTaskFailure(const std::string& why) {
    if (!IsWindowCreated()) return;
    {
        const std::lock_guard<std::mutex> lock(failuresMutex_);
        failures_.push_back(why);
    }
    // Posted: a failure waits for no one, and the message carries nothing
    // another process could forge.
    PostMessageA(hwnd(), kTaskFailureMessage, 0, 0);
}

void CCorvaneTimerDlg::OnTaskFailures() {
    std::vector<std::string> told;
    {
        const std::lock_guard<std::mutex> lock(failuresMutex_);
        told.swap(failures_);
    }
    if (!control) return;
    for (const std::string& why : told) control->TellTaskFailure(why);
}

LRESULT CCorvaneTimerDlg::OnShowMissed(WPARAM wParam) {
    // As for a reminder: only the list the mailbox holds under wParam.
    DueReminderList missed;
    if (!mailbox_.Take(wParam, missed) || !control || control->RemindersClosed()) return 0;
    for (DueReminder& reminder : missed) {
        // A reminder without text still says which task it was.
        if (reminder.task.Comments.empty()) reminder.task.Comments = reminder.task.Name;
        missed_.AddReminder(reminder.task, reminder.dueText + "  " + reminder.task.Name);
    }
    if (!missed.empty()) ShowStacked(missed_, popup_);
    return 0;
}

void CCorvaneTimerDlg::ShowStacked(CPopDlg& popup, const CPopDlg& other) {
    const RECT work = kit::WorkArea();
    POINT corner{work.right, work.bottom};
    RECT shown{};
    const SIZE size = CPopDlg::SizeAt(kit::ScreenDpi());
    if (other.IsShown() && GetWindowRect(other.hwnd(), &shown) && shown.bottom > work.bottom - size.cy / 2 &&
        shown.right > work.right - size.cx / 2) {
        // Above it while there is room; else over it, where it can be moved away.
        if (shown.top - size.cy >= work.top) corner.y = shown.top;
    }
    popup.ShowAtWorkArea(control, &corner);
}

bool CCorvaneTimerDlg::PreTranslateMessage(MSG& msg) {
    return kit::ActOnRowKey(msg, list_, [this] { EditSelectedTask(); }, [this] { DeleteSelectedTask(); });
}
