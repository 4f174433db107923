// Monte Carlo runs against exact results: products and quotients of lognormals, sums of
// gammas with one scale, constants, the Latin hypercube's strata, imposed rank
// correlations; the same numbers with any number of threads; the quantile table against
// the exact inverse; the percentiles' intervals against the binomial distribution, open
// where the iterations are too few; age groups of the sample database and the faults of
// a run, and a result whose every run failed; the bounds of a run (iterations in all, the
// memory estimate) and an allocation that fails.
#include "scenario/Simulation.h"
#include "scenario/SimulationOutput.h"
#include "util/VeltraError.h"

#include "../common/WorkbookReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/triangular.hpp>
#include <boost/math/distributions/weibull.hpp>
#include <cmath>
#include <sys/resource.h>

using namespace veltra;

namespace {

Scenario Parse(const QByteArray& json)
{
    return ReadScenario(json, QStringLiteral("test"));
}

// A scenario summing `count` uniform inputs A0, A1, ...; `extra` is spliced in at the end.
QByteArray Uniforms(int count, qint64 iterations, const QByteArray& extra = {})
{
    QByteArrayList inputs, names;
    for (int i = 0; i < count; ++i) {
        names << "A" + QByteArray::number(i);
        inputs << R"({"name": ")" + names.last() +
                      R"(", "distribution": "uniform", "min": 0, "max": 1})";
    }
    return R"({"schema": 1, "formula": ")" + names.join(" + ") + R"(", "iterations": )" +
           QByteArray::number(iterations) + R"(, "inputs": [)" + inputs.join(", ") + "]" + extra +
           "}";
}

// The address space this process holds now, in bytes (VmSize).
qint64 AddressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

QList<Marginal> UserMarginals(const Scenario& scenario)
{
    QList<Marginal> marginals;
    for (const ScenarioInput& input : scenario.inputs)
        marginals << Marginal::FromUserInput(input);
    return marginals;
}

RunResult Simulate(const Scenario& scenario, int threads = 1)
{
    RunOptions options;
    options.threads = threads;
    RunResult run = SimulateMarginals(scenario, UserMarginals(scenario), options);
    if (!run.error.isEmpty())
        qFatal("run failed: %s", qPrintable(run.error));
    return run;
}

double PercentileAt(const RunResult& run, double level)
{
    return run.percentiles.at(SimulationLevels.indexOf(level));
}

// The standard error of a sample p-quantile of n values with density f there.
double QuantileError(double p, qint64 n, double density)
{
    return std::sqrt(p * (1 - p) / double(n)) / density;
}

// A run of X ~ uniform(0, 1) by plain random sampling: the output is the generator's
// uniforms themselves, so its P-quantile is P.
Scenario UniformScenario(qint64 iterations, quint64 seed)
{
    Scenario scenario = Parse(R"({"schema": 1, "formula": "X", "sampling": "random", "inputs": [
        {"name": "X", "distribution": "uniform", "min": 0, "max": 1}]})");
    scenario.iterations = iterations;
    scenario.seed = seed;
    return scenario;
}

const OrderInterval& IntervalOf(const RunResult& run, double level)
{
    for (const OrderInterval& interval : run.intervals)
        if (interval.level == level)
            return interval;
    qFatal("no interval of %g", level);
}

GfFit GeneralF(double q, double m1, double m2, double lambda, double p)
{
    GfFit fit;
    fit.family = FitFamily::GeneralF;
    fit.typeName = QStringLiteral("GeneralF");
    fit.q = q;
    fit.m1 = m1;
    fit.m2 = m2;
    fit.lambda = lambda;
    fit.p = p;
    return fit;
}

} // namespace

class SimulationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // log(A * B / C) is normal with meanlog and variance the sums of the inputs'; the
    // tolerance is four standard errors of the sample quantile at 100,000 iterations of
    // plain random sampling (the Latin hypercube does better).
    void lognormalProductAndQuotient_data()
    {
        QTest::addColumn<QByteArray>("sampling");
        QTest::newRow("lhs") << QByteArray("lhs");
        QTest::newRow("random") << QByteArray("random");
    }
    void lognormalProductAndQuotient()
    {
        QFETCH(QByteArray, sampling);
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "A * B / C",
            "iterations": 100000, "seed": 11, "sampling": ")" +
                                        sampling + R"(", "inputs": [
            {"name": "A", "distribution": "lognormal", "gm": 30, "gsd": 2.5},
            {"name": "B", "distribution": "lognormal", "meanlog": 0.5, "sdlog": 0.4},
            {"name": "C", "distribution": "lognormal", "mean": 20, "sd": 5}]})");
        const double cVariance = std::log1p(0.25 * 0.25);
        const double meanlog = std::log(30) + 0.5 - (std::log(20) - cVariance / 2);
        const double sdlog = std::sqrt(std::pow(std::log(2.5), 2) + 0.16 + cVariance);
        const RunResult run = Simulate(scenario);
        const boost::math::normal_distribution<> z;
        for (double level : {0.5, 0.95}) {
            const double zp = boost::math::quantile(z, level);
            const double exact = std::exp(meanlog + sdlog * zp);
            // The density of the output at its quantile: phi(z) / (x sdlog).
            const double density = boost::math::pdf(z, zp) / (exact * sdlog);
            const double tolerance = 4 * QuantileError(level, run.n, density);
            QVERIFY2(std::abs(PercentileAt(run, level) - exact) < tolerance,
                     qPrintable(QStringLiteral("P%1: %2 against %3 +- %4")
                                    .arg(level)
                                    .arg(PercentileAt(run, level))
                                    .arg(exact)
                                    .arg(tolerance)));
        }
        // Mean of a lognormal: exp(meanlog + sdlog^2 / 2); its standard error from the SD.
        const double mean = std::exp(meanlog + sdlog * sdlog / 2);
        QVERIFY(std::abs(run.mean - mean) < 4 * run.sd / std::sqrt(double(run.n)));
        // The input with the largest log spread drives the output.
        QCOMPARE(run.sensitivity.at(0).first, QStringLiteral("A"));
        QVERIFY(run.sensitivity.at(0).second > run.sensitivity.at(1).second);
        QVERIFY(run.sensitivity.at(2).second < 0);
    }

    // gamma(2, 3) + gamma(3.5, 3) is gamma(5.5, 3).
    void sumOfGammasWithOneScale()
    {
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "A + B",
            "iterations": 100000, "seed": 5, "inputs": [
            {"name": "A", "distribution": "gamma", "shape": 2, "scale": 3},
            {"name": "B", "distribution": "gamma", "shape": 3.5, "scale": 3}]})");
        const RunResult run = Simulate(scenario);
        const boost::math::gamma_distribution<> sum(5.5, 3);
        for (double level : {0.05, 0.25, 0.5, 0.75, 0.95, 0.99}) {
            const double exact = boost::math::quantile(sum, level);
            const double tolerance = 4 * QuantileError(level, run.n, boost::math::pdf(sum, exact));
            QVERIFY2(std::abs(PercentileAt(run, level) - exact) < tolerance,
                     qPrintable(QString::number(level)));
        }
        QVERIFY(std::abs(run.sd - std::sqrt(5.5) * 3) < 0.02 * std::sqrt(5.5) * 3);
    }

    void constantGivesItself()
    {
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "K * 2 + L",
            "iterations": 1000, "inputs": [
            {"name": "K", "constant": 3}, {"name": "L", "constant": -0.5}]})");
        const RunResult run = Simulate(scenario);
        QCOMPARE(run.mean, 5.5);
        QCOMPARE(run.sd, 0.0);
        for (double value : run.percentiles)
            QCOMPARE(value, 5.5);
        QCOMPARE(run.intervals.at(0).low, 5.5);
        QVERIFY(run.sensitivity.isEmpty());
    }

    // With n strata the k-th smallest of n Latin hypercube values lies in stratum k, so
    // the sample p-quantile lies between Q(floor(h) / n) and Q((floor(h) + 2) / n) with
    // h = (n - 1) p: a bound without sampling error.
    void latinHypercubeKeepsTheQuantiles_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<std::function<double(double)>>("quantile");
        QTest::newRow("triangular")
            << QByteArray(R"("distribution": "triangular", "min": 1, "mode": 2, "max": 6)")
            << std::function<double(double)>([](double u) {
                   return boost::math::quantile(boost::math::triangular_distribution<>(1, 2, 6), u);
               });
        QTest::newRow("weibull")
            << QByteArray(R"("distribution": "weibull", "shape": 1.7, "scale": 40)")
            << std::function<double(double)>([](double u) {
                   return boost::math::quantile(boost::math::weibull_distribution<>(1.7, 40), u);
               });
        QTest::newRow("uniform") << QByteArray(R"("distribution": "uniform", "min": -2, "max": 3)")
                                 << std::function<double(double)>(
                                        [](double u) { return -2 + 5 * u; });
        QTest::newRow("truncated normal")
            << QByteArray(R"("distribution": "normal", "mean": 10, "sd": 2, "truncate": [9, 20])")
            << std::function<double(double)>([](double u) {
                   const boost::math::normal_distribution<> d(10, 2);
                   const double low = boost::math::cdf(d, 9.0);
                   return boost::math::quantile(d, low + u * (1 - low));
               });
        // Far in the upper tail: P(X > 8) of a standard normal is 6e-16, less than the
        // step of a double below 1; the reference mirrors the lower tail.
        QTest::newRow("normal truncated to [8, 9]")
            << QByteArray(R"("distribution": "normal", "mean": 0, "sd": 1, "truncate": [8, 9])")
            << std::function<double(double)>([](double u) {
                   const boost::math::normal_distribution<> d;
                   const double low = boost::math::cdf(d, -9.0), high = boost::math::cdf(d, -8.0);
                   return -boost::math::quantile(d, low + (1 - u) * (high - low));
               });
        QTest::newRow("lognormal truncated to [3000, 8000]")
            << QByteArray(R"("distribution": "lognormal", "meanlog": 0, "sdlog": 1,
                             "truncate": [3000, 8000])")
            << std::function<double(double)>([](double u) {
                   const boost::math::normal_distribution<> d;
                   const double low = boost::math::cdf(d, -std::log(8000.0)),
                                high = boost::math::cdf(d, -std::log(3000.0));
                   return std::exp(-boost::math::quantile(d, low + (1 - u) * (high - low)));
               });
        // An exponential forgets: beyond 80 it is 80 plus the exponential cut to [0, 2].
        QTest::newRow("gamma(1, 2) truncated to [80, 82]")
            << QByteArray(
                   R"("distribution": "gamma", "shape": 1, "scale": 2, "truncate": [80, 82])")
            << std::function<double(double)>(
                   [](double u) { return 80 - 2 * std::log1p(-u * -std::expm1(-1.0)); });
        // X^2 of a weibull(2, 1) is exponential: beyond 6, X^2 - 36 is cut to [0, 13].
        QTest::newRow("weibull(2, 1) truncated to [6, 7]")
            << QByteArray(
                   R"("distribution": "weibull", "shape": 2, "scale": 1, "truncate": [6, 7])")
            << std::function<double(double)>(
                   [](double u) { return std::sqrt(36 - std::log1p(-u * -std::expm1(-13.0))); });
        QTest::newRow("pert as beta(2, 4) on [0, 6]")
            << QByteArray(R"("distribution": "pert", "min": 0, "mode": 1.5, "max": 6)")
            << std::function<double(double)>([](double u) {
                   // Beta(2, 4) by bisection of its distribution function.
                   auto cdf = [](double x) {
                       const double y = x / 6;
                       return 1 - std::pow(1 - y, 5) - 5 * y * std::pow(1 - y, 4);
                   };
                   double lo = 0, hi = 6;
                   for (int i = 0; i < 200; ++i)
                       (cdf((lo + hi) / 2) < u ? lo : hi) = (lo + hi) / 2;
                   return (lo + hi) / 2;
               });
    }
    void latinHypercubeKeepsTheQuantiles()
    {
        QFETCH(QByteArray, input);
        QFETCH(std::function<double(double)>, quantile);
        const qint64 n = 2000;
        const Scenario scenario = Parse(
            R"({"schema": 1, "formula": "X", "iterations": 2000, "seed": 3, "inputs": [
            {"name": "X", )" +
            input + "}]}");
        const RunResult run = Simulate(scenario);
        for (double level : SimulationLevels) {
            const double h = double(n - 1) * level;
            const double low = quantile(std::max(std::floor(h) / double(n), 1e-12));
            const double high = quantile(std::min((std::floor(h) + 2) / double(n), 1 - 1e-12));
            const double actual = PercentileAt(run, level);
            QVERIFY2(actual >= low - 1e-12 && actual <= high + 1e-12,
                     qPrintable(QStringLiteral("%1: %2 outside [%3, %4]")
                                    .arg(level)
                                    .arg(actual)
                                    .arg(low)
                                    .arg(high)));
        }
    }

    // A truncation far in the upper tail draws as precisely as its image in the lower
    // tail: `upper` at u equals `relation` of `lower` at u (or at 1 - u, mirrored).
    void upperTailTruncationMatchesTheLowerTail_data()
    {
        QTest::addColumn<QByteArray>("upper");
        QTest::addColumn<QByteArray>("lower");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<std::function<double(double)>>("relation");
        QTest::newRow("normal [8, 9] mirrors [-9, -8]")
            << QByteArray(R"("distribution": "normal", "mean": 0, "sd": 1, "truncate": [8, 9])")
            << QByteArray(R"("distribution": "normal", "mean": 0, "sd": 1, "truncate": [-9, -8])")
            << true << std::function<double(double)>([](double x) { return -x; });
        QTest::newRow("normal(5, 2) [25, 30] mirrors [-20, -15]")
            << QByteArray(R"("distribution": "normal", "mean": 5, "sd": 2, "truncate": [25, 30])")
            << QByteArray(R"("distribution": "normal", "mean": 5, "sd": 2, "truncate": [-20, -15])")
            << true << std::function<double(double)>([](double x) { return 10 - x; });
        QTest::newRow("lognormal [3000, 8000] is exp of a mirrored normal")
            << QByteArray(R"("distribution": "lognormal", "meanlog": 0, "sdlog": 1,
                             "truncate": [3000, 8000])")
            << QByteArray(R"("distribution": "normal", "mean": 0, "sd": 1, "truncate": [)" +
                          QByteArray::number(-std::log(8000.0), 'g', 17) + ", " +
                          QByteArray::number(-std::log(3000.0), 'g', 17) + "]")
            << true << std::function<double(double)>([](double x) { return std::exp(-x); });
        QTest::newRow("gamma(1, 2) [80, 82] is 80 plus [0, 2]")
            << QByteArray(
                   R"("distribution": "gamma", "shape": 1, "scale": 2, "truncate": [80, 82])")
            << QByteArray(R"("distribution": "gamma", "shape": 1, "scale": 2, "truncate": [0, 2])")
            << false << std::function<double(double)>([](double x) { return 80 + x; });
        QTest::newRow("weibull(2, 1) [6, 7] squared is 36 plus exponential [0, 13]")
            << QByteArray(
                   R"("distribution": "weibull", "shape": 2, "scale": 1, "truncate": [6, 7])")
            << QByteArray(
                   R"("distribution": "weibull", "shape": 1, "scale": 1, "truncate": [0, 13])")
            << false << std::function<double(double)>([](double x) { return std::sqrt(36 + x); });
    }
    void upperTailTruncationMatchesTheLowerTail()
    {
        QFETCH(QByteArray, upper);
        QFETCH(QByteArray, lower);
        QFETCH(bool, mirrored);
        QFETCH(std::function<double(double)>, relation);
        auto marginal = [](const QByteArray& input) {
            const Scenario scenario = Parse(R"({"schema": 1, "formula": "X", "inputs": [
                {"name": "X", )" + input + "}]}");
            return Marginal::FromUserInput(scenario.inputs.at(0));
        };
        const Marginal high = marginal(upper), low = marginal(lower);
        for (double u : {1e-12, 1e-6, 0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-6}) {
            const double expected = relation(low.quantile(mirrored ? 1 - u : u));
            const double actual = high.quantile(u);
            QVERIFY2(std::abs(actual - expected) <= 1e-13 * std::abs(expected),
                     qPrintable(QStringLiteral("u = %1: %2 against %3")
                                    .arg(u)
                                    .arg(actual, 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
    }

    // Values near the largest double: the ranges, sums and squares of the draws and the
    // summary stay finite where the answer is, and a constant is its own mean.
    void extremeValuesGiveFiniteSummaries_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<double>("low"); ///< every percentile lies in [low, high]
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sd");
        QTest::addColumn<double>("tolerance"); ///< of mean and SD, relative to high - low
        QTest::newRow("constant 1e308")
            << QByteArray(R"("constant": 1e308)") << 1e308 << 1e308 << 1e308 << 0.0 << 0.0;
        QTest::newRow("constant -1.7e308") << QByteArray(R"("constant": -1.7e308)") << -1.7e308
                                           << -1.7e308 << -1.7e308 << 0.0 << 0.0;
        // 0.1 added 1000 times is not 100: the mean is still 0.1 exactly.
        QTest::newRow("constant 0.1")
            << QByteArray(R"("constant": 0.1)") << 0.1 << 0.1 << 0.1 << 0.0 << 0.0;
        QTest::newRow("uniform(-1e308, 1e308)")
            << QByteArray(R"("distribution": "uniform", "min": -1e308, "max": 1e308)") << -1e308
            << 1e308 << 0.0 << 1e308 / std::sqrt(3.0) << 0.01;
        QTest::newRow("uniform(1e308, 1.7e308)")
            << QByteArray(R"("distribution": "uniform", "min": 1e308, "max": 1.7e308)") << 1e308
            << 1.7e308 << 1.35e308 << 0.7e308 / std::sqrt(12.0) << 0.01;
        QTest::newRow("triangular(-1e308, 0, 1e308)")
            << QByteArray(R"("distribution": "triangular", "min": -1e308, "mode": 0, "max": 1e308)")
            << -1e308 << 1e308 << 0.0 << 1e308 / std::sqrt(6.0) << 0.01;
        // (max - min) * (mode - min) overflows long before a bound does.
        QTest::newRow("triangular(0, 1e200, 1.5e200)")
            << QByteArray(
                   R"("distribution": "triangular", "min": 0, "mode": 1e200, "max": 1.5e200)")
            << 0.0 << 1.5e200 << 2.5e200 / 3 << std::sqrt(1.75 / 18) * 1e200 << 0.01;
        // PERT(-1, 0, 1) is beta(3, 3) on [-1, 1]: SD 2 / sqrt(28) = 1 / sqrt(7).
        QTest::newRow("pert(-1e308, 0, 1e308)")
            << QByteArray(R"("distribution": "pert", "min": -1e308, "mode": 0, "max": 1e308)")
            << -1e308 << 1e308 << 0.0 << 1e308 / std::sqrt(7.0) << 0.01;
        QTest::newRow("uniform(-1e308, 1e308) truncated to [-1e308, 0]")
            << QByteArray(R"("distribution": "uniform", "min": -1e308, "max": 1e308,
                             "truncate": [-1e308, 0])")
            << -1e308 << 0.0 << -0.5e308 << 1e308 / std::sqrt(12.0) << 0.01;
    }
    void extremeValuesGiveFiniteSummaries()
    {
        QFETCH(QByteArray, input);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, mean);
        QFETCH(double, sd);
        QFETCH(double, tolerance);
        const Scenario scenario = Parse(
            R"({"schema": 1, "formula": "X", "iterations": 1000, "seed": 9, "inputs": [
            {"name": "X", )" +
            input + "}]}");
        const RunResult run = SimulateMarginals(scenario, UserMarginals(scenario), RunOptions{});
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        for (double value : run.percentiles)
            QVERIFY2(std::isfinite(value) && value >= low && value <= high,
                     qPrintable(QString::number(value)));
        for (const auto& [value, level] : run.distribution)
            QVERIFY2(value >= low && value <= high, qPrintable(QString::number(value)));
        QVERIFY(std::isfinite(run.histogramWidth));
        // The width from half the range: high - low itself may exceed the largest double.
        const double scale = (high / 2 - low / 2) * 2;
        if (tolerance == 0) {
            // Exactly: QCOMPARE of doubles would forgive the last digits.
            QVERIFY2(run.mean == mean, qPrintable(QString::number(run.mean, 'g', 17)));
            QVERIFY2(run.sd == sd, qPrintable(QString::number(run.sd, 'g', 17)));
        } else {
            QVERIFY2(std::abs(run.mean - mean) <= tolerance * scale,
                     qPrintable(QString::number(run.mean)));
            QVERIFY2(std::abs(run.sd - sd) <= tolerance * scale,
                     qPrintable(QString::number(run.sd)));
        }
    }

    // For the output X the Spearman sensitivity of Y is the achieved rank correlation of
    // X and Y, measured through the output's own ranks. The standard error of a rank
    // correlation at 100,000 iterations is below 0.004; the bound is 0.02.
    void imposedRankCorrelations_data()
    {
        QTest::addColumn<QByteArray>("sampling");
        QTest::newRow("lhs") << QByteArray("lhs");
        QTest::newRow("random") << QByteArray("random");
    }
    void imposedRankCorrelations()
    {
        QFETCH(QByteArray, sampling);
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "0 * (Y + Z) + X",
                                        "iterations" : 100000, "seed" : 17, "sampling"
                                        : ")" +
                                        sampling + R"(", "inputs": [
            {"name": "X", "distribution": "lognormal", "gm": 10, "gsd": 3},
            {"name": "Y", "distribution": "gamma", "shape": 0.7, "scale": 2},
            {"name": "Z", "distribution": "uniform", "min": 0, "max": 1}],
            "correlations": [{"a": "X", "b": "Y", "rank": 0.6},
                             {"a": "Z", "b": "X", "rank": -0.3},
                             {"a": "Y", "b": "Z", "rank": 0.1}]})");
        const RunResult run = Simulate(scenario);
        const QList<double> targets{0.6, -0.3, 0.1};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(run.achieved.at(i).rank - targets.at(i)) < 0.02,
                     qPrintable(QString::number(run.achieved.at(i).rank)));
        QCOMPARE(run.sensitivity.at(0).second, 1.0);
        QVERIFY(std::abs(run.sensitivity.at(1).second - 0.6) < 0.02);
        QVERIFY(std::abs(run.sensitivity.at(2).second + 0.3) < 0.02);
    }

    void sameNumbersWithAnyThreads_data()
    {
        QTest::addColumn<QByteArray>("sampling");
        QTest::newRow("lhs") << QByteArray("lhs");
        QTest::newRow("random") << QByteArray("random");
    }
    void sameNumbersWithAnyThreads()
    {
        QFETCH(QByteArray, sampling);
        // More iterations than one block, and not a multiple of it.
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "A * B / C + D",
            "iterations": 30001, "seed": 99, "sampling": ")" +
                                        sampling + R"(", "inputs": [
            {"name": "A", "distribution": "lognormal", "gm": 3, "gsd": 2},
            {"name": "B", "distribution": "generalf", "q": 0, "m1": 2, "m2": 3,
             "lambda": 0.05, "p": 1.5},
            {"name": "C", "distribution": "beta", "a": 2, "b": 5},
            {"name": "D", "distribution": "triangular", "min": 0, "mode": 1, "max": 4}],
            "correlations": [{"a": "A", "b": "B", "rank": 0.5}]})");
        SimulationResult one, other;
        one.scenario = other.scenario = scenario;
        one.runs << Simulate(scenario, 1);
        other.runs << Simulate(scenario, 3);
        QCOMPARE(SimulationJson(other), SimulationJson(one));
        other.runs = {Simulate(scenario, 2)};
        QCOMPARE(SimulationJson(other), SimulationJson(one));
        // Another seed gives other numbers.
        other.scenario.seed = 100;
        RunOptions options;
        options.seed = 100;
        other.runs = {SimulateMarginals(scenario, UserMarginals(scenario), options)};
        QVERIFY(other.runs.at(0).percentiles != one.runs.at(0).percentiles);
    }

    // The interpolation table of a GF quantile against the exact inverse, over levels
    // from 1e-10 to 1 - 1e-10 (inside and outside the table's grid).
    void quantileTableMatchesTheInverse_data()
    {
        QTest::addColumn<GfFit>("fit");
        QTest::newRow("near lognormal") << GeneralF(0, 100, 100, 0.0863584, 0.877209);
        QTest::newRow("heavy tail") << GeneralF(0, 2, 0.8, 0.2, 1.05);
        QTest::newRow("small m1") << GeneralF(0, 0.6, 3, 0.05, 1.5);
        QTest::newRow("location") << GeneralF(5, 3, 4, 1.2, 4);
        QTest::newRow("steep") << GeneralF(0, 1.5, 2, 0.2, 0.55);
    }
    void quantileTableMatchesTheInverse()
    {
        QFETCH(GfFit, fit);
        Marginal tabulated = Marginal::FromFit(fit);
        tabulated.tabulate();
        double worst = 0, worstLevel = 0;
        for (int i = 1; i < 20000; ++i) {
            // Levels evenly spaced in logit from -23 to 23, off the grid's nodes.
            const double t = -23 + 46.0 * i / 20000 + 1e-3;
            const double u = 1 / (1 + std::exp(-t));
            const double exact = tabulated.exactQuantile(u);
            const double error = std::abs(tabulated.quantile(u) / exact - 1);
            if (error > worst) {
                worst = error;
                worstLevel = u;
            }
        }
        QVERIFY2(worst < 1e-9,
                 qPrintable(QStringLiteral("%1 at level %2").arg(worst).arg(worstLevel)));
        for (double u : {1e-13, 1 - 1e-13})
            QCOMPARE(tabulated.quantile(u), tabulated.exactQuantile(u));
    }

    // The ranks against scipy's binomial distribution (binomial_ranks.py). The largest of
    // n values lies below the P99 with probability 0.99^n, so the upper bound of the P99
    // closes only from n = 368 on (0.99^367 = 0.02501 > 0.025); the smallest of n
    // values lies above the P01 with probability 0.99^n.
    void intervalRanksFollowTheBinomial_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("lowOpen");
        QTest::addColumn<bool>("highOpen");
        QTest::newRow("n=50 P99") << qint64(50) << 0.99 << false << true;
        QTest::newRow("n=50 P95") << qint64(50) << 0.95 << false << true;
        QTest::newRow("n=50 P01") << qint64(50) << 0.01 << true << false;
        QTest::newRow("n=100 P99") << qint64(100) << 0.99 << false << true;
        QTest::newRow("n=100 P95") << qint64(100) << 0.95 << false << false;
        QTest::newRow("n=200 P99") << qint64(200) << 0.99 << false << true;
        QTest::newRow("n=200 P95") << qint64(200) << 0.95 << false << false;
        QTest::newRow("n=367 P99") << qint64(367) << 0.99 << false << true;
        QTest::newRow("n=368 P99") << qint64(368) << 0.99 << false << false;
        QTest::newRow("n=20000 P99") << qint64(20000) << 0.99 << false << false;
        QTest::newRow("n=20000 P95") << qint64(20000) << 0.95 << false << false;
        QTest::newRow("n=1 P95") << qint64(1) << 0.95 << true << true;
        QTest::newRow("n=1000000 P99") << qint64(1000000) << 0.99 << false << false;
    }
    void intervalRanksFollowTheBinomial()
    {
        QFETCH(qint64, n);
        QFETCH(double, level);
        QFETCH(bool, lowOpen);
        QFETCH(bool, highOpen);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(VELTRA_TEST_DATA_DIR "/../core/binomial_ranks.py")});
        QVERIFY2(python.waitForStarted(), "no /usr/bin/python3 (tools/install-deps.sh)");
        python.write(QJsonDocument(QJsonArray{QJsonObject{{"n", double(n)},
                                                          {"level", level},
                                                          {"confidence", IntervalConfidence}}})
                         .toJson());
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(120000));
        QVERIFY2(python.exitCode() == 0,
                 qPrintable(QString::fromUtf8(python.readAllStandardError()) +
                            "\n(python3-scipy is installed by tools/install-deps.sh)"));
        const QJsonObject scipy =
            QJsonDocument::fromJson(python.readAllStandardOutput()).array().at(0).toObject();

        const OrderInterval interval = OrderStatisticRanks(n, level);
        QCOMPARE(interval.level, level);
        QCOMPARE(interval.lowOpen(), lowOpen);
        QCOMPARE(interval.highOpen(), highOpen);
        QCOMPARE(scipy["low_rank"].isNull(), lowOpen);
        QCOMPARE(scipy["high_rank"].isNull(), highOpen);
        QCOMPARE(interval.lowRank, lowOpen ? 0 : qint64(scipy["low_rank"].toDouble()));
        QCOMPARE(interval.highRank, highOpen ? 0 : qint64(scipy["high_rank"].toDouble()));
        QVERIFY(std::isnan(interval.low) && std::isnan(interval.high));
        QVERIFY2(scipy["coverage"].toDouble() >= IntervalConfidence,
                 qPrintable(QString::number(scipy["coverage"].toDouble())));
    }

    // Over 2,000 seeds the interval holds the true percentile at least as often as it
    // says, less three standard errors of the share (the largest of 50 values, once shown
    // as the P99's upper bound, held it in 40 % of the runs). Each bound is the sorted
    // output at its rank: with plain random sampling of uniform(0, 1) the output is the
    // generator's own uniforms.
    void intervalsHoldTheTruePercentile_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<double>("level");
        QTest::newRow("n=50 P99") << qint64(50) << 0.99;
        QTest::newRow("n=50 P95") << qint64(50) << 0.95;
        QTest::newRow("n=200 P99") << qint64(200) << 0.99;
        QTest::newRow("n=200 P95") << qint64(200) << 0.95;
    }
    void intervalsHoldTheTruePercentile()
    {
        QFETCH(qint64, n);
        QFETCH(double, level);
        const int runs = 2000;
        int held = 0;
        for (int seed = 1; seed <= runs; ++seed) {
            const Scenario scenario = UniformScenario(n, quint64(seed));
            // A copy: the run the interval belongs to is a temporary.
            const OrderInterval interval = IntervalOf(Simulate(scenario), level);
            if (seed == 1) {
                std::vector<double> sorted;
                for (qint64 i = 0; i < n; ++i)
                    sorted.push_back(CounterUniform(1, 0, quint64(i)));
                std::sort(sorted.begin(), sorted.end());
                QVERIFY(interval.lowOpen() || interval.low == sorted[size_t(interval.lowRank - 1)]);
                QVERIFY(interval.highOpen() ||
                        interval.high == sorted[size_t(interval.highRank - 1)]);
                QCOMPARE(std::isnan(interval.low), interval.lowOpen());
                QCOMPARE(std::isnan(interval.high), interval.highOpen());
            }
            if ((interval.lowOpen() || interval.low <= level) &&
                (interval.highOpen() || level <= interval.high))
                ++held;
        }
        const double share = double(held) / runs;
        const double floor =
            IntervalConfidence -
            3 * std::sqrt(IntervalConfidence * (1 - IntervalConfidence) / double(runs));
        QVERIFY2(share >= floor,
                 qPrintable(QStringLiteral("held in %1 of %2").arg(held).arg(runs)));
    }

    // An open bound in every output: the text says "above", the JSON has null with a
    // status beside it, the CSV and the workbook an empty cell and the reason in the
    // status column.
    void openBoundInEveryOutput()
    {
        SimulationResult result;
        result.scenario = UniformScenario(50, 3);
        result.runs << Simulate(result.scenario);
        const OrderInterval& p99 = IntervalOf(result.runs.at(0), 0.99);
        QCOMPARE(p99.lowRank, qint64(48));
        QVERIFY(p99.highOpen());

        QVERIFY2(SimulationLines(result).contains(
                     QStringLiteral("  95 % interval of P99: above %1 (too few iterations for a "
                                    "closed interval; order statistic 48)")
                         .arg(QString::number(p99.low, 'g', 6))),
                 qPrintable(SimulationLines(result).join(u'\n')));

        const QJsonObject ci = QJsonDocument::fromJson(SimulationJson(result))
                                   .object()["runs"]
                                   .toArray()
                                   .at(0)
                                   .toObject()["ci"]
                                   .toObject();
        const QJsonObject json99 = ci["0.99"].toObject();
        QCOMPARE(json99["low"].toDouble(), p99.low);
        QCOMPARE(json99["low_rank"].toDouble(), 48.0);
        QVERIFY(!json99.contains(QStringLiteral("low_status")));
        QVERIFY(json99["high"].isNull() && json99["high_rank"].isNull());
        QCOMPARE(json99["high_status"].toString(),
                 QStringLiteral("open: too few iterations for a closed interval"));
        QVERIFY(ci["0.95"].toObject()["high"].isNull());

        const QStringList header = SimulationTableHeader();
        const int low = int(header.indexOf(QStringLiteral("P99 low")));
        const int high = int(header.indexOf(QStringLiteral("P99 high")));
        const int status = int(header.indexOf(QStringLiteral("P99 status")));
        QVERIFY(low >= 0 && high == low + 1 && status == low + 2);
        const QString upperOpen =
            QStringLiteral("upper bound open: too few iterations for a closed interval");
        // The CSV in the dialect R's read.csv reads.
        const QStringList csv =
            QString::fromUtf8(SimulationCsv(result, CsvDialect{u',', u'.'})).split(u'\n');
        QCOMPARE(csv.at(0).split(u','), header);
        const QStringList cells = csv.at(1).split(u',');
        QCOMPARE(cells.size(), header.size());
        QCOMPARE(cells.at(low).toDouble(), p99.low);
        QCOMPARE(cells.at(high), QString());
        QCOMPARE(cells.at(status), upperOpen);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("open.xlsx"));
        WriteWorkbookFile(path, SimulationWorkbook(result));
        QString error;
        const QJsonObject book = fixture::ReadWorkbook(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonObject sheet = book["sheets"].toArray().at(0).toObject();
        QCOMPARE(fixture::WorkbookCell(sheet, 1, low)["value"].toDouble(), p99.low);
        QVERIFY(fixture::WorkbookCell(sheet, 1, high)["value"].isNull());
        QCOMPARE(fixture::WorkbookCell(sheet, 1, status)["value"].toString(), upperOpen);
    }

    // Every age group of body weight (ID 1001) leads; the second input (ID 1004, adults
    // from 18) covers only the groups whose mid-age it holds.
    void ageGroupsOfTheSample()
    {
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "BW + 0 * A",
            "iterations": 2000, "seed": 1, "inputs": [
            {"name": "BW", "parameter": 1001, "fit": "best"},
            {"name": "A", "parameter": 1004, "fit": "empirical"}]})");
        RunOptions options;
        options.databaseDir = QStringLiteral(VELTRA_SAMPLE_DIR);
        const SimulationResult result = RunScenario(scenario, options);
        QCOMPARE(result.runs.size(), 15);
        int covered = 0;
        double lastMedian = 0;
        for (int g = 0; g < result.runs.size(); ++g) {
            const RunResult& run = result.runs.at(g);
            QCOMPARE(run.group, std::optional<int>(g + 1));
            QVERIFY(run.ageMin < run.ageMax);
            const double mid = (run.ageMin + run.ageMax) / 2;
            if (mid < 18) {
                QVERIFY2(
                    run.error.startsWith(QStringLiteral("A: ID 1004 has no age group for age ")),
                    qPrintable(run.error));
                continue;
            }
            ++covered;
            QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
            QVERIFY(
                run.sources.at(0).startsWith(QStringLiteral("BW: ID 1001 group %1, ").arg(g + 1)));
            // Adults' body weights: a median between 50 and 100 kg.
            QVERIFY(PercentileAt(run, 0.5) > 50 && PercentileAt(run, 0.5) < 100);
            lastMedian = PercentileAt(run, 0.5);
        }
        QVERIFY(covered > 0 && lastMedian > 0);

        // A list of groups runs only those.
        Scenario listed = scenario;
        listed.formula = QStringLiteral("BW");
        listed.inputs.removeLast();
        listed.ages = {3, 16};
        const SimulationResult some = RunScenario(listed, options);
        QCOMPARE(some.runs.size(), 2);
        QCOMPARE(some.runs.at(0).group, std::optional<int>(3));
        QVERIFY(some.runs.at(0).error.isEmpty());
        QVERIFY(some.runs.at(1).error.contains(QStringLiteral("has no age group 16")));
    }

    // The workbook read back by openpyxl: the result table's numbers as numeric cells, a
    // run that failed as its message, and the inputs of each run.
    void workbookHoldsTheResultTable()
    {
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "BW",
            "iterations": 500, "ages": [2, 40], "inputs": [
            {"name": "BW", "parameter": 1001, "fit": "Lognormal"}]})");
        RunOptions options;
        options.databaseDir = QStringLiteral(VELTRA_SAMPLE_DIR);
        const SimulationResult result = RunScenario(scenario, options);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.xlsx"));
        WriteWorkbookFile(path, SimulationWorkbook(result));
        QString error;
        const QJsonObject book = fixture::ReadWorkbook(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray sheets = book[QStringLiteral("sheets")].toArray();
        QCOMPARE(sheets.size(), 2);
        const QJsonObject results = sheets.at(0).toObject();
        QCOMPARE(results[QStringLiteral("name")].toString(), QStringLiteral("Results"));
        const QStringList header = SimulationTableHeader();
        for (int c = 0; c < header.size(); ++c)
            QCOMPARE(fixture::WorkbookCell(results, 0, c)[QStringLiteral("value")].toString(),
                     header.at(c));
        const RunResult& run = result.runs.at(0);
        QCOMPARE(fixture::WorkbookCell(results, 1, 0)[QStringLiteral("value")].toDouble(), 2.0);
        QCOMPARE(fixture::WorkbookCell(results, 1, 5)[QStringLiteral("value")].toDouble(),
                 run.mean);
        const int p95 = int(header.indexOf(QStringLiteral("P95")));
        QCOMPARE(fixture::WorkbookCell(results, 1, p95)[QStringLiteral("type")].toString(),
                 QStringLiteral("n"));
        QCOMPARE(fixture::WorkbookCell(results, 1, p95)[QStringLiteral("value")].toDouble(),
                 run.percentiles.at(7));
        QCOMPARE(fixture::WorkbookCell(results, 2, int(header.size()) - 1)[QStringLiteral("value")]
                     .toString(),
                 result.runs.at(1).error);
        const QJsonObject inputs = sheets.at(1).toObject();
        QCOMPARE(fixture::WorkbookCell(inputs, 1, 1)[QStringLiteral("value")].toString(),
                 run.sources.at(0));
    }

    void faultsOfARun_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not positive definite")
            << QByteArray(R"({"schema": 1, "formula": "A + B + C", "inputs": [
                {"name": "A", "distribution": "uniform", "min": 0, "max": 1},
                {"name": "B", "distribution": "uniform", "min": 0, "max": 1},
                {"name": "C", "distribution": "uniform", "min": 0, "max": 1}],
                "correlations": [{"a": "A", "b": "B", "rank": 0.9},
                                 {"a": "A", "b": "C", "rank": 0.9},
                                 {"a": "B", "b": "C", "rank": -0.9}]})")
            << "correlations: the pair B, C makes the correlation matrix not positive definite";
        QTest::newRow("unknown name") << QByteArray(R"({"schema": 1, "formula": "A * X", "inputs": [
                {"name": "A", "constant": 1}]})")
                                      << "formula, position 5: unknown name \"X\"";
        QTest::newRow("truncation without probability")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "uniform", "min": 0, "max": 1,
                 "truncate": [2, 3]}]})")
            << "A: no probability lies between 2 and 3";
        QTest::newRow("missing parameter row")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "parameter": 999999}]})")
            << "999999";
        QTest::newRow("group beyond the file")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "parameter": 1001, "group": 40}]})")
            << "A: ID 1001 has no age group 40; its data file has 15";
    }
    void faultsOfARun()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        RunOptions options;
        options.databaseDir = QStringLiteral(VELTRA_SAMPLE_DIR);
        try {
            RunScenario(Parse(json), options);
            QFAIL("no error");
        } catch (const VeltraError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // A scenario built in code is not read through a file: the run checks its matrix.
    void correlationsSetInCodeAreChecked()
    {
        Scenario scenario = Parse(R"({"schema": 1, "formula": "A + B + C", "inputs": [
                {"name": "A", "distribution": "uniform", "min": 0, "max": 1},
                {"name": "B", "distribution": "uniform", "min": 0, "max": 1},
                {"name": "C", "distribution": "uniform", "min": 0, "max": 1}]})");
        scenario.correlations = {{QStringLiteral("A"), QStringLiteral("B"), 0.9},
                                 {QStringLiteral("A"), QStringLiteral("C"), 0.9},
                                 {QStringLiteral("B"), QStringLiteral("C"), -0.9}};
        try {
            RunScenario(scenario, RunOptions{});
            QFAIL("no error");
        } catch (const VeltraError& error) {
            QCOMPARE(error.message(), QStringLiteral("correlations: the pair B, C makes the "
                                                     "correlation matrix not positive definite"));
        }
    }

    // Every operation of the formula is checked in every iteration, also one whose result
    // a later operation hides (a minimum, a comparison, a product with 0); a branch of a
    // conditional that is not taken is not computed.
    void formulaFaultsInARunNameThePosition_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::newRow("division") << "A / (B - 1) + 0"
                                  << "formula, position 3: division by zero in iteration 1 (A = ";
        QTest::newRow("division inside min")
            << "min(A, 1 / (B - 1))"
            << "formula, position 10: division by zero in iteration 1";
        QTest::newRow("division inside a comparison")
            << "(1 / (B - 1) > 0) + A"
            << "formula, position 4: division by zero in iteration 1";
        QTest::newRow("log of 0 inside min")
            << "min(A, log(B - 1))"
            << "formula, position 8: \"log\" gives no finite value";
        QTest::newRow("overflow inside a comparison")
            << "exp(1000 * B) > 0"
            << "formula, position 1: \"exp\" gives no finite value";
        QTest::newRow("overflow times 0") << "0 * exp(1000 * B) + A"
                                          << "formula, position 5: \"exp\" gives no finite value";
        QTest::newRow("power of 0 to a negative")
            << "A + max(0, (B - 1) ^ -1)"
            << "formula, position 20: \"^\" gives no finite value";
        QTest::newRow("branch not taken") << "A > 0.5 ? A : 1 / (B - 1)"
                                          << "";
    }
    void formulaFaultsInARunNameThePosition()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        Scenario scenario = Parse(R"({"schema": 1, "formula": "A", "iterations": 100, "inputs": [
            {"name": "A", "distribution": "uniform", "min": 1, "max": 2},
            {"name": "B", "constant": 1}]})");
        scenario.formula = formula;
        RunOptions options;
        options.threads = 2;
        const RunResult run = SimulateMarginals(scenario, UserMarginals(scenario), options);
        if (message.isEmpty())
            QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        else
            QVERIFY2(run.error.startsWith(message), qPrintable(run.error));
    }

    // The formula is an expression over the inputs: nothing in it keeps a value from one
    // iteration to the next, so a seed gives the same bytes with one thread or two. What
    // could keep one (an assignment, a list of expressions) or hide a part (a control
    // character) is refused when the scenario is read.
    void formulaGivesTheSameResultWithAnyThreads_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("assignment in a list") << "B=B+A, B"
                                              << "test: formula, position 2: \"=\" assigns a value";
        QTest::newRow("compound assignment") << "B += A"
                                             << "test: formula, position 3: \"+=\"";
        QTest::newRow("list of expressions") << "A, A*3"
                                             << "test: formula, position 2: \",\" "
                                                "outside a function's arguments";
        QTest::newRow("control character") << QStringLiteral("A\u0000*1000")
                                           << "test: formula, position 2: control character U+0000";
        QTest::newRow("conditional") << "A > 0.5 ? A * 2 : B - A"
                                     << "";
        QTest::newRow("functions") << "min(A, 0.5) ^ 2 + max(A, B, 0.25) + sqrt(A) * exp(-A)"
                                   << "";
        QTest::newRow("comparisons") << "(A <= 0.25) + (A >= 0.75) * 2 - (A == B) + (A != B)"
                                     << "";
    }
    void formulaGivesTheSameResultWithAnyThreads()
    {
        QFETCH(QString, formula);
        QFETCH(QString, refusal);
        QJsonObject top{
            {"schema", 1},
            {"formula", formula},
            {"iterations", 30000},
            {"seed", 1},
            {"inputs",
             QJsonArray{
                 QJsonObject{{"name", "A"}, {"distribution", "uniform"}, {"min", 0}, {"max", 1}},
                 QJsonObject{{"name", "B"}, {"constant", 0}}}}};
        const QByteArray json = QJsonDocument(top).toJson();
        if (!refusal.isEmpty()) {
            try {
                Parse(json);
                QFAIL("not refused");
            } catch (const VeltraError& error) {
                QVERIFY2(error.message().startsWith(refusal), qPrintable(error.message()));
            }
            return;
        }
        const Scenario scenario = Parse(json);
        QByteArray first;
        for (int threads : {1, 2, 2}) {
            RunOptions options;
            options.threads = threads;
            const QByteArray output = SimulationJson(RunScenario(scenario, options));
            QVERIFY2(!output.contains("\"error\""), output.constData());
            if (first.isEmpty())
                first = output;
            QCOMPARE(output, first);
        }
    }

    // A distribution the numerical library cannot compute stops the run with the input's
    // name; it never ends the program from a worker thread.
    void uncomputableInputNamesTheInput()
    {
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "A + D",
            "iterations": 64, "sampling": "random", "inputs": [
            {"name": "A", "distribution": "uniform", "min": 1, "max": 2},
            {"name": "D", "distribution": "beta", "a": 4.4e40, "b": 3}]})");
        RunOptions options;
        options.threads = 2;
        const RunResult run = SimulateMarginals(scenario, UserMarginals(scenario), options);
        QVERIFY2(run.error.startsWith(QStringLiteral(
                     "D: its distribution cannot be computed with these parameters in iteration")),
                 qPrintable(run.error));
    }

    // The reason a result holds no numbers: empty while one run produced a result, else
    // the first run's error.
    void noResultNamesTheFirstFailure_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        QTest::newRow("every group divides by zero")
            << QByteArray(R"j({"schema": 1, "formula": "BW / (C - C)", "iterations": 100,
                "ages": [2, 5], "inputs": [
                {"name": "BW", "parameter": 1001, "fit": "best"}, {"name": "C", "constant": 2}]})j")
            << "no age group produced a result; group 2: formula, position 4: division by zero "
               "in iteration 1 (BW = ";
        QTest::newRow("some groups divide by zero")
            << QByteArray(R"j({"schema": 1, "formula": "1 / (min(BW, 30) - 30)",
                "iterations": 100, "ages": [1, 15], "inputs": [
                {"name": "BW", "parameter": 1001, "fit": "best"}]})j")
            << "";
        QTest::newRow("one run without age groups")
            << QByteArray(R"j({"schema": 1, "formula": "A / (A - A)", "iterations": 10,
                "inputs": [{"name": "A", "distribution": "uniform", "min": 1, "max": 2}]})j")
            << "the run produced no result: formula, position 3: division by zero in iteration 1";
        QTest::newRow("no group covered")
            << QByteArray(R"j({"schema": 1, "formula": "BW + IR", "iterations": 10,
                "ages": [1], "inputs": [
                {"name": "BW", "parameter": 1001, "fit": "best"},
                {"name": "IR", "parameter": 1004, "fit": "empirical"}]})j")
            << "no age group produced a result; group 1: IR: ID 1004 has no age group for age 0.5";
    }
    void noResultNamesTheFirstFailure()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        RunOptions options;
        options.databaseDir = QStringLiteral(VELTRA_SAMPLE_DIR);
        const SimulationResult result = RunScenario(Parse(json), options);
        const QString actual = NoResultReason(result);
        if (reason.isEmpty()) {
            QVERIFY2(actual.isEmpty(), qPrintable(actual));
            // The infants' body weights stay below 30 kg, the adults' do not.
            QVERIFY2(result.runs.at(0).error.isEmpty(), qPrintable(result.runs.at(0).error));
            QVERIFY(result.runs.at(1).error.contains(QStringLiteral("division by zero")));
        } else {
            QVERIFY2(actual.startsWith(reason), qPrintable(actual));
        }
    }

    // The bounds are checked before anything is sampled, the same by --check and a run:
    // the iterations of all runs together, and the memory a run needs against the limit.
    void runsWithinTheBounds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("iterations"); // 0: the scenario's
        QTest::addColumn<qint64>("memoryLimit");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("checkLine");
        const qint64 GiB = qint64(1) << 30;
        QTest::newRow("64 inputs at 10^8 in 16 GiB")
            << Uniforms(64, 100'000'000) << qint64(0) << 16 * GiB
            << "not enough memory for 100000000 iterations: a run needs about 26.4 GiB (284 "
               "bytes per iteration), the memory limit is 16.0 GiB"
            << "";
        QTest::newRow("random sampling and a correlated pair")
            << Uniforms(3, 1'000'000,
                        R"(, "sampling": "random", "correlations": [{"a": "A0", "b": "A1",
                           "rank": 0.5}])")
            << qint64(0) << GiB << ""
            << "1000000 iterations per run, 1000000 in all; memory: about 72.5 MiB per run (76 "
               "bytes per iteration)";
        QTest::newRow("at the memory limit")
            << Uniforms(1, 1024) << qint64(0) << qint64(32768) << ""
            << "1024 iterations per run, 1024 in all; memory: about 32.0 KiB per run (32 bytes "
               "per iteration)";
        QTest::newRow("over the memory limit")
            << Uniforms(1, 1024) << qint64(0) << qint64(30000)
            << "not enough memory for 1024 iterations: a run needs about 32.0 KiB (32 bytes per "
               "iteration), the memory limit is 29.3 KiB"
            << "";
        const QByteArray ages = R"({"schema": 1, "formula": "BW", "iterations": 100000000, @
            "inputs": [{"name": "BW", "parameter": 1001}]})";
        QTest::newRow("15 age groups of 10^8")
            << QByteArray(ages).replace("@", "") << qint64(0) << 16 * GiB
            << "iterations: 15 runs of 100000000 iterations are 1500000000 iterations in all; "
               "at most 1000000000 in all"
            << "";
        const QByteArray tenGroups = QByteArray(ages).replace("@", R"("ages": [1, 2, 3, 4, 5, 6,
            7, 8, 9, 10],)");
        QTest::newRow("10 age groups of 10^8")
            << tenGroups << qint64(0) << 16 * GiB << ""
            << "100000000 iterations per run, 1000000000 in all; memory: about 3.0 GiB per run "
               "(32 bytes per iteration)";
        QTest::newRow("10 age groups of one iteration more")
            << tenGroups << qint64(100'000'001) << 16 * GiB
            << "iterations: 10 runs of 100000001 iterations are 1000000010 iterations in all; "
               "at most 1000000000 in all"
            << "";
    }
    void runsWithinTheBounds()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, iterations);
        QFETCH(qint64, memoryLimit);
        QFETCH(QString, message);
        QFETCH(QString, checkLine);
        const Scenario scenario = Parse(json);
        RunOptions options;
        options.databaseDir = QStringLiteral(VELTRA_SAMPLE_DIR);
        if (iterations > 0)
            options.iterations = iterations;
        options.memoryLimit = memoryLimit;
        if (message.isEmpty()) {
            QCOMPARE(CheckScenario(scenario, options).last(), checkLine);
            return;
        }
        for (const bool run : {false, true}) {
            try {
                if (run)
                    RunScenario(scenario, options);
                else
                    CheckScenario(scenario, options);
                QFAIL("no error");
            } catch (const VeltraError& error) {
                QCOMPARE(error.message(), message);
            }
        }
    }

    // An allocation that fails within a run, where the estimate fitted but the memory at
    // hand does not, is reported in words. The address space is limited to a little more
    // than the process holds, so the run's first array of 10^8 ranks (400 MB) cannot be
    // had; the limit is also the one UsableMemory reports.
    void failedAllocationIsNotEnoughMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves more address space than the limit leaves");
