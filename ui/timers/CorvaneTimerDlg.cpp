#include "ui/timers/CorvaneTimerDlg.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "controller/TimedTaskControl.h"
#include "core/Win32Error.h"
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
#include "ui/timers/TimerFields.h"
#include "ui/shortcuts/resource.h"
#include "ui/timers/resource.h"

namespace {
// The tree's children, in order, under the root "全部".
const char* const kCategories[] = {TimeType::Exact,  TimeType::Daily,   TimeType::Weekly,      TimeType::Monthly,
                                   TimeType::Yearly, TimeType::Workday, TimeType::LunarYearly, TimeType::Interval};
// Grid lines, header drag and drop, full-row select, one-click activate,
// flat scroll bars.
constexpr DWORD kListStyles = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT |
                              LVS_EX_ONECLICKACTIVATE | LVS_EX_FLATSB;
// The columns' shares of the list's width: name, link, parameters, time
// type, the time as read, next due time.
constexpr int kColumnShares[] = {13, 30, 7, 10, 20, 20};
// The cells of a row: the shown columns, then the row id.
constexpr int kScheduleColumn = 4;
constexpr int kNextDueColumn = 5;
constexpr int kIdColumn = 6;
// What the "下次" column says of a task that never falls due again.
constexpr char kNeverAgainText[] = "（不会再执行）";
// Posted to itself after rows were added or cleared.
constexpr UINT WM_APP_SYNC_ROWS = WM_APP + 1;
// Posted to itself once after rows changed: the timer of the next due time
// is set again.
constexpr UINT WM_APP_ARM_NEXT_DUE = WM_APP + 2;
// Fires when the soonest next due time of a row has passed.
constexpr UINT_PTR kNextDueTimer = 1;
// A timer at most this far ahead, so a clock set meanwhile is caught up on.
constexpr std::chrono::hours kLongestNextDueWait{24};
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
    std::string next;
    if (control) {
        const TimedTaskControl::NextDue due = control->NextDueOf(record);
        next = due.at ? due.text : kNeverAgainText;
        if (due.at && (!soonestNextDue_ || *due.at < *soonestNextDue_)) soonestNextDue_ = due.at;
        ArmNextDueSoon();
    }
    // Rows are addressed by the id after the shown columns, since two names
    // may read alike in the ANSI code page.
    return {record.Name,
            record.Execute,
            record.Value,
            record.TimeType,
            TimerFields::ScheduleText(record),
            next,
            std::to_string(record.id)};
}

void CCorvaneTimerDlg::ArmNextDueSoon() {
    // Once for a whole listing, however many rows it adds.
    if (nextDueArmPending_ || !IsWindowCreated()) return;
    nextDueArmPending_ = PostMessageA(hwnd(), WM_APP_ARM_NEXT_DUE, 0, 0) != FALSE;
}

void CCorvaneTimerDlg::ArmNextDueTimer() {
    nextDueArmPending_ = false;
    KillTimer(hwnd(), kNextDueTimer);
    if (!control || !soonestNextDue_) return;
    // A second after it, when the text has moved on to the time after.
    auto wait = *soonestNextDue_ - control->PresentSecond() + std::chrono::seconds(1);
    wait = std::clamp<std::chrono::seconds>(wait, std::chrono::seconds(1), kLongestNextDueWait);
    SetTimer(hwnd(), kNextDueTimer, static_cast<UINT>(std::chrono::milliseconds(wait).count()), nullptr);
}

void CCorvaneTimerDlg::RefreshNextDueTimes() {
    if (!control) return;
    soonestNextDue_.reset();
    for (int row = 0; row < rows_.Held(); ++row) {
        const TimedTaskRecord task = control->TimedTaskById(RowId(row));
        // A row whose task is no longer listed keeps its texts.
        if (task.id == 0) continue;
        kit::VirtualRows::Cells cells = MakeRow(task);
        // The row keeps what it showed; only its next due time moves.
        for (int column = 0; column < kNextDueColumn; ++column) cells[column] = rows_.Cell(row, column);
        rows_.Replace(row, std::move(cells));
    }
    ArmNextDueSoon();
}

