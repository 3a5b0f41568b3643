#!/usr/bin/python3
"""The grid of insol-grid as a user of numpy would write it: the same formulas, vectorised over
epochs, latitudes and true longitudes, written to the same NetCDF layout with netCDF4.

Usage: numpy_grid.py [--strong] INSOL.IN OUTPUT.nc [REFERENCE.nc]
Computes 2001 epochs (-1000 to 1000 kyr) x 181 latitudes (-90 to 90) x 12 longitudes (0 to 330)
and prints the seconds it took; with REFERENCE.nc (written by insol-grid for the same grid) it
also checks that every value agrees to 1e-9. With --strong the values are those of
numpy_strong.py, numpy written as well as it allows, written to the same file.
"""
import os
import sys
import time

import numpy as np

PI = 3.14159265358979
D = PI / 180.0


def read_terms(path):
    """The three series of the coefficient file, by their fixed columns."""
    with open(path) as f:
        lines = f.read().split("\n")
    def field(line, a, b):
        text = line[a - 1:b].strip()
        return float(text) if text else 0.0
    ecc = [(field(l, 14, 24), field(l, 25, 44), field(l, 45, 64)) for l in lines[6:25]]
    obl = [(field(l, 8, 20), field(l, 23, 32), field(l, 35, 44)) for l in lines[25:72]]
    pre = [(field(l, 8, 20), field(l, 23, 32), field(l, 35, 44)) for l in lines[72:150]]
    arcsec = PI / 648000.0
    conv = lambda terms: (np.array([t[0] for t in terms]), np.array([t[1] for t in terms]) * arcsec,
                          np.array([t[2] for t in terms]) * D)
    return conv(ecc), conv(obl), conv(pre)


def elements(terms, t):
    (ea, er, ep), (oa, orate, op), (pa, pr, pp) = terms
    theta = er[None, :] * t[:, None] + ep[None, :]
    S = (ea * np.sin(theta)).sum(axis=1)
    C = (ea * np.cos(theta)).sum(axis=1)
    e = np.sqrt(S * S + C * C)
    with np.errstate(divide="ignore", invalid="ignore"):
        a = np.arctan(S / C)
    phi = np.where(np.abs(C) > 1e-8, np.where(C < 0, a + PI, np.where(S < 0, 2 * PI + a, a)),
                   np.where(S < 0, 1.5 * PI, np.where(S > 0, 0.5 * PI, 0.0)))
    P = t * 50.439273 + (pa * np.sin(pr[None, :] * t[:, None] + pp[None, :])).sum(axis=1)
    x = np.mod(P / 3600.0 + 3.392506 + phi / D, 360.0)
    obliquity = 23.320556 + (np.cos(orate[None, :] * t[:, None] + op[None, :]) * (oa / 3600.0)).sum(axis=1)
    return e, x, np.sin(D * x) * e, obliquity


def insolation(e, x, obliquity, tls, lat, solar=1367.0):
    """Over the grid epoch x latitude x true longitude."""
    return insolation_at(e[:, None, None], x[:, None, None], obliquity[:, None, None],
                         tls[None, None, :], lat[None, :, None], solar)


def insolation_at(e, x, obliquity, tls, phi, solar=1367.0):
    """At points: the arguments broadcast together."""
    P = x + 180.0
    sin_obl = np.sin(D * obliquity)
    rho = (1 - e * e) / (e * np.cos((tls - P) * D) + 1)
    S = (solar / PI) / rho / rho
    sd = np.sin(tls * D) * sin_obl
    cd = np.sqrt(1 - sd * sd)
    delta = np.arctan2(sd / cd, 1.0)
    ddeg = delta / D
    phir = phi * D
    A = sd * np.sin(phir)
    B = cd * np.cos(phir)
    aphi, adel = np.abs(phi), np.abs(ddeg)
    X = np.clip(-(A / B), -1.0, 1.0)
    H = np.arccos(X)
    general_w = ((H * A) + (B * np.sqrt(1 - X * X))) * S
    general_h = H * 24.0 / PI
    tol = 1e-4
    pole_eq = (np.abs(aphi - 90) <= tol) & (adel <= tol)
    equinox = adel <= tol
    equator = aphi <= tol
    polar = aphi > 90 - adel
    night = polar & (phi * ddeg < 0)
    day = polar & (phi * ddeg > 0)
    conditions = [pole_eq, equinox, equator, night, day]
    w = np.select(conditions, [0.0, S * np.cos(phir), S * np.cos(delta), 0.0, S * A * PI], general_w)
    h = np.select(conditions, [0.0, 12.0, 12.0, 0.0, 24.0], general_h)
    return w, h


