// The one CSV dialect of every table the program writes: cells separated by ";" (or the
// separator chosen), numbers with the user's decimal separator (or the one chosen), and
// RFC 4180 quotes, so that every reader finds the same columns.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace veltra {

struct CsvDialect
{
    QChar separator = u';';
    QChar decimalSeparator = u'.';
};

/// The dialect of a CSV table when nothing else is chosen: ";" between the cells and the
/// user's decimal separator (DecimalSeparator) in the numbers.
CsvDialect DefaultCsvDialect();

/// A cell of a separated table: quoted when it holds the separator, a double quote, CR or
/// LF, with inner quotes doubled (RFC 4180).
QString SeparatedCell(const QString& text, QChar separator);

/// The cells quoted as needed and joined by the separator.
QString SeparatedLine(const QStringList& cells, QChar separator);

/// A number written with "." ("65.579", "1e-05") with the dialect's decimal separator.
QString CsvNumberText(const QString& pointNumber, const CsvDialect& dialect);

} // namespace veltra
