#pragma once
// The 64 KiB MCU image and the boot-loader blocks built from it.
//
// The radio's boot loader takes the image in 68-byte blocks: 64 image bytes,
// the block address in three bytes (low byte first; the third byte is 2 for
// the end block) and a checksum byte that makes all 68 bytes sum to 0 modulo
// 256. Blocks cover 0x0800 to 0xFFFF in address order. The word at 0x0800 is
// the image checksum word: the big-endian words of everything sent from
// 0x0800 up must sum to 0 modulo 65536, and the end block carries that word.
//
// Pure code on bytes: no window, no port.
#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <vector>

class McuImage {
public:
    static constexpr quint32 Size = 0x10000;

    McuImage() { m_bytes.fill(0); }

    void fill(quint8 value) { m_bytes.fill(value); }
    quint8 at(quint32 address) const { return m_bytes[address & 0xFFFF]; }
    void set(quint32 address, quint8 value) { m_bytes[address & 0xFFFF] = value; }
    // The big-endian word at address (high byte first).
    quint16 wordAt(quint32 address) const { return quint16(at(address) << 8 | at(address + 1)); }
    const quint8 *data() const { return m_bytes.data(); }
    bool operator==(const McuImage &other) const { return m_bytes == other.m_bytes; }

private:
    std::array<quint8, Size> m_bytes;
};

namespace BootBlock {

constexpr int Length = 68;              // bytes on the wire per block
constexpr int DataLength = 64;          // image bytes per block
constexpr quint32 FirstAddress = 0x0800; // lowest block sent; the checksum word's address
constexpr quint32 EndAddress = 0x10000;  // no block starts here or above
constexpr quint8 EndMark = 2;           // byte 66 of the end block
constexpr int DataBlockCount = int((EndAddress - FirstAddress) / DataLength); // 992

using Block = std::array<quint8, Length>;

// (256 - (sum of bytes 0 .. count-1 modulo 256)) modulo 256.
quint8 ComputeBlockChecksum(const quint8 *bytes, quint8 count);
// Byte 67 := checksum over bytes 0 .. 66.
void Seal(Block &block);
// The block's bytes as raw wire bytes.
QByteArray Bytes(const Block &block);
// The block's bytes as upper-case hexadecimal digits, no separators.
QByteArray Hex(const Block &block);
// The address in bytes 64..66 (low byte first).
quint32 AddressOf(const Block &block);
// Whether all 68 bytes sum to 0 modulo 256.
bool SumsToZero(const Block &block);

// Everything a download sends, worked out from the image before the first
// byte goes out.
struct Plan {
    std::vector<Block> blocks;   // the data blocks, 0x0800 .. 0xFFC0 in order
    quint16 checksumWord = 0;    // the word at 0x0800 as the image holds it
    quint16 wordSum = 0;         // sum of the words sent (without the DE AD stand-in)
    bool checksumZero = false;   // word 0 and sum 0: no end block can be made
    Block endBlock{};            // block 0x0800 with the final word and the end mark
};

// Builds the data blocks and the end block. When the checksum word is 0 the
// block at 0x0800 carries DE AD in its place and the end block the word that
// balances the sum; otherwise the end block repeats the word as it stands.
Plan MakePlan(const McuImage &image);

// The boot loader's view of an image after the end block: the end block's
// word put at 0x0800, the sum of all words 0x0800 .. 0xFFFE. 0 means good.
quint16 ImageWordSum(const McuImage &image);

} // namespace BootBlock
