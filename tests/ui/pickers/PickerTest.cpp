// The link-type pickers: their catalogue, their choosing and their refusals,
// on the real templates.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Records.h"
#include "core/WebAddress.h"
#include "tests/ui/ModalScript.h"
#include "tests/ui/ProgramResources.h"
#include "ui/pickers/TypeCustomDlg.h"
#include "ui/pickers/TypeSystemDlg.h"
#include "ui/pickers/TypeWebDlg.h"
#include "ui/pickers/resource.h"

namespace {

using uitest::ModalScript;

// Checks the system picker's item table and its mapping from text to link against a catalogue kept
// here, compares shell icons by their pixels, and runs the pickers modally on real templates. The
// dialog tests set up a ModalScript before DoModal, since DoModal returns only when the dialog
// ends; the steps work the open dialog and most checks follow its return. The icon tests go
// through a process-wide redirection of HKEY_LOCAL_MACHINE, which has to be in place before an
// override is written and GetShellIcon is called.
struct CatalogueRow {
    int tab;
    // The rows name one icon source each: an index here with a null iconFile, or -1 here with a
    // file name there.
    int shellIcon;
    const char* iconFile;
    const char* text;
    const char* link;
    // "无" is handed on as it stands for a row without parameters; the picker does not turn it into
    // an empty string.
    const char* parameters;
};

// The catalogue as users know it, tab by tab in display order.
const CatalogueRow kCatalogue[] = {
    {0, 15, nullptr, "我的电脑", "Explorer.exe", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"},
    {0, 32, nullptr, "回收站", "Explorer.exe", "::{645FF040-5081-101B-9F08-00AA002F954E}"},
    {0, 3, nullptr, "我的文档", "Explorer.exe", "::{450D8FBA-AD25-11D0-98A8-0800361B1103}"},
    {0, 17, nullptr, "网上邻居", "Explorer.exe", "::{208D2C60-3AEA-1069-A2D7-08002B30309D}"},
    {1, 27, nullptr, "关机", "关机", "无"},
    {1, 27, nullptr, "注销", "注销", "无"},
    {1, 27, nullptr, "重启", "重启", "无"},
    {1, 44, nullptr, "锁屏", "锁屏", "无"},
    {1, 25, nullptr, "休眠", "休眠", "无"},
    {1, 41, nullptr, "关闭显示器", "关闭显示器", "无"},
    {1, 31, nullptr, "清空回收站", "清空回收站", "无"},
    {2, -1, "taskmgr.exe", "任务管理器", "taskmgr.exe", "无"},
    {2, -1, "regedit.exe", "注册表", "Regedit.exe", "无"},
    {2, -1, "cmd.exe", "CMD命令", "CMD命令", "无"},
    {2, -1, "mspaint.exe", "画图板", "mspaint.exe", "无"},
    {2, -1, "mstsc.exe", "远程桌面连接", "mstsc.exe", "无"},
    {2, -1, "notepad.exe", "记事本", "notepad.exe", "无"},
    {2, -1, "calc.exe", "计算器", "calc.exe", "无"},
};

// The expected rows are grouped by tab first, so a wrong order, a missing item or an item on the
// wrong tab fails at its own position.
TEST(SystemCatalogue, EveryTabListsItsItemsInOrderWithTheirIconSources) {
    std::vector<const CatalogueRow*> byTab[3];
    // Pushing in catalogue order keeps the display order inside a tab: byTab[2][2] is the row of
    // "CMD命令".
    for (const CatalogueRow& row : kCatalogue) byTab[row.tab].push_back(&row);
    for (int tab = 0; tab < 3; ++tab) {
        const auto table = SystemItemTable(tab);
        // This must stop the test on a mismatch, because the loop below runs to the table's size
        // and would read past the end of a shorter byTab[tab].
        ASSERT_EQ(table.size(), byTab[tab].size()) << "tab " << tab;
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(byTab[tab][i]->text);
            EXPECT_STREQ(table[i].text, byTab[tab][i]->text);
            EXPECT_EQ(table[i].shellIconIndex, byTab[tab][i]->shellIcon);
            // EXPECT_STREQ tells a null pointer from an empty string, so both sides turn null into
            // "" and the two count as the same "no file".
            EXPECT_STREQ(table[i].iconFile ? table[i].iconFile : "", byTab[tab][i]->iconFile ? byTab[tab][i]->iconFile : "");
        }
    }
    // The tabs are 0 to 2; the first index beyond them has to give an empty table.
    EXPECT_TRUE(SystemItemTable(3).empty());
}

TEST(SystemCatalogue, MapSystemItemYieldsEachItemsLinkAndParameters) {
    for (const CatalogueRow& row : kCatalogue) {
        SCOPED_TRACE(row.text);
        // A new picker for each row, so values left by the row before cannot make this one pass.
        CTypeSystemDlg picker;
        EXPECT_TRUE(picker.MapSystemItem(row.text));
        EXPECT_EQ(picker.Link, row.link);
        EXPECT_EQ(picker.Parameters, row.parameters);
    }
}

// The two fields start with marker values, so a refused text that cleared or overwrote either of
// them would show.
TEST(SystemCatalogue, MapSystemItemLeavesTheChoiceForAnUnknownText) {
    CTypeSystemDlg picker;
    picker.Link = "before";
    picker.Parameters = "kept";
    // Near misses of real items: no text, "CMD命令" in lower case, a trailing space, and an icon's
    // file name in place of the shown text. Only the exact shown text may match.
    for (const char* text : {"", "cmd命令", "我的电脑 ", "cmd.exe"}) {
        EXPECT_FALSE(picker.MapSystemItem(text)) << text;
        EXPECT_EQ(picker.Link, "before");
        EXPECT_EQ(picker.Parameters, "kept");
    }
}

// The pixels of an icon's colour image, to tell icons apart.
std::vector<DWORD> IconPixels(HICON icon) {
    ICONINFO info = {};
    // No icon gives no pixels, and two empty results compare equal. The tests therefore first make
    // sure of a non-null icon or of two reference icons that differ.
    if (!icon || !GetIconInfo(icon, &info)) return {};
    std::vector<DWORD> pixels;
    BITMAP bitmap = {};
    // hbmColor is null for a black and white icon, which keeps its image in the mask; such an icon
    // gives an empty result.
    if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bitmap, &bitmap)) {
        BITMAPINFO format = {};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = bitmap.bmWidth;
        format.bmiHeader.biHeight = bitmap.bmHeight;
        format.bmiHeader.biPlanes = 1;
        // With 32 bits a pixel fills one DWORD and rows need no padding, so width times height is
        // the exact buffer size: 32 x 32 gives 1024 values.
        format.bmiHeader.biBitCount = 32;
        pixels.resize(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
    }
    // GetIconInfo creates both bitmaps for its caller, who has to delete them; the icon itself
    // stays with whoever passed it in.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return pixels;
}

