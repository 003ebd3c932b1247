/*
 * Turns received bytes into display text: Format walks the bytes once, keeps printable ASCII (and,
 * for the serial view only, CR and LF) and replaces every other byte with Escape's form.
 */
#include "connection/ReceivedText.h"

namespace ReceivedText {

namespace {
bool Printable(quint8 byte) { return byte >= 32 && byte <= 126; }

QString Format(const QByteArrayView bytes, bool keepLineEnds)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<quint8>(c);
        if (Printable(byte) || (keepLineEnds && (byte == '\n' || byte == '\r')))
            text += QLatin1Char(c);
        else
            text += Escape(byte);
    }
    return text;
}
} // namespace

QString Escape(quint8 byte)
{
    // QString::number adds no padding, so 10 becomes "\xA" and 255 becomes "\xFF".
    return QStringLiteral("\\x") + QString::number(byte, 16).toUpper();
}

QString FormatSerial(const QByteArrayView bytes) { return Format(bytes, true); }

QString FormatNetwork(const QByteArrayView bytes) { return Format(bytes, false); }

} // namespace ReceivedText
