#pragma once
// Texts in and out of the dialogs of the target pickers and their callers.
#include <windows.h>

#include <initializer_list>
#include <string>

// The whole text of a window, however long.
std::string WindowText(HWND window);

// A message for the user: a message box owned by `owner` with an OK
// button, titled with the program's name.
void ShowNotice(HWND owner, const char* text);

// Asks whether the `kind` ("快捷方式", "定时任务") called `name` is to be
// deleted, in a message box owned by `owner` with "确定" and "取消", "取消"
// the default, so that a stray Enter keeps the row; true when the user
// chose "确定".
bool AskBeforeDeleting(HWND owner, const char* kind, const std::string& name);

// Limits each edit box `boxes` of `dialog` to what the store keeps
// (kStoredTextLength characters): a longer text cannot be typed or pasted.
void LimitToStoredLength(HWND dialog, std::initializer_list<int> boxes);

// The text of a form that misses a field.
inline constexpr const char* kIncompleteText = "请填写完整信息！";
// The text of a name that another row of the same list has.
inline constexpr const char* kDuplicateNameText = "名字不能重复";
