#!/usr/bin/env python3
"""The capability analysis computed independently, for the tests to check every figure against.

Reads {"values": [...], "lo": ..., "hi": ...} on standard input (null for a row without a number) and
writes the figures as one JSON object; a figure that cannot be computed is left out. Uses numpy,
scipy.stats and statsmodels (Debian: python3-numpy, python3-scipy, python3-statsmodels) and exits 77
when one of them is missing.

The p-value of the Anderson-Darling test is statsmodels' normal_ad, which implements D'Agostino and
Stephens' (1986, Table 4.9) approximation; A-squared is scipy.stats.anderson's.
"""

import itertools
import json
import math
import sys

try:
    import numpy as np
    from scipy import stats
    from statsmodels.stats.diagnostic import normal_ad
except ImportError as missing:
    print(missing, file=sys.stderr)
    sys.exit(77)

MIN_BINS, MAX_BINS, CURVE_POINTS, RUN = 5, 50, 201, 9


def bin_count(x):
    q75, q25 = np.percentile(x, [75, 25])
    if q75 > q25:
        return "fd", len(np.histogram_bin_edges(x, bins="fd")) - 1
    return "sturges", int(math.ceil(math.log2(len(x)) + 1))


def long_runs(x, centre):
    marks, start = [], 0
    for side, group in itertools.groupby(np.sign(x - centre)):
        length = len(list(group))
        if side != 0 and length >= RUN:
            marks.extend(range(start + RUN - 1, start + length))
        start += length
    return marks


def figures(raw, lo, hi):
    x = np.array([v for v in raw if v is not None], dtype=float)
    n = len(x)
    out = {"n": n, "skipped": len(raw) - n}
    if n == 0:
        return out
    mean = float(np.mean(x))
    out.update(mean=mean, min=float(x.min()), max=float(x.max()), range=float(x.max() - x.min()))
    limits = lo <= hi
    if limits:
        out.update(below=int(np.sum(x < lo)), above=int(np.sum(x > hi)),
                   inside=int(np.sum((x >= lo) & (x <= hi))))
        out["observedOut"] = out["below"] + out["above"]
    if n < 2:
        return out
    s = float(np.std(x, ddof=1))
    out["sigmaOverall"] = s
    if x.max() == x.min():
        return out
    mr = np.abs(np.diff(x))
    mrbar = float(mr.mean())
    sw = mrbar / 1.128
    out["sigmaWithin"] = sw
    if limits:
        out.update(cp=(hi - lo) / (6 * s), cpk=min(hi - mean, mean - lo) / (3 * s),
                   cpWithin=(hi - lo) / (6 * sw), cpkWithin=min(hi - mean, mean - lo) / (3 * sw),
                   ppmBelow=float(stats.norm.cdf(lo, mean, s)) * 1e6,
                   ppmAbove=float(stats.norm.sf(hi, mean, s)) * 1e6)
        out["ppmTotal"] = out["ppmBelow"] + out["ppmAbove"]

    rule, bins = bin_count(x)
    bins = min(max(bins, MIN_BINS), MAX_BINS)
    edges = np.linspace(x.min(), x.max(), bins + 1)
    width = (x.max() - x.min()) / bins
    curve_x = np.linspace(min(edges[0], mean - 4 * s), max(edges[-1], mean + 4 * s), CURVE_POINTS)
    out.update(rule=rule, edges=edges.tolist(), counts=np.histogram(x, edges)[0].tolist(),
               curveX=curve_x.tolist(), curveY=(stats.norm.pdf(curve_x, mean, s) * n * width).tolist())

    upper, lower = mean + 3 * sw, mean - 3 * sw
    out.update(upper=upper, lower=lower, rangeCentre=mrbar, rangeUpper=3.267 * mrbar,
               beyond=np.nonzero((x > upper) | (x < lower))[0].tolist(),
               rangesBeyond=(np.nonzero(mr > 3.267 * mrbar)[0] + 1).tolist(),
               runs=long_runs(x, mean))

    if n >= 8:
        a2 = float(stats.anderson(x, dist="norm").statistic)
        _, p = normal_ad(x)
        out.update(a2=a2, a2Adjusted=a2 * (1 + 0.75 / n + 2.25 / n ** 2), p=float(p))
    return out


def main():
    data = json.load(sys.stdin)
    json.dump(figures(data["values"], data["lo"], data["hi"]), sys.stdout)


if __name__ == "__main__":
    main()
