#pragma once
// The timed-task page: the category tree, the task list and its buttons. It
// fills the controller's in-memory timed-task list at initialisation, starts
// the scheduler, and shows the reminder popup that the scheduler asks for.
//
// The task list is a virtual list (see kit::VirtualRows): the page keeps
// the rows' texts in the order the controller added them, and the list
// view's item count follows once a listing is over.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "controller/Contracts.h"
#include "controller/ReminderMailbox.h"
#include "controller/TimedTaskControl.h"
#include "ui/kit/CategoryTree.h"
#include "ui/kit/CellTips.h"
#include "ui/kit/DialogBase.h"
#include "ui/kit/GdipButton.h"
#include "ui/kit/Images.h"
#include "ui/kit/VirtualRows.h"
#include "ui/timers/PopDlg.h"

class CTimerAddDlg;
class CTimerEditDlg;

class CCorvaneTimerDlg : public CDialogBase, public ICorvaneTimerView {
public:
    // The messages the scheduler thread sends with the number of the
    // reminder, or of the missed reminders, it left in the page's mailbox.
    static constexpr UINT kShowReminderMessage = WM_USER + 1;
    static constexpr UINT kShowMissedMessage = WM_USER + 2;
    // Posted by the scheduler thread when it left a task's failure in the
    // page's list of failures to tell.
    static constexpr UINT kTaskFailureMessage = WM_USER + 3;

    // The page opens these two for its add and edit (null: it opens none).
    explicit CCorvaneTimerDlg(CTimerAddDlg* addDialog = nullptr, CTimerEditDlg* editDialog = nullptr);
    ~CCorvaneTimerDlg() override;

    // ICorvaneTimerView
    void AddTaskRow(TimedTaskRecord record) override;
    long ShowReminder(const TimedTaskRecord& task, const std::string& dueText) override;
    void UpdateTaskRow(TimedTaskRecord record, int row) override;
    void ClearTaskRows() override;
    void ReportStoreFailure(const std::string& what) override;
    long ShowMissedReminders(const DueReminderList& reminders) override;
    // The "下次" column of every row afresh; also when the soonest of them
    // has passed.
    void RefreshNextDueTimes() override;
    void ReportTaskFailure(const std::string& why) override;

    void AddNewTask();
    void EditSelectedTask();
    void DeleteSelectedTask();
    // "导出为日历 (.ics)" of the context menu: asks for the file, writes it
    // and says what it holds.
    void ExportCalendar();
    void ReportCalendarExport(const std::string& path, const TimedTaskControl::CalendarFile& result);

    // The popup that shows reminders; its window exists after the first one.
    CPopDlg& Popup() { return popup_; }
    // The popup "错过的提醒"; its window exists after the first missed ones.
    CPopDlg& MissedPopup() { return missed_; }

    // The tip of a cell: its whole text when the column cuts it off, else "".
    std::string CellTip(int row, int column) const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND sender) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void OnOK() override {}      // Enter and Escape never close the page
    void OnCancel() override {}
    void OnDestroy() override;
    // Delete, Enter and F2 in the list act on its selected row.
    bool PreTranslateMessage(MSG& msg) override;

private:
    CTimerAddDlg* addDialog_;
    CTimerEditDlg* editDialog_;
    LRESULT OnShowReminder(WPARAM wParam);
    LRESULT OnShowMissed(WPARAM wParam);
    void OnTaskFailures();
    // Shows `popup` at the lower right of the work area, or above `other`
    // when that one shows there already, so both can be read.
    void ShowStacked(CPopDlg& popup, const CPopDlg& other);
    void SetUpList();
    void FilterByClickedNode();
    void FitToPage(int width, int height);
    void ShowContextMenu();
    int SelectedRow();  // 0-based, -1 with no selection
    std::string RowName(int row) const;
    // The row id of the record behind the row, kept after the shown columns.
    int RowId(int row) const;
    // Name, Execute, Value, TimeType, the time as read, the next due time,
    // then the row id.
    // A click on the "下次" header: the soonest first.
    void SortByNextDue();
    kit::VirtualRows::Cells MakeRow(const TimedTaskRecord& record);
    // The timer of the soonest next due time is set once the rows settle.
    void ArmNextDueSoon();
    void ArmNextDueTimer();

    HWND tree_ = nullptr;
    HWND list_ = nullptr;
    kit::CategoryTree categories_;
    kit::LazyBitmap background_;
    CGdipButton addButton_;
    CGdipButton editButton_;
    CGdipButton deleteButton_;
    kit::VirtualRows rows_;
    kit::CellTips tips_;
    CPopDlg popup_;
    CPopDlg missed_{"错过的提醒"};
    ReminderMailbox mailbox_;
    // The soonest next due time shown since the column was last refreshed.
    std::optional<std::chrono::sys_seconds> soonestNextDue_;
    bool nextDueArmPending_ = false;
    // The failures the scheduler thread reported and the main thread has
    // not told yet.
    std::mutex failuresMutex_;
    std::vector<std::string> failures_;
};
