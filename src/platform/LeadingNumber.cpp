/*
 * Matches the text's leading number with one of two anchored patterns, chosen by the exponent
 * setting, and converts the captured part to a double, giving 0 when nothing matches or the result
 * is not finite.
 */
#include "platform/LeadingNumber.h"

#include <QRegularExpression>
#include <cmath>

namespace LeadingNumber {

double Of(const QString &text, Exponent exponent)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    static const QRegularExpression withExponent(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = (exponent == Exponent::Read ? withExponent : plain).match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // A digit run too long for a double either fails the conversion or becomes infinite, and both
    // cases give 0.
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace LeadingNumber
