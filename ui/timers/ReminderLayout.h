#pragma once
// How the reminder popup lays its text out: the reminders one after another,
// each broken into lines that fit the text area, all lines the same height,
// so the paper rules of the background can lie between them.
//
// Texts are in the system's ANSI code page (936): a lead byte and its trail
// byte are one character and are never split. A line may end after a blank
// or on either side of a double-byte character (Chinese text has no blanks);
// a word longer than the line is split where the line is full.
#include <functional>
#include <string>
#include <vector>

namespace reminder {

// The width in pixels of one character (one or two bytes).
using MeasureChar = std::function<int(const std::string& character)>;
// Whether a byte starts a double-byte character.
using IsLeadByte = std::function<bool(unsigned char byte)>;

// Breaks `text` into lines of at most `width` pixels. A line break in the
// text ("\r\n" or "\n") always starts a new line; an empty text is one empty
// line. Blanks at a line's break are dropped. Never returns an empty list.
std::vector<std::string> BreakLines(const std::string& text, int width, const MeasureChar& measure,
                                    const IsLeadByte& isLead);

// One laid-out line: its text, whether it is a reminder's heading (its time
// and name) and which reminder it belongs to.
struct Line {
    std::string text;
    bool heading = false;
    int entry = 0;       // index of the reminder
    bool opens = false;  // the first text line of an entry with a button beside it
};

// A reminder as the popup lists it: the heading (empty: none) and the text,
// and how many pixels its text lines leave free at their right for a
// button beside them (0: none).
struct Entry {
    std::string heading;
    std::string text;
    int reserve = 0;
};

// Every entry's heading (when it has one) and text lines, in order; headings
// are measured with `measureHeading` (they are drawn in their own font).
// The text lines of an entry with a reserve are that much narrower, and the
// first of them is marked `opens`.
std::vector<Line> LayOut(const std::vector<Entry>& entries, int width, const MeasureChar& measureHeading,
                         const MeasureChar& measureText, const IsLeadByte& isLead);

}  // namespace reminder
