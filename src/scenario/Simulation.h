// The Monte Carlo run of a scenario: its database inputs resolved age group by age
// group, the inputs sampled (Latin hypercube or plain random) from one seeded,
// counter-based generator, rank correlations imposed by Iman-Conover, the formula
// evaluated on worker threads and the output summarised.
//
// Reproducibility: every uniform number is a pure function of (seed, input, stream,
// index), so a run gives the same numbers, byte for byte, for any number of threads and
// on any machine; blocks only decide which thread does the work.
#pragma once

#include "scenario/Marginal.h"
#include "scenario/Scenario.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>

namespace veltra {

/// The output percentiles of every run, as levels.
inline const QList<double> SimulationLevels{0.01, 0.05, 0.10,  0.25, 0.50, 0.75,
                                            0.90, 0.95, 0.975, 0.99, 0.999};

struct RunOptions
{
    /// Override the scenario's iterations and seed (the CLI's --iterations, --seed).
    std::optional<qint64> iterations;
    std::optional<quint64> seed;
    /// Worker threads (1 to 64); the numbers do not depend on it.
    int threads = 1;
    /// The database folder of the parameter rows.
    QString databaseDir;
    /// Called on the calling thread with the share done (0 to 1).
    std::function<void(double)> progress;
    /// Set from anywhere to stop the run; the result then says it was cancelled.
    const std::atomic<bool>* cancel = nullptr;
    /// The memory a run may take, in bytes; none: what UsableMemory finds.
    std::optional<qint64> memoryLimit;
};

/// The memory the program may use and what sets it.
struct MemoryLimit
{
    qint64 bytes = 0;
    QString source; ///< "physical memory", "the address-space limit (ulimit -v)", ...
};

/// The machine's physical memory (_SC_PHYS_PAGES times the page size), or the process's
/// address-space or data limit (ulimit -v, ulimit -d) where that is lower. Not the memory
/// free at the moment: that changes with every other program and with the caches the
/// system gives back on demand, so a scenario would be accepted or refused by the moment.
MemoryLimit UsableMemory();

/// The memory one run of the scenario takes at its peak, in bytes, for the given
/// iterations: per iteration 4 bytes for the rank of each input that is not a constant
/// (12 with random sampling, which also keeps the sorted levels), 8 for the output, and
/// the larger of the summary's 20 (ranking the output) and, with correlations, the
/// Iman-Conover step's 24 plus 4 per correlated input. Runs follow one another, so this is
/// also the peak of the whole scenario (the results kept are of fixed size).
qint64 RunMemoryBytes(const Scenario& scenario, qint64 iterations);

/// A number of bytes as people read it: "812 bytes", "45.8 MiB", "26.5 GiB".
QString ByteSize(qint64 bytes);

/// Throws VeltraError when `runs` runs of the scenario with the options' iterations (the
/// scenario's when none) cannot be made: more than Scenario::MaxTotalIterations iterations
/// in all, or a run whose RunMemoryBytes exceeds the memory limit (the options' or
/// UsableMemory), naming the estimate and the limit.
void CheckRunBounds(const Scenario& scenario, qsizetype runs, const RunOptions& options);

/// The confidence of the distribution-free intervals of a run's percentiles.
inline constexpr double IntervalConfidence = 0.95;

/// A distribution-free interval of a percentile between two order statistics. A bound
/// the iterations are too few for is open: its rank is 0 and its value NaN.
struct OrderInterval
{
    double level = 0; ///< the percentile level it holds (0.95, 0.99)
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
    qint64 lowRank = 0, highRank = 0; ///< 1-based order statistics; 0 for an open bound

