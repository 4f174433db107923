// The table of an age group's fits: stored order and ranks, a fit that cannot be computed
// among the others, the CSV lines (read back by R for every group of the sample) and the
// workbook read back by an independent reader;
// what the charts draw: the age profile's runs, the value axis's title and its ticks.
#include "../common/TestDatabase.h"
#include "../common/WorkbookReader.h"

#include "convert/ChartAxis.h"
#include "convert/FitTable.h"
#include "data/DataTable.h"
#include "util/NumberFormat.h"
#include "util/VeltraError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

using namespace veltra;

namespace {

// N = 40: P10 (from QUANTILES) and P50 are supported, P05 and P95 are not. The Weibull
// line has two numbers only.
const QString Gf = "TYPE=Weibull;\r\nPT=0 0.08;\r\nKS=0.05;\r\n"
                   "TYPE=Lognormal;\r\nPT=0 0.015265 4;\r\nKS=0.02;\r\n"
                   "TYPE=Exponential;\r\nPT=0 0.0142;\r\nAP=0.4;\r\n"
                   "TYPE=Gamma;\r\nPT=1.5 16 0.0155;\r\nKS=0.03;\r\n";
const QString Quantiles = "     P    observed\r\n   10%        47.5\r\n";

AgeGroupFits Group(DataTable& table)
{
    table.loadFromData(
        fixture::Packet({{"AGEGRP", "string"},
                         {"NOBS", "r8"},
                         {"P05", "r8"},
                         {"P50", "r8"},
                         {"P95", "r8"},
                         {"GENERALF", "bin.hex"},
                         {"QUANTILES", "bin.hex"}},
                        {{"18 - <45", "40", "43.63", "65.51", "109.82", Gf, Quantiles}}),
        QStringLiteral("ef.xml"));
    return AnalyseAgeGroup(table, 0);
}

QStringList Ranks(const FitTable& table)
{
    QStringList ranks;
    for (const FitTableRow& row : table.rows)
        ranks << row.typeName + u' ' + QString::number(row.rank);
    return ranks;
}

} // namespace

class FitTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ranksAndOrder()
    {
        DataTable file;
        const AgeGroupFits group = Group(file);
        const FitTable stored = BuildFitTable(group, false);
        // The lognormal meets P10 and P50; the gamma (median 64.9, shifted by 1.5) is off by
        // about 1 %; the exponential by 84 % at P10; the Weibull has no rank.
        QCOMPARE(Ranks(stored),
                 QStringList({"Weibull 0", "Lognormal 1", "Exponential 3", "Gamma 2"}));
        QCOMPARE(Ranks(BuildFitTable(group, true)),
                 QStringList({"Lognormal 1", "Gamma 2", "Exponential 3", "Weibull 0"}));
        QCOMPARE(stored.rows.first().error,
                 QStringLiteral("Group:18 - <45: Weibull, line 2: p is missing"));
        QCOMPARE(stored.rows.at(2).deviation->label, QStringLiteral("P10"));
        QCOMPARE(stored.rows.at(2).deviationClass, DeviationClass::Far);
        QCOMPARE(stored.parameterColumns, 4); // lognormal: meanlog, sdlog, gm, gsd
    }

    void csvLines()
    {
        DataTable file;
        const QStringList lines = FitTableCsvLines(BuildFitTable(Group(file), false));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0),
                 QStringLiteral("Rank;Best;Type;Statistic name;Statistic;q;Parameter 1;Value 1;"
                                "Parameter 2;Value 2;Parameter 3;Value 3;Parameter 4;Value 4;"
                                "Median;Mean;SD;Deviation at;Deviation %;Deviation class;Status"));
        QCOMPARE(lines.at(1), QStringLiteral(";;Weibull;KS;0.05;0;;;;;;;;;;;;;;;not computable: "
                                             "Group:18 - <45: Weibull, line 2: p is missing"));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("1;yes;Lognormal;")),
                 qPrintable(lines.at(2)));
        // Every digit of the numbers: the rate of the exponential, 0.0142, as stored; its
        // median ln 2 / 0.0142, mean and SD 1 / 0.0142; the deviation as shown, 84.4 % below
        // the observed P10.
        QCOMPARE(lines.at(3),
                 QStringLiteral("3;;Exponential;AP;0.4;0;rate;0.0142;;;;;;;48.81318172957361;"
                                "70.4225352112676;70.4225352112676;P10;-84.4;far;"));
    }

    // A number that does not exist leaves its cell empty, in the CSV and the workbook, and
    // the status says why: log-logistic fits of shape 1.5 (no SD) and 0.8 (no mean either).
    void statusSaysWhyANumberIsMissing()
    {
        DataTable file;
        file.loadFromData(
            fixture::Packet({{"AGEGRP", "string"}, {"P50", "r8"}, {"GENERALF", "bin.hex"}},
                            {{"1", "50",
                              "TYPE=Loglogistisch;\r\nPT=0 0.02 1.5;\r\nKS=0.05;\r\n"
                              "TYPE=Loglogistisch;\r\nPT=0 0.02 0.8;\r\nKS=0.06;\r\n"}}),
            QStringLiteral("ef.xml"));
        const AgeGroupFits group = AnalyseAgeGroup(file, 0);
        const FitTable table = BuildFitTable(group, false);
        const QStringList lines = FitTableCsvLines(table);
        const QStringList header = lines.first().split(u';');
        const QList<QStringList> expected{
            {"", "", "SD: undefined (shape ≤ 2)"},
            {"", "", "Mean: undefined (shape ≤ 1), SD: undefined (shape ≤ 2)"}};
        const QList<qsizetype> columns{header.indexOf(u"SD"), header.indexOf(u"Mean"),
                                       header.indexOf(u"Status")};
        QCOMPARE(lines.at(1).split(u';').at(columns.at(0)), QString());
        QVERIFY(!lines.at(1).split(u';').at(columns.at(1)).isEmpty()); // the mean exists
        QCOMPARE(lines.at(1).split(u';').at(columns.at(2)), expected.at(0).at(2));
        QCOMPARE(lines.at(2).split(u';').at(columns.at(0)), QString());
        QCOMPARE(lines.at(2).split(u';').at(columns.at(1)), QString());
        QCOMPARE(lines.at(2).split(u';').at(columns.at(2)), expected.at(1).at(2));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fits.xlsx"));
        WriteWorkbookFile(path, FitTableWorkbook(table, group));
        QString error;
        const QJsonObject fits = fixture::ReadWorkbook(path, &error)[QStringLiteral("sheets")]
                                     .toArray()
                                     .at(0)
                                     .toObject();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (int row = 1; row <= 2; ++row) {
            QVERIFY(fixture::WorkbookCell(fits, row, int(columns.at(0)))[QStringLiteral("value")]
                        .isNull());
            QCOMPARE(fixture::WorkbookCell(fits, row, int(columns.at(2)))[QStringLiteral("value")]
                         .toString(),
                     expected.at(row - 1).at(2));
        }
        QCOMPARE(
            fixture::WorkbookCell(fits, 1, int(columns.at(1)))[QStringLiteral("type")].toString(),
            QStringLiteral("n"));
        QVERIFY(
            fixture::WorkbookCell(fits, 1, int(columns.at(1)))[QStringLiteral("value")].isDouble());
    }

    // The CSV of every age group of the sample read by R's read.csv: every numeric column
    // is numeric or empty, and every number that is missing from a computable fit is
    // explained in the status.
    void sampleCsvReadsAsNumbersInR()
    {
        SetDecimalSeparator(u'.');
        QTemporaryDir dir;
        QStringList files;
        const QDir sample(QStringLiteral(VELTRA_SAMPLE_DIR));
        for (const QString& name : sample.entryList({QStringLiteral("ef*.xml")}, QDir::Files)) {
            DataTable table;
            table.loadFromFile(sample.filePath(name));
            if (!table.hasField(QStringLiteral("GENERALF")))
                continue;
            for (int row = 0; row < table.recordCount(); ++row) {
                std::optional<AgeGroupFits> group;
                try {
                    group = AnalyseAgeGroup(table, row);
                } catch (const VeltraError&) {
                    continue; // no computable fit: `fits` fails, no CSV
                }
                const QString path = dir.filePath(QStringLiteral("%1-%2.csv").arg(name).arg(row));
                QFile csv(path);
                QVERIFY(csv.open(QIODevice::WriteOnly));
                csv.write(
                    (FitTableCsvLines(BuildFitTable(*group, false)).join(QStringLiteral("\r\n")) +
                     QStringLiteral("\r\n"))
                        .toUtf8());
                files << path;
            }
        }
        QVERIFY(files.size() > 100);
        QString script = QStringLiteral("files <- c(\"") + files.join(QStringLiteral("\", \"")) +
                         QStringLiteral("\")\n");
        script += QStringLiteral(R"(
explained <- 0
for (f in files) {
  d <- read.csv(f, sep = ";", check.names = FALSE, stringsAsFactors = FALSE,
                fileEncoding = "UTF-8")
  values <- grep("^Value [0-9]+$", names(d), value = TRUE)
  for (column in c("Rank", "Statistic", "q", "Median", "Mean", "SD", "Deviation %", values)) {
    x <- d[[column]]
    if (!(is.numeric(x) || all(is.na(x)))) cat("not numeric:", f, column, "\n")
  }
  computable <- !is.na(d$Rank)
  for (column in c("Median", "Mean", "SD", values)) {
    key <- if (column %in% values) d[[sub("Value", "Parameter", column)]] else
      rep(column, nrow(d))
    for (i in which(computable & is.na(d[[column]]) & !is.na(key) & key != "")) {
      if (!grepl(paste0(key[i], ": "), d$Status[i], fixed = TRUE))
        cat("unexplained:", f, column, i, "\n")
      explained <- explained + 1
    }
  }
}
cat("files", length(files), "explained", explained, "\n")
)");
        QProcess r;
        r.start(QStringLiteral("Rscript"), {QStringLiteral("-")});
        QVERIFY2(r.waitForStarted(), "Rscript does not start (tools/install-deps.sh)");
        r.write(script.toUtf8());
        r.closeWriteChannel();
        QVERIFY(r.waitForFinished(300000));
        const QString output = QString::fromUtf8(r.readAllStandardOutput());
        QVERIFY2(r.exitCode() == 0, qPrintable(r.readAllStandardError()));
        QVERIFY2(!output.contains(QStringLiteral("not numeric")) &&
                     !output.contains(QStringLiteral("unexplained")),
                 qPrintable(output));
        // Every file was read; the sample's log-logistic fits of shape ≤ 2 have no SD.
        const QStringList last = output.trimmed().split(u' ');
        QCOMPARE(last.value(1), QString::number(files.size()));
        QVERIFY2(last.value(3).toInt() >= 40, qPrintable(output));
    }

    void workbookReadBack()
    {
        DataTable file;
        const AgeGroupFits group = Group(file);
        const FitTable table = BuildFitTable(group, false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fits.xlsx"));
        WriteWorkbookFile(path, FitTableWorkbook(table, group));
        QString error;
        const QJsonObject workbook = fixture::ReadWorkbook(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray sheets = workbook[QStringLiteral("sheets")].toArray();
        QCOMPARE(sheets.size(), 2);
        const QJsonObject fits = sheets.at(0).toObject();
        QCOMPARE(fits[QStringLiteral("name")].toString(), QStringLiteral("Fits"));
        const QStringList header = FitTableCsvLines(table).first().split(u';');
        for (int column = 0; column < header.size(); ++column)
            QCOMPARE(fixture::WorkbookCell(fits, 0, column)[QStringLiteral("value")].toString(),
                     header.at(column));
        // The lognormal, the best fit, with its median and mean as numbers with all their
        // digits.
        const FitTableRow& lognormal = table.rows.at(1);
        QCOMPARE(fixture::WorkbookCell(fits, 2, 1)[QStringLiteral("value")].toString(),
                 QStringLiteral("yes"));
        const QJsonObject median = fixture::WorkbookCell(fits, 2, 14);
        QCOMPARE(median[QStringLiteral("type")].toString(), QStringLiteral("n"));
        QCOMPARE(median[QStringLiteral("value")].toDouble(), *lognormal.median);
        QCOMPARE(fixture::WorkbookCell(fits, 2, 15)[QStringLiteral("value")].toDouble(),
                 *lognormal.mean.value);
        QCOMPARE(fixture::WorkbookCell(fits, 1, 20)[QStringLiteral("value")].toString(),
                 QStringLiteral("not computable: ") + table.rows.first().error);

        const QJsonObject formulas = sheets.at(1).toObject();
        QCOMPARE(formulas[QStringLiteral("name")].toString(), QStringLiteral("Formulas"));
        QCOMPARE(fixture::WorkbookCell(formulas, 1, 2)[QStringLiteral("value")].toString(),
                 RFormula(group.fits.first().fit()));
        QCOMPARE(fixture::WorkbookCell(formulas, 1, 5)[QStringLiteral("value")].toString(),
                 ExcelFormula(group.fits.first().fit()));
    }

    void ageProfileRunsBreakAtGroupsWithoutAValue()
    {
        // Group 2 has an infinite P95 (no band there), group 4 no mean.
        AgeProfile profile;
        profile.points = {{0, 1, 1, 2, 3, 2},
                          {1, 3, 2, 3, std::nullopt, 3},
                          {2, 5, 3, 4, 5, 4},
                          {3, 7, 4, 5, 6, std::nullopt},
                          {4, 9, 5, 6, 7, 6}};
        using Runs = QList<QList<QPointF>>;
        QCOMPARE(AgeProfileRuns(profile, ProfileLine::P50),
                 Runs({{{1, 2}, {3, 3}, {5, 4}, {7, 5}, {9, 6}}}));
        QCOMPARE(AgeProfileRuns(profile, ProfileLine::P05),
                 Runs({{{1, 1}}, {{5, 3}, {7, 4}, {9, 5}}}));
        QCOMPARE(AgeProfileRuns(profile, ProfileLine::P95),
                 Runs({{{1, 3}}, {{5, 5}, {7, 6}, {9, 7}}}));
        QCOMPARE(AgeProfileRuns(profile, ProfileLine::Mean),
                 Runs({{{1, 2}, {3, 3}, {5, 4}}, {{9, 6}}}));
        QCOMPARE(AgeProfileRuns(AgeProfile(), ProfileLine::P50), Runs());
    }

    // The value range of the CDF and density views: the median fit's central part, widened
    // to hold every observed point the view draws, also when every fit is far from them.
    void chartValueRangeHoldsTheObservedPoints_data()
    {
        QTest::addColumn<QList<double>>("rates"); // exponential fits, median ln 2 / rate
        QTest::addColumn<QList<double>>("observed");
        QTest::addColumn<bool>("logScale");
        QTest::addColumn<bool>("fitRange"); // the range is the median fit's, unwidened
        const double ln2 = std::log(2.0);
        QTest::newRow("points inside the fit")
            << QList<double>{1.0} << QList<double>{0.2, ln2, 3} << false << true;
        QTest::newRow("points inside, log")
            << QList<double>{1.0} << QList<double>{0.2, ln2, 3} << true << true;
        QTest::newRow("every fit a thousand times too large")
            << QList<double>{1e-3, 2e-3, 5e-4} << QList<double>{0.5, 1, 2} << false << false;
        QTest::newRow("every fit a thousand times too large, log")
            << QList<double>{1e-3, 2e-3, 5e-4} << QList<double>{0.5, 1, 2} << true << false;
        QTest::newRow("every fit a million times too small")
            << QList<double>{1e6, 2e6} << QList<double>{0.5, 1, 2} << false << false;
        QTest::newRow("every fit a million times too small, log")
            << QList<double>{1e6, 2e6} << QList<double>{0.5, 1, 2} << true << false;
        QTest::newRow("points on both sides")
            << QList<double>{1.0} << QList<double>{1e-4, ln2, 50} << false << false;
        QTest::newRow("a point of 0 and a negative one, log")
            << QList<double>{1e-3} << QList<double>{-1, 0, 0.5, 1} << true << false;
        QTest::newRow("near the largest double")
            << QList<double>{1.0} << QList<double>{1, 1e308} << false << false;
        QTest::newRow("no fit") << QList<double>{} << QList<double>{2, 3} << false << false;
        QTest::newRow("no fit, log") << QList<double>{} << QList<double>{2, 3} << true << false;
    }
    void chartValueRangeHoldsTheObservedPoints()
    {
        QFETCH(QList<double>, rates);
        QFETCH(QList<double>, observed);
        QFETCH(bool, logScale);
        QFETCH(bool, fitRange);
        AgeGroupFits group;
        for (double rate : rates) {
            GfFit fit;
            fit.family = FitFamily::Exponential;
            fit.typeName = FamilyName(fit.family);
            fit.m1 = 1;
            fit.lambda = rate;
            fit.p = 1;
            group.fits << FitDistribution(fit);
        }
        for (int i = 0; i < observed.size(); ++i)
            group.observed << ObservedQuantile{QStringLiteral("P%1").arg(i), (i + 1.0) / 10,
                                               observed.at(i), QStringLiteral("P")};
        const auto [low, high] = FitChartValueRange(group, logScale);
        const QString range = QStringLiteral("%1 to %2").arg(low, 0, 'g', 17).arg(high, 0, 'g', 17);
        QVERIFY2(std::isfinite(low) && std::isfinite(high) && low < high, qPrintable(range));
        if (logScale)
            QVERIFY2(low > 0, qPrintable(range));
        for (double value : observed) {
            if (logScale && value <= 0)
                continue; // no place on a log scale
            // Inside, off the edges (by a margin where the point widens the range), but
            // for a point whose margin would leave the doubles.
            QVERIFY2(low < value && (value < high || (value == high && value > 1e307)),
                     qPrintable(QString::number(value) + QStringLiteral(" not inside ") + range));
        }
        if (fitRange) {
            // The median fit's 0.5 % and 99.5 % quantiles (here the only fit's).
            const FitDistribution& fit = group.fits.first();
            QCOMPARE(low, fit.quantile(0.005));
            QCOMPARE(high, fit.quantile(0.995));
        }
        // A point of 0 or above keeps a linear range from going below 0.
        if (!logScale && *std::min_element(observed.cbegin(), observed.cend()) >= 0)
            QVERIFY2(low >= 0, qPrintable(range));
    }

    void valueAxisTitle_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("title");
        const QString bw = "NOBS       number of observations\r\n"
                           "GSD        geometric standard deviation [-] of BW_kg\r\n"
                           "MEAN       arithmetic mean [kg] of BW_kg\r\n";
        QTest::newRow("unit of the first statistic") << "BW_kg" << bw << "BW_kg [kg]";
        QTest::newRow("line breaks alone") << "IR"
                                           << "P50  median [m3/d] of IR\n"
                                           << "IR [m3/d]";
        QTest::newRow("no line of the variable") << "BH_cm" << bw << "BH_cm";
        QTest::newRow("no bracket") << "X"
                                    << "MEAN  mean of X"
                                    << "X";
        QTest::newRow("no variable") << "" << bw << "Value";
    }
    void valueAxisTitle()
    {
        QFETCH(QString, variable);
        QFETCH(QString, labels);
        QFETCH(QString, title);
        QCOMPARE(ValueAxisTitle(variable, labels), title);
    }

    void axisTicks_data()
    {
        QTest::addColumn<bool>("logScale");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("log inside a decade (body height)")
            << true << 57.8 << 75.0 << QStringList{"60", "65", "70", "75"};
        QTest::newRow("log over three decades")
            << true << 0.005 << 5.4
            << QStringList{"0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5"};
        QTest::newRow("log over six decades: powers only")
            << true << 1.0 << 1e6
            << QStringList{"1", "10", "100", "1000", "10000", "100000", "1e+06"};
        QTest::newRow("log not positive") << true << 0.0 << 10.0 << QStringList();
        QTest::newRow("linear") << false << 0.0 << 1.0
                                << QStringList{"0", "0.2", "0.4", "0.6", "0.8", "1"};
        QTest::newRow("linear around zero")
            << false << -0.3 << 0.3
            << QStringList{"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"};
        QTest::newRow("empty range") << false << 2.0 << 2.0 << QStringList();
        QTest::newRow("not finite") << false << 0.0 << qInf() << QStringList();
    }
    void axisTicks()
    {
        QFETCH(bool, logScale);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QStringList, labels);
        const QList<AxisTick> ticks =
            logScale ? LogAxisTicks(low, high) : LinearAxisTicks(low, high);
        QStringList shown;
        for (const AxisTick& tick : ticks) {
            shown << tick.label;
            const double slack = 1e-9 * std::max(std::abs(low), std::abs(high));
            QVERIFY(tick.value >= low - slack && tick.value <= high + slack);
        }
        QCOMPARE(shown, labels);
    }

    void axisTicksStayFewOverTheWholeRangeOfDoubles()
    {
        const QList<AxisTick> ticks = LogAxisTicks(1e-300, 1e300);
        QVERIFY(ticks.size() >= 3 && ticks.size() <= 13);
        QVERIFY(LinearAxisTicks(-1e300, 1e300).size() <= 13);
    }
};

QTEST_MAIN(FitTableTest)
#include "FitTable_test.moc"
