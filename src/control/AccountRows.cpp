#include "control/AccountRows.h"

#include "platform/Convert.h"

#include <algorithm>

AccountRows::AccountRows(QObject* parent) : QAbstractListModel(parent) {}

void AccountRows::setTotal(int32_t total) {
    const int rows = int(std::clamp<int32_t>(total, 0, MaxRows));
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

int AccountRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant AccountRows::data(const QModelIndex& index, int role) const {
    // The chooser asks with an invalid index while no row is current.
    if (!index.isValid() || index.model() != this || index.row() >= m_rows || index.column() != 0)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return Convert::Str(qint64(index.row()) + 1);
}

namespace {
// The row whose text is exactly `text` ("1" for row 0, no sign, no leading zero), or -1.
int rowOfText(const QString& text, int rows) {
    if (text.isEmpty() || text.front() == u'0')
        return -1;
    int number = 0;
    for (QChar c : text) {
        // Stopping above the row count keeps the number far from overflowing.
        if (c < u'0' || c > u'9' || number > rows)
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number <= rows ? number - 1 : -1;
}
} // namespace

QModelIndexList AccountRows::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                   Qt::MatchFlags flags) const {
    // A row's text has digits only: matching it exactly, as a string, with or without case, is
    // the same test.
    const Qt::MatchFlags matchType(flags.toInt() & 0x0F);
    const bool exact = matchType == Qt::MatchExactly || matchType == Qt::MatchFixedString;
    const bool plain = !(flags & Qt::MatchRecursive) && !start.parent().isValid() && start.column() == 0;
    if (!exact || !plain || (role != Qt::DisplayRole && role != Qt::EditRole) || value.userType() != QMetaType::QString)
        return QAbstractListModel::match(start, role, value, hits, flags);
    QModelIndexList found;
    const int row = rowOfText(value.toString(), m_rows);
    if (hits != 0 && row >= 0 && start.isValid() && (row >= start.row() || (flags & Qt::MatchWrap)))
        found << index(row);
    return found;
}
