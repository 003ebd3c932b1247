#pragma once
// Small helpers for the texts of messages.
#include <QString>
#include <QStringList>

namespace Wording {

// "a", "a and b", "a, b and c"; empty for no items.
inline QString JoinedWithAnd(const QStringList &items)
{
    if (items.size() <= 1)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace Wording
