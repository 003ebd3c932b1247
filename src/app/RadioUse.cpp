/*
 * Keeps the main window's record of what occupies the radio, and makes a close of that window wait
 * while work runs. The scope objects add an entry to the RadioUse lists when built and remove the
 * newest matching entry when destroyed, so the lists follow the work that is still on the call
 * stack. The queries combine these lists with the link's exchange flag and the global
 * close-waiting flag, and those that take an asker skip the asker's own entries. CloseMustWait
 * sets the flag, says the notice and emits closeAsked once per close, then polls every 50 ms and
 * emits closeRetry once nothing runs; CloseGoesAhead clears the flag and stops the polling.
 */
#include "app/RadioUse.h"

#include "app/Window1.h"
#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/ProgressWin.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "platform/Events.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>

// ---- texts ----

QString RadioUseText::Action(RadioAction action)
{
    // Each of the twelve enumerators has a case, so only a value outside the enum reaches the
    // empty string below.
    switch (action) {
    case RadioAction::StartUp:
        return QStringLiteral("the ZP4 Utility is starting");
    case RadioAction::RadioCheck:
        return QStringLiteral("a radio check is running");
    case RadioAction::TestCommunications:
        return QStringLiteral("Test Communications is running");
    case RadioAction::FirmwareLoad:
        return QStringLiteral("a firmware load is running");
    case RadioAction::FirmwareDownload:
        return QStringLiteral("a firmware download is running");
    case RadioAction::ConfigurationSave:
        return QStringLiteral("a configuration save is running");
    case RadioAction::ConfigurationRestore:
        return QStringLiteral("a configuration restore is running");
    case RadioAction::BannerEditor:
        return QStringLiteral("the banner editor is open");
    case RadioAction::CWMemoryRead:
        return QStringLiteral("the CW memory editor is reading the radio");
    case RadioAction::CWMemorySave:
        return QStringLiteral("the CW memory editor is writing to the radio");
    case RadioAction::MacroRead:
        return QStringLiteral("the radio macro editor is reading the radio");
    case RadioAction::MacroWrite:
        return QStringLiteral("the radio macro editor is writing to the radio");
    }
    return QString();
}

QString RadioUseText::Holder(RadioHolder holder)
{
    switch (holder) {
    case RadioHolder::CWMemoryEditor:
        return QStringLiteral("the CW memory editor is open");
    }
    return QString();
}

QString RadioUseText::Exchange() { return QStringLiteral("the ZP4 is busy with another command"); }

QString RadioUseText::Closing() { return QStringLiteral("the ZP4 Utility is closing"); }

QString RadioUseText::CloseWaits()
{
    return QStringLiteral("The ZP4 Utility will close when the running radio action has ended.");
}

// ---- the bookkeeping ----

RadioUse::RadioUse(Window1Class *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("RadioUse"));
    // A new bookkeeping starts with no close pending, whatever an earlier window left in the
    // global flag.
    Events::setCloseWaiting(false);
}

RadioUse::~RadioUse() = default;

// m_window is a QPointer, so once the window is destroyed this reports false instead of following
// a dangling pointer.
bool RadioUse::ExchangeRunning() const { return m_window && m_window->DataIO1 && m_window->DataIO1->exchangeInProgress(); }

bool RadioUse::RadioActionRunning(const QObject *asker) const
{
    // With a null asker every entry counts. An entry whose owner is null counts for every asker,
    // because no non-null asker equals it. Example: with {StartUp, null} and {BannerEditor,
    // editor}, asker editor still sees StartUp and gets true.
    return std::any_of(m_actions.begin(), m_actions.end(),
                       [asker](const Running &action) { return !asker || action.owner != asker; });
}

bool RadioUse::RadioHeld(const QObject *asker) const
{
    return std::any_of(m_holds.begin(), m_holds.end(),
                       [asker](const Held &hold) { return !asker || hold.window != asker; });
}

bool RadioUse::WorkRunning(const QObject *asker) const { return ExchangeRunning() || RadioActionRunning(asker); }

// A null asker gets true whenever a close waits. An asker that has its own action on the list gets
// false, so it can finish the work the close is waiting for.
bool RadioUse::CloseWaits(const QObject *asker) const
{
    if (!Events::closeWaiting())
        return false;
    return !asker || std::none_of(m_actions.begin(), m_actions.end(),
                                  [asker](const Running &action) { return action.owner == asker; });
}

bool RadioUse::InUse(const QObject *asker) const { return CloseWaits(asker) || WorkRunning(asker) || RadioHeld(asker); }

// With no asker, every action counts, but holds never do.
bool RadioUse::BoxesHeldBack() const { return WorkRunning() || Events::closeWaiting(); }

