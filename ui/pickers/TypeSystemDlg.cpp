#include "ui/pickers/TypeSystemDlg.h"

#include <shellapi.h>

#include <cstdlib>

#include "ui/kit/Gdi.h"
#include "ui/pickers/resource.h"

namespace {
// Shell folders, opened by Explorer with their folder identifier.
constexpr SystemItem kSystemLinks[] = {
    {15, nullptr, "我的电脑", "Explorer.exe", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"},
    {32, nullptr, "回收站", "Explorer.exe", "::{645FF040-5081-101B-9F08-00AA002F954E}"},
    {3, nullptr, "我的文档", "Explorer.exe", "::{450D8FBA-AD25-11D0-98A8-0800361B1103}"},
    {17, nullptr, "网上邻居", "Explorer.exe", "::{208D2C60-3AEA-1069-A2D7-08002B30309D}"},
};
// The system operations, named as the launcher performs them.
constexpr SystemItem kSystemOperations[] = {
    {27, nullptr, "关机", "关机", "无"},
    {27, nullptr, "注销", "注销", "无"},
    {27, nullptr, "重启", "重启", "无"},
    {44, nullptr, "锁屏", "锁屏", "无"},
    {25, nullptr, "休眠", "休眠", "无"},
    {41, nullptr, "关闭显示器", "关闭显示器", "无"},
    {31, nullptr, "清空回收站", "清空回收站", "无"},
};
// System programs. "CMD命令" yields the operation that opens a command
// prompt, not the program file.
constexpr SystemItem kSystemTools[] = {
    {-1, "taskmgr.exe", "任务管理器", "taskmgr.exe", "无"},
    {-1, "regedit.exe", "注册表", "Regedit.exe", "无"},
    {-1, "cmd.exe", "CMD命令", "CMD命令", "无"},
    {-1, "mspaint.exe", "画图板", "mspaint.exe", "无"},
    {-1, "mstsc.exe", "远程桌面连接", "mstsc.exe", "无"},
    {-1, "notepad.exe", "记事本", "notepad.exe", "无"},
    {-1, "calc.exe", "计算器", "calc.exe", "无"},
};

const char* const kTabTitles[] = {"系统链接", "系统操作", "系统工具"};

// ExtractIconA gives 1 for a file that exists but holds no icons.
HICON RealIcon(HICON icon) { return reinterpret_cast<UINT_PTR>(icon) > 1 ? icon : nullptr; }

HICON LargeIconOf(const char* file, int number) {
    HICON large = nullptr;
    if (ExtractIconExA(file, number, &large, nullptr, 1) == 0) return nullptr;
    return RealIcon(large);
}

// The override's "file,number", or empty when there is none.
std::string ShellIconOverride(int index) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons", 0,
                      KEY_READ, &opened) != ERROR_SUCCESS) {
        return {};
    }
    UniqueKey key(opened);
    char name[16];
    wsprintfA(name, "%d", index);
    char value[260] = {};
    DWORD size = sizeof value - 1;  // room for a terminator the registry may not store
    DWORD type = 0;
    if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS) {
        return {};
    }
    if (type == REG_EXPAND_SZ) {
        char expanded[MAX_PATH] = {};
        const DWORD length = ExpandEnvironmentStringsA(value, expanded, sizeof expanded);
        return (length > 0 && length <= sizeof expanded) ? expanded : "";
    }
    return type == REG_SZ ? value : "";
}
}  // namespace

std::span<const SystemItem> SystemItemTable(int tab) {
    switch (tab) {
    case 0:
        return kSystemLinks;
    case 1:
        return kSystemOperations;
    case 2:
        return kSystemTools;
    default:
        return {};
    }
}

HICON GetShellIcon(int index) {
    const std::string override = ShellIconOverride(index);
    const size_t comma = override.find(',');
    if (comma != std::string::npos) {
        const std::string file = override.substr(0, comma);
        if (HICON icon = LargeIconOf(file.c_str(), std::atoi(override.c_str() + comma + 1))) return icon;
    }
    return LargeIconOf("SHELL32.DLL", index);
}

CTypeSystemDlg::CTypeSystemDlg() : CDialogBase(IDD_PICK_SYSTEM) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    // Usually done by the application already; repeating it is harmless.
    InitCommonControlsEx(&controls);
}

CTypeSystemDlg::~CTypeSystemDlg() {
    if (images_) ImageList_Destroy(images_);
}

bool CTypeSystemDlg::MapSystemItem(const std::string& text) {
    for (int tab = 0; tab < 3; ++tab) {
        for (const SystemItem& item : SystemItemTable(tab)) {
            if (text == item.text) {
                Link = item.link;
                Parameters = item.parameters;
                return true;
            }
        }
    }
    return false;
}

BOOL CTypeSystemDlg::OnInitDialog() {
    chosen_ = false;
    tabs_ = Item(IDC_PICK_SYSTEM_TABS);
    list_ = Item(IDC_PICK_SYSTEM_ITEMS);
    for (int i = 0; i < 3; ++i) {
        TCITEMA tab = {};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<char*>(kTabTitles[i]);
        SendMessageA(tabs_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&tab));
    }
    TabCtrl_SetCurSel(tabs_, 0);

    // The list lies on the tab's page area.
    RECT page;
    GetWindowRect(tabs_, &page);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&page), 2);
    TabCtrl_AdjustRect(tabs_, FALSE, &page);
    SetWindowPos(list_, HWND_TOP, page.left, page.top, page.right - page.left, page.bottom - page.top, 0);

    ListView_SetExtendedListViewStyle(list_, 0x171);
    images_ = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 3, 1);
    // The picker owns the image list; the list view must not destroy it.
    SetWindowLongPtrA(list_, GWL_STYLE, GetWindowLongPtrA(list_, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    ListView_SetImageList(list_, images_, LVSIL_NORMAL);
    FillList(0);
    return TRUE;
}

void CTypeSystemDlg::OnDestroy() {
    tabs_ = nullptr;
    list_ = nullptr;
}

void CTypeSystemDlg::FillList(int tab) {
    tab_ = tab;
    filling_ = true;
    ListView_DeleteAllItems(list_);
    ImageList_RemoveAll(images_);
    int row = 0;
    for (const SystemItem& entry : SystemItemTable(tab)) {
        HICON icon = entry.iconFile ? RealIcon(ExtractIconA(ResourceInstance(), entry.iconFile, 0))
                                    : GetShellIcon(entry.shellIconIndex);
        int image = I_IMAGENONE;
        if (icon) {
            // An icon the image list refuses leaves the item without one.
            image = ImageList_AddIcon(images_, icon);
            if (image < 0) image = I_IMAGENONE;
            DestroyIcon(icon);
        }
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = row++;
        item.pszText = const_cast<char*>(entry.text);
        item.iImage = image;
        SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    filling_ = false;
}

void CTypeSystemDlg::ChooseSelected() {
    const int count = ListView_GetItemCount(list_);
    for (int row = 0; row < count; ++row) {
        if (!(ListView_GetItemState(list_, row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
        char text[64] = {};
        ListView_GetItemText(list_, row, 0, text, sizeof text);
        MapSystemItem(text);
        chosen_ = true;
        EndDialog(IDOK);
        return;
    }
}

BOOL CTypeSystemDlg::OnNotify(NMHDR* header, LRESULT& result) {
    if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
        FillList(TabCtrl_GetCurSel(tabs_));
        return TRUE;
    }
    if (header->hwndFrom == list_ && header->code == LVN_ITEMCHANGED && !filling_ && !chosen_) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED)) ChooseSelected();
        return TRUE;
    }
    return FALSE;
}
