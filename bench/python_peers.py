#!/usr/bin/python3
"""The Python module against its strongest peer, numpy written as well as numpy allows
(numpy_strong.py: each part on its smallest axis, cached blocks, in place), in one run:

- the daily insolation broadcast over epoch x true longitude x latitude, 4.3 million points
  (2001 x 12 x 181) and 10 million (2301 x 24 x 181): numpy / the module on one thread, and
  numpy (one thread: numpy has no other) / the module on every core (threads=0); and the naive
  numpy of numpy_grid.py / the strong numpy, the ratio that separates the two peers;
- 200,000 random points of 2,001 distinct epochs, one thread: numpy (the distinct epochs' orbits
  by np.unique, then the points) / the module, and the module on the points as they come / the
  module on the same points sorted by epoch;
- instantaneous_insolation and insolation_at_utc at 100 instants broadcast over 2,000 places, one
  thread (numpy takes the instants' true longitudes at universal times from the module: 100
  values).

Each figure is measured in interleaved pairs, A then B, again and again, after one run of each
that is not timed (and whose values are checked against each other): the load of the shared
machine falls on both alike. The table gives each side's fastest time and the minimum and median
of the pairs' ratios A / B. The header names the CPU's vector flags, numpy's version and the
features its dispatch enabled, and the cores.

With --fast, and if the module's functions take fast=, the figures of the module with
fast=True follow (their values' largest difference from the exact ones beside them); without the
keyword they are skipped, and the run says so.

Usage: PYTHONPATH=build/python /usr/bin/python3 bench/python_peers.py --coefficients data/INSOL.IN
       [--pairs 15] [--fast]
"""
import argparse
import importlib.util
import inspect
import os
import statistics
import time

import numpy as np

