#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

// One entry of the lamp table: a port value in decimal and the digits of the lamps it lights.
// Cells are 8-bit text, kept as bytes; std::string keeps short cells off the heap.
struct LampRow
{
    std::string value;
    std::string lamps;

    bool operator==(const LampRow &) const = default;
};

// The lamp table that the grid shows. Rows are numbered as in the grid: row 0 is the
// header row, which holds nothing, and the data rows are 1 to gridRowCount() - 1.
// Cells show as Latin-1, which maps every byte to one character and back.
class LampTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ValueColumn = 0;
    static constexpr int LampColumn = 1;
    static constexpr int ColumnCount = 2;
    static constexpr int DesignedGridRowCount = 100;
    // A cell is shown cut to this many characters, far more than a column shows: however long
    // a cell is, drawing it needs no more memory than that. An editor gets the whole text, as
    // an edit of a part would cut the rest.
    static constexpr qsizetype ShownLength = 1024;

    explicit LampTable(QObject *parent = nullptr);

    // The grid's rows, its header row included: one more than rowCount(), which counts the data
    // rows that the model offers a view.
    int gridRowCount() const { return int(rows_.size()) + 1; }
    // Rows added at the end are empty; rows that stay keep their text. Never below 2.
    void setGridRowCount(int count);

    const std::string &cell(int column, int row) const;
    void setCell(int column, int row, std::string text);

    const std::vector<LampRow> &dataRows() const { return rows_; }
    // Replaces every data row at once; an empty list leaves one empty row.
    void setDataRows(std::vector<LampRow> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The header shows no caption: its columns are named only for tooltips and screen readers,
    // and each cell's tooltip is its column's.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Text pasted onto a cell fills the cells from there down and right as a spreadsheet's
    // cells do (see pastedCells), with rows added at the end where they are needed; cells past
    // the lamp column are left out.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    std::string &cellRef(int column, int row);

    std::vector<LampRow> rows_;
};
