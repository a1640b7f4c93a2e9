#include "ui/kit/CategoryTree.h"

#include "ui/kit/Scale.h"

namespace kit {

void CategoryTree::Attach(HWND tree, HINSTANCE resources, UINT iconId, const char* root,
                          std::span<const char* const> categories) {
    tree_ = tree;
    if (!tree_) return;
    SetWindowLongPtrA(tree_, GWL_STYLE, GetWindowLongPtrA(tree_, GWL_STYLE) | TVS_LINESATROOT);
    // 24 pixels at 100 %; the icon holds larger drawings for scaled screens.
    const int side = Scaled(24, ScreenDpi());
    images_.reset(ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 1, 1));
    // The image list keeps its own copy of the icon.
    UniqueIcon icon(static_cast<HICON>(LoadImageA(resources, MAKEINTRESOURCEA(iconId), IMAGE_ICON, side, side, 0)));
    if (images_ && icon) ImageList_AddIcon(images_.get(), icon.get());
    if (images_) TreeView_SetImageList(tree_, images_.get(), TVSIL_NORMAL);
    TreeView_SetBkColor(tree_, RGB(255, 255, 255));
    TreeView_SetTextColor(tree_, RGB(0, 0, 0));

    auto insert = [this](HTREEITEM parent, const char* text) {
        TVINSERTSTRUCTA node{};
        node.hParent = parent;
        node.hInsertAfter = TVI_LAST;
        node.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        node.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&node)));
    };
    HTREEITEM top = insert(TVI_ROOT, root);
    for (const char* category : categories) insert(top, category);
    TreeView_Expand(tree_, top, TVE_EXPAND);
    TreeView_SelectItem(tree_, top);
}

bool CategoryTree::KeepOpen(const NMHDR* header, LRESULT& result) const {
    if (!tree_ || !header || header->hwndFrom != tree_) return false;
    // The item part is laid out alike in the A and W forms.
    const auto* change = reinterpret_cast<const NMTREEVIEWA*>(header);
    if (header->code == TVN_ITEMEXPANDINGA || header->code == TVN_ITEMEXPANDINGW) {
        result = (change->action & TVE_COLLAPSE) ? TRUE : FALSE;
        return true;
    }
    if (header->code == TVN_ITEMEXPANDEDA || header->code == TVN_ITEMEXPANDEDW) {
        // Posted: the tree is still inside its collapse.
        if (change->action & TVE_COLLAPSE)
            PostMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(change->itemNew.hItem));
        result = 0;
        return true;
    }
    return false;
}

bool CategoryTree::IsClick(const NMHDR* header) const {
    return tree_ && header && header->hwndFrom == tree_ && header->code == NM_CLICK;
}

std::optional<std::string> CategoryTree::NodeUnderCursor() const {
    if (!tree_) return std::nullopt;
    TVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(tree_, &hit.pt);
    HTREEITEM node = TreeView_HitTest(tree_, &hit);
    if (!node) return std::nullopt;
    char text[64] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return std::nullopt;
    return std::string(text);
}

}  // namespace kit
