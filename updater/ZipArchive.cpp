#include "updater/ZipArchive.h"

#include <array>

#include "core/Helpers.h"
#include "update/DigestAlgorithms.h"

namespace {

// Inflation after RFC 1951, decoding canonical Huffman codes by their counts
// per length: small and slow enough for a few megabytes once per update.
constexpr int kMaxBits = 15;

class BitReader {
public:
    explicit BitReader(const std::string& in) : in_(in) {}
    // The next `need` bits, the first one lowest; sets failed() at the end.
    unsigned Bits(int need) {
        std::uint32_t value = buffer_;
        while (count_ < need) {
            if (at_ == in_.size()) {
                failed_ = true;
                return 0;
            }
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[at_++])) << count_;
            count_ += 8;
        }
        buffer_ = need == 32 ? 0 : value >> need;
        count_ -= need;
        return value & ((1u << need) - 1);
    }
    // A stored block starts at a byte.
    void ToByte() { buffer_ = 0, count_ = 0; }
    bool Byte(unsigned char& byte) {
        if (at_ == in_.size()) return failed_ = true, false;
        byte = static_cast<unsigned char>(in_[at_++]);
        return true;
    }
    bool failed() const { return failed_; }

private:
    const std::string& in_;
    std::size_t at_ = 0;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
    bool failed_ = false;
};

struct Huffman {
    std::array<short, kMaxBits + 1> count{};
    std::vector<short> symbol;
};

// Builds the code for `lengths`; 0 for a complete code, > 0 for an
// incomplete one, < 0 for one that is over-subscribed.
int Build(Huffman& code, const short* lengths, int n) {
    code.count.fill(0);
    code.symbol.assign(static_cast<std::size_t>(n), 0);
    for (int s = 0; s < n; ++s) ++code.count[static_cast<std::size_t>(lengths[s])];
    if (code.count[0] == n) return 0;
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= code.count[static_cast<std::size_t>(len)];
        if (left < 0) return left;
    }
    std::array<short, kMaxBits + 1> offsets{};
    for (int len = 1; len < kMaxBits; ++len)
        offsets[static_cast<std::size_t>(len + 1)] =
            static_cast<short>(offsets[static_cast<std::size_t>(len)] + code.count[static_cast<std::size_t>(len)]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) code.symbol[static_cast<std::size_t>(offsets[static_cast<std::size_t>(lengths[s])]++)] = static_cast<short>(s);
    return left;
}

int Decode(BitReader& bits, const Huffman& code) {
    int value = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        value |= static_cast<int>(bits.Bits(1));
        if (bits.failed()) return -1;
        const int count = code.count[static_cast<std::size_t>(len)];
        if (value - count < first) return code.symbol[static_cast<std::size_t>(index + (value - first))];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

bool Codes(BitReader& bits, std::string& out, std::uint64_t maxBytes, const Huffman& lengthCode,
           const Huffman& distanceCode) {
    static const short kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const short kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const short kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                            33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const short kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
        int symbol = Decode(bits, lengthCode);
        if (symbol < 0) return false;
        if (symbol == 256) return true;
        if (symbol < 256) {
            if (out.size() >= maxBytes) return false;
            out.push_back(static_cast<char>(symbol));
            continue;
        }
        symbol -= 257;
        if (symbol >= 29) return false;
        const std::size_t length = static_cast<std::size_t>(kLengthBase[symbol]) + bits.Bits(kLengthExtra[symbol]);
        symbol = Decode(bits, distanceCode);
        if (symbol < 0 || symbol >= 30) return false;
        const std::size_t distance =
            static_cast<std::size_t>(kDistanceBase[symbol]) + bits.Bits(kDistanceExtra[symbol]);
        if (bits.failed() || distance > out.size() || out.size() + length > maxBytes) return false;
        for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
}

bool FixedBlock(BitReader& bits, std::string& out, std::uint64_t maxBytes) {
    static Huffman lengthCode, distanceCode;
    static const bool built = [] {
        short lengths[288];
        int s = 0;
        for (; s < 144; ++s) lengths[s] = 8;
        for (; s < 256; ++s) lengths[s] = 9;
        for (; s < 280; ++s) lengths[s] = 7;
        for (; s < 288; ++s) lengths[s] = 8;
        Build(lengthCode, lengths, 288);
        for (s = 0; s < 30; ++s) lengths[s] = 5;
        Build(distanceCode, lengths, 30);
        return true;
    }();
    (void)built;
    return Codes(bits, out, maxBytes, lengthCode, distanceCode);
}

bool DynamicBlock(BitReader& bits, std::string& out, std::uint64_t maxBytes) {
    static const short kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int lengthCount = static_cast<int>(bits.Bits(5)) + 257;
    const int distanceCount = static_cast<int>(bits.Bits(5)) + 1;
    const int codeCount = static_cast<int>(bits.Bits(4)) + 4;
    if (bits.failed() || lengthCount > 286 || distanceCount > 30) return false;
    short lengths[286 + 30] = {};
    for (int i = 0; i < codeCount; ++i) lengths[kOrder[i]] = static_cast<short>(bits.Bits(3));
    Huffman lengthCode, distanceCode;
    if (Build(lengthCode, lengths, 19) != 0) return false;
    int index = 0;
    while (index < lengthCount + distanceCount) {
        int symbol = Decode(bits, lengthCode);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[index++] = static_cast<short>(symbol);
            continue;
        }
        short repeated = 0;
        int times = 0;
        if (symbol == 16) {
            if (index == 0) return false;
            repeated = lengths[index - 1];
            times = 3 + static_cast<int>(bits.Bits(2));
        } else if (symbol == 17) {
            times = 3 + static_cast<int>(bits.Bits(3));
        } else {
            times = 11 + static_cast<int>(bits.Bits(7));
        }
        if (bits.failed() || index + times > lengthCount + distanceCount) return false;
        while (times--) lengths[index++] = repeated;
    }
    if (lengths[256] == 0) return false;
    // An incomplete code is allowed only for a single code of one bit.
    int built = Build(lengthCode, lengths, lengthCount);
    if (built < 0 || (built > 0 && lengthCount - lengthCode.count[0] != 1)) return false;
    built = Build(distanceCode, lengths + lengthCount, distanceCount);
    if (built < 0 || (built > 0 && distanceCount - distanceCode.count[0] != 1)) return false;
    return Codes(bits, out, maxBytes, lengthCode, distanceCode);
}

