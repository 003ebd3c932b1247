/*
 * Provides the read-only document viewer. The constructor builds a text area with a busy wheel and
 * a Close button, all placed by EdgeLayout. LicenseView() makes the viewer when none is open,
 * shows it and runs Event_Open. Event_Open picks the file and title from Globals::fileToDisplay
 * and loads the file. When the load fails it reports this, unless a running radio action refuses
 * boxes, and then closes the viewer. g_view tracks the open viewer and is cleared on close.
 */
#include "about/LicenseView.h"

#include "about/BusyWheel.h"
#include "about/Placement.h"
#include "about/WindowParts.h"
#include "app/Window1.h"
#include "link/Globals.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QCloseEvent>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>

namespace {

QPointer<LicenseViewClass> g_view;

const QSize kDesignSize(765, 503);

} // namespace

LicenseViewClass::LicenseViewClass(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      m_layout(kDesignSize)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    resize(kDesignSize);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    TextArea1 = About::documentArea(this, "TextArea1");
    m_layout.add(TextArea1, QRect(13, 14, 739, 438), Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    ProgressWheel1 = new About::BusyWheel(TextArea1);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    // It lies on the text area, centred over it at the design size.
    ProgressWheel1->setGeometry(366 - 13, 217 - 14, 32, 32);

    PushButton1 = About::plainButton(this, "PushButton1", QStringLiteral("Close"));
    // The button stays with the bottom-right corner, so a smaller window
    // never hides it behind the text.
    m_layout.add(PushButton1, QRect(655, 464, 80, 20), Qt::RightEdge | Qt::BottomEdge);
    connect(PushButton1, &QPushButton::clicked, this, &LicenseViewClass::PushButton1_Action);

    // Esc presses Close, as a cancel button.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, PushButton1, &QPushButton::click);
}

void LicenseViewClass::Show()
{
    show();
    raise();
    activateWindow();
}

void LicenseViewClass::PushButton1_Action() { close(); }

bool LicenseViewClass::Event_Open()
{
    About::setButtonHeights(this, m_layout, 25);

    ProgressWheel1->setVisible(true);
    QPointer<LicenseViewClass> self(this);
    Events::doEvents(0);
    // Besides deletion, the viewer gives up when g_view no longer points here, meaning it was
    // closed while pending events ran. Its closeEvent cleared g_view even though the object may
    // still exist until it is deleted.
    if (!self || g_view != this)
        return false;

    const QString name = Globals::fileToDisplay;
    QString path;
    // Only two names are recognised, compared without regard to case. Any other name leaves path
    // empty, and loadDocument reports that as Missing. License.rtf comes from the help folder, and
    // the release notes come from m_FolderPath.
    if (name.compare(QLatin1String("License.rtf"), Qt::CaseInsensitive) == 0) {
        setWindowTitle(QStringLiteral("ZP4 License Agreement"));
        if (!Globals::appHelpFolder.isEmpty())
            path = QDir(Globals::appHelpFolder).filePath(name);
    } else if (name.compare(QLatin1String("zp4fwnotes.rtf"), Qt::CaseInsensitive) == 0) {
        setWindowTitle(QStringLiteral("ZP4 Firmware Release Notes"));
        if (!Globals::m_FolderPath.isEmpty())
            path = QDir(Globals::m_FolderPath).filePath(name);
    }

    // The check is repeated after this second event pass, because the viewer can be closed between
    // the title change and the load.
    Events::doEvents(0);
    if (!self || g_view != this)
        return false;

    const About::Loaded loaded = About::loadDocument(path, TextArea1, ProgressWheel1);
    if (loaded != About::Loaded::Shown) {
        // No box while a radio action runs: its modal loop would hold the
        // action until closed. The refusal beeps; the view closes.
        const Window1Class *main = Window1Class::instance();
        if (main && main->BoxRefusedWhileWorkRuns()) {
            if (self)
                close();
            return false;
        }
        // The message names the file as given in fileToDisplay, not its full path.
        Modal::messageBox(this, QStringLiteral("ZP4 Utility"),
                          loaded == About::Loaded::TooLarge ? About::tooLargeMessage(name)
                                                            : QStringLiteral("ERROR: File not found! (%1)").arg(name),
                          QMessageBox::Critical);
        if (self)
            close();
        return false;
    }
    return true;
}

void LicenseViewClass::resizeEvent(QResizeEvent *event)
{
    m_layout.apply(size());
    QWidget::resizeEvent(event);
}

void LicenseViewClass::closeEvent(QCloseEvent *event)
{
    if (g_view == this)
        g_view = nullptr;
    QWidget::closeEvent(event);
}

LicenseViewClass *LicenseView()
{
    if (g_view)
        return g_view.data();
    // The viewer is parented to the main window but flagged as its own top-level window, so it is
    // also deleted together with the main window.
    auto *view = new LicenseViewClass(Window1Class::instance());
    g_view = view;
    About::centreOver(view, About::frontWindow());
    view->show();
    // On failure Event_Open has already closed the viewer, so null is returned rather than a
    // window that is about to be deleted.
    if (!view->Event_Open())
        return nullptr;
    return view;
}
