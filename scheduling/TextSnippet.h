#pragma once
// A "文本" shortcut: the text its hotkey puts into the program in front,
// by the clipboard (the user's clipboard given back afterwards) or typed
// key by key.
//
// Its stored form is core/SnippetText.h.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/SnippetText.h"
#include "scheduling/Launcher.h"

class IKeyboard;

// How the text is put in ("typetext" in config.ini chooses).
enum class SnippetEntry { Paste, Type };

// The key-up events of every Ctrl, Alt, Shift and Windows key that is down
// now. An Alt or Windows key let go on its own opens the front window's menu
// or the Start menu, so a key that means nothing (vk 0xE8) goes down and up
// before them, as a key pressed in between would.
std::vector<INPUT> ModifierReleaseInputs(IKeyboard& keyboard);
// `text` typed with KEYEVENTF_UNICODE: each UTF-16 unit down and up (a
// surrogate pair as its two units, one after the other), and each line
// break ("\r\n", "\r" or "\n") as the Enter key.
std::vector<INPUT> TypingInputs(const std::wstring& text);
// Ctrl+V.
std::vector<INPUT> PasteInputs();

// One format of the clipboard and its bytes.
struct ClipboardFormat {
    UINT format = 0;
    std::vector<unsigned char> bytes;
    bool operator==(const ClipboardFormat&) const = default;
};
using ClipboardContent = std::vector<ClipboardFormat>;
// With the clipboard open: every format held as global memory, in the
// clipboard's order (text, images as CF_DIB, file lists, registered
// formats). GDI handles (CF_BITMAP, metafiles, palettes) and private
// formats are not memory; the system makes CF_BITMAP again from CF_DIB.
ClipboardContent ReadClipboard();
// With the clipboard open and emptied: puts `content` back. False when a
// format could not be set.
bool WriteClipboard(const ClipboardContent& content);

// Puts the snippet `stored` (its stored form) into the program in front.
// The hotkey's own modifiers are still down when it fires: they are let go
// first (ModifierReleaseInputs), or the program would get Ctrl+Alt+V and
// the text typed with Ctrl and Alt held.
//
// Paste: the clipboard's content is read, the text offered in its place
// (rendered only when the program asks for it, which is how this knows that
// the paste took it), Ctrl+V pressed, and once the program has let go of
// the clipboard (or `pasteWaitMs` passed without a paste) the content put
// back. A window of the calling thread in front gets the text typed, as it
// could only paste after this returned. Returns ClipboardUnavailable when the clipboard could not be opened
// or taken, InputRefused when the system took fewer keys than sent (a
// window of higher rights in front), else Started.
LaunchStatus PutSnippet(IKeyboard& keyboard, const std::string& stored, SnippetEntry entry,
                        unsigned pasteWaitMs = 2000);
