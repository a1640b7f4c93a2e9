#include "lists/ShortcutFilter.h"

#include <algorithm>
#include <bit>

#include "lists/Pinyin.h"

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string CShortcutFilter::Lowered(std::string_view text) const {
    // A trail byte of a double-byte character may be a capital letter's
    // byte: only single bytes are lower-cased.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (chinese_ && IsGbkLeadByte(byte) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
        } else {
            out += LowerAscii(text[i]);
        }
    }
    return out;
}

CShortcutFilter::CShortcutFilter(const ShortcutList& shortcuts, bool chinese) : chinese_(chinese) {
    rows_.reserve(shortcuts.size());
    for (const ShortcutRecord& shortcut : shortcuts) {
        Row row{};
        row.id = shortcut.id;
        const std::string target = Lowered(shortcut.Execute);
        row.target = static_cast<std::uint32_t>(names_.size());
        row.targetBytes = static_cast<std::uint32_t>(target.size());
        names_ += target;

        const std::string name = Lowered(shortcut.Name);
        row.name = static_cast<std::uint32_t>(names_.size());
        row.firstUnit = static_cast<std::uint32_t>(units_.size());
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] == ' ') continue;
            Unit unit{};
            unit.literal = static_cast<std::uint32_t>(names_.size());
            const auto lead = static_cast<unsigned char>(name[i]);
            if (chinese_ && IsGbkLeadByte(lead) && i + 1 < name.size()) {
                const auto trail = static_cast<unsigned char>(name[i + 1]);
                unit.bytes = 2;
                unit.readings = static_cast<std::uint32_t>(readings_.size());
                unit.count = static_cast<std::uint8_t>(AppendPinyinReadings(lead, trail, readings_));
                names_.append(name, i, 2);
                ++i;
            } else {
                unit.bytes = 1;
                names_ += name[i];
            }
            units_.push_back(unit);
        }
        row.nameBytes = static_cast<std::uint32_t>(names_.size()) - row.name;
        row.units = static_cast<std::uint32_t>(units_.size()) - row.firstUnit;
        rows_.push_back(row);
    }
}

// Whether the characters of some stretch of the name spell `query`: each
// its own bytes, or a beginning of one of its readings. The query's
// positions that the characters read so far can reach are kept as bits, a
// new stretch starting at every character.
bool CShortcutFilter::NameMatches(const Row& row, std::string_view query) const {
    const std::size_t length = query.size();
    const std::uint64_t done = std::uint64_t{1} << length;
    std::uint64_t reached = 1;
    for (std::uint32_t u = 0; u < row.units; ++u) {
        const Unit& unit = units_[row.firstUnit + u];
        std::uint64_t next = 1;
        for (std::uint64_t at = reached; at != 0; at &= at - 1) {
            const auto p = static_cast<std::size_t>(std::countr_zero(at));
            const std::string_view rest = query.substr(p);
            const std::string_view literal(names_.data() + unit.literal, unit.bytes);
            if (rest.substr(0, literal.size()) == literal) next |= std::uint64_t{1} << (p + literal.size());
            for (std::uint8_t r = 0; r < unit.count; ++r) {
                const std::string_view reading = readings_[unit.readings + r];
                for (std::size_t k = 0; k < reading.size() && k < rest.size() && reading[k] == rest[k]; ++k)
                    next |= std::uint64_t{1} << (p + k + 1);
            }
        }
        if (next & done) return true;
        reached = next;
    }
    return false;
}

std::vector<std::size_t> CShortcutFilter::Find(std::string_view query, const std::unordered_map<int, unsigned>& uses) const {
    const std::string lowered = Lowered(query);
    std::string spelled;  // without spaces, as the names' characters are kept
    for (char c : lowered)
        if (c != ' ') spelled += c;
    std::string target = lowered;  // as typed, but for the spaces around it
    target.erase(0, target.find_first_not_of(' '));
    target.erase(target.find_last_not_of(' ') + 1);

    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const std::string_view name(names_.data() + row.name, row.nameBytes);
        const std::string_view targetText(names_.data() + row.target, row.targetBytes);
        bool hit = spelled.empty();
        if (!hit) hit = spelled.size() <= kLongestPinyinQuery ? NameMatches(row, spelled) : name.find(spelled) != std::string_view::npos;
        if (!hit && !target.empty()) hit = targetText.find(target) != std::string_view::npos;
        if (hit) found.push_back(i);
    }
    if (!uses.empty()) {
        auto usesOf = [&](std::size_t i) {
            const auto entry = uses.find(rows_[i].id);
            return entry == uses.end() ? 0u : entry->second;
        };
        std::stable_sort(found.begin(), found.end(), [&](std::size_t l, std::size_t r) { return usesOf(l) > usesOf(r); });
    }
    return found;
}
