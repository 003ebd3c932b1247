/*
 * Turns input bytes into the content of a QTextDocument. read() looks past an optional UTF-8 byte
 * order mark and leading whitespace for "{\rtf". Input without it is decoded as UTF-8 plain text
 * and metered by a TextBudget. RTF input is parsed twice by fresh Parser objects: a Measure pass
 * only feeds the budget, and a Build pass, run only when the first stayed within budget, inserts
 * the text through a QTextCursor. The Parser walks the bytes in a flat loop with a stack holding
 * one State copy per brace group, and gathers text in a pending run that is flushed whenever the
 * character format changes or a paragraph ends.
 */
#include "platform/RtfReader.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <vector>

namespace RtfReader {

// Bytes outside 0x80..0x9F have the same value in Latin-1, so they become the QChar of that value.
// Inside that range the table is indexed by byte - 0x80: for 0x81, index 1 holds 0, so U+FFFD is
// returned.
QChar cp1252(unsigned char byte)
{
    // 0x80..0x9F differ from Latin-1; 0 marks the five unassigned bytes.
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0) {
        const char16_t c = high[byte - 0x80];
        return c ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
    return QChar(byte);
}

namespace {

// Where the characters of the current group go: into the text, nowhere, into the font name being
// read, or into the colour table, where only ';' counts.
enum class Dest { Text, Skip, FontTable, ColorTable };

// Where the layout may wrap a line without breaking a word.
bool isBreakOpportunity(QChar c)
{
    // Each of these resets TextBudget's count of unbroken characters, so only runs without any of
    // them get a zero-width space.
    return c.isSpace() || c == u'-' || c == QChar(0x200B) || c == QChar(0x00AD) || c == QChar(QChar::LineSeparator);
}

// The height every character and paragraph may take: the line height of
// its font (at least one pixel).
double lineHeightOf(const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Taking the largest of the two metrics and 1 keeps every character and paragraph adding
    // height, even for a font that reports zero.
    return std::max({metrics.lineSpacing(), metrics.height(), 1.0});
}

// Counts what the text will cost to lay out and how tall it can stand at the
// narrowest width, and gives words longer than maxUnbrokenRun a zero-width
// space so the layout can wrap them.
class TextBudget {
public:
    // The document's own margins, above and below the text.
    explicit TextBudget(double margins) : m_height(margins) {}

    // Adds c (and the break before it, when due) to out, each on a line as
    // tall as lineHeight; false once the budget is spent.
    bool add(QChar c, QString &out, double lineHeight)
    {
        // A break opportunity ends the run. Any other character extends it, so the 65th letter in
        // a row (with maxUnbrokenRun 64) gets a zero-width space before it and the run restarts at
        // 1, counting that letter.
        if (isBreakOpportunity(c)) {
            m_run = 0;
        } else if (++m_run > maxUnbrokenRun && !c.isLowSurrogate()) {   // never inside a pair
            // The inserted space is charged like a character: cost 1 and one full line height.
            out.append(QChar(0x200B));
            m_run = 1;
            ++m_cost;
            m_height += lineHeight;
        }
        out.append(c);
        // A line separator costs textCostPerBreak on top of the 1 every character costs, 9 in all.
        if (c == QChar(QChar::LineSeparator))
            m_cost += textCostPerBreak;
        // Every character counts a whole line, as if the window were so narrow that each one
        // wrapped onto its own line.
        m_height += lineHeight;
        // The cost is added before the check, and spent() compares with '>', so a total of exactly
        // maxTextCost still passes.
        return spend(1);
    }
    // A change of character format.
    bool addFormatChange() { return spend(textCostPerBreak); }
    // The end of a paragraph: one more line (it may be empty) and its
    // spacing before and after.
    bool addParagraph(double lineHeight, double spacing)
    {
        // A paragraph end also ends the unbroken run, so a word is never counted across two
        // paragraphs.
        m_run = 0;
        addHeight(lineHeight + spacing);
        return spend(textCostPerBreak);
    }
    // Height alone: the last paragraph, which no paragraph mark ends.
    void addHeight(double height) { m_height += height; }
    // Either limit alone spends the budget; once spent it stays spent, since cost and height only
    // grow.
    bool spent() const { return m_cost > maxTextCost || m_height > maxLayoutHeight; }

private:
    bool spend(qsizetype cost)
    {
        m_cost += cost;
        return !spent();
    }
    qsizetype m_cost = 0;
    double m_height;
    int m_run = 0;
};

constexpr int kMaxFonts = 4096;
constexpr int kMaxColors = 4096;
constexpr int kMaxNameLength = 256;
constexpr int kMaxWordLength = 32;
constexpr int kMaxUnicodeSkip = 16;

// The formatting in force in one group. openGroup pushes a copy of the parent, so whatever a group
// changes is undone when its closing brace pops it. halfPoints 24 is 12 points; font -1 and color
// 0 leave the face and the colour to the defaults.
struct State {
    Dest dest = Dest::Text;
    // character
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 24;
    int font = -1;
    int color = 0;
    int vpos = 0; // 1 superscript, -1 subscript
    int uc = 1;
    // paragraph (twips)
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;

