#include "convert/FitTable.h"

#include "convert/FitSummary.h"
#include "data/DataTable.h"
#include "data/ReferenceDatabase.h"
#include "util/NumberFormat.h"
#include "util/RtfReader.h"
#include "util/VeltraError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace veltra {

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

bool HasOwnColumn(const QString& key)
{
    return key == u"q" || key == u"median" || key == u"mean" || key == u"sd";
}

FitParameter Named(const QList<FitParameter>& parameters, const char* key,
                   const std::optional<double>& value)
{
    for (const FitParameter& parameter : parameters)
        if (parameter.key == QLatin1String(key))
            return parameter;
    return FitParameter{QLatin1String(key), value, value ? QString() : QStringLiteral("undefined")};
}

// A number for the CSV: every digit a double holds, with the dialect's decimal separator.
QString CsvNumber(double value, const CsvDialect& dialect)
{
    return CsvNumberText(FormulaNumber(value), dialect);
}

// The cells of a row as the CSV and the workbook hold them: a finite number as a double,
// a text as a string, an empty cell as an invalid variant. A number that is infinite or
// does not exist leaves its cell empty and adds "<column>: <reason>" to the status, the
// last cell.
QList<QVariant> ExportCells(const FitTableRow& row, int parameterColumns)
{
    QStringList status;
    auto number = [&status](const QString& column, const std::optional<double>& value,
                            const QString& undefinedText = {}) {
        if (value && std::isfinite(*value))
            return QVariant(*value);
        status << column + QStringLiteral(": ") +
                      (value ? QStringLiteral("infinite")
                             : (undefinedText.isEmpty() ? QStringLiteral("undefined")
                                                        : undefinedText));
        return QVariant();
    };
    QList<QVariant> cells{row.rank > 0 ? QVariant(row.rank) : QVariant(),
                          row.best ? QVariant(QStringLiteral("yes")) : QVariant(), row.typeName,
                          row.statisticName.isEmpty() ? QVariant() : QVariant(row.statisticName)};
    cells << (row.statisticName.isEmpty() ? QVariant()
                                          : number(QStringLiteral("Statistic"), row.statistic));
    cells << number(QStringLiteral("q"), row.q);
    if (!row.error.isEmpty()) {
        for (int i = 0; i < 2 * parameterColumns + 6; ++i)
            cells << QVariant();
        status << QStringLiteral("not computable: ") + row.error;
        cells << status.join(QStringLiteral(", "));
        return cells;
    }
    for (const FitParameter& parameter : row.parameters)
        cells << parameter.key << number(parameter.key, parameter.value, parameter.undefinedText);
    for (qsizetype i = row.parameters.size(); i < parameterColumns; ++i)
        cells << QVariant() << QVariant();
    cells << number(QStringLiteral("Median"), row.median)
          << number(QStringLiteral("Mean"), row.mean.value, row.mean.undefinedText)
          << number(QStringLiteral("SD"), row.sd.value, row.sd.undefinedText);
    if (row.deviation)
        cells << row.deviation->label
              << number(QStringLiteral("Deviation %"), ShownPercent(*row.deviation));
    else
        cells << QVariant() << QVariant();
    const QString className = DeviationClassName(row.deviationClass);
    cells << (className.isEmpty() ? QVariant() : QVariant(className));
    cells << (status.isEmpty() ? QVariant() : QVariant(status.join(QStringLiteral(", "))));
    return cells;
}

} // namespace

QString DeviationClassName(DeviationClass deviationClass)
{
    switch (deviationClass) {
    case DeviationClass::None:
        return QString();
    case DeviationClass::Close:
        return QStringLiteral("close");
    case DeviationClass::Moderate:
        return QStringLiteral("moderate");
    case DeviationClass::Far:
        return QStringLiteral("far");
    }
    return QString();
}

