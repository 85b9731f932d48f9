"""Match statistics on game pairs: score, Elo with its error margin and the sequential
probability ratio test, all from the pentanomial counts.

A game pair is one opening played twice with the colours swapped. Its result for the first
engine is 0, 1/2, 1, 3/2 or 2 points; the counts of the five are the pentanomial counts
[LL, LD, DD/WL, WD, WW]. Pairs are treated as the independent trials: the two games of a pair
share an opening, so their results are correlated, and counting games as independent would
misstate the variance (usually overstate it, as a lopsided opening tends to give one win and
one loss, not two of either).
"""

import math

# Score of one pair per game, for the pentanomial classes in order LL, LD, DD/WL, WD, WW.
PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)
Z95 = 1.959963984540054  # two-sided 95% quantile of the normal distribution


def expected_score(elo):
    """Expected score per game of a side `elo` logistic Elo points stronger."""
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def elo_of_score(score):
    """Logistic Elo difference of a per-game score in (0, 1); +-inf at the ends."""
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / score - 1.0)


def pair_mean_variance(ptnml):
    """Mean per-game score and its variance per pair from pentanomial counts, or None
    without pairs. The variance is that of one pair's per-game score (pair points / 2)."""
    pairs = sum(ptnml)
    if pairs == 0:
        return None
    mean = sum(n * x for n, x in zip(ptnml, PAIR_SCORES)) / pairs
    variance = sum(n * (x - mean) ** 2 for n, x in zip(ptnml, PAIR_SCORES)) / pairs
    return mean, variance


def elo_estimate(ptnml):
    """(Elo, margin) from pentanomial counts: the Elo of the mean score, and half the width
    of the 95% interval of the mean score (normal, with the variance per pair) carried over
    to Elo. The margin is inf when the interval reaches a score of 0 or 1, and while every
    pair fell in one class (no spread yet to measure it by); None without pairs."""
    stats = pair_mean_variance(ptnml)
    if stats is None:
        return None
    mean, variance = stats
    elo = elo_of_score(mean) + 0.0  # no "-0.0"
    pairs = sum(ptnml)
    half = Z95 * math.sqrt(variance / pairs)
    low, high = mean - half, mean + half
    if variance <= 0.0 or low <= 0.0 or high >= 1.0:
        return elo, math.inf
    return elo, (elo_of_score(high) - elo_of_score(low)) / 2.0


def llr(ptnml, elo0, elo1):
    """Log-likelihood ratio of H1 (Elo = elo1) against H0 (Elo = elo0), Elo in logistic units.

    The generalised SPRT replaces the unknown distribution of pair results by the normal
    law of its mean. With N pairs, sample mean s and sample variance v per pair (both per
    game), the mean of N pairs is near normal with variance v/N, so the log-likelihood of a
    true mean m is  -N (s - m)^2 / (2 v) + const.  The hypotheses fix the mean at the
    expected scores s0 = E(elo0) and s1 = E(elo1), and the ratio of the two likelihoods is

        LLR = N / (2 v) * ((s - s0)^2 - (s - s1)^2)
            = N (s1 - s0) (2 s - s0 - s1) / (2 v).

    It grows with N at the rate (s1 - s0)(2 s - s0 - s1)/(2 v): positive when s lies nearer
    s1, negative when nearer s0.

    When every pair so far fell in one class (say, a much stronger engine won them all), v is
    0 and the formula divides by it. Half a pair is then added to each class (the Jeffreys
    prior of the five-class law) for this ratio: a one-sided run still decides, after some
    twenty-odd such pairs for bounds 5 Elo apart rather than after one.
    """
    stats = pair_mean_variance(ptnml)
    if stats is None:
        return 0.0
    if stats[1] <= 0.0:
        ptnml = [n + 0.5 for n in ptnml]
        stats = pair_mean_variance(ptnml)
    mean, variance = stats
    s0, s1 = expected_score(elo0), expected_score(elo1)
    return sum(ptnml) / (2.0 * variance) * ((mean - s0) ** 2 - (mean - s1) ** 2)


def sprt_bounds(alpha, beta):
    """(lower, upper) LLR bounds: accept H0 at or below lower, H1 at or above upper."""
    return math.log(beta / (1.0 - alpha)), math.log((1.0 - beta) / alpha)


def sprt_decision(ptnml, elo0, elo1, alpha, beta):
    """'H0', 'H1' or None (go on), with the LLR: (decision, llr)."""
    value = llr(ptnml, elo0, elo1)
    lower, upper = sprt_bounds(alpha, beta)
    if value >= upper:
        return "H1", value
    if value <= lower:
        return "H0", value
    return None, value


def pair_class(points):
    """Pentanomial class index of a pair in which the first engine scored `points` (0..2)."""
    return int(round(points * 2))