    bool sameCharacter(const State &o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike
            && halfPoints == o.halfPoints && font == o.font && color == o.color && vpos == o.vpos;
    }
    void plain(int defaultFont)
    {
        bold = italic = underline = strike = false;
        halfPoints = 24;
        font = defaultFont;
        color = 0;
        vpos = 0;
    }
    void pard()
    {
        align = Qt::AlignLeft;
        li = ri = fi = sb = sa = 0;
    }
};

// A group opened by any of these words has the rest of its content dropped; the choice lives in
// that group's State, so it ends with the group's closing brace.
bool isSkippedDestination(const QByteArray &w)
{
    static const char *const words[] = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "listtable", "listoverridetable", "fldinst",
        "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "rsidtbl",
        "generator", "revtbl", "filetbl", "footnote", "annotation", "nonshppict", "shppict",
        "private", "userprops", "docvar", "pgdsctbl", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc",
        "atnid", "atnauthor", "comment", "xe", "tc", "txe", "template", "operator", "author",
        "title", "subject", "keywords", "doccomm", "company", "category", "bkmkstart", "bkmkend"};
    for (const char *word : words)
        if (w == word)
            return true;
    return false;
}

// Reads the input in one of two ways: measuring only, with the document
// left alone, or building the document as well.
enum class Pass { Measure, Build };

class Parser {
public:
    // The budget starts with the document margin counted twice (above and below the text). The
    // stack is reserved for the base state plus maxGroupDepth groups, the most openGroup ever
    // pushes.
    Parser(const char *data, qsizetype size, QTextDocument *document, Pass pass)
        : m_data(data), m_size(size), m_build(pass == Pass::Build), m_cursor(document), m_document(document),
          m_baseFont(document->defaultFont()), m_budget(2 * document->documentMargin())
    {
        m_stack.reserve(maxGroupDepth + 1);
        m_stack.push_back(State()); // the base state, outside every group
    }

    // Both passes make the same budget calls on the same bytes, so a Build pass that follows a
    // Measure pass within budget reads to the end. The edit block makes the whole insertion a
    // single undo step.
    void run()
    {
        if (m_build)
            m_cursor.beginEditBlock();
        while (m_pos < m_size && !m_budget.spent()) {
            const unsigned char c = static_cast<unsigned char>(m_data[m_pos++]);
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': controlSequence(); break;
            // Line ends in the source are not text; other control bytes below 0x20 are dropped,
            // and bytes from 0x80 on go through code page 1252.
            case '\r':
            case '\n':
                break;
            case '\t':
                textChar(QChar(u'\t'));
                break;
            default:
                if (c >= 0x20)
                    textChar(cp1252(c));
                break;
            }
        }
        finish();
        if (m_build)
            m_cursor.endEditBlock();
    }

private:
    State &state() { return m_stack.back(); }