// The reference to compare with: the large icon at `index`, taken straight from SHELL32.DLL past
// any override. The icon is destroyed once its pixels are copied, and a failed extraction gives an
// empty vector.
std::vector<DWORD> Shell32Icon(int index) {
    HICON icon = nullptr;
    ExtractIconExA("SHELL32.DLL", index, &icon, nullptr, 1);
    std::vector<DWORD> pixels = IconPixels(icon);
    if (icon) DestroyIcon(icon);
    return pixels;
}

// HKEY_LOCAL_MACHINE of this process, redirected to a private key, so a
// test's "Shell Icons" override reaches no other test.
class PrivateMachineKey {
public:
    // The private key lies under HKEY_CURRENT_USER, and the process id in its name keeps test
    // programs running side by side apart.
    PrivateMachineKey() {
        name_ = "Software\\TikoraTests\\machine-" + std::to_string(GetCurrentProcessId());
        RegCreateKeyExA(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        // The key is tested first because RegOverridePredefKey with a null key removes a
        // redirection and still reports success, which would set redirected_ with nothing
        // redirected.
        redirected_ = key_ && RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_) == ERROR_SUCCESS;
    }
    // The redirection is lifted before its target is closed and deleted, so HKEY_LOCAL_MACHINE
    // does not point at a vanished key. RegDeleteTreeA also takes the subkeys SetShellIcon made.
    ~PrivateMachineKey() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (key_) RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, name_.c_str());
    }
    // To be asserted before SetShellIcon: without the redirection that call would aim at the real
    // machine key.
    bool ok() const { return redirected_; }
    // Writes through HKEY_LOCAL_MACHINE, just as a reader would look it up, and so lands in the
    // private key. The value's name is the index in decimal, such as "15", and a second call for
    // the same index replaces the first.
    bool SetShellIcon(int index, const std::string& value) {
        HKEY icons = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &icons, nullptr) != ERROR_SUCCESS)
            return false;
        const std::string name = std::to_string(index);
        // REG_SZ data includes its terminating null, hence one byte more than size().
        const LONG result = RegSetValueExA(icons, name.c_str(), 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(value.c_str()), value.size() + 1);
        RegCloseKey(icons);
        return result == ERROR_SUCCESS;
    }

