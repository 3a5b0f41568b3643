#!/usr/bin/python3
"""The 2001 x 181 x 12 grid through the Python module insol against numpy_grid.py's computation
of the same formulas (its file output left out), the fastest of interleaved rounds, side by side;
random points; and the calendar months' means against numpy's average of the 365 daily values of
each month.

Usage: PYTHONPATH=build/python bench/python_grid.py [INSOL.IN]
"""
import importlib.util
import os
import sys
import time

import numpy as np

import insol

HERE = os.path.dirname(os.path.abspath(__file__))
COEFFICIENTS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "data", "INSOL.IN")

found = importlib.util.spec_from_file_location("numpy_grid", os.path.join(HERE, "numpy_grid.py"))
numpy_grid = importlib.util.module_from_spec(found)
found.loader.exec_module(numpy_grid)

EPOCHS = np.arange(-1000, 1001)
LATITUDES = np.arange(-90.0, 90.5, 1.0)
LONGITUDES = np.arange(0.0, 330.5, 30.0)


def with_numpy():
    terms = numpy_grid.read_terms(COEFFICIENTS)
    e, x, _, obl = numpy_grid.elements(terms, 1000.0 * EPOCHS)
    with np.errstate(invalid="ignore", divide="ignore"):
        return numpy_grid.insolation(e, x, obl, LONGITUDES, LATITUDES)


def with_grid(threads):
    return insol.grid(latitude=LATITUDES, true_longitude=LONGITUDES, epoch_kyr=EPOCHS,
                      coefficients=tables, threads=threads)


def with_broadcast(threads):
    return insol.daily_insolation(LATITUDES[None, :, None], LONGITUDES[None, None, :],
                                  EPOCHS[:, None, None], coefficients=tables, threads=threads)


def with_points(points, threads):
    latitude, longitude, epoch = points
    return insol.daily_insolation(latitude, longitude, epoch, coefficients=tables,
                                  threads=threads)


def with_numpy_points(points):
    latitude, longitude, epoch = points
    terms = numpy_grid.read_terms(COEFFICIENTS)
    e, x, _, obl = numpy_grid.elements(terms, 1000.0 * epoch)
    with np.errstate(invalid="ignore", divide="ignore"):
        return numpy_grid.insolation_at(e, x, obl, longitude, latitude)


def interleaved(works, rounds, check):
    """The fastest time of each work over `rounds` rounds, each round running every work once in
    turn (so that the machine's load falls on all of them alike). The time is the call's, as a
    caller that keeps its results sees it: each whole result (both arrays of the daily insolation
    and the day's length, a whole dataset) is given to `check(name, result)` and dropped after the
    clock has stopped, and before the next work runs, so that no work runs beside the hundreds of
    megabytes of the others' results."""
    best = {name: float("inf") for name in works}
    for _ in range(rounds):
        for name, work in works.items():
            start = time.perf_counter()
            result = work()
            best[name] = min(best[name], time.perf_counter() - start)
            check(name, result)
            del result
    return best


tables = insol.load_coefficients(COEFFICIENTS)
cores = min(os.cpu_count() or 1, 256)
counts = sorted({1, 2, 4, 8, cores})


def insolation_of(result):
    """The daily insolation in a work's result: a dataset's, or the first of the arrays."""
    return result.insolation.values if hasattr(result, "insolation") else result[0]


reference = insolation_of(with_numpy())


def near_reference(name, result):
    assert np.max(np.abs(insolation_of(result) - reference)) < 1e-9, name


works = {"numpy": with_numpy}
for threads in counts:
    works[("grid", threads)] = lambda threads=threads: with_grid(threads)
    works[("broadcast", threads)] = lambda threads=threads: with_broadcast(threads)
best = interleaved(works, rounds=15, check=near_reference)
del reference
print(f"the broadcast 2001 x 181 x 12 grid, fastest of 15 interleaved rounds; numpy: "
      f"{best['numpy'] * 1000:.0f} ms")
for kind, label in (("grid", "insol.grid"), ("broadcast", "insol.daily_insolation broadcast")):
    for threads in counts:
        seconds = best[(kind, threads)]
        print(f"{label}, {threads:2d} threads: {seconds * 1000:6.1f} ms  numpy / insol "
              f"{best['numpy'] / seconds:5.2f}  per thread "
              f"{best[(kind, 1)] / seconds / threads:.2f}")