    void openGroup()
    {
        m_skipChars = 0;
        if (int(m_stack.size()) <= maxGroupDepth)
            m_stack.push_back(m_stack.back());
        else
            ++m_overflow;
    }

    void closeGroup()
    {
        m_skipChars = 0;
        // Overflowed groups are closed first, so each closing brace pairs with the latest opening
        // one.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // The base state is never popped, which keeps state() valid on any input.
        if (m_stack.size() <= 1)
            return; // a stray closing brace
        // A font table group that closes ends the name being read even without a ';'; an already
        // stored name was cleared, so storing again adds nothing.
        if (state().dest == Dest::FontTable)
            storeFontName();
        m_stack.pop_back();
    }

    void controlSequence()
    {
        // A backslash at the very end of the input is ignored.
        if (m_pos >= m_size)
            return;
        const unsigned char c = static_cast<unsigned char>(m_data[m_pos]);
        // The letter is left in place for controlWord to read; any other symbol is consumed here.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            controlWord();
            return;
        }
        ++m_pos;
        switch (c) {
        case '\'': hexChar(); break;
        case '\\':
        case '{':
        case '}':
            textChar(QChar(c));
            break;
        case '~': textChar(QChar(0x00A0)); break;
        case '_': textChar(QChar(0x2011)); break;
        // \* marks the group as one to skip, so any destination this reader does not know is
        // dropped whole.
        case '*':
            state().dest = Dest::Skip;
            break;
        // A backslash followed by a line end counts as \par.
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            break; // \- optional hyphen, \| \: and unknown symbols
        }
    }

    void controlWord()
    {
        QByteArray word;
        while (m_pos < m_size) {
            const char c = m_data[m_pos];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                break;
            // Letters beyond kMaxWordLength are consumed but not kept, so a very long word is
            // compared by its first 32 letters.
            if (word.size() < kMaxWordLength)
                word.append(c);
            ++m_pos;
        }
        bool hasParam = false;
        bool negative = false;
        qint64 value = 0;
        // A minus counts only when a digit follows: "\li-360" gives a negative 360, while "\b-"
        // has no parameter and leaves '-' as text.
        if (m_pos + 1 < m_size && m_data[m_pos] == '-' && m_data[m_pos + 1] >= '0' && m_data[m_pos + 1] <= '9') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            hasParam = true;
            // Digits past the cap are consumed but no longer accumulate; value stays below 10^10,
            // and the clamp to 10^9 below keeps the parameter within int.
            if (value < 1000000000)
                value = value * 10 + (m_data[m_pos] - '0');
            ++m_pos;
        }
        // Only one space is a delimiter; any further spaces are text.
        if (m_pos < m_size && m_data[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word
        const int param = int(std::min<qint64>(value, 1000000000)) * (negative ? -1 : 1);
        handleWord(word, hasParam, param);
    }

    // Reads exactly two hex digits: "\'e9" gives 0xE9. A missing or non-hex digit ends the escape
    // with nothing emitted, and that byte is read again by the main loop.
    void hexChar()
    {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            if (m_pos >= m_size)
                return;
            const char c = m_data[m_pos];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return;
            value = value * 16 + digit;
            ++m_pos;
        }
        textChar(cp1252(static_cast<unsigned char>(value)));
    }

    void handleWord(const QByteArray &w, bool hasParam, int param)
    {
        // Binary data must be stepped over in every destination.
        if (w == "bin") {
            // The bytes are stepped over even inside skipped groups, since a brace among them
            // would otherwise unbalance the groups; the step is bounded by what remains of the
            // input.
            if (hasParam && param > 0)
                m_pos += std::min<qsizetype>(param, m_size - m_pos);
            return;
        }
        // A word ends the stand-in characters of a \u that were not all there.
        if (w != "u")
            m_skipChars = 0;
        State &s = state();
        if (s.dest == Dest::Skip)
            return;
        // Sets the destination of the current group, so its later text and words are dropped until
        // it closes.
        if (isSkippedDestination(w)) {
            s.dest = Dest::Skip;
            return;
        }
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
            m_fontName.clear();
            return;
        }
        if (w == "colortbl") {
            s.dest = Dest::ColorTable;
            m_red = m_green = m_blue = -1;
            return;
        }
        // Inside a font table only \f matters: it stores the name read so far and starts the entry
        // for the new index. Words such as \fcharset are ignored.
        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                storeFontName();
                m_fontIndex = hasParam ? param : -1;
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            // A component word without a parameter gives 0; values are clamped to 0..255. The
            // entry is completed by the ';' in textChar.
            const int component = std::clamp(param, 0, 255);
            if (w == "red")
                m_red = component;
            else if (w == "green")
                m_green = component;
            else if (w == "blue")
                m_blue = component;
            return;
        }

        // "\b" and "\b1" set the flag, "\b0" clears it.
        const bool on = !hasParam || param != 0;
        // Indents and spacing are limited to ±31680 twips, ±2112 pixels after the division by 15
        // in blockFormat.
        const int twips = std::clamp(param, -31680, 31680);
        if (w == "par" || w == "sect" || w == "page")
            paragraph();
        else if (w == "line")
            textChar(QChar(QChar::LineSeparator));
        else if (w == "tab")
            textChar(QChar(u'\t'));
        else if (w == "plain")
            s.plain(m_defaultFont);
        else if (w == "pard")
            s.pard();
        else if (w == "b")
            s.bold = on;
        else if (w == "i")
            s.italic = on;
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth"
                 || w == "ulwave")
            s.underline = on;
        else if (w == "ulnone")
            s.underline = false;
        else if (w == "strike")
            s.strike = on;
        else if (w == "fs")
            s.halfPoints = hasParam ? std::clamp(param, 2, 2 * maxFontPoints) : 24;
        else if (w == "f")
            s.font = hasParam ? param : -1;
        else if (w == "deff") {
            // \plain later falls back to this font.
            m_defaultFont = hasParam ? param : -1;
            s.font = m_defaultFont;
        } else if (w == "cf")
            s.color = hasParam ? param : 0;
        else if (w == "super")
            s.vpos = 1;
        else if (w == "sub")
            s.vpos = -1;
        else if (w == "nosupersub")
            s.vpos = 0;
        else if (w == "ql")
            s.align = Qt::AlignLeft;
        else if (w == "qc")
            s.align = Qt::AlignHCenter;
        else if (w == "qr")
            s.align = Qt::AlignRight;
        else if (w == "qj")
            s.align = Qt::AlignJustify;
        else if (w == "li")
            s.li = twips;
        else if (w == "ri")
            s.ri = twips;
        else if (w == "fi")
            s.fi = twips;
        else if (w == "sb")
            s.sb = twips;
        else if (w == "sa")
            s.sa = twips;
        else if (w == "uc")
            s.uc = std::clamp(param, 0, kMaxUnicodeSkip);
        else if (w == "u") {
            if (hasParam) {
                const int code = param < 0 ? param + 65536 : param;
                if (code >= 0x20 && code <= 0xFFFF)
                    textChar(QChar(char16_t(code)));
            }
            m_skipChars = s.uc; // the stand-in characters that follow
        } else if (w == "emdash")
            textChar(QChar(0x2014));
        else if (w == "endash")
            textChar(QChar(0x2013));
        else if (w == "bullet")
            textChar(QChar(0x2022));
        else if (w == "lquote")
            textChar(QChar(0x2018));
        else if (w == "rquote")
            textChar(QChar(0x2019));
        else if (w == "ldblquote")
            textChar(QChar(0x201C));
        else if (w == "rdblquote")
            textChar(QChar(0x201D));
        else if (w == "emspace")
            textChar(QChar(0x2003));
        else if (w == "enspace")
            textChar(QChar(0x2002));
        // every other word is ignored
    }

    void textChar(QChar c)
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        const State &s = state();
        switch (s.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (c == u';')
                storeFontName();
            else if (m_fontName.size() < kMaxNameLength)
                m_fontName.append(c);
            return;
        case Dest::ColorTable:
            // An entry with no component words becomes an invalid QColor, which charFormat never
            // applies; components left out of a partial entry become 0. Past kMaxColors entries
            // the components are still reset.
            if (c == u';') {
                if (m_colors.size() < kMaxColors)
                    m_colors.append(m_red < 0 && m_green < 0 && m_blue < 0
                                        ? QColor()
                                        : QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
                m_red = m_green = m_blue = -1;
            }
            return;
        case Dest::Text:
            break;
        }
        // A new character format flushes the pending run and is charged as a break.
        if (!m_pending.isEmpty() && !m_pendingState.sameCharacter(s)) {
            flushText();
            m_budget.addFormatChange();
        }
        // A new run takes the state and its line height once; every character of the run is
        // counted at that height.
        if (m_pending.isEmpty()) {
            m_pendingState = s;
            m_pendingLineHeight = lineHeight(s);
        }
        m_budget.add(c, m_pending, m_pendingLineHeight);
        // Remembered for finish(): the paragraph settings of the last text, even if its group has
        // closed since.
        m_paragraphState = s;
    }

