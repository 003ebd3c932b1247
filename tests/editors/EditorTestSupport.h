#pragma once
// The main window with its link on the test radio (pseudo-terminal or TCP on
// 127.0.0.1), the radio in its main firmware, every box and beep answered by
// the test, and helpers to put CW memories and the banner into the radio.
#include "app/Window1.h"
#include "connection/RadioOnWindow.h"
#include "editors/Morse.h"
#include "link/Globals.h"
#include "platform/Clock.h"
#include "support/TestHooks.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace EditorTest {

struct Bench {
    RadioOnWindow link;
    Window1Class *w = nullptr;
    TestHooks::Recorder *rec = nullptr;

    bool start(bool tcp = false)
    {
        Globals::reset();
        Clock::setVirtual(false);
        rec = &TestHooks::install();
        Morse::initMorse();
        w = Window1();
        w->mStartup = false;
        if (!link.open(w, tcp))
            return false;
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        return true;
    }

    void stop()
    {
        link.close(w);
        delete Window1Class::instance();
        w = nullptr;
        QApplication::setQuitOnLastWindowClosed(false);
        Globals::reset();
    }

    FakeRadio &radio() { return *link.radio; }

    // Memory i (0 = M1) stored back to front, with its terminator.
    void storeMemory(int i, const QString &text)
    {
        for (int k = 0; k < text.size(); ++k)
            radio().setEeprom(3, 40 * i + 39 - k, Morse::GetMorse(text.at(k)));
        if (text.size() < 40)
            radio().setEeprom(3, 40 * i + 39 - int(text.size()), Morse::kTerminator);
    }

    // The banner bytes at 240 to 255.
    void storeBanner(const QByteArray &bytes)
    {
        for (int k = 0; k < bytes.size() && k < 16; ++k)
            radio().setEeprom(3, 240 + k, quint8(bytes.at(k)));
    }

    QByteArray bank3() const { return link.radio->eepromBank(3); }

    // The banner the radio holds, read as the radio reads it: the bytes
    // from 240 up to the first 0x00 or 0xFF, at most 16.
    QString bannerText() const
    {
        QString text;
        for (const char c : bank3().mid(240, 16)) {
            if (c == '\0' || quint8(c) == 0xFF)
                break;
            text += QLatin1Char(c);
        }
        return text;
    }

    // Replies lost on the line: the radio acts on every command for which
    // lose() says so, but no reply to it ever arrives. lose runs on the
    // radio's thread. An empty function ends the losses.
    void loseReplies(std::function<bool(const QByteArray &command)> lose)
    {
        if (!lose) {
            radio().setCommandHook(nullptr);
            return;
        }
        FakeRadio *r = &radio();
        r->setCommandHook([r, lose](const QByteArray &command) -> std::optional<QByteArray> {
            if (!lose(command))
                return std::nullopt;
            r->answer(command);
            return QByteArray();
        });
    }

    // The text the radio holds in memory i, read as the radio reads it: the
    // codes from its first address down to the first 0xCC or 0xFF.
    QString memoryText(int i) const
    {
        const QByteArray bank = bank3();
        QByteArray codes(41, '\0');
        for (int k = 0; k < 40; ++k)
            codes[k] = bank.at(40 * i + 39 - k);
        return Morse::MorseToCString(codes, 39);
    }

    // The texts of the boxes shown, without their titles.
    QStringList boxes() const
    {
        QStringList texts;
        for (const QString &box : rec->boxes)
            texts << box.section(QLatin1Char('|'), 1);
        return texts;
    }
};

} // namespace EditorTest
