#pragma once
// The one layout of both pages of the main dialog, in pixels of the screen
// at hand: the category tree at the left, just wide enough for the widest
// category of either page (so switching tabs moves nothing), the three
// buttons above the list, and the list taking every pixel that is left. The
// tree is as wide as its text needs rather than fixed in dialog units, so
// the list gets the rest at any scale.
#include <windows.h>

#include <array>

struct PageControls {
    HWND tree;
    std::array<HWND, 3> buttons;  // add, edit, delete, left to right
    HWND list;
};

// Places the controls in a page of `width` x `height` client pixels. The
// tree and the buttons keep the top edges the template gave them.
void LayOutPage(HWND page, const PageControls& controls, int width, int height);
