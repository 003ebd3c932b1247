// The four buttons of the Configuration tab.
#include "connection/ConfigTabButtons.h"

#include "app/Window1.h"
#include "config/SaveRestoreZP4Config.h"
#include "editors/BannerWindow.h"
#include "editors/CWMemoryEdit.h"
#include "link/DataIO.h"
#include "platform/Modal.h"

#include <QPointer>
#include <QTabWidget>

namespace ConfigTabButtons {

namespace {
Tools g_tools;

// Keeps the tab panel disabled for its lifetime: no tab can be switched and
// no other radio operation started while the tool runs, and the panel comes
// back on every way out of the tool.
class PanelDisabled {
public:
    explicit PanelDisabled(QTabWidget *panel) : m_panel(panel) { m_panel->setEnabled(false); }
    ~PanelDisabled()
    {
        if (m_panel)
            m_panel->setEnabled(true);
    }
    PanelDisabled(const PanelDisabled &) = delete;
    PanelDisabled &operator=(const PanelDisabled &) = delete;

private:
    QPointer<QTabWidget> m_panel;
};
} // namespace

void setTools(const Tools &tools) { g_tools = tools; }

} // namespace ConfigTabButtons

using ConfigTabButtons::g_tools;
using ConfigTabButtons::PanelDisabled;

// Save, restore and the banner editor run to their end inside the handler and
// let events run meanwhile: closing the main window or quitting waits until
// they have ended.
//
// The link belongs to one radio action at a time. A button pressed while
// another action runs (the buttons stay usable while, say, "Test
// Communications" waits for a reply) is refused with a beep before it touches
// the link: its flush would throw away the reply the other action waits for.

void Window1Class::SaveConfigButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    const RadioActionScope operation(this, RadioAction::ConfigurationSave);
    const PanelDisabled lock(TabPanel1);
    DataIO1->Flush();
    // The save reports its outcome itself.
    (void)(g_tools.save ? g_tools.save() : SaveRestoreZP4Config::Save());
}

void Window1Class::RestoreConfigButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    const RadioActionScope operation(this, RadioAction::ConfigurationRestore);
    const PanelDisabled lock(TabPanel1);
    DataIO1->Flush();
    (void)(g_tools.restore ? g_tools.restore() : SaveRestoreZP4Config::Restore());
}

void Window1Class::EditBannerButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    // The editor's own controls still act under this action.
    const RadioActionScope operation(this, RadioAction::BannerEditor, BannerWindow());
    const PanelDisabled lock(TabPanel1);
    BannerWindow()->ShowModal();
}

void Window1Class::EditCWMemoriesButton_Action()
{
    // The open editor comes to the front: that touches no radio, and it is
    // the editor's own hold that would refuse the button.
    if (CWMemoryEditClass *open = CWMemoryEditClass::openWindow()) {
        open->Show();
        return;
    }
    if (RefusedWhileRadioInUse())
        return;
    const PanelDisabled lock(TabPanel1);
    CWMemoryEdit()->Show();
}
