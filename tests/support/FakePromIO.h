#pragma once
// Teaches the test radio the one-byte EEPROM commands and the settings that
// the byte-wise memory transfer reads and puts back:
//   "LDPRbbb.aaa;"      -> "LDPRbbb.aaa.vvv;" from the radio's EEPROM
//   "LDPWbbb.aaa.vvv;"  -> stores the byte, no answer
//   "AI;" / "XQ;"       -> "AI<v>;" / "XQ<v>;"; "AI<v>;" / "XQ<v>;" set v, no answer
//   "TT0;"              -> no answer
// Single locations can be made to fail: reads go unanswered, writes are not
// stored. Everything else is left to the radio.
#include "support/FakeRadio.h"

#include <QByteArray>
#include <mutex>
#include <set>

class FakePromIO {
public:
    explicit FakePromIO(FakeRadio &radio);
    ~FakePromIO();

    void setAutoInfo(const QByteArray &value);   // default "1"
    void setXQ(const QByteArray &value);         // default "1"
    QByteArray autoInfo() const;
    QByteArray xq() const;
    void failReadsOf(int bank, int address);
    void failWritesOf(int bank, int address);

private:
    std::optional<QByteArray> answer(const QByteArray &command);

    FakeRadio &m_radio;
    mutable std::mutex m_mutex;
    QByteArray m_ai = "1";
    QByteArray m_xq = "1";
    std::set<int> m_failReads;
    std::set<int> m_failWrites;
};