def write(path, epochs, lat, tls, el, w, h):
    import netCDF4  # here, not at the top: the scripts that take these formulas need no netCDF4

    with netCDF4.Dataset(path, "w", format="NETCDF4") as ds:
        ds.createDimension("epoch", len(epochs))
        ds.createDimension("latitude", len(lat))
        ds.createDimension("longitude", len(tls))
        ds.createVariable("epoch", "i4", ("epoch",))[:] = epochs
        ds.createVariable("latitude", "f8", ("latitude",))[:] = lat
        ds.createVariable("longitude", "f8", ("longitude",))[:] = tls
        for name, values in zip(("eccentricity", "perihelion_longitude", "precession_parameter",
                                 "obliquity"), (el[0], el[1], el[2], el[3])):
            ds.createVariable(name, "f8", ("epoch",))[:] = values
        ds.createVariable("insolation", "f8", ("epoch", "latitude", "longitude"), contiguous=True)[:] = w
        ds.createVariable("day_length", "f8", ("epoch", "latitude", "longitude"), contiguous=True)[:] = h
        ds.solar_constant = 1367.0
    # Stored on disk before it counts as written, as insol-grid does: the same work on both sides.
    fd = os.open(path, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)


def strong_grid(terms, epochs, lat, tls):
    """The elements and the grid (epoch x latitude x longitude) as numpy_strong.py computes them."""
    import importlib.util
    found = importlib.util.spec_from_file_location(
        "numpy_strong", os.path.join(os.path.dirname(os.path.abspath(__file__)), "numpy_strong.py"))
    strong = importlib.util.module_from_spec(found)
    found.loader.exec_module(strong)
    orbits = strong.Orbits(terms, epochs)
    e, x = orbits.eccentricity, orbits.perihelion
    w, h = strong.daily_grid(terms, lat, tls, epochs)
    return (e, x, np.sin(D * x) * e, orbits.obliquity), w.transpose(0, 2, 1), h.transpose(0, 2, 1)


def main():
    import netCDF4  # before the clock starts, as when it was imported at the top

    strong = "--strong" in sys.argv
    arguments = [a for a in sys.argv if a != "--strong"]
    start = time.perf_counter()
    epochs = np.arange(-1000, 1001)
    lat = np.arange(-90.0, 90.0 + 0.5, 1.0)
    tls = np.arange(0.0, 330.0 + 0.5, 30.0)
    terms = read_terms(arguments[1])
    if strong:
        (e, x, pp, obl), w, h = strong_grid(terms, epochs.astype(np.float64), lat, tls)
    else:
        e, x, pp, obl = elements(terms, 1000.0 * epochs)
        with np.errstate(invalid="ignore", divide="ignore"):
            w, h = insolation(e, x, obl, tls, lat)
    write(arguments[2], epochs, lat, tls, (e, x, pp, obl), w, h)
    print(f"{time.perf_counter() - start:.3f}")
    if len(arguments) > 3:
        with netCDF4.Dataset(arguments[3]) as ref:
            for name, mine in (("insolation", w), ("day_length", h), ("eccentricity", e),
                               ("obliquity", obl)):
                theirs = ref[name][:]
                worst = float(np.max(np.abs(theirs - mine)))
                if not worst <= 1e-9:
                    sys.exit(f"{name} differs from the reference by {worst}")


if __name__ == "__main__":
    main()
