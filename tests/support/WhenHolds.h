#pragma once
// "When this holds, do that": tests that act in the middle of a radio action
// (press Cancel after the third write, close the window once a line is in
// the log) test a condition from a timer that also fires inside the code's
// own waits, and run the action once, the first time the condition holds.
//
//   WhenHolds cancel([&] { return radio.commands().size() == 3; },
//                    [&] { editor->CancelButton->click(); });
//   ... run the action under test ...
//   QVERIFY(cancel.done());
//
// The watch ends with the object; stop() or watch() again ends it earlier.
#include <QTimer>

#include <functional>
#include <utility>

class WhenHolds {
public:
    WhenHolds() { QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); }); }
    WhenHolds(std::function<bool()> condition, std::function<void()> action) : WhenHolds()
    {
        watch(std::move(condition), std::move(action));
    }
    WhenHolds(const WhenHolds &) = delete;
    WhenHolds &operator=(const WhenHolds &) = delete;

    // Starts a new watch (the earlier one, if any, ends).
    void watch(std::function<bool()> condition, std::function<void()> action, int intervalMs = 1)
    {
        m_condition = std::move(condition);
        m_action = std::move(action);
        m_done = false;
        m_timer.start(intervalMs);
    }
    void stop() { m_timer.stop(); }
    // Whether the action has run.
    bool done() const { return m_done; }

private:
    void poll()
    {
        if (m_done || !m_condition || !m_condition())
            return;
        m_done = true;
        m_timer.stop();
        if (m_action)
            m_action();
    }

    QTimer m_timer;
    std::function<bool()> m_condition;
    std::function<void()> m_action;
    bool m_done = false;
};
