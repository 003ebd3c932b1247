#pragma once
// Teaches a test radio the one-byte EEPROM commands through its command hook:
//   "LDPRbbb.aaa;"      answered "LDPRbbb.aaa.vvv;" with the EEPROM byte
//   "LDPWbbb.aaa.vvv;"  stores the byte, answers nothing
// Every other command is left to the radio. Reads can be made to fail
// (silent) a number of times, and addresses can be made to refuse writes.
#include "support/FakeRadio.h"

#include <QSet>
#include <memory>
#include <mutex>

class ByteCommandRadio {
public:
    explicit ByteCommandRadio(FakeRadio &radio);
    ~ByteCommandRadio();

    // The next count "LDPR" commands get no answer.
    void failReads(int count);
    // Writes to this byte are dropped (the byte keeps its value).
    void refuseWrites(int bank, int address);

private:
    struct State {
        std::mutex mutex;
        int failReads = 0;
        QSet<int> refused;   // bank * 256 + address
    };
    FakeRadio &m_radio;
    std::shared_ptr<State> m_state;
};
