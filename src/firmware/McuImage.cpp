/*
 * Turns the 64 KiB image into boot-loader blocks. MakePlan cuts 0x0800..0xFFFF into 64-byte
 * chunks, adds each chunk's three-byte address and seals it with a checksum byte. While doing so
 * it sums the big-endian words, then derives the end block from the block at 0x0800.
 */
#include "firmware/McuImage.h"

namespace BootBlock {

quint8 ComputeBlockChecksum(const quint8 *bytes, quint8 count)
{
    quint8 sum = 0;
    for (int index = 0; index < count; ++index)
        sum = quint8(sum + bytes[index]);
    // The cast wraps the value: bytes summing to 0x30 give 0xD0, and a sum of 0 gives 256, which
    // becomes 0.
    return quint8(256 - sum);
}

void Seal(Block &block)
{
    block[Length - 1] = ComputeBlockChecksum(block.data(), Length - 1);
}

QByteArray Bytes(const Block &block)
{
    return QByteArray(reinterpret_cast<const char *>(block.data()), Length);
}

QByteArray Hex(const Block &block)
{
    return Bytes(block).toHex().toUpper();
}

quint32 AddressOf(const Block &block)
{
    return quint32(block[64]) | quint32(block[65]) << 8 | quint32(block[66]) << 16;
}

bool SumsToZero(const Block &block)
{
    quint8 sum = 0;
    for (quint8 byte : block)
        sum = quint8(sum + byte);
    return sum == 0;
}

Plan MakePlan(const McuImage &image)
{
    Plan plan;
    plan.blocks.reserve(DataBlockCount);
    plan.checksumWord = image.wordAt(FirstAddress);
    quint16 sum = 0;
    for (quint32 address = FirstAddress; address < EndAddress; address += DataLength) {
        Block block{};
        for (int i = 0; i < DataLength; ++i)
            block[i] = image.at(address + quint32(i));
        block[64] = quint8(address);
        block[65] = quint8(address >> 8);
        block[66] = quint8(address >> 16);
        int firstWord = 0;
        // A zero checksum word gets bytes 0..1 overwritten, and firstWord = 1 keeps them out of
        // the sum.
        if (address == FirstAddress && plan.checksumWord == 0) {
            block[0] = 0xDE;
            block[1] = 0xAD;
            firstWord = 1; // the stand-in is not part of the sum
        }
        for (int word = firstWord; word < DataLength / 2; ++word)
            sum = quint16(sum + (block[2 * word] << 8 | block[2 * word + 1]));
        // Copied before Seal: the end block is changed below and sealed afterwards.
        if (address == FirstAddress)
            plan.endBlock = block;
        Seal(block);
        plan.blocks.push_back(block);
    }
    plan.wordSum = sum;
    if (plan.checksumWord == 0) {
        if (sum == 0) {
            plan.checksumZero = true;
        } else {
            // Balances the sum. For a sum of 0x1234 the word is 0xEDCC, since 0x1234 + 0xEDCC =
            // 0x10000, which is 0 modulo 65536.
            const quint16 word = quint16(0x10000 - sum);
            plan.endBlock[0] = quint8(word >> 8);
            plan.endBlock[1] = quint8(word);
        }
    }
    plan.endBlock[66] = EndMark;
    Seal(plan.endBlock);
    return plan;
}

quint16 ImageWordSum(const McuImage &image)
{
    quint16 sum = 0;
    for (quint32 address = FirstAddress; address < EndAddress; address += 2)
        sum = quint16(sum + image.wordAt(address));
    return sum;
}

} // namespace BootBlock
