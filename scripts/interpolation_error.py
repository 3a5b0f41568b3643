#!/usr/bin/env python3
"""How far an orbit table's interpolation strays from the series between its rows.

Writes the series' elements every STEP thousand years over -1000 to 1000 kyr (with the Python
module, as insol-grid --elements writes them), reads them back as an orbit table, and compares
each interpolation with the series at the midpoints between the rows: the orbital elements, the
daily insolation at 65N at the June solstice and the annual mean at 65N. Prints the root-mean-
square and the largest errors over all midpoints, and the largest away from nearly circular
orbits (both neighbouring rows with e >= 0.01) and from the table's first and last 10 kyr: where
the orbit passes close to a circle the eccentricity, a distance from zero, has a sharp minimum
and the longitude of perihelion turns fast, which neither interpolation follows between coarse
rows; and a natural spline's free ends bend least.

Usage: PYTHONPATH=build/python /usr/bin/python3 scripts/interpolation_error.py [STEP ...]
(default: 1 and 2 kyr)
"""
import os
import sys
import tempfile

import numpy as np

import insol

coefficients = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "INSOL.IN")


def table_every(step, folder):
    epochs = np.arange(-1000, 1000 + step / 2, step)
    elements = insol.orbital_elements(epochs, coefficients=coefficients)
    path = os.path.join(folder, f"every-{step}-kyr.csv")
    with open(path, "w", encoding="ascii") as file:
        file.write("epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,"
                   "obliquity_deg\n")
        for i, t in enumerate(epochs):
            file.write(f"{t:g},{elements['eccentricity'][i]!r},"
                       f"{elements['perihelion_longitude'][i]!r},"
                       f"{elements['precession_parameter'][i]!r},{elements['obliquity'][i]!r}\n")
    return epochs, elements, path


def quantities(source):
    def values(epochs):
        elements = insol.orbital_elements(epochs, **source)
        daily, _ = insol.daily_insolation(65.0, 90.0, epochs, **source)
        annual = insol.annual_mean_insolation(65.0, epochs, **source)
        return [elements["eccentricity"], elements["obliquity"],
                elements["perihelion_longitude"], elements["precession_parameter"], daily, annual]
    return values


labels = ["eccentricity", "obliquity (degrees)", "longitude of perihelion (degrees)",
          "precession parameter", "daily insolation, 65N, June solstice (W/m2)",
          "annual mean insolation, 65N (W/m2)"]

steps = [float(s) for s in sys.argv[1:]] or [1.0, 2.0]
with tempfile.TemporaryDirectory() as folder:
    for step in steps:
        epochs, elements, path = table_every(step, folder)
        middles = epochs[:-1] + step / 2
        e = elements["eccentricity"]
        away = (np.minimum(e[:-1], e[1:]) >= 0.01) & (middles > -990) & (middles < 990)
        series = quantities(dict(coefficients=coefficients))(middles)
        linear = quantities(dict(orbit_table=path, interpolation="linear"))(middles)
        cubic = quantities(dict(orbit_table=path, interpolation="cubic"))(middles)
        print(f"\nA table every {step:g} kyr: errors at its {len(middles)} midpoints "
              f"({away.sum()} away from nearly circular orbits and the ends)")
        print(f"{'':45}{'rms':>20}{'largest':>20}{'largest away':>20}")
        print(f"{'':45}" + f"{'linear':>10}{'cubic':>10}" * 3)
        for k, label in enumerate(labels):
            cells = []
            for kind in (linear, cubic):
                d = np.abs(kind[k] - series[k])
                if "perihelion" in label:
                    d = np.minimum(d, 360.0 - d)
                cells.append(d)
            row = [np.sqrt(np.mean(cells[0] ** 2)), np.sqrt(np.mean(cells[1] ** 2)),
                   cells[0].max(), cells[1].max(), cells[0][away].max(), cells[1][away].max()]
            print(f"{label:45}" + "".join(f"{x:10.2g}" for x in row))
