#pragma once
// The document viewer: a resizable window that shows one RTF document,
// read-only, with a Close button. The caller names the document in
// Globals::fileToDisplay before it asks for the viewer; the viewer loads it
// once, when it opens.
#include <QWidget>

#include "about/EdgeLayout.h"

class QPushButton;
class QTextEdit;

namespace About {
class BusyWheel;
}

class LicenseViewClass : public QWidget {
    Q_OBJECT
public:
    explicit LicenseViewClass(QWidget *parent = nullptr);

    // Brings the viewer to the front (it is visible from its creation).
    void Show();

    // Open handling: picks the document by Globals::fileToDisplay, sets the
    // title and loads it. When there is no such document it says so in a
    // message box and closes the viewer; returns false then.
    bool Event_Open();
    void PushButton1_Action();

    // Controls
    QTextEdit *TextArea1 = nullptr;
    About::BusyWheel *ProgressWheel1 = nullptr;
    QPushButton *PushButton1 = nullptr;   // "Close"

    const About::EdgeLayout &edgeLayout() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    About::EdgeLayout m_layout;
};

// The open viewer, or a new one whose open handling has run. Returns null
// when a new viewer found no document to show (it has closed itself then).
LicenseViewClass *LicenseView();