public:
    // Meaningful after run(): true when the input went over either budget limit.
    bool tooLong() const { return m_budget.spent(); }

private:

    void storeFontName()
    {
        const QString name = m_fontName.trimmed();
        // Needs an index from \f and a non-empty name; an index seen twice keeps the later name,
        // unless the table is already full.
        if (m_fontIndex >= 0 && !name.isEmpty() && m_fonts.size() < kMaxFonts)
            m_fonts.insert(m_fontIndex, name);
        m_fontName.clear();
    }

    // The line height of the state's character format.
    double lineHeight(const State &s)
    {
        // The format's font is resolved against the document's default and measured once per
        // distinct font, after which the cached height is returned.
        const QFont font = charFormat(s).font().resolve(m_baseFont);
        const auto known = m_lineHeights.constFind(font);
        if (known != m_lineHeights.constEnd())
            return *known;
        const double height = lineHeightOf(font);
        m_lineHeights.insert(font, height);
        return height;
    }

    // The most a paragraph's spacing before and after can add.
    static double spacing(const State &s) { return (std::max(s.sb, 0) + std::max(s.sa, 0)) / 15.0; }

    QTextCharFormat charFormat(const State &s) const
    {
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        // \fs20 gives 10 points.
        f.setFontPointSize(s.halfPoints / 2.0);
        const auto font = m_fonts.constFind(s.font);
        if (font != m_fonts.constEnd())
            f.setFontFamilies(QStringList{*font});
        // Colour index 0, an index past the table and an empty entry leave the foreground unset.
        if (s.color > 0 && s.color < m_colors.size() && m_colors.at(s.color).isValid())
            f.setForeground(m_colors.at(s.color));
        if (s.vpos > 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (s.vpos < 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        return f;
    }

    static QTextBlockFormat blockFormat(const State &s)
    {
        QTextBlockFormat f;
        f.setAlignment(s.align);
        f.setLeftMargin(s.li / 15.0);
        f.setRightMargin(s.ri / 15.0);
        // \fi sets the first-line indent, which may be negative.
        f.setTextIndent(s.fi / 15.0);
        f.setTopMargin(s.sb / 15.0);
        f.setBottomMargin(s.sa / 15.0);
        return f;
    }

    void flushText()
    {
        if (m_pending.isEmpty())
            return;
        // The Measure pass drops the run without inserting, but still records that text followed
        // the last paragraph, so finish() counts the same height in both passes.
        if (m_build)
            m_cursor.insertText(m_pending, charFormat(m_pendingState));
        m_pending.clear();
        m_textSinceParagraph = true;
    }

    void paragraph()
    {
        // Paragraph marks inside the font or colour table or a skipped group are ignored.
        if (state().dest != Dest::Text)
            return;
        flushText();
        m_budget.addParagraph(lineHeight(state()), spacing(state()));
        if (m_build) {
            // The paragraph just ended takes the current settings, and the new block starts with
            // the same settings and character format.
            m_cursor.setBlockFormat(blockFormat(state()));
            m_cursor.insertBlock(blockFormat(state()), charFormat(state()));
        }
        m_endedWithParagraph = true;
        m_textSinceParagraph = false;
    }

    void finish()
    {
        flushText();
        // When text followed the last paragraph mark, its settings are used; otherwise those in
        // force at the end.
        const State &last = m_textSinceParagraph ? m_paragraphState : state();
        m_budget.addHeight(lineHeight(last) + spacing(last));
        if (!m_build)
            return;
        if (m_textSinceParagraph) {
            // Groups may have closed since the last text: its paragraph settings hold.
            m_cursor.setBlockFormat(blockFormat(m_paragraphState));
        } else if (m_endedWithParagraph && m_document->blockCount() > 1
                   && m_cursor.block().length() <= 1) {
            // A final \par leaves an empty block; it is removed when it holds only its separator
            // (length 1) and is not the document's only block.
            m_cursor.deletePreviousChar(); // the empty paragraph after the last \par
        }
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    const bool m_build;
    QTextCursor m_cursor;
    QTextDocument *m_document;
    QFont m_baseFont;
    QHash<QFont, double> m_lineHeights;
    double m_pendingLineHeight = 0;
    std::vector<State> m_stack;
    // Groups opened beyond maxGroupDepth and not yet closed.
    int m_overflow = 0;
    int m_skipChars = 0;
    QString m_pending;
    State m_pendingState;
    State m_paragraphState;
    QHash<int, QString> m_fonts;
    int m_fontIndex = -1;
    int m_defaultFont = -1;
    QString m_fontName;
    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    // Whether any paragraph mark was seen, so finish() knows whether an empty last block comes
    // from one.
    bool m_endedWithParagraph = false;
    bool m_textSinceParagraph = false;
    TextBudget m_budget;
};

} // namespace

Result read(const QByteArray &input, QTextDocument *document)
{
    Result result;
    qsizetype size = input.size();
    // Only the first maxInputBytes are read; truncated reports the cut.
    if (size > maxInputBytes) {
        size = maxInputBytes;
        result.truncated = true;
    }
    const char *data = input.constData();
    // Cleared first, so on a tooLong result the document is left empty.
    document->clear();

    qsizetype start = 0;
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        start = 3;
    while (start < size && (data[start] == ' ' || data[start] == '\t' || data[start] == '\r' || data[start] == '\n'))
        ++start;
    // Fewer than five bytes left, or no "{\rtf" there, means plain text, decoded from the start of
    // the (possibly cut) input.
    if (size - start < 5 || std::memcmp(data + start, "{\\rtf", 5) != 0) {
        const QString input = QString::fromUtf8(data, size);
        QString text;
        text.reserve(input.size());
        const double lineHeight = lineHeightOf(document->defaultFont());
        TextBudget budget(2 * document->documentMargin());
        budget.addHeight(lineHeight);   // the last line, which no line end ends
        for (const QChar c : input) {
            bool ok;
            // A line end is kept as it is and charged as a paragraph without spacing; every other
            // character may get a zero-width space through the budget.
            if (c == u'\n') {
                text.append(c);
                ok = budget.addParagraph(lineHeight, 0);
            } else {
                ok = budget.add(c, text, lineHeight);
            }
            // The first character over the budget ends the read; the document stays empty.
            if (!ok) {
                result.tooLong = true;
                return result;
            }
        }
        document->setPlainText(text);
        return result;
    }
    result.wasRtf = true;
    // Measured before anything is built: a document over the budget never
    // reaches the layout.
    Parser measure(data + start, size - start, document, Pass::Measure);
    measure.run();
    if (measure.tooLong()) {
        result.tooLong = true;
        return result;
    }
    // A fresh Parser rebuilds the font and colour tables, so the Build pass depends on nothing
    // left from the Measure pass.
    Parser(data + start, size - start, document, Pass::Build).run();
    return result;
}

} // namespace RtfReader
