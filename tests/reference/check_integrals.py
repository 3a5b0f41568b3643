#!/usr/bin/python3
"""insol-grid's quantities over the year against a high-precision evaluation of their definitions
(integrals_reference.py, mpmath at 20 digits): calendar-month and interval means and durations,
the annual mean, the energy and days above thresholds and the caloric half-years, at an eccentric
epoch and today, at latitudes from pole to pole that include the equator and the poles within the
daily formula's tolerance and both sides of the polar circles, over intervals that cross polar
day and night. Every value must lie within 1e-10 relative (1e-9 W m-2, or its energy over the
year, for values near 0) of the reference. Runs in a temporary folder.

Usage: check_integrals.py INSOL_GRID INSOL.IN
"""
import csv
import os
import subprocess
import sys
import tempfile

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import integrals_reference as reference  # noqa: E402

EPOCHS = "-115:0:115"
LATITUDES = "-90,-66.6,0.00005,12,65,66.55,66.6,80,89.99995,90"
BETWEEN = "60:100,170:200,350:380"
THRESHOLDS = ("100", "300")
GIGAJOULES = mp.mpf(86400) / 10 ** 9  # per W m-2 day


def main():
    grid, coefficients = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    worst = {}

    def compare(what, value, expected, floor):
        error = abs(mp.mpf(value) - expected) / max(abs(expected), floor)
        worst[what] = max(worst.get(what, 0), float(error))
        assert error <= 1e-10, (what, value, float(expected), float(error))

    with tempfile.TemporaryDirectory() as folder:
        def rows(*arguments):
            output = subprocess.run([grid, "--coefficients", coefficients, "--epochs", EPOCHS,
                                     *arguments], cwd=folder, check=True, capture_output=True,
                                    text=True).stdout
            return list(csv.DictReader(output.splitlines()))

        orbits = {}
        for row in rows("--elements"):
            orbits[row["epoch_kyr"]] = reference.Orbit(
                row["eccentricity"], mp.mpf(row["perihelion_longitude_deg"]) + 180,
                row["obliquity_deg"])
        year = ["--latitudes", LATITUDES]
        watts = mp.mpf("1e-9")
        joules = watts * reference.YEAR * GIGAJOULES
        for row in rows(*year, "--quantity", "annual"):
            orbit, phi = orbits[row["epoch_kyr"]], row["latitude_deg"]
            compare("annual mean", row["annual_mean_insolation_w_m2"],
                    orbit.energy(0, 360, phi) / reference.YEAR, watts)
        for intervals in (["--months", "calendar"], ["--between", BETWEEN]):
            for row in rows(*year, "--quantity", "mean", *intervals):
                orbit, phi = orbits[row["epoch_kyr"]], row["latitude_deg"]
                a = mp.mpf(row["start_true_longitude_deg"])
                b = mp.mpf(row["end_true_longitude_deg"])
                days = orbit.days(a, b, phi)
                compare("durations", row["duration_days"], days, 1)
                compare("interval means", row["mean_insolation_w_m2"],
                        orbit.energy(a, b, phi) / days, watts)
        for threshold in THRESHOLDS:
            for row in rows(*year, "--quantity", "threshold", "--threshold", threshold):
                orbit, phi = orbits[row["epoch_kyr"]], row["latitude_deg"]
                days, energy = orbit.above(phi, mp.mpf(threshold))
                compare("days above", row["days_above"], days, 1)
                compare("energy above", row["energy_above_gj_m2"], energy * GIGAJOULES, joules)
        for row in rows(*year, "--quantity", "caloric"):
            orbit, phi = orbits[row["epoch_kyr"]], row["latitude_deg"]
            guess = mp.mpf(row["threshold_w_m2"])
            tau, summer, winter = orbit.caloric(phi, guess if guess > 0 else 1)
            compare("caloric threshold", row["threshold_w_m2"], tau, watts)
            compare("caloric summer", row["caloric_summer_gj_m2"], summer * GIGAJOULES, joules)
            compare("caloric winter", row["caloric_winter_gj_m2"], winter * GIGAJOULES, joules)
    for what, error in worst.items():
        print(f"{what}: within {error:.1e} of the reference")


if __name__ == "__main__":
    main()
