#pragma once
// A window's menu commands, bound by item name: what runs when a menu item of
// that name is chosen. The main window and the radio macro window each keep
// one.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class MenuCommands {
public:
    using Handler = std::function<bool()>;

    // Registers handler under name (the item's objectName).
    void add(const QString &name, Handler handler)
    {
        m_handlers.insert(name, std::move(handler));
        m_order.append(name);
    }

    // Runs the command registered under name; false when none is (then
    // *found, when given, is false too) or when the command says so.
    bool invoke(const QString &name, bool *found = nullptr) const
    {
        const auto it = m_handlers.constFind(name);
        if (found)
            *found = it != m_handlers.constEnd();
        return it != m_handlers.constEnd() ? (*it)() : false;
    }

    // The names, in the order they were registered.
    QStringList names() const { return m_order; }

private:
    QHash<QString, Handler> m_handlers;
    QStringList m_order;
};