# Random points, one epoch, latitude and longitude each: nothing is shared between them.
generator = np.random.default_rng(1)
random = (generator.uniform(-90, 90, 200_000), generator.uniform(0, 360, 200_000),
          generator.uniform(-1000, 1000, 200_000))
# The orbit of each point alone (its series' exact sines and cosines) bounds what any exact
# computation of these points can reach on one thread.
works = {"numpy": lambda: with_numpy_points(random),
         "orbits": lambda: insol.orbital_elements(random[2], coefficients=tables, threads=1)}
for threads in (1, cores):
    works[threads] = lambda threads=threads: with_points(random, threads)
reference = insolation_of(with_numpy_points(random))


def points_near_reference(name, result):
    if name != "orbits":
        assert np.max(np.abs(insolation_of(result) - reference)) < 1e-9, name


best = interleaved(works, rounds=5, check=points_near_reference)
print(f"200,000 random points, fastest of 5 interleaved rounds; numpy: "
      f"{best['numpy'] * 1000:.0f} ms")
for threads in (1, cores):
    print(f"insol.daily_insolation, random points, {threads:2d} threads: "
          f"{best[threads] * 1000:6.1f} ms  numpy / insol {best['numpy'] / best[threads]:5.2f}")
print(f"insol.orbital_elements alone at the same epochs, 1 thread: {best['orbits'] * 1000:6.1f} ms"
      f"  numpy / orbits {best['numpy'] / best['orbits']:5.2f} (their share of the points' time)")
print("targets: numpy / insol >= 1.5 on one thread, >= 8 on every core; per thread >= 0.7 up "
      "to 8")

# Monthly means: the exact time means over each calendar month against what a numpy user writes,
# the average of the month's daily values (each at the start of its day, by the date rule), over
# 201 epochs (every 10 kyr) x 181 latitudes on one thread.
MONTH_LENGTHS = np.array([31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31])
MONTH_EPOCHS = np.arange(-1000, 1001, 10)


def date_rule_longitudes(e, x, days):
    """The true longitude of each day of the year (1 to 365) for each orbit, degrees."""
    d = numpy_grid.D
    P = (x + 180.0)[:, None]
    e = e[:, None]
    omega, e2 = P * d, e * e
    beta = np.sqrt(1.0 - e2)
    s = (np.sin(omega) * ((e * 0.5 + e2 * e * 0.125) * (beta + 1.0))
         - np.sin(2 * omega) * ((e2 * 0.25) * (beta + 0.5))
         + (e2 * e * 0.125) * (beta + 1.0 / 3.0) * np.sin(3 * omega))
    M = ((2 * s / d + (days[None, :] - 80.0) * 0.9856262833675564) - P) * d
    v = (M + np.sin(M) * (2 * e - e2 * e * 0.25) + np.sin(2 * M) * (1.25 * e2)
         + np.sin(3 * M) * (e2 * e * (13.0 / 12.0)))
    return v / d + P


def numpy_months():
    terms = numpy_grid.read_terms(COEFFICIENTS)
    e, x, _, obl = numpy_grid.elements(terms, 1000.0 * MONTH_EPOCHS)
    longitudes = date_rule_longitudes(e, x, np.arange(1.0, 366.0))
    with np.errstate(invalid="ignore", divide="ignore"):
        daily = numpy_grid.insolation_at(e[:, None, None], x[:, None, None], obl[:, None, None],
                                         longitudes[:, None, :], LATITUDES[None, :, None])[0]
    starts = np.concatenate(([0], np.cumsum(MONTH_LENGTHS)[:-1]))
    return np.add.reduceat(daily, starts, axis=2) / MONTH_LENGTHS


def insol_months():
    return insol.grid(latitude=LATITUDES, epoch_kyr=MONTH_EPOCHS, quantity="mean",
                      months="calendar", coefficients=tables, threads=1)


gap = np.nanmax(np.abs(numpy_months() - insol_months().insolation.values))
best = interleaved({"numpy": numpy_months, "insol": insol_months}, rounds=5,
                   check=lambda name, values: None)
print(f"calendar-month means, 201 epochs x 181 latitudes, one thread, fastest of 5: numpy's "
      f"average of daily values {best['numpy'] * 1000:.0f} ms, insol.grid's time means "
      f"{best['insol'] * 1000:.0f} ms; numpy / insol {best['numpy'] / best['insol']:.2f} "
      f"(target > 1); the average misses the time mean by up to {gap:.1f} W/m2")