QString RadioUse::Holder(const QObject *asker) const
{
    if (CloseWaits(asker))
        return RadioUseText::Closing();
    for (const Running &action : m_actions)
        if (!asker || action.owner != asker)
            return RadioUseText::Action(action.what);
    for (const Held &hold : m_holds)
        if (!asker || hold.window != asker)
            return RadioUseText::Holder(hold.what);
    // The exchange comes last, so an exchange made by a running action is reported under that
    // action's name.
    if (ExchangeRunning())
        return RadioUseText::Exchange();
    return QString();
}

// ---- the close's wait ----

bool RadioUse::CloseMustWait(bool startup)
{
    // Code further up the stack still uses the window and the link: the
    // close happens once that work has ended. An exchange alone ends within
    // its wait; a radio action is asked to stop what it can.
    if (!WorkRunning())
        return false;
    // The flag limits the notice and closeAsked to the first ask. Later asks that come through
    // closeRetry find the flag set and only restart the timer.
    if (!Events::closeWaiting()) {
        Events::setCloseWaiting(true);
        if (!startup)
            SayCloseWaits();
        emit closeAsked();
    }
    // Made once and parented to this object, the timer is reused by every later wait.
    if (!m_closeRetry) {
        m_closeRetry = new QTimer(this);
        m_closeRetry->setObjectName(QStringLiteral("CloseRetry"));
        m_closeRetry->setInterval(50);
        connect(m_closeRetry, &QTimer::timeout, this, [this] {
            // While work runs the timer keeps ticking. It is stopped before closeRetry is emitted,
            // so a retried close that must wait again starts it afresh.
            if (WorkRunning())
                return;
            m_closeRetry->stop();
            emit closeRetry();
        });
    }
    m_closeRetry->start();
    return true;
}

void RadioUse::CloseGoesAhead()
{
    // Clearing the flag makes CloseWaits and BoxesHeldBack stop reporting a waiting close.
    Events::setCloseWaiting(false);
    if (m_closeRetry)
        m_closeRetry->stop();
}

MyMsgBoxWinClass *RadioUse::CloseNotice() const { return m_closeNotice.data(); }

void RadioUse::SayCloseWaits()
{
    // Said once, in the activity log and where the owner is looking: the
    // progress window's log while it shows, a box in front otherwise. The
    // box is the notice's own: a later message in the program's message box
    // (the restore's power-cycle notice, Test Communications) leaves it be.
    const QString line = RadioUseText::CloseWaits();
    Globals::SetStatusText(line, false);
    // While the progress window shows, its log carries the line and no box opens.
    if (ProgressWinClass *progress = ProgressWinClass::openWindow(); progress && progress->isVisible()) {
        progress->SetActivityLog(line);
        return;
    }
    // The QPointer becomes null if the box is destroyed; the next notice then builds a new one.
    if (!m_closeNotice) {
        m_closeNotice = new MyMsgBoxWinClass(m_window);
        m_closeNotice->setObjectName(QStringLiteral("CloseNotice"));
    }
    // Plain text keeps the line from being read as rich text.
    m_closeNotice->MyMsgBoxText->setTextFormat(Qt::PlainText);
    m_closeNotice->MyMsgBoxText->setText(line);
    m_closeNotice->Show();
}

// ---- scopes ----

namespace {
RadioUse *UseOf(Window1Class *window) { return window ? window->radioUse() : nullptr; }

// Removes the newest entry of list that matches: scopes and holds end in
// reverse order.
template <typename Entry, typename Matches>
void removeNewest(QList<Entry> &list, Matches matches)
{
    // The scan runs from the end. Example: for [A by X, B by Y, C by X], removing for X drops C
    // and leaves [A, B]. If nothing matches, the list stays as it is.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (matches(list.at(i))) {
            list.removeAt(i);
            return;
        }
    }
}
} // namespace

// Without a window or its RadioUse, the scope records nothing and its destructor returns at once.
RadioActionScope::RadioActionScope(Window1Class *window, RadioAction action, const QObject *owner)
    : m_use(UseOf(window)), m_owner(owner)
{
    if (m_use)
        m_use->m_actions.append({action, owner});
}

RadioActionScope::~RadioActionScope()
{
    // m_use is null if the RadioUse was destroyed before the scope ended.
    if (!m_use)
        return;
    // The newest action of this owner ends.
    removeNewest(m_use->m_actions, [this](const auto &action) { return action.owner == m_owner; });
}

RadioHold::RadioHold(Window1Class *window, RadioHolder holder, const QObject *holdingWindow)
    : m_use(UseOf(window)), m_window(holdingWindow)
{
    if (m_use)
        m_use->m_holds.append({holder, holdingWindow});
}

RadioHold::~RadioHold()
{
    if (!m_use)
        return;
    // Only the holding window is compared, not the kind of hold.
    removeNewest(m_use->m_holds, [this](const auto &hold) { return hold.window == m_window; });
}