FitTable BuildFitTable(const AgeGroupFits& group, bool byRank)
{
    FitTable table;
    for (int i = 0; i < group.fits.size(); ++i) {
        const FitDistribution& distribution = group.fits.at(i);
        const GfFit& fit = distribution.fit();
        FitTableRow row;
        row.fit = i;
        row.position = fit.position;
        row.typeName = fit.typeName;
        row.statisticName = fit.fitLabel;
        row.statistic = fit.fitLabel.isEmpty() ? Nan : fit.fitStatistic;
        row.q = fit.q;
        const QList<FitParameter> parameters = FitParameters(distribution);
        for (const FitParameter& parameter : parameters)
            if (!HasOwnColumn(parameter.key))
                row.parameters << parameter;
        row.median = distribution.median();
        row.mean = Named(parameters, "mean", distribution.mean());
        row.sd = Named(parameters, "sd", distribution.sd());
        row.deviation = group.deviations.value(i);
        row.deviationClass = ClassOf(row.deviation);
        table.parameterColumns = std::max(table.parameterColumns, int(row.parameters.size()));
        table.rows << row;
    }
    for (const FailedFit& failed : group.failed) {
        FitTableRow row;
        row.position = failed.fit.position;
        row.typeName = failed.fit.typeName;
        row.statisticName = failed.fit.fitLabel;
        row.statistic = failed.fit.fitLabel.isEmpty() ? Nan : failed.fit.fitStatistic;
        row.q = failed.fit.q;
        row.error = failed.error;
        table.rows << row;
    }
    std::stable_sort(
        table.rows.begin(), table.rows.end(),
        [](const FitTableRow& a, const FitTableRow& b) { return a.position < b.position; });

    const QList<int> order = RankFits(group);
    for (FitTableRow& row : table.rows) {
        if (row.fit < 0)
            continue;
        row.rank = int(order.indexOf(row.fit)) + 1;
        row.best = row.rank == 1;
    }
    if (byRank)
        std::stable_sort(table.rows.begin(), table.rows.end(),
                         [](const FitTableRow& a, const FitTableRow& b) {
                             // The fits that cannot be computed go last.
                             if ((a.rank == 0) != (b.rank == 0))
                                 return b.rank == 0;
                             return a.rank < b.rank;
                         });
    return table;
}

QList<QStringList> FitTableCells(const FitTable& table)
{
    QStringList header{QStringLiteral("Rank"), QStringLiteral("Best"), QStringLiteral("Type"),
                       QStringLiteral("KS/AP"), QStringLiteral("q")};
    for (int i = 1; i <= table.parameterColumns; ++i)
        header << QStringLiteral("Parameter %1").arg(i);
    header << QStringLiteral("Median") << QStringLiteral("Mean") << QStringLiteral("SD")
           << QStringLiteral("Deviation");
    QList<QStringList> cells{header};
    for (const FitTableRow& row : table.rows) {
        QStringList line{row.rank > 0 ? QString::number(row.rank) : QString(),
                         row.best ? QStringLiteral("yes") : QString(), row.typeName,
                         row.statisticName.isEmpty()
                             ? QString()
                             : row.statisticName + u' ' + ShownNumber(row.statistic)};
        if (!row.error.isEmpty()) {
            line << QStringLiteral("not computable: ") + row.error;
            while (line.size() < header.size())
                line << QString();
            cells << line;
            continue;
        }
        line << ShownNumber(row.q);
        for (const FitParameter& parameter : row.parameters)
            line << parameter.key + QStringLiteral(" = ") +
                        ShownNumber(parameter.value, parameter.undefinedText);
        for (qsizetype i = row.parameters.size(); i < table.parameterColumns; ++i)
            line << QString();
        line << ShownNumber(row.median) << ShownNumber(row.mean.value, row.mean.undefinedText)
             << ShownNumber(row.sd.value, row.sd.undefinedText) << DeviationText(row.deviation);
        cells << line;
    }
    return cells;
}

QStringList FitTableHeader(int parameterColumns)
{
    QStringList header{QStringLiteral("Rank"),      QStringLiteral("Best"),
                       QStringLiteral("Type"),      QStringLiteral("Statistic name"),
                       QStringLiteral("Statistic"), QStringLiteral("q")};
    for (int i = 1; i <= parameterColumns; ++i)
        header << QStringLiteral("Parameter %1").arg(i) << QStringLiteral("Value %1").arg(i);
    header << QStringLiteral("Median") << QStringLiteral("Mean") << QStringLiteral("SD")
           << QStringLiteral("Deviation at") << QStringLiteral("Deviation %")
           << QStringLiteral("Deviation class") << QStringLiteral("Status");
    return header;
}

QStringList FitTableCsvLines(const FitTable& table, const CsvDialect& dialect)
{
    QStringList lines{SeparatedLine(FitTableHeader(table.parameterColumns), dialect.separator)};
    for (const FitTableRow& row : table.rows) {
        QStringList cells;
        for (const QVariant& cell : ExportCells(row, table.parameterColumns)) {
            if (cell.typeId() == QMetaType::Double)
                cells << CsvNumber(cell.toDouble(), dialect);
            else if (cell.typeId() == QMetaType::Int)
                cells << QString::number(cell.toInt());
            else
                cells << cell.toString();
        }
        lines << SeparatedLine(cells, dialect.separator);
    }
    return lines;
}