bool StoredBlock(BitReader& bits, std::string& out, std::uint64_t maxBytes) {
    bits.ToByte();
    unsigned char b[4];
    for (unsigned char& byte : b)
        if (!bits.Byte(byte)) return false;
    const unsigned length = b[0] | (b[1] << 8u);
    if ((length ^ (b[2] | (b[3] << 8u))) != 0xFFFFu || out.size() + length > maxBytes) return false;
    for (unsigned i = 0; i < length; ++i) {
        unsigned char byte;
        if (!bits.Byte(byte)) return false;
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

std::uint32_t Read16(const std::string& data, std::size_t at) {
    return static_cast<unsigned char>(data[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8);
}
std::uint32_t Read32(const std::string& data, std::size_t at) { return Read16(data, at) | (Read16(data, at + 2) << 16); }

}  // namespace

bool InflateRaw(const std::string& in, std::string& out, std::uint64_t maxBytes) {
    out.clear();
    BitReader bits(in);
    bool last = false;
    while (!last) {
        last = bits.Bits(1) != 0;
        const unsigned type = bits.Bits(2);
        if (bits.failed()) return false;
        bool ok = false;
        switch (type) {
        case 0: ok = StoredBlock(bits, out, maxBytes); break;
        case 1: ok = FixedBlock(bits, out, maxBytes); break;
        case 2: ok = DynamicBlock(bits, out, maxBytes); break;
        default: ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

std::string ReadZipArchive(const std::string& archive, std::vector<ZipEntry>& entries, std::uint64_t maxEntryBytes) {
    entries.clear();
    // The end record is the last thing in the file, before a comment of at
    // most 64 KiB.
    constexpr std::size_t kEndRecord = 22;
    if (archive.size() < kEndRecord) return "压缩包太短";
    std::size_t end = std::string::npos;
    const std::size_t lowest = archive.size() > kEndRecord + 65535 ? archive.size() - kEndRecord - 65535 : 0;
    for (std::size_t at = archive.size() - kEndRecord + 1; at-- > lowest;) {
        if (Read32(archive, at) == 0x06054b50u) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) return "不是 zip 压缩包";
    const std::uint32_t count = Read16(archive, end + 10);
    const std::uint32_t directorySize = Read32(archive, end + 12);
    std::size_t at = Read32(archive, end + 16);
    if (Read16(archive, end + 4) != 0 || Read16(archive, end + 6) != 0 || count != Read16(archive, end + 8) ||
        at > end || directorySize > end - at)
        return "压缩包分卷或目录不完整";
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 46 > end || Read32(archive, at) != 0x02014b50u) return "压缩包的目录损坏";
        const std::uint32_t flags = Read16(archive, at + 8), method = Read16(archive, at + 10);
        const std::uint32_t crc = Read32(archive, at + 16);
        const std::uint32_t packed = Read32(archive, at + 20), size = Read32(archive, at + 24);
        const std::size_t nameLength = Read16(archive, at + 28);
        const std::size_t skip = nameLength + Read16(archive, at + 30) + Read16(archive, at + 32);
        const std::size_t local = Read32(archive, at + 42);
        if (at + 46 + skip > end) return "压缩包的目录损坏";
        ZipEntry entry;
        entry.name = archive.substr(at + 46, nameLength);
        // Bit 11: the name is UTF-8 (as zips made elsewhere than in this
        // code page write a Chinese name); the files are made through the
        // ANSI calls, so it is converted, and a name the code page cannot
        // hold is refused rather than written as other characters.
        if (flags & 0x800u) {
            const std::string ansi = Utf8ToAnsi(entry.name);
            if (ansi.empty() || AnsiToUtf8(ansi) != entry.name) return "压缩包中的文件名无法在本机使用";
            entry.name = ansi;
        }
        at += 46 + skip;
        if (flags & 1u) return "压缩包中的 " + entry.name + " 已加密";
        if (method != 0 && method != 8) return "压缩包中的 " + entry.name + " 的压缩方式不认识";
        if (size > maxEntryBytes) return "压缩包中的 " + entry.name + " 太大";
        if (local + 30 > archive.size() || Read32(archive, local) != 0x04034b50u) return "压缩包中的 " + entry.name + " 损坏";
        const std::size_t data = local + 30 + Read16(archive, local + 26) + Read16(archive, local + 28);
        if (data > archive.size() || packed > archive.size() - data) return "压缩包中的 " + entry.name + " 不完整";
        const std::string stored = archive.substr(data, packed);
        if (method == 0) entry.bytes = stored;
        else if (!InflateRaw(stored, entry.bytes, size)) return "压缩包中的 " + entry.name + " 无法解压";
        if (entry.bytes.size() != size || CCrc32Static::Checksum(entry.bytes.data(), entry.bytes.size()) != crc)
            return "压缩包中的 " + entry.name + " 校验不符";
        entries.push_back(std::move(entry));
    }
    return {};
}
