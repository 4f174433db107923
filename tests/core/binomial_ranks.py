"""The order statistics of a distribution-free interval of a percentile, computed with
scipy's binomial distribution as an independent reference for the program's own ranks.

Reads a JSON list of cases on stdin, each {"n", "level", "confidence"}. With
B ~ Binomial(n, level), the count of the n values below the level-quantile q, the
interval X(l) <= q <= X(u) holds with P(l <= B <= u - 1); each side may miss with at
most (1 - confidence) / 2:
  l is the largest rank with P(B <= l - 1) <= (1 - confidence) / 2, None below 1;
  u is the smallest rank with P(B >= u) <= (1 - confidence) / 2, None above n.
Writes a JSON list with, per case, "low_rank", "high_rank" (null for an open bound) and
"coverage", P(l <= B <= u - 1) with an open bound reaching to the end.
"""
import json
import sys

import numpy
import scipy.stats


def ranks(n, level, confidence):
    tail = (1 - confidence) / 2
    count = scipy.stats.binom(n, level)
    j = numpy.arange(0, n + 1)
    cdf = count.cdf(j)
    below = j[cdf <= tail]
    low = int(below.max()) + 1 if below.size else None
    # P(B >= u) = P(B > u - 1) = sf(u - 1).
    sf = count.sf(j)
    within = j[sf <= tail]
    high = int(within.min()) + 1
    high = high if high <= n else None
    covered = 1.0 - (count.cdf(low - 1) if low else 0.0) - (count.sf(high - 1) if high else 0.0)
    return {"low_rank": low, "high_rank": high, "coverage": covered}


def main():
    cases = json.load(sys.stdin)
    json.dump([ranks(c["n"], c["level"], c["confidence"]) for c in cases], sys.stdout)


if __name__ == "__main__":
    main()
