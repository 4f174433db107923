// An age group's fits against its observed percentiles: the observed points of the
// row, the deviation of each fit, the small-sample rule for percentiles and the errors
// for rows that cannot be analysed.
#include "../common/TestDatabase.h"

#include "convert/FitAnalysis.h"
#include "data/DataTable.h"
#include "util/VeltraError.h"

#include <cmath>

using namespace veltra;

Q_DECLARE_METATYPE(veltra::DeviationClass)

namespace {

// A lognormal group (median 65.5, sdlog 0.25) with 40 observations. Its P95 field is 11 %
// above the lognormal's, and the QUANTILES text adds the 1 %, 10 % and 99 % levels.
const QString Gf = "TYPE=GeneralF;\r\nPT= 0 1e6 1e6 0.015265 0.002\r\nKS=0.01;\r\n"
                   "TYPE=Lognormal;\r\nPT=0 0.015265 4;\r\nKS=0.02;\r\n"
                   "TYPE=Exponential;\r\nPT=0 0.0142;\r\nKS=0.4;\r\n";
const QString Quantiles = "Quantiles of X [g], N = 40\r\n"
                          "     P    observed      Lognormal\r\n"
                          "    1%        36.7           36.7\r\n"
                          "   10%        47.5           47.5\r\n"
                          "   50%        65.5           65.5\r\n"
                          "   99%     bad           117\r\n";

DataTable& Group(DataTable& table, const QString& gf = Gf, const QString& n = QStringLiteral("40"))
{
    table.loadFromData(fixture::Packet({{"AGEGRP", "string"},
                                        {"AGEMin", "r8"},
                                        {"AGEMax", "r8"},
                                        {"NOBS", "r8"},
                                        {"MIN", "r8"},
                                        {"P05", "r8"},
                                        {"P50", "r8"},
                                        {"P95", "r8"},
                                        {"MAX", "r8"},
                                        {"GENERALF", "bin.hex"},
                                        {"QUANTILES", "bin.hex"}},
                                       {{"18 - <45 years", "18", "45", n, "30", "43.63", "65.51",
                                         "109.82", "120", gf, Quantiles}}),
                       QStringLiteral("ef.xml"));
    return table;
}

} // namespace

class FitAnalysisTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void observedPointsAndDeviations()
    {
        DataTable table;
        const AgeGroupFits group = AnalyseAgeGroup(Group(table), 0);
        QCOMPARE(group.n, std::optional<qint64>(40));
        QCOMPARE(group.ageMidpoint, 31.5);
        QStringList labels;
        for (const ObservedQuantile& point : group.observed)
            labels << point.label + u'@' + point.source;
        // Fields first where both give a level; MIN and MAX at 1/(N+1) and N/(N+1); the
        // unreadable 99 % row is left out.
        QCOMPARE(labels, (QStringList{"P01@QUANTILES", "MIN@MIN", "P05@P05", "P10@QUANTILES",
                                      "P50@P50", "P95@P95", "MAX@MAX"}));
        QCOMPARE(group.observed.at(1).level, 1.0 / 41);
        QCOMPARE(group.observed.last().level, 40.0 / 41);

        QCOMPARE(group.fits.size(), 3);
        QCOMPARE(group.deviations.size(), 3);
        QVERIFY(group.failed.isEmpty());
    }

    // The deviation counts only the percentiles N supports, never MIN or MAX: the P95
    // field, 10 % above the lognormal's 98.8, counts from N = 61 on; MIN (30, far below
    // every fit) never; P01 and P99 are outside the guidance table.
    void deviationOverSupportedPercentiles_data()
    {
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("lognormal");
        QTest::addColumn<QString>("exponential");
        QTest::newRow("N = 11: the median alone") << "11"
                                                  << "P50 0.0 %"
                                                  << "P50 -25.5 %";
        QTest::newRow("N = 40: P10 too") << "40"
                                         << "P10 +0.1 %"
                                         << "P10 -84.4 %";
        QTest::newRow("N = 61: P05 and P95 too") << "61"
                                                 << "P95 -10.0 %"
                                                 << "P05 -91.7 %";
        QTest::newRow("N unknown") << ""
                                   << "P50 0.0 %"
                                   << "P50 -25.5 %";
        QTest::newRow("N not whole") << "40.5"
                                     << "P50 0.0 %"
                                     << "P50 -25.5 %";
    }
    void deviationOverSupportedPercentiles()
    {
        QFETCH(QString, n);
        QFETCH(QString, lognormal);
        QFETCH(QString, exponential);
        DataTable table;
        const AgeGroupFits group = AnalyseAgeGroup(Group(table, Gf, n), 0);
        QCOMPARE(DeviationText(group.deviations.at(1)), lognormal);
        QCOMPARE(DeviationText(group.deviations.at(2)), exponential);
        QCOMPARE(ClassOf(group.deviations.at(2)), DeviationClass::Far);
    }

    void observationCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count"); // -1: unknown
        QTest::newRow("plain") << "45" << qint64(45);
        QTest::newRow("beyond 32 bits") << "3000000000" << qint64(3000000000);
        QTest::newRow("1e15") << "1e15" << qint64(1000000000000000);
        QTest::newRow("above 1e15") << "1e300" << qint64(-1);
        QTest::newRow("negative") << "-3" << qint64(-1);
        QTest::newRow("fraction") << "12.5" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("text") << "many" << qint64(-1);
    }
    void observationCount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        QCOMPARE(ObservationCount(text), count < 0 ? std::nullopt : std::optional<qint64>(count));
    }

    // The class is that of the figure shown, rounded to one decimal: a deviation shown as
    // "5.0 %" is moderate, also when it is 4.96 %, and one shown as "-4.8 %" is close,
    // although the fit is 5.0 % apart from the data by the log ratio.
    void deviationClassesFollowTheShownFigure_data()
    {
        QTest::addColumn<double>("relative");
        QTest::addColumn<QString>("text");
        QTest::addColumn<DeviationClass>("expected");
        QTest::newRow("equal") << 0.0 << "P50 0.0 %" << DeviationClass::Close;
        QTest::newRow("below, shown as 0.0") << -0.0004 << "P50 0.0 %" << DeviationClass::Close;
        QTest::newRow("4.94 % above") << 0.0494 << "P50 +4.9 %" << DeviationClass::Close;
        QTest::newRow("4.96 % above, shown as 5.0")
            << 0.0496 << "P50 +5.0 %" << DeviationClass::Moderate;
        QTest::newRow("4.96 % below, shown as -5.0")
            << -0.0496 << "P50 -5.0 %" << DeviationClass::Moderate;
        QTest::newRow("4.77 % below (5.0 % by the log ratio)")
            << -0.0477 << "P50 -4.8 %" << DeviationClass::Close;
        QTest::newRow("14.94 % below") << -0.1494 << "P50 -14.9 %" << DeviationClass::Moderate;
        QTest::newRow("14.96 % above, shown as 15.0")
            << 0.1496 << "P50 +15.0 %" << DeviationClass::Far;
        QTest::newRow("half") << -0.5 << "P50 -50.0 %" << DeviationClass::Far;
        QTest::newRow("just under a million percent")
            << 9999.9994 << "P50 +999999.9 %" << DeviationClass::Far;
        QTest::newRow("rounds up to a million percent, scientific")
            << 9999.9996 << "P50 +1.00e+06 %" << DeviationClass::Far;
        QTest::newRow("a median of 2.5e7 against 1")
            << 2.5e7 - 1 << "P50 +2.50e+09 %" << DeviationClass::Far;
        QTest::newRow("96 digits in fixed form")
            << 2.0135609137312874e92 << "P50 +2.01e+94 %" << DeviationClass::Far;
        QTest::newRow("infinite") << qInf() << "P50 infinite" << DeviationClass::Far;
    }
    void deviationClassesFollowTheShownFigure()
    {
        QFETCH(double, relative);
        QFETCH(QString, text);
        QFETCH(DeviationClass, expected);
        const FitDeviation deviation{QStringLiteral("P50"), relative,
                                     std::abs(std::log1p(relative))};
        QCOMPARE(DeviationText(deviation), text);
        QCOMPARE(ClassOf(deviation), expected);
        // The figure the exports carry is the one shown.
        if (std::isfinite(relative))
            QCOMPARE(ShownPercent(deviation), text.mid(4, text.size() - 6).toDouble());
        QCOMPARE(ClassOf(std::nullopt), DeviationClass::None);
    }

    // Over a fine sweep of the boundaries, the class read from the shown text is the class.
    void deviationClassAgreesWithTheTextEverywhere()
    {
        for (double centre : {-0.15, -0.05, 0.05, 0.15}) {
            for (int step = -2000; step <= 2000; ++step) {
                const double relative = centre + step * 1e-7;
                const FitDeviation deviation{QStringLiteral("P90"), relative,
                                             std::abs(std::log1p(relative))};
                const QString text = DeviationText(deviation);
                const double shown =
                    std::abs(text.mid(4, text.size() - 6).toDouble()); // "P90 " ... " %"
                const DeviationClass fromText = shown < 5    ? DeviationClass::Close
                                                : shown < 15 ? DeviationClass::Moderate
                                                             : DeviationClass::Far;
                QVERIFY2(ClassOf(deviation) == fromText, qPrintable(text));
                QCOMPARE(ShownPercent(deviation), text.mid(4, text.size() - 6).toDouble());
            }
        }
    }

    // The worst percentile is the one of the highest class, so that the class shown is the
    // fit's worst: 5.0 % above at P90 (log ratio 0.0484, moderate) outweighs 4.8 % below at
    // P10 (log ratio 0.0492, close).
    void worstPercentileIsTheOneOfTheHighestClass()
    {
        DataTable table;
        auto analyse = [&table](const QString& quantiles) {
            table.loadFromData(
                fixture::Packet(
                    {{"AGEGRP", "string"},
                     {"NOBS", "r8"},
                     {"P50", "r8"},
                     {"GENERALF", "bin.hex"},
                     {"QUANTILES", "bin.hex"}},
                    {{"1", "40", "65.51", "TYPE=Lognormal;\r\nPT=0 0.015265 4;\r\nKS=0.02;\r\n",
                      quantiles}}),
                QStringLiteral("ef.xml"));
            return AnalyseAgeGroup(table, 0);
        };
        const FitDistribution fit = analyse(QString()).fits.first();
        const AgeGroupFits group =
            analyse(QStringLiteral("     P    observed\r\n   10%  %1\r\n   90%  %2\r\n")
                        .arg(fit.quantile(0.1) / 0.952, 0, 'g', 17)
                        .arg(fit.quantile(0.9) / 1.0496, 0, 'g', 17));
        QCOMPARE(DeviationText(group.deviations.first()), QStringLiteral("P90 +5.0 %"));
        QCOMPARE(ClassOf(group.deviations.first()), DeviationClass::Moderate);
    }

    // The one ranking (RankFits): each row a group's fits as "name deviation statistic"
    // ("-" for none), and the order expected, best first.
    void rankFits_data()
    {
        QTest::addColumn<QStringList>("fits");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("the class before the log ratio")
            << QStringList{"far +0.15 0.01", "moderate -0.135 0.02"}
            << QStringList{"moderate", "far"};
        QTest::newRow("half as large is as far off as twice as large")
            << QStringList{"half -0.5 0.01", "almost-twice +0.9 0.02"}
            << QStringList{"almost-twice", "half"};
        QTest::newRow("within 0.1 %: the fit statistic")
            << QStringList{"closer +0.0001 0.03", "better-statistic +0.0004 0.02"}
            << QStringList{"better-statistic", "closer"};
        QTest::newRow("0.1 % apart: the deviation")
            << QStringList{"gf +0.0011 0.01", "gamma +0.0001 0.03"} << QStringList{"gamma", "gf"};
        QTest::newRow("with a deviation before without")
            << QStringList{"none - 0.01", "far +0.2 0.5"} << QStringList{"far", "none"};
        QTest::newRow("infinite last")
            << QStringList{"infinite inf 0.01", "far +3 0.5"} << QStringList{"far", "infinite"};
        QTest::newRow("no supported percentile: the statistic, none last")
            << QStringList{"no-statistic - -", "b - 0.04", "c - 0.02"}
            << QStringList{"c", "b", "no-statistic"};
        QTest::newRow("all equal: the stored order")
            << QStringList{"first +0.01 0.02", "second +0.01 0.02"}
            << QStringList{"first", "second"};
    }
    void rankFits()
    {
        QFETCH(QStringList, fits);
        QFETCH(QStringList, order);
        AgeGroupFits group;
        for (const QString& spec : std::as_const(fits)) {
            const QStringList words = spec.split(u' ');
            GfFit fit;
            fit.family = FitFamily::Exponential;
            fit.typeName = words.at(0);
            if (words.at(2) != u"-") {
                fit.fitLabel = QStringLiteral("KS");
                fit.fitStatistic = words.at(2).toDouble();
            }
            fit.position = int(group.fits.size());
            group.fits << FitDistribution(fit);
            if (words.at(1) == u"-") {
                group.deviations << std::nullopt;
            } else {
                const double relative = words.at(1) == u"inf" ? qInf() : words.at(1).toDouble();
                group.deviations << FitDeviation{QStringLiteral("P50"), relative,
                                                 std::abs(std::log1p(relative))};
            }
        }
        QStringList ranked;
        for (int fit : RankFits(group))
            ranked << group.fits.at(fit).fit().typeName;
        QCOMPARE(ranked, order);
        QCOMPARE(group.fits.at(BestFit(group)).fit().typeName, order.first());
        QCOMPARE(BestFit(AgeGroupFits()), -1);
    }

    // A fit that cannot be read or computed is set aside with its reason; the group's
    // other fits stay.
    void oneBadFitLeavesTheOthers()
    {
        DataTable table;
        const AgeGroupFits group =
            AnalyseAgeGroup(Group(table, "TYPE=Weibull;\r\nPT=0 0.08;\r\nKS=0.05;\r\n" + Gf +
                                             "TYPE=Weibull;\r\nPT=0 1 1e-3;\r\nKS=0.06;\r\n"),
                            0);
        QCOMPARE(group.fits.size(), 3);
        QCOMPARE(group.fits.first().fit().position, 1);
        QCOMPARE(group.failed.size(), 2);
        QCOMPARE(group.failed.at(0).fit.position, 0);
        QCOMPARE(
            group.failed.at(0).error,
            QStringLiteral("Group:18 - <45 years Age: 18 - 45: Weibull, line 2: p is missing"));
        QCOMPARE(group.failed.at(1).fit.position, 4);
        QCOMPARE(group.failed.at(1).error,
                 QStringLiteral("Group:18 - <45 years Age: 18 - 45: Weibull, line 14 (q = 0, "
                                "lambda = 1, p = 0.001): the mean is too large for a number"));
    }

    void rowsThatCannotBeAnalysed()
    {
        DataTable table;
        auto message = [&table](const QString& gf, int row) {
            try {
                AnalyseAgeGroup(Group(table, gf), row);
            } catch (const VeltraError& error) {
                return error.message();
            }
            return QString();
        };
        QCOMPARE(message(Gf, 1), QStringLiteral("There is no age group 2; the data file has 1"));
        QCOMPARE(message("no fits here", 0),
                 QStringLiteral("Group:18 - <45 years Age: 18 - 45: no fit in GENERALF"));
        QCOMPARE(message("TYPE=Weibull;\r\nPT=0 -2 3;\r\nKS=0.1;\r\n", 0),
                 QStringLiteral("Group:18 - <45 years Age: 18 - 45: Weibull: the parameter lambda "
                                "must be greater than 0, not -2 (line 2)"));
        DataTable noGf;
        noGf.loadFromData(fixture::Packet({{"AGEGRP", "string"}}, {{"1"}}), "plain.xml");
        QVERIFY_THROWS_EXCEPTION(VeltraError, AnalyseAgeGroup(noGf, 0));
    }

    void smallSampleRule_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("needed"); // -1: outside the guidance table
        QTest::addColumn<QString>("label");
        QTest::newRow("median") << 0.5 << 0 << "P50";
        QTest::newRow("P75") << 0.75 << 12 << "P75";
        QTest::newRow("P25") << 0.25 << 12 << "P25";
        QTest::newRow("P90") << 0.90 << 30 << "P90";
        QTest::newRow("P95") << 0.95 << 61 << "P95";
        QTest::newRow("P05") << 0.05 << 61 << "P05";
        QTest::newRow("P97.5") << 0.975 << 181 << "P97.5";
        QTest::newRow("P20") << 0.20 << 30 << "P20";
        QTest::newRow("P99") << 0.99 << -1 << "P99";
        QTest::newRow("P01") << 0.01 << -1 << "P01";
    }
    void smallSampleRule()
    {
        QFETCH(double, level);
        QFETCH(int, needed);
        QFETCH(QString, label);
        QCOMPARE(MinimumObservations(level),
                 needed < 0 ? std::nullopt : std::optional<int>(needed));
        QCOMPARE(PercentileLabel(level), label);
    }

    void reliabilityLine()
    {
        QCOMPARE(ReliabilityLine(61), QStringLiteral("Percentile reliability (N = 61): P75 yes, "
                                                     "P90 yes, P95 yes, P97.5 no (N < 181)"));
        QCOMPARE(ReliabilityLine(std::nullopt),
                 QStringLiteral("Percentile reliability (N = unknown): P75 no (N < 12), P90 no "
                                "(N < 30), P95 no (N < 61), P97.5 no (N < 181)"));
    }
};

QTEST_MAIN(FitAnalysisTest)
#include "FitAnalysis_test.moc"