private:
    std::string name_;
    HKEY key_ = nullptr;
    bool redirected_ = false;
};

// The private key starts without a "Shell Icons" entry, so an override set on the real machine
// cannot change the result.
TEST(GetShellIcon, WithoutOverrideTakesTheIndexFromShell32) {
    PrivateMachineKey machine;
    ASSERT_TRUE(machine.ok());
    HICON icon = GetShellIcon(15);
    ASSERT_NE(icon, nullptr);
    // Two extractions of one icon give different handles, so only the pixels can be compared.
    EXPECT_EQ(IconPixels(icon), Shell32Icon(15));
    DestroyIcon(icon);
}

TEST(GetShellIcon, ShellIconsOverrideReplacesTheIcon_AndABrokenOneFallsBack) {
    PrivateMachineKey machine;
    ASSERT_TRUE(machine.ok());
    // If the two icons looked alike, an ignored override would pass unnoticed.
    ASSERT_NE(Shell32Icon(3), Shell32Icon(15)) << "needs two different shell icons";

    // The override's form is a file, a comma and the icon's index in that file, here icon 3 in
    // place of icon 15.
    ASSERT_TRUE(machine.SetShellIcon(15, "shell32.dll,3"));
    HICON replaced = GetShellIcon(15);
    EXPECT_EQ(IconPixels(replaced), Shell32Icon(3));
    if (replaced) DestroyIcon(replaced);

    // An override naming a file without icons, or without a comma, is no icon.
    for (const char* broken : {"Z:\\no\\such\\file.dll,0", "shell32.dll"}) {
        // Replaces the working override of icon 15, so the same index now has to come from
        // SHELL32.DLL again.
        ASSERT_TRUE(machine.SetShellIcon(15, broken));
        HICON fallback = GetShellIcon(15);
        EXPECT_EQ(IconPixels(fallback), Shell32Icon(15)) << broken;
        if (fallback) DestroyIcon(fallback);
    }
}

// Adds the mouse and tab actions the picker tests share. They are static and take window handles,
// so they work on whichever dialog is open.
class PickerDialog : public uitest::ProgramResources {
protected:
    // A left click in the middle of list item `row`, as the mouse gives it.
    static void ClickItem(HWND list, int row) {
        RECT box = {};
        // LVIR_ICON limits the box to the icon, whose middle surely hits the item: edges at 20 and
        // 52 give x = 36.
        ListView_GetItemRect(list, row, &box, LVIR_ICON);
        const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        // Both messages are posted so that the step returns before the click is handled. A list
        // view can wait for the button's release while it handles the press, so the release must
        // already be queued.
        PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(list, WM_LBUTTONUP, 0, at);
    }
    // Reads column 0 in index order, which lets a test compare contents and order at once. The
    // buffer holds 63 bytes of text; a longer item would be cut.
    static std::vector<std::string> ItemTexts(HWND list) {
        std::vector<std::string> texts;
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            char text[64] = {};
            ListView_GetItemText(list, i, 0, text, sizeof text);
            texts.push_back(text);
        }
        return texts;
    }
    static void SelectTab(HWND dialog, int tab) {
        HWND tabs = GetDlgItem(dialog, IDC_PICK_SYSTEM_TABS);
        // TCM_SETCURSEL moves the selection without a TCN_SELCHANGE, so the notification is built
        // and sent by hand below. Without it the dialog would keep the former tab's items. As it
        // is sent, the handler has finished when SelectTab returns.
        TabCtrl_SetCurSel(tabs, tab);
        NMHDR change = {tabs, IDC_PICK_SYSTEM_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(dialog, WM_NOTIFY, IDC_PICK_SYSTEM_TABS, reinterpret_cast<LPARAM>(&change));
    }
};

