#include "ui/timers/ReminderLayout.h"

namespace reminder {

namespace {

struct Piece {
    std::string bytes;
    int width = 0;
    bool wide = false;  // a double-byte character
};

bool IsBlank(const Piece& piece) { return piece.bytes == " " || piece.bytes == "\t"; }

std::string Join(const std::vector<Piece>& pieces, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) text += pieces[i].bytes;
    return text;
}

// One paragraph (no line breaks inside) into lines.
void BreakParagraph(const std::string& paragraph, int width, const MeasureChar& measure, const IsLeadByte& isLead,
                    std::vector<std::string>& lines) {
    std::vector<Piece> line;
    int lineWidth = 0;
    // Index in `line` where it may be broken (the first piece of the next
    // line), or 0 when there is no such place yet.
    std::size_t breakAt = 0;

    const auto flush = [&](std::size_t end) {
        std::size_t last = end;
        while (last > 0 && IsBlank(line[last - 1])) --last;
        lines.push_back(Join(line, 0, last));
        std::size_t next = end;
        while (next < line.size() && IsBlank(line[next])) ++next;
        line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(next));
        lineWidth = 0;
        breakAt = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            lineWidth += line[i].width;
            if (i > 0 && (IsBlank(line[i - 1]) || line[i].wide || line[i - 1].wide)) breakAt = i;
        }
    };

    for (std::size_t i = 0; i < paragraph.size();) {
        Piece piece;
        const bool wide = isLead(static_cast<unsigned char>(paragraph[i])) && i + 1 < paragraph.size();
        piece.bytes = paragraph.substr(i, wide ? 2 : 1);
        piece.wide = wide;
        piece.width = measure(piece.bytes);
        i += piece.bytes.size();

        // A blank never starts a break of its own: it is dropped at one.
        if (lineWidth + piece.width > width && !line.empty() && !IsBlank(piece)) {
            if (piece.wide || IsBlank(line.back()) || line.back().wide)
                flush(line.size());
            else if (breakAt > 0)
                flush(breakAt);
            else
                flush(line.size());  // one word wider than the line
        }
        if (!line.empty() && (IsBlank(line.back()) || piece.wide || line.back().wide)) breakAt = line.size();
        lineWidth += piece.width;
        line.push_back(std::move(piece));
    }
    // What is left, also an empty paragraph, is a line of its own.
    std::size_t last = line.size();
    while (last > 0 && IsBlank(line[last - 1])) --last;
    lines.push_back(Join(line, 0, last));
}

}  // namespace

std::vector<std::string> BreakLines(const std::string& text, int width, const MeasureChar& measure,
                                    const IsLeadByte& isLead) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        BreakParagraph(paragraph, width, measure, isLead, lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::vector<Line> LayOut(const std::vector<Entry>& entries, int width, const MeasureChar& measureHeading,
                         const MeasureChar& measureText, const IsLeadByte& isLead) {
    std::vector<Line> lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int entry = static_cast<int>(i);
        if (!entries[i].heading.empty()) {
            for (std::string& text : BreakLines(entries[i].heading, width, measureHeading, isLead))
                lines.push_back({std::move(text), true, entry});
        }
        bool first = entries[i].reserve > 0;
        for (std::string& text : BreakLines(entries[i].text, width - entries[i].reserve, measureText, isLead)) {
            lines.push_back({std::move(text), false, entry, first});
            first = false;
        }
    }
    return lines;
}

}  // namespace reminder