import insol

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name):
    found = importlib.util.spec_from_file_location(name, os.path.join(HERE, name + ".py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


strong = load("numpy_strong")
naive = strong.numpy_grid


def machine():
    """Lines naming the CPU, its vector flags, numpy and the cores."""
    model, flags = "?", set()
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            key, _, value = line.partition(":")
            if key.strip() == "model name":
                model = value.strip()
            elif key.strip() == "flags":
                flags = set(value.split())
    from numpy.core._multiarray_umath import __cpu_features__

    enabled = [name for name, on in __cpu_features__.items() if on]
    return [f"CPU: {model}; avx2 {'yes' if 'avx2' in flags else 'no'}, "
            f"avx512f {'yes' if 'avx512f' in flags else 'no'}",
            f"cores: {os.cpu_count()} (this process may run on {len(os.sched_getaffinity(0))})",
            f"numpy {np.__version__}, enabled CPU features: {' '.join(enabled)}"]


def interleaved(a, b, pairs):
    """(fastest A, fastest B, min A/B, median A/B) over `pairs` pairs, A then B; each result
    dropped after its clock has stopped, before the next run."""
    times = {a: [], b: []}
    for _ in range(pairs):
        for work in (a, b):
            start = time.perf_counter()
            result = work()
            times[work].append(time.perf_counter() - start)
            del result
    ratios = [x / y for x, y in zip(times[a], times[b])]
    return min(times[a]), min(times[b]), min(ratios), statistics.median(ratios)


def insolation_of(result):
    return result["insolation"] if isinstance(result, dict) else result[0]


def largest_gap(a, b, b_order=None):
    """The largest difference of the insolations of a and b (b's points in the order b_order of
    a's, if given)."""
    theirs = insolation_of(b())
    if b_order is not None:
        theirs = theirs[np.argsort(b_order)]
    return float(np.max(np.abs(insolation_of(a()) - theirs)))


class Table:
    def __init__(self, pairs):
        self.pairs = pairs
        print(f"{'A / B':58} {'points':>10} {'A ms':>8} {'B ms':>8} {'min':>6} {'median':>6}"
              f"  {'|A-B| W/m2':>10}")

    def row(self, label, points, a, b, tolerance=strong.INSOLATION_TOLERANCE, b_order=None):
        """Times a against b; the first run of each is not timed, and their insolations must
        agree to `tolerance` (None: the largest difference is shown, not held)."""
        gap = largest_gap(a, b, b_order)
        if tolerance is not None and not gap <= tolerance:
            raise SystemExit(f"{label}: the two differ by {gap:.3g} W/m2")
        best_a, best_b, low, middle = interleaved(a, b, self.pairs)
        print(f"{label:58} {points:>10,} {best_a * 1e3:8.1f} {best_b * 1e3:8.1f} {low:6.2f} "
              f"{middle:6.2f}  {gap:10.1e}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--coefficients", required=True, help="the coefficient file INSOL.IN")
    parser.add_argument("--pairs", type=int, default=15, help="interleaved pairs per figure")
    parser.add_argument("--fast", action="store_true",
                        help="also the module with fast=True, where its functions take it")
    options = parser.parse_args()
    terms = strong.read_terms(options.coefficients)
    tables = insol.load_coefficients(options.coefficients)
    for line in machine():
        print(line)
    print(f"{options.pairs} interleaved pairs per figure; times are the fastest of each side")
    if options.fast:
        for function in (insol.daily_insolation, insol.instantaneous_insolation,
                         insol.insolation_at_utc):
            if "fast" not in inspect.signature(function).parameters:
                print(f"--fast: insol.{function.__name__} takes no fast= keyword; its fast "
                      "figures are skipped")
    table = Table(options.pairs)

    def modes(function):
        """The module's modes to time `function` in: (suffix, keywords), exact then fast."""
        chosen = [("", {})]
        if options.fast and "fast" in inspect.signature(function).parameters:
            chosen.append((" fast", {"fast": True}))
        return chosen

    latitudes = np.arange(-90.0, 90.5, 1.0)
    grids = {"4.3 M": (np.arange(0.0, 330.5, 30.0), np.arange(-1000.0, 1001.0)),
             "10 M": (np.arange(0.0, 345.5, 15.0), np.linspace(-1000.0, 1000.0, 2301))}

    def numpy_grid(tls, epochs):
        return lambda: strong.daily_grid(terms, latitudes, tls, epochs)

    def module_grid(tls, epochs, threads, keywords):
        return lambda: insol.daily_insolation(latitudes[None, None, :], tls[None, :, None],
                                              epochs[:, None, None], coefficients=tables,
                                              threads=threads, **keywords)

    def naive_grid(tls, epochs):
        def run():
            e, x, _, obl = naive.elements(terms, 1000.0 * epochs)
            with np.errstate(invalid="ignore", divide="ignore"):
                return naive.insolation_at(e[:, None, None], x[:, None, None],
                                           obl[:, None, None], tls[None, :, None],
                                           latitudes[None, None, :])
        return run

    tls, epochs = grids["4.3 M"]
    count = tls.size * epochs.size * latitudes.size
    table.row("grid, naive numpy / strong numpy", count, naive_grid(tls, epochs),
              numpy_grid(tls, epochs), tolerance=1e-9)
    for suffix, keywords in modes(insol.daily_insolation):
        tolerance = None if keywords else strong.INSOLATION_TOLERANCE
        for threads, who in ((1, "1 thread"), (0, "all cores")):
            for name, (tls, epochs) in grids.items():
                count = tls.size * epochs.size * latitudes.size
                table.row(f"grid {name}, strong numpy / module{suffix}, {who}", count,
                          numpy_grid(tls, epochs), module_grid(tls, epochs, threads, keywords),
                          tolerance)

    # Random points: every epoch of -1000 to 1000 about a hundred times, in random order.
    generator = np.random.default_rng(1)
    n = 200_000
    epochs = generator.permutation(np.resize(np.arange(-1000.0, 1001.0), n))
    points = (generator.uniform(-90.0, 90.0, n), generator.uniform(0.0, 360.0, n), epochs)
    order = np.argsort(epochs, kind="stable")
    in_order = tuple(np.ascontiguousarray(p[order]) for p in points)

    def module_points(chosen, keywords):
        return lambda: insol.daily_insolation(*chosen, coefficients=tables, **keywords)

    for suffix, keywords in modes(insol.daily_insolation):
        tolerance = None if keywords else strong.INSOLATION_TOLERANCE
        table.row(f"random points, strong numpy / module{suffix}, 1 thread", n,
                  lambda: strong.daily_points(terms, *points), module_points(points, keywords),
                  tolerance)
        table.row(f"random points, module{suffix} as they come / sorted by epoch", n,
                  module_points(points, keywords), module_points(in_order, keywords),
                  b_order=order)

    # Instants broadcast over places, at the present orbit.
    places = (generator.uniform(-90.0, 90.0, 2000), generator.uniform(-180.0, 180.0, 2000))
    lam, angle = generator.uniform(0.0, 360.0, 100), generator.uniform(-180.0, 180.0, 100)
    month, day = generator.integers(1, 13, 100), generator.integers(1, 29, 100)
    utc = generator.uniform(0.0, 24.0, 100)

    def numpy_utc():
        longitudes = strong.utc_longitudes(insol, tables, month, day, utc, 0.0)
        return strong.at_utc(terms, places[0], places[1], utc, longitudes, 0.0)

    for suffix, keywords in modes(insol.instantaneous_insolation):
        tolerance = None if keywords else strong.INSOLATION_TOLERANCE
        table.row(f"instantaneous_insolation, strong numpy / module{suffix}", 200_000,
                  lambda: strong.instantaneous(terms, places[0], lam, angle, 0.0),
                  lambda keywords=keywords: insol.instantaneous_insolation(
                      places[0][:, None], lam, angle, 0.0, coefficients=tables, **keywords),
                  tolerance)
    for suffix, keywords in modes(insol.insolation_at_utc):
        tolerance = None if keywords else strong.INSOLATION_TOLERANCE
        table.row(f"insolation_at_utc, strong numpy / module{suffix}", 200_000, numpy_utc,
                  lambda keywords=keywords: insol.insolation_at_utc(
                      places[0][:, None], places[1][:, None], month, day, utc, 0.0,
                      coefficients=tables, **keywords), tolerance)


if __name__ == "__main__":
    main()
