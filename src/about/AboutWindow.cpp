/*
 * Builds and shows the About box, a fixed-size window whose labels sit inside a group box that
 * mouse events pass through. AboutWindow() keeps at most one box in g_about: on its first call it
 * builds one, fills the revision and credits labels, sets the buttons' height, centres it and
 * shows it; later calls return the same box. A press and release that reach the window close it,
 * as do OK, Return and Enter. Closing clears g_about and deletes the box, so the next call builds
 * a new one.
 */
#include "about/AboutWindow.h"

#include "about/LicenseView.h"
#include "about/Placement.h"
#include "about/WindowParts.h"
#include "app/App.h"
#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "dialogs/DialogIcon.h"
#include "link/Globals.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace {

// Guarded pointer: it becomes null by itself once the box is deleted, so AboutWindow() never
// returns a dangling window.
QPointer<AboutWindowClass> g_about;

const QString kCopyrightLine1 = QStringLiteral(u"\u00a9 2025 the ZP4 Utility team");
const QString kCopyrightLine2 = QStringLiteral("All rights reserved.");
const QString kCreditsDesign = QStringLiteral("Made for the Halvex ZP4");
const QString kCreditsOpen = QStringLiteral("Built with Qt for Linux");
const QString kCreditsLine2 = QStringLiteral("Thanks to the owners who tested it");

// A label as the About box draws them: one line, centred, opaque, black.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int pixelSize)
{
    // A pixelSize of 0 leaves the label's font size as it is; StaticText1 is the only label built
    // that way.
    QLabel *label = About::staticLabel(parent, name, text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    if (pixelSize > 0)
        DialogForm::setTextPixels(label, pixelSize);
    return label;
}

} // namespace

AboutWindowClass::AboutWindowClass(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    // Closing deletes the window, which also nulls g_about and every QPointer kept by callers.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(398, 213);

    // Positions below are the window's; the group box's children are placed
    // relative to the box at 20, 20.
    const QPoint box(20, 20);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 20, 358, 141);
    // A click anywhere on the box counts as a click on the window.
    GroupBox1->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Created empty; StaticText2_Open sets the revision text after construction, and only
    // AboutWindow() calls it.
    StaticText2 = makeLabel(GroupBox1, "StaticText2", QString(), 12);
    // Window coordinates shifted into the box's own: 127,54 in the window becomes 107,34 inside
    // the group box.
    StaticText2->setGeometry(QRect(127, 54, 144, 20).translated(-box));
    StaticText3 = makeLabel(GroupBox1, "StaticText3", kCopyrightLine2, 12);
    StaticText3->setGeometry(QRect(92, 94, 214, 20).translated(-box));
    StaticText4 = makeLabel(GroupBox1, "StaticText4", kCopyrightLine1, 12);
    StaticText4->setGeometry(QRect(68, 74, 262, 20).translated(-box));

    Canvas1 = new QLabel(GroupBox1);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setPixmap(icon48());
    Canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Canvas1->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setGeometry(QRect(37, 34, 51, 51).translated(-box));

    StaticText1 = makeLabel(GroupBox1, "StaticText1", QStringLiteral("Halvex ZP4 Utility"), 0);
    StaticText1->setGeometry(QRect(127, 34, 144, 20).translated(-box));
    // This text is replaced by kCreditsOpen when AboutWindow() runs StaticText5_Open on the new
    // box.
    StaticText5 = makeLabel(GroupBox1, "StaticText5", kCreditsDesign, 12);
    StaticText5->setGeometry(QRect(102, 114, 194, 20).translated(-box));
    StaticText6 = makeLabel(GroupBox1, "StaticText6", kCreditsLine2, 12);
    StaticText6->setGeometry(QRect(40, 133, 319, 20).translated(-box));

    PushButton1 = new QPushButton(QStringLiteral("View License Agreement"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(20, 176, 182, 20);
    PushButton1->setAutoDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, &AboutWindowClass::PushButton1_Action);

    PushButton2 = new QPushButton(QStringLiteral("OK"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(292, 176, 86, 20);
    PushButton2->setDefault(true);
    connect(PushButton2, &QPushButton::clicked, this, &AboutWindowClass::PushButton2_Action);

    // OK is the default button: Return presses it. Escape does nothing.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // Return and the keypad's Enter both click OK, which closes the box; no shortcut is made
        // for Escape.
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, PushButton2, &QPushButton::click);
    }
    setTabOrder(PushButton1, PushButton2);
}

