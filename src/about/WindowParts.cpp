/*
 * Shared builders for the About-area windows: labels, buttons and text areas with fixed looks, a
 * pass that sets every button's height and re-applies the layout, and the loader that fills a text
 * area from an RTF file and hides the busy wheel.
 */
#include "about/WindowParts.h"

#include "about/BusyWheel.h"
#include "about/EdgeLayout.h"
#include "platform/RegularFile.h"
#include "platform/RtfReader.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace About {

QLabel *staticLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::NoFocus);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    return label;
}

QPushButton *plainButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Neither auto-default nor default, so Return in a dialog presses none of these buttons.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QTextEdit *documentArea(QWidget *parent, const char *name)
{
    auto *area = new QTextEdit(parent);
    area->setObjectName(QString::fromLatin1(name));
    area->setReadOnly(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::ClickFocus);   // not a tab stop
    area->setTabChangesFocus(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    area->setPalette(pal);
    return area;
}

void setButtonHeights(QWidget *window, EdgeLayout &layout, int h)
{
    // Each QPushButton under the window is resized, nested ones included. The layout's stored rect
    // takes the same height so later apply() calls keep it, and the final apply places everything
    // at the current size.
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        button->resize(button->width(), h);
        layout.setHeight(button, h);
    }
    layout.apply(window->size());
}

Loaded loadDocument(const QString &path, QTextEdit *area, BusyWheel *wheel)
{
    QFile file(path);
    // An empty path counts as Missing without touching the file system.
    if (path.isEmpty() || !RegularFile::openForReading(file))
        return Loaded::Missing;
    // One more byte than the reader takes, so it knows the text was cut.
    const RtfReader::Result result = RtfReader::read(file.read(RtfReader::maxInputBytes + 1), area->document());
    wheel->hide();
    area->viewport()->update();
    file.close();
    // The result is Shown unless the reader flagged the input as too long.
    return result.tooLong ? Loaded::TooLarge : Loaded::Shown;
}

QString tooLargeMessage(const QString &name)
{
    return QStringLiteral("ERROR: File too large to show! (%1)").arg(name);
}

} // namespace About
