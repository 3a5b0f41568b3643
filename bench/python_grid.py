#!/usr/bin/python3
"""The 2001 x 181 x 12 grid through the Python module insol against numpy_grid.py's computation
of the same formulas (its file output left out), the fastest of interleaved rounds, side by side.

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
        return numpy_grid.insolation(e, x, obl, LONGITUDES, LATITUDES)[0]


def with_grid(threads):
    return insol.grid(latitude=LATITUDES, true_longitude=LONGITUDES, epoch_kyr=EPOCHS,
                      coefficients=tables, threads=threads).insolation.values


def with_broadcast(threads):
    return insol.daily_insolation(LATITUDES[None, :, None], LONGITUDES[None, None, :],
                                  EPOCHS[:, None, None], coefficients=tables, threads=threads)[0]


def with_points(points, threads):
    latitude, longitude, epoch = points
    return insol.daily_insolation(latitude, longitude, epoch, coefficients=tables,
                                  threads=threads)[0]


def with_numpy_points(points):
    latitude, longitude, epoch = points
    terms = numpy_grid.read_terms(COEFFICIENTS)
    e, x, _, obl = numpy_grid.elements(terms, 1000.0 * epoch)
    with np.errstate(invalid="ignore", divide="ignore"):
        return numpy_grid.insolation_at(e, x, obl, longitude, latitude)[0]


def interleaved(works, rounds):
    """The fastest time of each work over `rounds` rounds, each round running every work once in
    turn (so that the machine's load falls on all of them alike), and each work's last result."""
    best = {name: float("inf") for name in works}
    results = {}
    for _ in range(rounds):
        for name, work in works.items():
            start = time.perf_counter()
            results[name] = work()
            best[name] = min(best[name], time.perf_counter() - start)
    return best, results


tables = insol.load_coefficients(COEFFICIENTS)
cores = min(os.cpu_count() or 1, 256)
counts = sorted({1, 2, 4, 8, cores})
works = {"numpy": with_numpy}
for threads in counts:
    works[("grid", threads)] = lambda threads=threads: with_grid(threads)
    works[("broadcast", threads)] = lambda threads=threads: with_broadcast(threads)
best, results = interleaved(works, rounds=7)
for name, values in results.items():
    assert np.max(np.abs(values - results["numpy"])) < 1e-9, name
print(f"the broadcast 2001 x 181 x 12 grid, fastest of 7 interleaved rounds; numpy: "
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
works = {"numpy": lambda: with_numpy_points(random)}
for threads in (1, cores):
    works[threads] = lambda threads=threads: with_points(random, threads)
best, results = interleaved(works, rounds=5)
print(f"200,000 random points, fastest of 5 interleaved rounds; numpy: "
      f"{best['numpy'] * 1000:.0f} ms")
for threads in (1, cores):
    assert np.max(np.abs(results[threads] - results["numpy"])) < 1e-9
    print(f"insol.daily_insolation, random points, {threads:2d} threads: "
          f"{best[threads] * 1000:6.1f} ms  numpy / insol {best['numpy'] / best[threads]:5.2f}")
print("targets: numpy / insol >= 1.5 on one thread, >= 8 on every core; per thread >= 0.7 up "
      "to 8")
