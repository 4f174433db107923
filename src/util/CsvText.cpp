#include "util/CsvText.h"

#include "util/NumberFormat.h"

namespace veltra {

CsvDialect DefaultCsvDialect()
{
    return CsvDialect{u';', DecimalSeparator()};
}

QString SeparatedCell(const QString& text, QChar separator)
{
    for (const QChar c : text) {
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n') {
            QString quoted = text;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            return u'"' + quoted + u'"';
        }
    }
    return text;
}

QString SeparatedLine(const QStringList& cells, QChar separator)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += separator;
        line += SeparatedCell(cells[i], separator);
    }
    return line;
}

QString CsvNumberText(const QString& pointNumber, const CsvDialect& dialect)
{
    if (dialect.decimalSeparator == u'.')
        return pointNumber;
    QString text = pointNumber;
    text.replace(u'.', dialect.decimalSeparator);
    return text;
}

} // namespace veltra
