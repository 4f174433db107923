// fits: the fitted distributions of an age group of a parameter row's data file, with
// their parameter forms, quantiles, deviation from the observed percentiles, formulas
// and the small-sample flags, as text, JSON or the CSV of the distribution window's table.
// A fit that cannot be computed is shown with its reason; only a group without any
// computable fit fails the command.
#include "cli/CliCommand.h"

#include "convert/FitAnalysis.h"
#include "convert/FitSummary.h"
#include "convert/FitTable.h"
#include "data/DataTable.h"
#include "data/ReferenceDatabase.h"
#include "util/VeltraError.h"
#include "util/Workbook.h"

#include <limits>

namespace veltra {

void RunFits(CliContext& context, QStringList args)
{
    const QString usage =
        QStringLiteral("fits needs an ID, and takes --group N, --format text|json|csv|xlsx and "
                       "-o FILE (for xlsx)");
    const CliArguments arguments(QStringLiteral("fits"), std::move(args),
                                 QList<CliOption>{{"--group", "a whole number"},
                                                  {"--format", "text, json, csv or xlsx"},
                                                  {"-o", "a file name"}} +
                                     CsvOptions(),
                                 1);
    const CsvDialect dialect = CsvDialectOption(arguments, QStringLiteral("fits"));
    const int groupNo = arguments.boundedValue("--group", std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max(), 1);
    const QString format = arguments.choice("--format",
                                            {QStringLiteral("text"), QStringLiteral("json"),
                                             QStringLiteral("csv"), QStringLiteral("xlsx")},
                                            QStringLiteral("text"));
    const QString output = arguments.value("-o");
    const QString idText = arguments.at(0);
    if (idText.isNull())
        throw CliUsageError(usage);
    // A workbook is no text for the terminal: it goes into a file, or to standard output
    // only when "-o -" asks for it.
    if (format == u"xlsx" && output.isEmpty())
        throw CliUsageError(QStringLiteral("fits: --format xlsx needs -o FILE"));
    const qint64 id = IdArgument(context, QStringLiteral("fits"), idText, usage);

    const std::unique_ptr<ReferenceDatabase> database = OpenParameterDataFile(context, id);
    const DataTable& dataFile = database->dataFile();
    // The number is checked before it is turned into a row, so no value overflows.
    if (groupNo < 1 || groupNo > dataFile.recordCount())
        throw VeltraError(NoAgeGroupMessage(groupNo, dataFile.recordCount()));
    const AgeGroupFits group = AnalyseAgeGroup(dataFile, groupNo - 1);
    QByteArray bytes;
    if (format == u"xlsx") {
        bytes = BuildWorkbook(FitTableWorkbook(BuildFitTable(group, false), group));
    } else if (format == u"json") {
        bytes = FitSummaryJson(QString::number(id), groupNo, group);
    } else if (format == u"csv") {
        // CR LF after every line, as in the CSV file the distribution window saves.
        for (const QString& line : FitTableCsvLines(BuildFitTable(group, false), dialect))
            bytes += line.toUtf8() + "\r\n";
    } else {
        for (const QString& line :
             FitSummaryLines(QString::number(id), groupNo, dataFile.recordCount(), group))
            bytes += line.toUtf8() + '\n';
    }
    if (output.isEmpty())
        context.out << QString::fromUtf8(bytes);
    else
        context.writeOutput(output, bytes);
}

} // namespace veltra
