#include "table/lamp_table.h"

#include "table/pasted_cells.h"

#include <QMimeData>

#include <algorithm>

LampTable::LampTable(QObject *parent) : QAbstractTableModel(parent), rows_(DesignedGridRowCount - 1)
{}

void LampTable::setGridRowCount(int count)
{
    const int dataRows = std::max(count, 2) - 1;
    const int current = int(rows_.size());
    if (dataRows > current) {
        beginInsertRows({}, current, dataRows - 1);
        rows_.resize(dataRows);
        endInsertRows();
    } else if (dataRows < current) {
        beginRemoveRows({}, dataRows, current - 1);
        rows_.resize(dataRows);
        endRemoveRows();
    }
}

const std::string &LampTable::cell(int column, int row) const
{
    const LampRow &r = rows_.at(row - 1);
    return column == ValueColumn ? r.value : r.lamps;
}

std::string &LampTable::cellRef(int column, int row)
{
    LampRow &r = rows_.at(row - 1);
    return column == ValueColumn ? r.value : r.lamps;
}

void LampTable::setCell(int column, int row, std::string text)
{
    std::string &target = cellRef(column, row);
    if (target == text)
        return;
    target = std::move(text);
    const QModelIndex changed = index(row - 1, column);
    emit dataChanged(changed, changed);
}

void LampTable::setDataRows(std::vector<LampRow> rows)
{
    if (rows.empty())
        rows.emplace_back();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int LampTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int LampTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

// What a column holds, for its tooltip and for screen readers; the header shows no caption.
QString columnName(int column)
{
    return column == LampTable::ValueColumn ? QStringLiteral("Wert") : QStringLiteral("Lampen");
}

QString columnToolTip(int column)
{
    return column == LampTable::ValueColumn
               ? QStringLiteral("Wert: so, wie das Programm ihn zeigt, 0 bis 255 (7, nicht 07).")
               : QStringLiteral("Lampen: die Ziffern der Lampen, die bei diesem Wert leuchten, 1 "
                                "bis 5 (1 ist die linke).");
}

} // namespace

QVariant LampTable::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == Qt::ToolTipRole)
        return columnToolTip(index.column());
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const std::string &text = cell(index.column(), index.row() + 1);
    const qsizetype size = qsizetype(text.size());
    return QString::fromLatin1(text.data(),
                               role == Qt::DisplayRole ? std::min(size, ShownLength) : size);
}

bool LampTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A cell is one line of the table file, so pasted text ends at its first line break.
    QString text = value.toString();
    const auto lineBreak =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    text.truncate(lineBreak - text.cbegin());
    const QByteArray bytes = text.toLatin1();
    setCell(index.column(), index.row() + 1, bytes.toStdString());
    return true;
}

Qt::ItemFlags LampTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant LampTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    switch (role) {
    case Qt::AccessibleTextRole:
        return columnName(section);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return columnToolTip(section);
    default:
        return {};
    }
}

QStringList LampTable::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

Qt::DropActions LampTable::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool LampTable::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                             const QModelIndex &parent)
{
    const QModelIndex at = parent.isValid() ? parent : index(row, column);
    if (!data || !data->hasText() || action != Qt::CopyAction || !at.isValid())
        return false;
    const PastedCells cells = pastedCells(data->text());
    const int dataRowsNeeded = at.row() + int(cells.size());
    if (dataRowsNeeded > rowCount())
        setGridRowCount(dataRowsNeeded + 1);
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < cells[r].size() && at.column() + int(c) < ColumnCount; ++c)
            setCell(at.column() + int(c), at.row() + int(r) + 1, cells[r][c]);
    }
    return true;
}