QList<WorkbookSheet> FitTableWorkbook(const FitTable& table, const AgeGroupFits& group)
{
    // The header of the CSV lines, and the same cells with numbers as numbers.
    WorkbookSheet fits{QStringLiteral("Fits"), {}, 1, -1};
    QList<QVariant> header;
    for (const QString& name : FitTableHeader(table.parameterColumns))
        header << name;
    fits.rows << header;
    WorkbookSheet formulas{
        QStringLiteral("Formulas"),
        {{QStringLiteral("Rank"), QStringLiteral("Type"), QStringLiteral("R"),
          QStringLiteral("Python"), QStringLiteral("@RISK"), QStringLiteral("Excel")}},
        1,
        -1};
    for (const FitTableRow& row : table.rows) {
        fits.rows << ExportCells(row, table.parameterColumns);
        if (!row.error.isEmpty())
            continue;
        const FitDistribution& distribution = group.fits.at(row.fit);
        formulas.rows << QList<QVariant>{row.rank,
                                         row.typeName,
                                         RFormula(distribution.fit()),
                                         PythonFormula(distribution.fit()),
                                         AtRiskFormula(distribution),
                                         ExcelFormula(distribution.fit(), ExcelForm::English)};
    }
    return {fits, formulas};
}

AgeProfile BuildAgeProfile(const DataTable& dataFile)
{
    AgeProfile profile;
    profile.groupCount = dataFile.recordCount();
    auto finite = [](double value) {
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    };
    for (int row = 0; row < dataFile.recordCount(); ++row) {
        try {
            const AgeGroupFits group = AnalyseAgeGroup(dataFile, row);
            if (!std::isfinite(group.ageMidpoint) || group.fits.first().fit().position != 0) {
                ++profile.leftOut;
                continue;
            }
            const FitDistribution& gf = group.fits.first();
            const std::optional<double> mean = gf.mean();
            AgeProfilePoint point{row,
                                  group.ageMidpoint,
                                  finite(gf.quantile(0.05)),
                                  finite(gf.quantile(0.5)),
                                  finite(gf.quantile(0.95)),
                                  mean ? finite(*mean) : std::nullopt};
            if (!point.p05 || !point.p50 || !point.p95 || (mean && !point.mean))
                ++profile.withGaps;
            profile.points << point;
        } catch (const VeltraError&) {
            // The group's own message is shown when it becomes current.
            ++profile.leftOut;
        }
    }
    std::stable_sort(
        profile.points.begin(), profile.points.end(),
        [](const AgeProfilePoint& a, const AgeProfilePoint& b) { return a.midpoint < b.midpoint; });
    profile.note = QStringLiteral("Click a group to make it current.");
    if (profile.leftOut > 0)
        profile.note +=
            QStringLiteral(" %1 of %2 age groups left out (no age range or no computable GF fit).")
                .arg(profile.leftOut)
                .arg(profile.groupCount);
    if (profile.withGaps > 0)
        profile.note += QStringLiteral(" %1 of %2 age groups have an infinite percentile or mean: "
                                       "the lines have a gap there.")
                            .arg(profile.withGaps)
                            .arg(profile.groupCount);
    return profile;
}

