#!/usr/bin/python3
"""The 2001 x 181 x 12 grid through the Python module insol against numpy_grid.py's computation
of the same formulas (its file output left out), fastest of five runs each, side by side.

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


def fastest(work, runs=5):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - start)
    return best, result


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


tables = insol.load_coefficients(COEFFICIENTS)
numpy_time, reference = fastest(with_numpy)
cores = min(os.cpu_count() or 1, 256)
print(f"numpy: {numpy_time * 1000:.0f} ms")
one = None
for threads in sorted({1, 2, 4, 8, cores}):
    seconds, values = fastest(lambda: with_grid(threads))
    assert np.max(np.abs(values - reference)) < 1e-9
    one = one or seconds
    print(f"insol.grid, {threads:2d} threads: {seconds * 1000:6.1f} ms  numpy / insol "
          f"{numpy_time / seconds:5.2f}  per thread {one / seconds / threads:.2f}")
for threads in (1, cores):
    seconds, values = fastest(lambda: with_broadcast(threads))
    assert np.max(np.abs(values - reference)) < 1e-9
    print(f"insol.daily_insolation broadcast, {threads:2d} threads: {seconds * 1000:6.1f} ms  "
          f"numpy / insol {numpy_time / seconds:5.2f}")
print("targets: numpy / insol >= 2 on one thread, >= 10 on every core; per thread >= 0.7 up to 8")
