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
// document is not shown at all (Result::tooLong) when
// - its text costs more than maxTextCost: every character costs 1, every
//   paragraph, line break and change of character format textCostPerBreak;
// - or it could stand taller than maxLayoutHeight pixels. The text layout
//   stops making progress once a document nears 2^23 pixels in height, and a
//   window can be made so narrow that every character wraps onto a line of
//   its own. So the height is bounded as if it were: every character counts
//   the line height of its font, and every paragraph one more line and its
//   spacing before and after in full.
// Both are measured on the parsed input before any of it reaches the
// document, so a document that is refused never reaches the layout.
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
constexpr double maxLayoutHeight = 4 * 1024 * 1024;   // half of where the layout stalls

struct Result {
    bool wasRtf = false;      // the input began with "{\rtf"; otherwise it was shown as plain text
    bool truncated = false;   // the input was longer than maxInputBytes; the rest was not read
    bool tooLong = false;     // over maxTextCost or maxLayoutHeight: the document is left empty
};

// Replaces the document's content with the text the data describes. Input
// that is not RTF is shown as plain (UTF-8) text. Line heights are those of
// the document's default font with the text's own sizes and faces.
Result read(const QByteArray &data, QTextDocument *document);

// The character a code page 1252 byte stands for.
QChar cp1252(unsigned char byte);

} // namespace RtfReader
