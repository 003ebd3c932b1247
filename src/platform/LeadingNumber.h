#pragma once
// The decimal number a text starts with, for fields and names that hold a
// number followed by anything (a port field, a firmware revision).
#include <QString>

namespace LeadingNumber {

// Whether an exponent ("e" or "E", a sign and digits) after the number
// belongs to it.
enum class Exponent { NotRead, Read };

// Leading blanks skipped, then a sign, digits, a "." and a fraction (and,
// when read, an exponent); the rest of the text is ignored. 0 when the text
// starts with no number or with more digits than a number holds: "8899" 8899,
// "01.07" 1.07, "12ab" 12, "ab" 0; "2e3" 2000 with the exponent read, 2
// without.
double Of(const QString &text, Exponent exponent);

} // namespace LeadingNumber