TEST_F(PickerDialog, SystemPicker_OneClickOnCmdChoosesTheOperationAndCloses) {
    CTypeSystemDlg picker;
    std::vector<std::string> tools;
    // Starts at -1 so that the check for at least one image fails if the step did not get as far
    // as counting.
    int imagesOfTools = -1;
    ModalScript script({[&] {
                            HWND list = picker.Item(IDC_PICK_SYSTEM_ITEMS);
                            EXPECT_EQ(TabCtrl_GetItemCount(picker.Item(IDC_PICK_SYSTEM_TABS)), 3);
                            EXPECT_EQ(ItemTexts(list),
                                      (std::vector<std::string>{"我的电脑", "回收站", "我的文档", "网上邻居"}));
                            SelectTab(picker.hwnd(), 2);
                            // Copied while the dialog is open, since the list is gone once DoModal
                            // has returned.
                            tools = ItemTexts(list);
                            imagesOfTools = ImageList_GetImageCount(ListView_GetImageList(list, LVSIL_NORMAL));
                            ClickItem(list, 2);  // "CMD命令"
                        },
                        [&] {
                            // Still open after the click: close it so the test ends.
                            if (picker.hwnd()) picker.EndDialog(IDCANCEL);
                        }});
    // The click has to end the dialog with IDOK; the closing step would end it with IDCANCEL, so
    // the result tells the two apart.
    EXPECT_EQ(picker.DoModal(nullptr), IDOK);
    EXPECT_EQ(picker.Link, "CMD命令");
    EXPECT_EQ(picker.Parameters, "无");
    // Every tool is listed, also those whose program (and icon) is missing.
    EXPECT_EQ(tools.size(), 7u);
    // How many tool icons load depends on the programs this machine has: one at least, and no more
    // than one for each of the seven tools.
    EXPECT_GE(imagesOfTools, 1);
    EXPECT_LE(imagesOfTools, 7);
}