#endif
        const qint64 inUse = AddressSpaceInUse();
        QVERIFY(inUse > 0);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
        rlimit low = saved;
        low.rlim_cur = rlim_t(inUse + (qint64(256) << 20));
        QCOMPARE(setrlimit(RLIMIT_AS, &low), 0);
        const MemoryLimit usable = UsableMemory();
        RunOptions options;
        options.memoryLimit = std::numeric_limits<qint64>::max(); // past the estimate
        QString message;
        try {
            RunScenario(Parse(Uniforms(4, 100'000'000)), options);
        } catch (const VeltraError& error) {
            message = error.message();
        }
        QCOMPARE(setrlimit(RLIMIT_AS, &saved), 0);
        QCOMPARE(usable.bytes, qint64(low.rlim_cur));
        QCOMPARE(usable.source, QStringLiteral("the address-space limit (ulimit -v)"));
        QCOMPARE(message, QStringLiteral("not enough memory for the run: 100000000 iterations "
                                         "need about 4.1 GiB"));
    }

    void cancelStopsTheRun()
    {
        const Scenario scenario = Parse(R"({"schema": 1, "formula": "A",
            "iterations": 1000000, "inputs": [
            {"name": "A", "distribution": "uniform", "min": 1, "max": 2}]})");
        std::atomic<bool> cancel{false};
        QList<double> shares;
        RunOptions options;
        options.cancel = &cancel;
        options.progress = [&](double share) {
            shares << share;
            if (share > 0.1)
                cancel = true;
        };
        const SimulationResult result = RunScenario(scenario, options);
        QVERIFY(result.cancelled);
        QVERIFY(result.runs.isEmpty());
        QVERIFY(!shares.isEmpty() && shares.last() < 0.5);
    }
};

QTEST_GUILESS_MAIN(SimulationTest)
#include "Simulation_test.moc"
