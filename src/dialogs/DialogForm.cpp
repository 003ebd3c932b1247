/*
 * Builds the dialogs' controls at fixed pixel positions, sets button height and text pixel size,
 * and filters the keys of dialogs that have no default button.
 */
#include "dialogs/DialogForm.h"

#include "dialogs/DialogIcon.h"

#include <QKeyEvent>
#include <QWidget>

namespace DialogForm {

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, int left, int top,
                        int width, int height)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Turning off auto-default keeps Return from pressing the button even while it has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(left, top, width, height);
    return button;
}

QLabel *plainLabel(QWidget *parent, const char *name, int left, int top, int width, int height,
                   bool multiLine)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    // The label cannot be selected and has no clickable links.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(multiLine);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(left, top, width, height);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    return label;
}

QLabel *iconCanvas(QWidget *parent, int left, int top, int width, int height)
{
    auto *canvas = new QLabel(parent);
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setPixmap(icon48()); // a null picture leaves the canvas empty
    canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setGeometry(left, top, width, height);
    return canvas;
}

void setPushButtonHeights(QWidget *window, int h)
{
    // Only direct children are resized; buttons inside nested widgets keep their height.
    const auto buttons = window->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    for (QPushButton *button : buttons)
        button->resize(button->width(), h);
}

bool swallowDialogKeys(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is accepted here, so QDialog never sees it and can neither press a default
        // button nor reject on Esc.
        event->accept();
        return true;
    default:
        return false;
    }
}

void setTextPixels(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    // Setting a pixel size overrides the font's point size.
    font.setPixelSize(pixels);
    widget->setFont(font);
}

} // namespace DialogForm
