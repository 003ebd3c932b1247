#pragma once
// A small RTF reader for the kind of text a licence or a release note holds:
// paragraphs with alignment and indents, bold, italic, underline, strike-out,
// font sizes and faces, colours, super/subscript, line breaks and tabs,
// escaped (\'hh, code page 1252) and Unicode (\uN) characters. Everything else
// (style sheets, pictures, objects, headers, field instructions, unknown
// words) is skipped.
//
// It never fails: it reads the input in one pass without recursion, keeps at
// most maxGroupDepth nested groups of state (deeper groups are counted but
// share the state of the deepest kept one), survives unbalanced braces and
// truncated input, and reads at most maxInputBytes of the input.
//
// What it lets through stays quick to lay out on the window's thread: font
// sizes from 1 to maxFontPoints, a word of more than maxUnbrokenRun letters
// gets invisible break opportunities (zero-width spaces) so it wraps, and a
// document whose text costs more than maxTextCost is not shown at all
// (Result::tooLong): every character costs 1, every paragraph, line break
// and change of character format textCostPerBreak.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace RtfReader {

constexpr int maxGroupDepth = 256;
constexpr qsizetype maxInputBytes = 8 * 1024 * 1024;
constexpr int maxFontPoints = 72;
constexpr int maxUnbrokenRun = 64;
constexpr qsizetype maxTextCost = 40000;
constexpr qsizetype textCostPerBreak = 8;

struct Result {
    bool wasRtf = false;      // the input began with "{\rtf"; otherwise it was shown as plain text
    bool truncated = false;   // the input was longer than maxInputBytes; the rest was not read
    bool tooLong = false;     // the text costs more than maxTextCost: the document is left empty
};

// Replaces the document's content with the text the data describes. Input
// that is not RTF is shown as plain (UTF-8) text.
Result read(const QByteArray &data, QTextDocument *document);

// The character a code page 1252 byte stands for.
QChar cp1252(unsigned char byte);

} // namespace RtfReader