    bool lowOpen() const { return lowRank == 0; }
    bool highOpen() const { return highRank == 0; }
};

/// Where a database input of a run draws from: its parameter row and age group.
struct InputOrigin
{
    qint64 parameterId = 0;
    QString variable;   ///< the row's Variable
    QString title;      ///< the first line of its Info text
    QString dataSource; ///< the row's DataSource
    QString dataFile;   ///< the row's DataFile
    int group = 0;      ///< the data file's row (1-based)
    QString caption;    ///< the group's caption
    double ageMin = std::numeric_limits<double>::quiet_NaN();
    double ageMax = std::numeric_limits<double>::quiet_NaN();
};

/// One run: the scenario for one lead age group, or for the whole scenario when it has
/// no age-following database input.
struct RunResult
{
    std::optional<int> group; ///< the lead input's group number (1-based)
    QString caption;          ///< the lead group's caption ("Group:3 Age: 6 - 10")
    double ageMin = std::numeric_limits<double>::quiet_NaN();
    double ageMax = std::numeric_limits<double>::quiet_NaN();
    /// Not empty when the run could not be made ("IR has no age group for age 85").
    QString error;
    qint64 n = 0;
    double mean = 0;
    double sd = 0;
    QList<double> percentiles;      ///< at SimulationLevels
    QList<OrderInterval> intervals; ///< 95 % intervals of P95 and P99
    /// Spearman rank correlation of each non-constant input with the output.
    QList<std::pair<QString, double>> sensitivity;
    /// The rank correlations the inputs of each scenario pair reached.
    QList<ScenarioCorrelation> achieved;
    /// Per input, what it was drawn from: "BW: ID 1001 group 3, GeneralF(...)".
    QStringList sources;
    /// Per input: its parameter row and group; none for constants and user distributions
    /// (and for every input of a run that could not be made).
    QList<std::optional<InputOrigin>> origins;
    double seconds = 0;
    /// The output's distribution function as (value, level) points at the levels 0,
    /// 1/200, ..., 1 (the minimum, percentiles, the maximum): a fixed size, whatever the
    /// number of iterations.
    QList<std::pair<double, double>> distribution;
    /// A histogram of the output between its P00.5 and P99.5: the first bin's lower
    /// edge, the bins' width and the count of each bin (values outside are not counted).
    double histogramLow = 0;
    double histogramWidth = 0;
    QList<qint64> histogram;
};

struct SimulationResult
{
    Scenario scenario; ///< as run: with the iterations and seed used
    QList<RunResult> runs;
    bool cancelled = false;
};

/// Why the result holds no numbers: empty when at least one run produced a result;
/// otherwise "no age group produced a result; group 3: <that run's error>" (or "the run
/// produced no result: ..." for a scenario of one run), naming the first run's error.
QString NoResultReason(const SimulationResult& result);

/// One run as planned before sampling: the lead group and each input's distribution.
struct PlannedRun
{
    std::optional<int> group;
    QString caption;
    double ageMin = std::numeric_limits<double>::quiet_NaN();
    double ageMax = std::numeric_limits<double>::quiet_NaN();
    /// Not empty when the run cannot be made; marginals, sources and origins are then empty.
    QString error;
    QList<Marginal> marginals; ///< in the order of scenario.inputs
    QStringList sources;
    /// Per input: its parameter row and group; none for constants and user distributions.
    QList<std::optional<InputOrigin>> origins;
};

/// The runs of the scenario with every database input resolved from the database folder:
/// one per lead age group, or one run when no database input follows the age. Throws
/// VeltraError for a fault of the whole scenario (a parameter row or data file that
/// cannot be read, a fixed group that does not exist); a fault of one age group becomes
/// that run's error.
QList<PlannedRun> PlanScenario(const Scenario& scenario, const QString& databaseDir);

/// Runs the scenario. Throws VeltraError for a fault of the whole scenario (the formula,
/// the correlations, a parameter row that cannot be read, CheckRunBounds, an allocation
/// that fails: "not enough memory for ..."); a fault of one age group becomes that run's
/// error and the other groups still run.
SimulationResult RunScenario(const Scenario& scenario, const RunOptions& options);

/// Why the scenario's rank correlations cannot be imposed ("the pair B, C makes the
/// correlation matrix not positive definite"); empty when they can. The correlations
/// must name inputs of the scenario.
QString CorrelationMatrixFault(const Scenario& scenario);

/// Everything RunScenario checks before it samples, without sampling: the database
/// inputs resolved for every lead group, the formula compiled and evaluated at the
/// inputs' medians, the correlation matrix, CheckRunBounds. Returns the lines `simulate
/// --check` prints (with the iterations in all and the memory estimate); throws
/// VeltraError at the first fault. The options give the database folder, the iterations
/// and the memory limit; their seed, threads and callbacks are not used.
QStringList CheckScenario(const Scenario& scenario, const RunOptions& options);
/// CheckScenario with the scenario's own iterations and the machine's memory.
QStringList CheckScenario(const Scenario& scenario, const QString& databaseDir);

/// The sampling and summary of one run with the inputs' distributions given, in the
/// order of scenario.inputs (the core of RunScenario; used directly by tests and
/// benchmarks). Returns a result with `error` set when the formula gives a value that
/// is not finite.
RunResult SimulateMarginals(const Scenario& scenario, const QList<Marginal>& marginals,
                            const RunOptions& options);

/// The ranks of the order statistics X(l) <= X(u) of n values whose interval holds the
/// level-quantile q with at least the given confidence, with no assumption on the
/// distribution. With B ~ Binomial(n, level), the count of values below q,
/// P(X(l) <= q <= X(u)) = P(l <= B <= u - 1); each side is kept to (1 - confidence) / 2:
/// l is the largest rank with P(B <= l - 1) <= (1 - confidence) / 2 and u the smallest
/// with P(B >= u) <= (1 - confidence) / 2. A rank below 1 or above n leaves that bound
/// open (rank 0); the interval then holds q from the other bound on with at least
/// 1 - (1 - confidence) / 2. The values are NaN: the caller reads them from its sorted
/// values. The draws are taken as independent; for Latin hypercube samples, which
/// spread more evenly, the interval is conservative.
OrderInterval OrderStatisticRanks(qint64 n, double level, double confidence = IntervalConfidence);

/// The uniform number (0 < u < 1) of the generator at (seed, stream, index): SplitMix64
/// applied to a counter, the stream's key itself mixed from the seed.
double CounterUniform(quint64 seed, quint64 stream, quint64 index);

} // namespace veltra