QList<QList<QPointF>> AgeProfileRuns(const AgeProfile& profile, ProfileLine line)
{
    QList<QList<QPointF>> runs;
    QList<QPointF> run;
    for (const AgeProfilePoint& point : profile.points) {
        const bool band = line == ProfileLine::P05 || line == ProfileLine::P95;
        std::optional<double> value;
        switch (line) {
        case ProfileLine::P05:
            value = point.p05;
            break;
        case ProfileLine::P50:
            value = point.p50;
            break;
        case ProfileLine::P95:
            value = point.p95;
            break;
        case ProfileLine::Mean:
            value = point.mean;
            break;
        }
        if (value && (!band || (point.p05 && point.p95))) {
            run << QPointF(point.midpoint, *value);
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs << run;
    return runs;
}

QString FitCurveName(const GfFit& fit)
{
    if (fit.fitLabel.isEmpty())
        return fit.typeName;
    return fit.typeName + QStringLiteral(" (") + fit.fitLabel + QStringLiteral(" = ") +
           ShownNumber(fit.fitStatistic) + u')';
}

// The levels whose quantiles bound the charts' value range.
constexpr double LowestChartLevel = 0.005;
constexpr double HighestChartLevel = 0.995;

ChartValueRange FitChartValueRange(const AgeGroupFits& group, bool logScale)
{
    const QList<FitDistribution>& fits = group.fits;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    if (!fits.isEmpty()) {
        QList<int> byMedian(fits.size());
        std::iota(byMedian.begin(), byMedian.end(), 0);
        std::stable_sort(byMedian.begin(), byMedian.end(), [&fits](int a, int b) {
            return fits.at(a).median() < fits.at(b).median();
        });
        const FitDistribution& middle = fits.at(byMedian.at((byMedian.size() - 1) / 2));
        for (double value : {middle.quantile(LowestChartLevel), middle.quantile(HighestChartLevel)})
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
    }

    // The observed points the view draws; a log scale has no place for the others.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const ObservedQuantile& point : group.observed) {
        if (!std::isfinite(point.value) || (logScale && point.value <= 0))
            continue;
        lowest = std::min(lowest, point.value);
        highest = std::max(highest, point.value);
    }
    if (std::isfinite(lowest)) {
        // Without a fit range the points make it, with the margin on both sides.
        const bool fromPoints = !std::isfinite(low);
        if (fromPoints) {
            low = lowest;
            high = highest;
        }
        // The margin is measured where the points are placed: on a log scale in decades.
        auto place = [logScale](double v) { return logScale ? std::log10(v) : v; };
        auto value = [logScale](double x) { return logScale ? std::pow(10.0, x) : x; };
        // On a log scale a range reaching 0 or below starts at the points (see below).
        const bool belowZero = logScale && low <= 0;
        const bool widenLow = (fromPoints || lowest < low) && !belowZero;
        const bool widenHigh = fromPoints || highest > high;
        const double from = place(belowZero ? lowest : std::min(low, lowest));
        const double to = place(std::max(high, highest));
        const double margin = (to - from) * 0.03;
        if (widenLow) {
            const double padded = value(from - margin);
            // Not below 0 under points that are all at or above it; the point itself where
            // the margin leaves the doubles.
            low = !std::isfinite(padded) ? lowest : padded < 0 && lowest >= 0 ? 0.0 : padded;
        }
        if (widenHigh) {
            const double padded = value(to + margin);
            high = std::isfinite(padded) ? padded : highest;
        }
    }
    if (!std::isfinite(low)) {
        low = 0;
        high = 1;
    }
    if (!(high > low))
        high = low + std::max(1.0, std::abs(low));

    // A log scale starts at the smallest positive value in the range.
    if (logScale && low <= 0) {
        double from = high * 1e-3;
        if (std::isfinite(lowest))
            from = std::min(from, lowest);
        low = from;
    }
    if (logScale && !(high > low))
        high = low * 10;
    return {low, high};
}

QList<QqPoint> QuantileQuantilePoints(const AgeGroupFits& group, int fit)
{
    QList<QqPoint> points;
    if (fit < 0 || fit >= group.fits.size())
        return points;
    const FitDistribution& distribution = group.fits.at(fit);
    for (const ObservedQuantile& observed : group.observed) {
        const double fitted = distribution.quantile(observed.level);
        if (!std::isfinite(fitted) || !std::isfinite(observed.value))
            continue;
        points << QqPoint{observed.label, observed.level, observed.value, fitted,
                          IsSupportedPercentile(observed, group.n)};
    }
    return points;
}

QString ValueAxisTitle(const QString& variable, const QString& variableLabels)
{
    const QString name = variable.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Value");
    const QString of = QStringLiteral(" of ") + name;
    // Labels are short: a few hundred lines at most are looked at.
    const QStringList lines =
        variableLabels.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 500); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.endsWith(of))
            continue;
        const qsizetype open = line.indexOf(u'[');
        const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open + 1);
        const QString unit =
            close > open + 1 ? line.mid(open + 1, close - open - 1).trimmed() : QString();
        // "[-]" marks a ratio such as the geometric SD, not the variable's unit.
        if (!unit.isEmpty() && unit != u"-")
            return name + QStringLiteral(" [") + unit + u']';
    }
    return name;
}

QString CurrentValueAxisTitle(const ReferenceDatabase& database)
{
    const DataTable& parameters = database.parameters();
    if (!parameters.isOpen() || parameters.recNo() == 0)
        return ValueAxisTitle({}, {});
    auto field = [&parameters](const QString& name) {
        return parameters.hasField(name) ? ReferenceDatabase::CurrentText(parameters, name)
                                         : QString();
    };
    QString labels = field(QStringLiteral("VARLABELS"));
    if (IsRtfText(labels))
        labels = RtfToPlainText(labels);
    return ValueAxisTitle(field(QStringLiteral("Variable")), labels);
}

} // namespace veltra
