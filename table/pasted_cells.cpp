#include "table/pasted_cells.h"

#include <QList>
#include <QString>

namespace {

std::string digitsOf(QStringView cell)
{
    std::string digits;
    for (const QChar c : cell) {
        if (c >= u'0' && c <= u'9')
            digits += char(c.unicode());
    }
    return digits;
}

std::vector<QStringView> linesOf(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.push_back(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.sliced(start));
    return lines;
}

} // namespace

PastedCells pastedCells(QStringView text)
{
    PastedCells rows;
    for (const QStringView line : linesOf(text)) {
        std::vector<std::string> &row = rows.emplace_back();
        for (const QStringView cell : line.split(u'\t'))
            row.push_back(digitsOf(cell));
    }
    return rows;
}

bool holdsSeveralCells(QStringView text)
{
    const std::vector<QStringView> lines = linesOf(text);
    return lines.size() > 1 || (lines.size() == 1 && lines.front().contains(u'\t'));
}