void AboutWindowClass::Show()
{
    show();
    raise();
    activateWindow();
}

namespace {
// A centred one-line label whose text is longer than its box grows to its
// text, on both sides alike, so the text is not cut off at either end.
void WidenToText(QLabel *label)
{
    // The two extra pixels are a margin, so text that exactly fills the label still counts as
    // fitting.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    if (needed <= label->width())
        return;
    const QRect box = label->geometry();
    // Rounded up to an even number so both sides grow alike. Example: width 144, needed 151 gives
    // (151 - 144 + 1) / 2 * 2 = 8, so x moves 4 left and the width becomes 152.
    const int grow = (needed - box.width() + 1) / 2 * 2;   // even: the middle stays where it was
    label->setGeometry(box.x() - grow / 2, box.y(), box.width() + grow, box.height());
}
} // namespace

void AboutWindowClass::StaticText2_Open(QLabel *label)
{
    // When App() returns null, the version comes from AppShortVersion() instead.
    label->setText(QStringLiteral("Revision ") + (App() ? App()->ShortVersion : AppShortVersion()));
    WidenToText(label);
}

void AboutWindowClass::StaticText5_Open(QLabel *label)
{
    label->setText(kCreditsOpen);
    WidenToText(label);
}

void AboutWindowClass::Event_Open()
{
    // Every button gets a height of 25 and keeps its width, replacing the 20 set in the
    // constructor.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->resize(button->width(), 25);
    // The shared menu bar belongs to the main window; this box shows none.
}

void AboutWindowClass::PushButton1_Action()
{
    // The licence viewer reads which file to show from this global, so it must be set before
    // LicenseView() is called.
    Globals::fileToDisplay = QStringLiteral("License.rtf");
    LicenseViewClass *viewer = LicenseView();
    if (!viewer)
        return; // it found no licence, said so and closed itself
    viewer->setWindowTitle(QStringLiteral("ZP4 Utility License Agreement"));
    if (LicenseViewClass *again = LicenseView())
        again->Show();
}

void AboutWindowClass::PushButton2_Action() { close(); }

bool AboutWindowClass::Event_MouseDown(int, int) { return true; }

void AboutWindowClass::Event_MouseUp(int, int) { close(); }

void AboutWindowClass::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The release handler reads this flag, so a release closes the box only when its press was
    // also taken here.
    m_pressTaken = Event_MouseDown(at.x(), at.y());
    if (m_pressTaken)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void AboutWindowClass::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressTaken) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before Event_MouseUp closes the window, so each later release needs a press of its
    // own.
    m_pressTaken = false;
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
}

void AboutWindowClass::closeEvent(QCloseEvent *event)
{
    // Cleared only while it still points at this window; the next AboutWindow() call then builds a
    // fresh box.
    if (g_about == this)
        g_about = nullptr;
    QWidget::closeEvent(event);
}

AboutWindowClass *AboutWindow()
{
    if (g_about)
        return g_about.data();
    // The main window is the parent, so the box stays tied to that window.
    auto *about = new AboutWindowClass(Window1Class::instance());
    g_about = about;
    about->StaticText2_Open(about->StaticText2);
    about->StaticText5_Open(about->StaticText5);
    about->Event_Open();
    // Positioned over the front window before show(), so it first appears in its final place.
    About::centreOver(about, About::frontWindow());
    about->show();
    return about;
}