TEST_F(PickerDialog, SystemPicker_MyComputerYieldsExplorerWithTheFolderIdentifier) {
    CTypeSystemDlg picker;
    // No tab is selected first, so this also relies on tab 0 being the one shown at the opening.
    ModalScript script({[&] { ClickItem(picker.Item(IDC_PICK_SYSTEM_ITEMS), 0); },
                        [&] {
                            if (picker.hwnd()) picker.EndDialog(IDCANCEL);
                        }});
    EXPECT_EQ(picker.DoModal(nullptr), IDOK);
    EXPECT_EQ(picker.Link, "Explorer.exe");
    EXPECT_EQ(picker.Parameters, "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
}

TEST_F(PickerDialog, SystemPicker_SwitchingTabsRebuildsItemsAndIcons) {
    CTypeSystemDlg picker;
    std::vector<std::string> operations;
    int operationImages = -1;
    ModalScript script({[&] {
        HWND list = picker.Item(IDC_PICK_SYSTEM_ITEMS);
        SelectTab(picker.hwnd(), 1);
        operations = ItemTexts(list);
        operationImages = ImageList_GetImageCount(ListView_GetImageList(list, LVSIL_NORMAL));
        SelectTab(picker.hwnd(), 0);
        // Going back must give the four folders alone; items that were not cleared would add up to
        // 7 + 4 = 11.
        EXPECT_EQ(ListView_GetItemCount(list), 4);
        picker.EndDialog(IDCANCEL);
    }});
    EXPECT_EQ(picker.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(operations, (std::vector<std::string>{"关机", "注销", "重启", "锁屏", "休眠", "关闭显示器", "清空回收站"}));
    // One image for each operation, even though "关机", "注销" and "重启" use the same shell icon 27.
    EXPECT_EQ(operationImages, 7);
    EXPECT_EQ(picker.Link, "") << "cancelling chooses nothing";
}

TEST_F(PickerDialog, WebPicker_AddsHttpToABareAddress_AndRefusesTextThatIsNoAddressStayingOpenWithIt) {
    CTypeWebDlg picker;
    std::string message;
    std::string keptText;
    ModalScript script({[&] {
                            SetDlgItemTextA(picker.hwnd(), IDC_PICK_WEB_ADDRESS, "hello world");
                            // Posted, because the refusal shows a modal message box: a sent
                            // message would hold this step until the box is closed, which is the
                            // next step's work.
                            PostMessageA(picker.hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        },
                        [&] { uitest::CloseMessageBox(picker.hwnd(), message); },
                        [&] {
                            char text[64] = {};
                            GetDlgItemTextA(picker.hwnd(), IDC_PICK_WEB_ADDRESS, text, sizeof text);
                            keptText = text;
                            SetDlgItemTextA(picker.hwnd(), IDC_PICK_WEB_ADDRESS, "example.com/page");
                            PostMessageA(picker.hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        }});
    EXPECT_EQ(picker.DoModal(nullptr), IDOK);
    // A picker that closed on the first text would leave later steps of the script undone.
    EXPECT_TRUE(script.Done()) << "the picker closed on text that is no address";
    // The expected message comes from the program's own function, so this checks that the refusal
    // names the typed text, not how it is worded.
    EXPECT_EQ(message, WebAddressRefusedText("hello world"));
    EXPECT_EQ(keptText, "hello world") << "the refused text stays for the user to correct";
    EXPECT_EQ(picker.Address, "http://example.com/page");
}

TEST_F(PickerDialog, CustomPicker_RefusesWithoutAProgram_AndAcceptsOneWithoutArguments) {
    CTypeCustomDlg picker;
    std::string message;
    bool programReadOnly = false;
    int argumentsLimit = 0;
    ModalScript script({[&] {
                            // Style and limit are read from the live controls, as both belong to
                            // the open dialog and not to the picker object.
                            programReadOnly = GetWindowLongA(picker.Item(IDC_PICK_CUSTOM_PROGRAM), GWL_STYLE) & ES_READONLY;
                            argumentsLimit = static_cast<int>(
                                SendMessageA(picker.Item(IDC_PICK_CUSTOM_ARGUMENTS), EM_GETLIMITTEXT, 0, 0));
                            // Arguments alone are not enough: the program stays empty for the
                            // first try, which has to be refused.
                            SetDlgItemTextA(picker.hwnd(), IDC_PICK_CUSTOM_ARGUMENTS, "http://example.com");
                            PostMessageA(picker.hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        },
                        [&] { uitest::CloseMessageBox(picker.hwnd(), message); },
                        [&] {
                            // As "浏览" would fill it; no arguments.
                            SetDlgItemTextA(picker.hwnd(), IDC_PICK_CUSTOM_PROGRAM, "C:\\windows\\notepad.exe");
                            // Clears the address the refused first try left in the box; otherwise
                            // the second try would carry it along.
                            SetDlgItemTextA(picker.hwnd(), IDC_PICK_CUSTOM_ARGUMENTS, "");
                            PostMessageA(picker.hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        }});
    EXPECT_EQ(picker.DoModal(nullptr), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(programReadOnly) << "the program can only come from 浏览";
    EXPECT_EQ(argumentsLimit, kStoredTextLength);
    EXPECT_EQ(message, "请填写完整信息！");
    EXPECT_EQ(picker.Program, "C:\\windows\\notepad.exe");
    EXPECT_EQ(picker.Arguments, "") << "the caller stores 无 for none";
}

}  // namespace
