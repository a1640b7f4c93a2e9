#include "ui/PageLayout.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "core/Records.h"
#include "ui/kit/Gdi.h"
#include "ui/kit/Scale.h"

namespace {

// Every category either page's tree shows.
const char* const kAllCategories[] = {kCategoryAll,      LinkType::File,    LinkType::Folder,  LinkType::Web,
                                      LinkType::System,  LinkType::Custom,  TimeType::Exact,   TimeType::Daily,
                                      TimeType::Weekly,  TimeType::Monthly, TimeType::Yearly};

RECT RectIn(HWND page, HWND control) {
    RECT box{};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

// The width a tree needs to show its widest category whole: where the text
// of a category node starts (after the lines, the indent and the image), the
// text and a little air, inside its border. The six nodes fit the page's
// height at any scale, so no room is kept for a scroll bar.
int TreeWidth(HWND tree, int dpi) {
    kit::WindowDC dc(tree);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(tree, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    for (const char* text : kAllCategories) {
        SIZE size{};
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
        widest = (std::max)(widest, static_cast<int>(size.cx));
    }
    if (old) SelectObject(dc, old);
    // A category is a child of the root; before the tree is filled, two
    // levels of indent and the image stand in for it.
    int textLeft = 2 * static_cast<int>(SendMessageA(tree, TVM_GETINDENT, 0, 0)) + kit::Scaled(24, dpi);
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    const auto child = root ? reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                      reinterpret_cast<LPARAM>(root)))
                            : nullptr;
    // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
    RECT text{};
    std::memcpy(&text, &child, sizeof child);
    if (child && SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)))
        textLeft = text.left;
    RECT window{}, client{};
    GetWindowRect(tree, &window);
    GetClientRect(tree, &client);
    const int border = (window.right - window.left) - (client.right - client.left);
    return textLeft + widest + MulDiv(10, dpi, 96) + border;
}

}  // namespace

void LayOutPage(HWND page, const PageControls& controls, int width, int height) {
    if (!page || !controls.tree || !controls.list || width <= 0 || height <= 0) return;
    const int dpi = kit::ScreenDpi();
    const int margin = MulDiv(3, dpi, 96);
    const int gap = MulDiv(6, dpi, 96);

    const RECT tree = RectIn(page, controls.tree);
    // At most a third of the page, so the list always has the larger part.
    const int treeWidth = (std::min)(TreeWidth(controls.tree, dpi), width / 3);
    const int treeHeight = (std::max)(height - margin - static_cast<int>(tree.top), 10);
    SetWindowPos(controls.tree, nullptr, tree.left, tree.top, treeWidth, treeHeight, SWP_NOZORDER | SWP_NOACTIVATE);

    const int listLeft = tree.left + treeWidth + gap;
    // The buttons (images of a fixed size) stand in a row from where the
    // list starts, on the template's top edge; the list starts below them.
    int x = listLeft;
    int buttonsBottom = tree.top;
    for (HWND button : controls.buttons) {
        if (!button) continue;
        const RECT box = RectIn(page, button);
        SetWindowPos(button, nullptr, x, box.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += (box.right - box.left) + MulDiv(18, dpi, 96);
        buttonsBottom = (std::max)(buttonsBottom, static_cast<int>(box.bottom));
    }

    const int listTop = buttonsBottom + MulDiv(13, dpi, 96);
    SetWindowPos(controls.list, nullptr, listLeft, listTop, (std::max)(width - margin - listLeft, 10),
                 (std::max)(height - margin - listTop, 10), SWP_NOZORDER | SWP_NOACTIVATE);
}
