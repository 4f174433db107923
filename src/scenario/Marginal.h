// The distribution an input is drawn from, as a quantile function of a uniform number:
// a constant, a user distribution, a database fit or the piecewise linear distribution
// through a group's observed minimum, percentiles and maximum, optionally truncated.
#pragma once

#include "convert/Distributions.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace veltra {

struct ScenarioInput;

/// A quantile function tabulated once and interpolated: y = log(Q(u) - lower) over
/// t = logit(u) on an even grid, as cubic Hermite pieces with the exact slopes from the
/// density, so the interpolant is monotone where Q is and meets Q at every node. Outside
/// the grid (u below about 1e-11 or above 1 - 1e-11) the exact function is called.
class QuantileTable
{
public:
    /// quantile(u) and density(x) of the distribution; lower is its lower bound (the
    /// location q of a GF fit). step is the grid spacing in logit units.
    QuantileTable(const std::function<double(double)>& quantile,
                  const std::function<double(double)>& density, double lower,
                  double step = 1.0 / 64);
    double quantile(double u) const;

    static constexpr double Reach = 25; ///< the grid covers logit(u) in [-Reach, Reach]

private:
    std::function<double(double)> m_exact;
    double m_lower;
    double m_step;
    // Per node: the logit of its level, log(Q - lower) and its derivative in the logit.
    std::vector<double> m_t, m_y, m_slope;
};

class Marginal
{
public:
    enum class Kind
    {
        Constant,
        Uniform,
        Triangular,
        Beta, ///< also PERT, on [min, max]
        Normal,
        Lognormal,
        Gamma,
        Weibull,
        Fit, ///< a GF-line fit (database or user "generalf")
        Empirical
    };

    static Marginal Constant(double value);
    /// A user distribution of an input; throws VeltraError naming the input when the
    /// truncation leaves no probability.
    static Marginal FromUserInput(const ScenarioInput& input);
    static Marginal FromFit(const GfFit& fit);
    /// Piecewise linear through (level, value) points, levels rising from 0 to 1.
    static Marginal Empirical(QList<std::pair<double, double>> points);

    /// Limits the distribution to [low, high]; throws VeltraError (message without the
    /// input's name) when no probability lies there. A range above the median is drawn
    /// through the upper tail's probabilities, so it keeps the precision of its mirror
    /// image below the median (for the families with a complementary quantile).
    void truncate(double low, double high);
    /// Builds the interpolation table of a GF or gamma distribution; later quantile calls
    /// use it. Other kinds have a fast quantile already and stay as they are.
    void tabulate();

    Kind kind() const { return m_kind; }
    bool isConstant() const { return m_kind == Kind::Constant; }
    /// The u-quantile, u in (0, 1).
    double quantile(double u) const;
    /// P(X <= x) of the untruncated distribution.
    double cdf(double x) const;
    /// P(X > x) of the untruncated distribution, computed without 1 - cdf(x), so it keeps
    /// its precision far in the upper tail; NaN for a fit and an empirical distribution.
    double complementCdf(double x) const;
    /// The quantile without table and truncation (the reference of the table); NaN where
    /// the numerical library cannot compute it. Never throws.
    double exactQuantile(double u) const;
    /// The value x with P(X > x) = v, without table and truncation: the u-quantile at
    /// u = 1 - v, with the precision of v kept; NaN where it cannot be computed and for a
    /// fit and an empirical distribution. Never throws.
    double complementQuantile(double v) const;
    /// A short description: "lognormal(meanlog = 3.4, sdlog = 0.92)", "GeneralF fit ...".
    QString description() const;
    /// The fit a Fit marginal draws from; nullptr for the other kinds.
    const GfFit* fit() const { return m_fit ? &m_fit->fit() : nullptr; }
    /// The (level, value) points of an Empirical marginal, values lifted so they never
    /// fall; empty for the other kinds.
    QList<std::pair<double, double>> empiricalPoints() const;

private:
    double exactQuantileUnguarded(double u) const;
    double complementQuantileUnguarded(double v) const;
    bool hasComplement() const;
    void scaleBounds();
    double density(double x) const;

    Kind m_kind = Kind::Constant;
    double m_a = 0, m_b = 0, m_c = 0, m_d = 0; // the parameters of the kind
    // The bounds of a uniform, triangular or PERT beyond 2^500 are kept as m_a, m_b (and
    // the mode m_c) times 2^-m_exponent, so their range and the products of ranges stay
    // finite; a power of two scales exactly.
    int m_exponent = 0;
    std::optional<FitDistribution> m_fit;
    std::vector<double> m_levels, m_values; // empirical points
    std::shared_ptr<const QuantileTable> m_table;
    // Truncation: the bounds, and their levels as P(X <= bound) or, for a range above the
    // median (m_upperTail), as P(X > bound).
    bool m_truncated = false;
    bool m_upperTail = false;
    double m_low = 0, m_high = 0;
    double m_uLow = 0, m_uHigh = 1;
    double m_vLow = 1, m_vHigh = 0;
    QString m_description;
};

} // namespace veltra