void CCorvaneTimerDlg::SortByNextDue() {
    // "YYYY-MM-DD HH:MM" sorts as text; a task that never falls due again
    // goes last, and rows of one time keep their order.
    rows_.Sort([](const kit::VirtualRows::Cells& a, const kit::VirtualRows::Cells& b) {
        const std::string& l = a[kNextDueColumn];
        const std::string& r = b[kNextDueColumn];
        const bool lNever = l == kNeverAgainText, rNever = r == kNeverAgainText;
        if (lNever != rNever) return rNever;
        return l < r;
    });
}

void CCorvaneTimerDlg::ExportCalendar() {
    if (!control) return;
    char file[MAX_PATH] = "定时任务.ics";
    char desktop[MAX_PATH] = {};
    // Without a desktop folder the dialog opens in its own default place.
    SHGetSpecialFolderPathA(hwnd(), desktop, CSIDL_DESKTOP, FALSE);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = GetAncestor(hwnd(), GA_ROOT);
    dialog.lpstrFilter = "日历文件(*.ics)\0*.ics\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = desktop;
    dialog.lpstrDefExt = "ics";
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!GetSaveFileNameA(&dialog)) return;
    ReportCalendarExport(file, control->ExportCalendarTo(file));
}

void CCorvaneTimerDlg::ReportCalendarExport(const std::string& path, const TimedTaskControl::CalendarFile& result) {
    if (result.error) {
        kit::Fail(hwnd(), "日历未能写入 " + path + "：" + WindowsErrorText(result.error));
        return;
    }
    std::string text = "已将 " + std::to_string(result.events) + " 个定时任务导出到 " + path + "。";
    if (!result.unused.empty()) {
        text += "\n\n以下任务不会再执行，没有导出：";
        for (std::size_t i = 0; i < result.unused.size(); ++i) text += (i ? "、" : "") + result.unused[i];
    }
    kit::Inform(hwnd(), text);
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
    background_.SetSource([dpi] { return kit::LoadScaledBitmap(KIT_IMAGE_SET(IDB_PAGE_BACKGROUND), dpi); });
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
                               {"时间类型", kColumnShares[3]},
                               {"时间", kColumnShares[4]},
                               {"下次", kColumnShares[5]}});
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyles, kListStyles);
}

void CCorvaneTimerDlg::FitToPage(int width, int height) {
    // The main dialog sizes the page; the list takes the room.
    LayOutPage(hwnd(), {tree_, {Item(IDC_TIMER_ADD), Item(IDC_TIMER_EDIT), Item(IDC_TIMER_DELETE)}, list_}, width,
               height);
    // The next due time is read whole; a workday's note may be cut, and its
    // tip shows it.
    kit::FitColumns(list_, kColumnShares, kNextDueColumn, kit::TextWidth(list_, "0000-00-00 00:00"));
}

std::string CCorvaneTimerDlg::CellTip(int row, int column) const {
    return kit::CellTips::CutOffText(list_, row, column, rows_.Cell(row, column));
}

int CCorvaneTimerDlg::SelectedRow() { return rows_.Selected(); }

std::string CCorvaneTimerDlg::RowName(int row) const { return rows_.Cell(row, 0); }

int CCorvaneTimerDlg::RowId(int row) const { return std::atoi(rows_.Cell(row, kIdColumn).c_str()); }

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
    case ID_TIMER_MENU_EXPORT_CALENDAR:
        ExportCalendar();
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
        if (header->code == LVN_COLUMNCLICK &&
            reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem == kNextDueColumn) {
            SortByNextDue();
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
    case WM_APP_ARM_NEXT_DUE:
        ArmNextDueTimer();
        result = 0;
        return true;
    case WM_TIMER:
        if (wParam != kNextDueTimer) return false;
        RefreshNextDueTimes();
        result = 0;
        return true;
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
    case WM_SHOWWINDOW:
        if (!wParam) background_.Release();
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
    KillTimer(hwnd(), kNextDueTimer);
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
