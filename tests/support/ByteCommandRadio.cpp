/*
 * Answers the one-byte EEPROM read and write commands on a FakeRadio by installing a command hook
 * in the constructor and removing it in the destructor. The hook parses fixed-width three-digit
 * fields and reads or writes the radio's EEPROM. It returns nullopt for anything else, so the
 * radio handles those commands itself. The fault settings live in a mutex-guarded State that the
 * object and the hook share through shared_ptr, so failReads and refuseWrites act on later
 * commands.
 */
#include "support/ByteCommandRadio.h"

namespace {

// The decimal number of digits[at .. at + 2], or -1.
int Decimal3(const QByteArray &text, int at)
{
    // Each of the three characters must exist and be a digit, e.g. "LDPR012.200;" at 4 gives 12
    // and at 8 gives 200; a short text or a '.' gives -1.
    int value = 0;
    for (int i = at; i < at + 3; ++i) {
        if (i >= text.size() || text.at(i) < '0' || text.at(i) > '9')
            return -1;
        value = value * 10 + (text.at(i) - '0');
    }
    return value;
}

} // namespace

ByteCommandRadio::ByteCommandRadio(FakeRadio &radio) : m_radio(radio), m_state(std::make_shared<State>())
{
    FakeRadio *model = &radio;
    std::shared_ptr<State> state = m_state;
    radio.setCommandHook([model, state](const QByteArray &command) -> std::optional<QByteArray> {
        if (command.size() == 12 && command.startsWith("LDPR") && command.at(7) == '.') {
            const int bank = Decimal3(command, 4);
            const int address = Decimal3(command, 8);
            // An empty answer means the command was taken but gets no reply, unlike nullopt, which
            // hands it back to the radio.
            if (bank < 0 || bank > 255 || address < 0 || address > 255)
                return QByteArray();
            {
                std::lock_guard lock(state->mutex);
                // Each silent read uses up one unit of the count.
                if (state->failReads > 0) {
                    --state->failReads;
                    return QByteArray();
                }
            }
            // The reply repeats the first 11 bytes and adds the value padded to three digits, e.g.
            // value 7 at bank 1, address 20 gives "LDPR001.020.007;".
            return command.left(11) + '.' + QByteArray::number(model->eeprom(bank, address)).rightJustified(3, '0')
                + ';';
        }
        if (command.size() == 16 && command.startsWith("LDPW") && command.at(7) == '.' && command.at(11) == '.') {
            const int bank = Decimal3(command, 4);
            const int address = Decimal3(command, 8);
            const int value = Decimal3(command, 12);
            if (bank < 0 || bank > 255 || address < 0 || address > 255 || value < 0 || value > 255)
                return QByteArray();
            bool refused = false;
            {
                std::lock_guard lock(state->mutex);
                // Bank 1, address 20 is key 276; a refused write still answers empty, just as a
                // stored one does.
                refused = state->refused.contains(bank * 256 + address);
            }
            if (!refused)
                model->setEeprom(bank, address, quint8(value));
            return QByteArray();
        }
        return std::nullopt;
    });
}

ByteCommandRadio::~ByteCommandRadio() { m_radio.setCommandHook(nullptr); }

void ByteCommandRadio::failReads(int count)
{
    std::lock_guard lock(m_state->mutex);
    m_state->failReads = count;
}

void ByteCommandRadio::refuseWrites(int bank, int address)
{
    std::lock_guard lock(m_state->mutex);
    m_state->refused.insert(bank * 256 + address);
}
