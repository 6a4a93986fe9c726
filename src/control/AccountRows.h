#pragma once

#include <QAbstractListModel>
#include <cstdint>

// The account chooser's list: the rows "1" to "n", each made only when a view asks for it, so
// that opening the chooser costs the same at any account count. A count above MaxRows lists its
// first MaxRows rows; any other number can still be typed into the chooser.
class AccountRows : public QAbstractListModel {
    Q_OBJECT
public:
    // Qt's list view keeps a position for every row, so the list stays within this bound.
    static constexpr int MaxRows = 1'000'000;

    explicit AccountRows(QObject* parent = nullptr);

    // Lists the accounts 1 to total, at most MaxRows of them; none for a total below 1.
    void setTotal(int32_t total);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // An exact search for a row's text is answered from the text itself, without reading the rows
    // (the chooser searches on every change of its text); any other search is Qt's own.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    int m_rows = 0;
};
