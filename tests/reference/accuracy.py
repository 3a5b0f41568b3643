"""How far the double-precision results are from the exact values of their own definitions.

The independent implementation in insol_reference.py gives the library's bits (the golden tables
check that, bit for bit). This script evaluates the same definitions with mpmath at 40 digits,
from the same double inputs (the coefficient file's terms as read, the 15-digit pi of the run),
and prints the largest difference of each result over a sweep of its inputs:

- the orbital elements at every thousand years from -1000 to 1000 kyr;
- the Sun's true longitude on every day of the year at 21 epochs;
- the daily insolation and day length at every degree of latitude and every 5 degrees of true
  longitude at 21 epochs, each in the case that the double computation chose (the case is part
  of the definition; a value at a case boundary differs by the jump between the cases).

The figures are quoted in the public headers as each function's accuracy. Usage:
    accuracy.py INSOL.IN     (about a minute)
"""

import math
import sys

import mpmath as mp

import insol_reference as ref

mp.mp.dps = 40
PI = mp.mpf(ref.PI)
D = PI / 180


def series_elements(series, t):
    eccentricity_terms, obliquity_terms, precession_terms = series
    t = mp.mpf(t)
    s = mp.fsum(mp.mpf(a) * mp.sin(mp.mpf(b) * t + mp.mpf(c)) for a, b, c in eccentricity_terms)
    c_ = mp.fsum(mp.mpf(a) * mp.cos(mp.mpf(b) * t + mp.mpf(c)) for a, b, c in eccentricity_terms)
    e = mp.sqrt(s * s + c_ * c_)
    angle = mp.atan2(s, c_) / D
    p = t * mp.mpf(50.439273) + mp.fsum(
        mp.mpf(a) * mp.sin(mp.mpf(b) * t + mp.mpf(c)) for a, b, c in precession_terms)
    perihelion = (p / 3600 + mp.mpf(3.392506) + angle) % 360
    obliquity = mp.mpf(23.320556) + mp.fsum(
        mp.cos(mp.mpf(b) * t + mp.mpf(c)) * mp.mpf(a) / 3600 for a, b, c in obliquity_terms)
    return e, perihelion, obliquity


def true_longitude(month, day, e, p):
    e, p = mp.mpf(e), mp.mpf(p)
    omega = p * D
    e2 = e * e
    beta = mp.sqrt(1 - e2)
    s = (mp.sin(omega) * (e / 2 + e2 * e / 8) * (beta + 1)
         - mp.sin(2 * omega) * (e2 / 4) * (beta + mp.mpf(1) / 2)
         + (e2 * e / 8) * (beta + mp.mpf(1) / 3) * mp.sin(3 * omega))
    n = ref.day_number(month, day)
    mean_longitude = 2 * s / D + (n - 80) * mp.mpf(360) / mp.mpf("365.25")
    m = (mean_longitude - p) * D
    e3 = e2 * e
    v = (m + mp.sin(m) * (2 * e - e3 / 4) + mp.sin(2 * m) * (e * mp.mpf(5) / 4) * e
         + mp.sin(3 * m) * e3 * mp.mpf(13) / 12)
    return v / D + p


def daily(case, e, p, sin_obliquity, tls, phi):
    e, p, se = mp.mpf(e), mp.mpf(p), mp.mpf(sin_obliquity)
    phi_r = mp.mpf(phi) * D
    rho = (1 - e * e) / (e * mp.cos((mp.mpf(tls) - p) * D) + 1)
    s = mp.mpf(1367) / PI / rho ** 2
    sin_delta = mp.sin(mp.mpf(tls) * D) * se
    delta = mp.asin(sin_delta)
    a = sin_delta * mp.sin(phi_r)
    b = mp.cos(delta) * mp.cos(phi_r)
    if case == "pole at an equinox" or case == "polar night":
        return mp.mpf(0), mp.mpf(0)
    if case == "equinox":
        return s * mp.cos(phi_r), mp.mpf(12)
    if case == "equator":
        return s * mp.cos(delta), mp.mpf(12)
    if case == "polar day":
        return s * a * PI, mp.mpf(24)
    x = max(mp.mpf(-1), min(mp.mpf(1), -a / b))
    h = mp.acos(x)
    return (h * a + b * mp.sin(h)) * s, h * 24 / PI


def main(path):
    series = ref.read_coefficients(path)
    worst = {"eccentricity": 0.0, "perihelion": 0.0, "obliquity": 0.0, "true longitude": 0.0,
             "insolation": 0.0, "day length": 0.0}
    for k in range(-1000, 1001):
        got = ref.orbital_elements(series, 1000.0 * k)
        e, perihelion, obliquity = series_elements(series, 1000.0 * k)
        worst["eccentricity"] = max(worst["eccentricity"], abs(got["eccentricity"] - e))
        turn = abs(got["perihelionLongitude"] - perihelion)
        worst["perihelion"] = max(worst["perihelion"], min(turn, 360 - turn))
        worst["obliquity"] = max(worst["obliquity"], abs(got["obliquity"] - obliquity))
    for k in range(-1000, 1001, 100):
        orbit = ref.orbital_elements(series, 1000.0 * k)
        e, p, se = orbit["eccentricity"], orbit["perihelionPlus180"], orbit["sinObliquity"]
        for month, length in enumerate(ref.MONTH_LENGTHS, start=1):
            for day in range(1, length + 1):
                got = ref.true_longitude(month, day, e, p)
                worst["true longitude"] = max(worst["true longitude"],
                                              abs(got - true_longitude(month, day, e, p)))
        for phi in range(-90, 91):
            for tls in range(0, 360, 5):
                case, w, h = ref.daily_insolation(e, p, se, float(tls), float(phi))
                exact_w, exact_h = daily(case, e, p, se, tls, phi)
                worst["insolation"] = max(worst["insolation"], abs(w - exact_w))
                worst["day length"] = max(worst["day length"], abs(h - exact_h))
    units = {"eccentricity": "", "perihelion": " degrees", "obliquity": " degrees",
             "true longitude": " degrees", "insolation": " W/m2", "day length": " hours"}
    for name, value in worst.items():
        print(f"{name}: largest difference {float(value):.2g}{units[name]}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    main(sys.argv[1])
