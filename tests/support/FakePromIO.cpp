/*
 * Answers the settings and one-byte EEPROM commands on a FakeRadio by installing answer() as its
 * command hook, which the destructor removes. answer() matches the whole command under m_mutex:
 * queries return the stored AI and XQ values, set commands replace them, and LDPR and LDPW read or
 * write the radio's EEPROM. Per-location read and write failures are kept as sets keyed bank * 256
 * + address. An empty answer means the command was handled without a reply; nullopt hands it back
 * to the radio.
 */
#include "support/FakePromIO.h"

namespace {

// Pads to three digits, e.g. 7 becomes "007".
QByteArray three(int n) { return QByteArray::number(n).rightJustified(3, '0'); }

// True only if every position from `from` up to from + count - 1 exists and is a digit.
bool digits(const QByteArray &text, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        if (i >= text.size() || text.at(i) < '0' || text.at(i) > '9')
            return false;
    return true;
}

} // namespace

FakePromIO::FakePromIO(FakeRadio &radio) : m_radio(radio)
{
    m_radio.setCommandHook([this](const QByteArray &command) { return answer(command); });
}

FakePromIO::~FakePromIO() { m_radio.setCommandHook(nullptr); }

void FakePromIO::setAutoInfo(const QByteArray &value) { std::lock_guard lock(m_mutex); m_ai = value; }
void FakePromIO::setXQ(const QByteArray &value) { std::lock_guard lock(m_mutex); m_xq = value; }
QByteArray FakePromIO::autoInfo() const { std::lock_guard lock(m_mutex); return m_ai; }
QByteArray FakePromIO::xq() const { std::lock_guard lock(m_mutex); return m_xq; }
void FakePromIO::failReadsOf(int bank, int address) { std::lock_guard lock(m_mutex); m_failReads.insert(bank * 256 + address); }
void FakePromIO::failWritesOf(int bank, int address) { std::lock_guard lock(m_mutex); m_failWrites.insert(bank * 256 + address); }

std::optional<QByteArray> FakePromIO::answer(const QByteArray &command)
{
    std::lock_guard lock(m_mutex);
    if (command == "AI;")
        return "AI" + m_ai + ';';
    if (command == "XQ;")
        return "XQ" + m_xq + ';';
    if (command == "TT0;")
        return QByteArray();
    // The exact queries were matched above, so a longer text sets the value from byte 2 up to, but
    // not including, the last byte, e.g. "AI0;" stores "0".
    if ((command.startsWith("AI") || command.startsWith("XQ")) && command.size() > 3) {
        (command.startsWith("AI") ? m_ai : m_xq) = command.mid(2, command.size() - 3);
        return QByteArray();
    }
    if (command.startsWith("LDPR") && command.size() == 12 && digits(command, 4, 3) && command.at(7) == '.'
        && digits(command, 8, 3)) {
        const int bank = command.mid(4, 3).toInt();
        const int address = command.mid(8, 3).toInt();
        // The fields have three digits, so only 256 to 999 can be out of range; those and failing
        // locations get no reply.
        if (bank > 255 || address > 255 || m_failReads.count(bank * 256 + address))
            return QByteArray();
        return command.left(11) + '.' + three(m_radio.eeprom(bank, address)) + ';';
    }
    if (command.startsWith("LDPW") && command.size() == 16 && digits(command, 4, 3) && digits(command, 8, 3)
        && digits(command, 12, 3)) {
        const int bank = command.mid(4, 3).toInt();
        const int address = command.mid(8, 3).toInt();
        const int value = command.mid(12, 3).toInt();
        // An out-of-range write or a write to a failing location still answers empty, so the
        // sender cannot tell it apart from a stored one.
        if (bank <= 255 && address <= 255 && value <= 255 && !m_failWrites.count(bank * 256 + address))
            m_radio.setEeprom(bank, address, quint8(value));
        return QByteArray();
    }
    return std::nullopt;
}
