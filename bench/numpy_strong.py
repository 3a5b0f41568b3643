#!/usr/bin/python3
"""The daily insolation as a strong user of numpy writes it: the formulas of numpy_grid.py (those
of the library), with every part computed on the smallest axis it depends on, and the work over
points done in blocks that stay in the cache, in place.

- The orbit per epoch (the series summed term by term, in the library's order, since the
  precession sum of a million years is 5e10 arcseconds and its last bits move the perihelion);
  the Sun's distance and declination per epoch and true longitude; the latitude's sine and cosine
  per latitude.
- The special cases decided where they are known, not at every point: the equinox on the
  declinations, the equator and the poles on the latitudes; the polar day and night are the clamp
  of the sunset's cosine to [-1, 1], which the general formula already does (its limits there are
  the special values: H = 0 gives 0 W/m2 and 0 h, H = pi the full day).
- Over points, blocks of about BLOCK values, each step one ufunc written into a buffer kept from
  block to block (out=), so that no step allocates and every step reads what the last one left in
  the cache.

Its values agree with the module's to 1e-11 W/m2 (numpy's sines and the pi of the polar day
differ from the library's in the last bits), and its day lengths to 1e-9 h away from the polar
circles (next to them the inverse cosine of a cosine near 1 magnifies a last bit to 1e-8 rad).

Usage: PYTHONPATH=build/python numpy_strong.py INSOL.IN
computes a small grid, random points and instants with numpy and with the module, and exits with
an error if any value disagrees; bench/python_peers.py times them side by side.
"""
import importlib.util
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
_found = importlib.util.spec_from_file_location("numpy_grid", os.path.join(HERE, "numpy_grid.py"))
numpy_grid = importlib.util.module_from_spec(_found)
_found.loader.exec_module(numpy_grid)

PI = numpy_grid.PI
D = numpy_grid.D
TOL = 1e-4  # degrees: a latitude or declination this small counts as zero
BLOCK = 65536  # values per block over points, 512 KB a buffer: near the fastest here
read_terms = numpy_grid.read_terms

# Agreement with the module, checked by main() and by the tests.
INSOLATION_TOLERANCE = 1e-11  # W/m2
DAY_LENGTH_TOLERANCE = 1e-9  # hours, away from the polar circles
POLAR_MARGIN = 1e-6  # degrees of |latitude| from 90 - |declination| left out of that check


class Orbits:
    """The orbital elements at epochs (kyr): eccentricity, longitude of perihelion plus 180
    degrees, obliquity and its sine, each an array of the epochs' shape."""

    def __init__(self, terms, epoch_kyr):
        t = 1000.0 * np.asarray(epoch_kyr, dtype=np.float64)
        (ea, er, ep), (oa, orate, op), (pa, pr, pp) = terms
        S = _series(ea, er, ep, t, np.sin, 0.0)
        C = _series(ea, er, ep, t, np.cos, 0.0)
        self.eccentricity = np.sqrt(S * S + C * C)
        P = _series(pa, pr, pp, t, np.sin, t * 50.439273)
        unreduced = (P / 3600.0 + 3.392506) + _perihelion_angle(S, C) / D
        self.perihelion = _reduce(unreduced)
        self.perihelion_plus_180 = self.perihelion + 180.0
        self.obliquity = _series(oa / 3600.0, orate, op, t, np.cos, 23.320556)
        self.sin_obliquity = np.sin(D * self.obliquity)

    def take(self, index):
        """The orbits at `index` of these epochs (a gather over points)."""
        chosen = Orbits.__new__(Orbits)
        for name, values in vars(self).items():
            setattr(chosen, name, values[index])
        return chosen


def _series(amplitudes, rates, phases, t, function, start):
    """start + the sum of amplitude x function(rate t + phase) over the terms, added one term at
    a time in their order (as the library does), each term over every epoch at once."""
    theta = np.multiply.outer(rates, t)
    theta += phases.reshape(phases.shape + (1,) * t.ndim)
    function(theta, out=theta)
    total = np.array(start, dtype=np.float64) + np.zeros_like(t)
    for amplitude, row in zip(amplitudes, theta):
        total += amplitude * row
    return total


def _perihelion_angle(S, C):
    """The angle of the eccentricity vector, radians, from its sine and cosine sums."""
    with np.errstate(divide="ignore", invalid="ignore"):
        a = np.arctan(S / C)
    general = np.where(C < 0.0, a + PI, np.where(S < 0.0, (PI + PI) + a, a))
    on_axis = np.where(S < 0.0, 1.5 * PI, np.where(S > 0.0, 0.5 * PI,
                                                   np.where(S == 0.0, 0.0, np.nan)))
    return np.where(np.abs(C) > 1e-8, general, on_axis)


def _reduce(x):
    """x reduced to [0, 360) as the library does for |x| below 2^56 (fmod is exact)."""
    r = np.fmod(x, 360.0) + 0.0  # -0 to 0
    up = r + 360.0
    return np.where(r < 0.0, np.where(up >= 360.0, 0.0, up), r)


class Sun:
    """The Sun's part of the daily formula at true longitudes `tls` on `orbits` (broadcast
    together): the distance rho (astronomical units), the daily formula's irradiance S, the
    sine and cosine of the declination and, with `declination`, the declination (radians and
    degrees)."""

    def __init__(self, orbits, tls, solar=1367.0, declination=True):
        e = orbits.eccentricity
        rho = (1.0 - e * e) / (e * np.cos((tls - orbits.perihelion_plus_180) * D) + 1.0)
        self.rho = rho
        self.irradiance = ((solar / PI) / rho) / rho
        self.sin_delta = np.sin(tls * D) * orbits.sin_obliquity
        self.cos_delta = np.sqrt(1.0 - self.sin_delta * self.sin_delta)
        if declination:
            self.delta = np.arctan2(self.sin_delta / self.cos_delta, 1.0)
            self.delta_degrees = self.delta / D


class Buffers:
    """Scratch arrays of up to `size` values, kept from block to block, and the bounds of the
    clamp as whole arrays (numpy's minimum and maximum run several times faster against an array
    than against a number, and np.clip slower still)."""

    def __init__(self, size, count):
        self.arrays = [np.empty(size) for _ in range(count)]
        self.bounds = (np.full(size, -1.0), np.full(size, 1.0))

    def shaped(self, shape):
        n = math.prod(shape)
        return [a[:n].reshape(shape) for a in self.arrays]

    def clamp(self, X):
        """X held within [-1, 1] in place (a NaN passes, as in std::clamp)."""
        low, high = (bound[:X.size].reshape(X.shape) for bound in self.bounds)
        np.minimum(X, high, out=X)
        np.maximum(X, low, out=X)


def general_case(minus_A, B, S, w, h, X, buffers):
    """The general formula into w and h (in place), from -A = -sin(delta) sin(phi),
    B = cos(delta) cos(phi) and the irradiance S (broadcast to w's shape); minus_A and B are
    overwritten; X is scratch. The clamp of the sunset's cosine gives the polar night (H = 0) and
    day (H = pi)."""
    np.divide(minus_A, B, out=X)  # X = -(A / B)
    buffers.clamp(X)
    np.arccos(X, out=h)  # H, for now
    np.multiply(h, minus_A, out=minus_A)  # -(H A)
    np.multiply(X, X, out=X)
    np.subtract(1.0, X, out=X)
    np.sqrt(X, out=X)  # sin H
    np.multiply(B, X, out=B)
    np.subtract(B, minus_A, out=B)  # H A + B sin H
    np.multiply(B, S, out=w)
    np.multiply(h, 24.0, out=h)
    np.divide(h, PI, out=h)


def daily_grid(terms, latitude, true_longitude, epoch_kyr, solar=1367.0, block=BLOCK):
    """The daily insolation (W/m2) and day length (hours) over the grid epoch x true longitude x
    latitude (the latitude fastest): the arrays the module gives for
    daily_insolation(latitude[None, None, :], true_longitude[None, :, None],
    epoch_kyr[:, None, None])."""
    lat = np.asarray(latitude, dtype=np.float64)
    tls = np.asarray(true_longitude, dtype=np.float64)
    epochs = np.asarray(epoch_kyr, dtype=np.float64)
    orbits = Orbits(terms, epochs)
    sun = Sun(orbits.take((slice(None), None)), tls[None, :], solar)  # epoch x longitude
    phir = lat * D
    minus_sin_phi, cos_phi = -np.sin(phir), np.cos(phir)
    shape = (len(epochs), len(tls), len(lat))
    w, h = np.empty(shape), np.empty(shape)
    rows = max(1, block // (len(tls) * len(lat)))  # epochs per block
    buffers = Buffers(rows * len(tls) * len(lat), 3)
    for first in range(0, len(epochs), rows):
        last = min(len(epochs), first + rows)
        minus_A, B, X = buffers.shaped((last - first,) + shape[1:])
        np.multiply(sun.sin_delta[first:last, :, None], minus_sin_phi, out=minus_A)
        np.multiply(sun.cos_delta[first:last, :, None], cos_phi, out=B)
        general_case(minus_A, B, sun.irradiance[first:last, :, None], w[first:last],
                     h[first:last], X, buffers)
    # The special cases, by precedence from the last to the first, each on its small axis.
    equator = np.abs(lat) <= TOL
    w[:, :, equator] = (sun.irradiance * np.cos(sun.delta))[:, :, None]
    h[:, :, equator] = 12.0
    equinox = np.abs(sun.delta_degrees) <= TOL  # epoch x longitude
    w[equinox] = sun.irradiance[equinox][:, None] * np.cos(phir)
    h[equinox] = 12.0
    pole = np.flatnonzero(np.abs(np.abs(lat) + (-90.0)) <= TOL)
    rows = np.nonzero(equinox)
    for j in pole:
        w[rows + (j,)] = 0.0
        h[rows + (j,)] = 0.0
    return w, h


def daily_points(terms, latitude, true_longitude, epoch_kyr, solar=1367.0, block=BLOCK):
    """The daily insolation and day length at points (1-D arrays of one length) that share
    nothing but their epochs: the orbit of each distinct epoch once (np.unique), then every point
    in blocks."""
    lat, tls, epochs = (np.asarray(a, dtype=np.float64) for a in (latitude, true_longitude,
                                                                  epoch_kyr))
    distinct, which = np.unique(epochs, return_inverse=True)
    orbits = Orbits(terms, distinct)
    e = orbits.eccentricity
    K = solar / PI
    w, h = np.empty(len(lat)), np.empty(len(lat))
    buffers = Buffers(min(block, len(lat)), 8)
    for first in range(0, len(lat), block):
        last = min(len(lat), first + block)
        index = which[first:last]
        phi, lam = lat[first:last], tls[first:last]
        t1, t2, S, sd, cd, minus_A, B, X = buffers.shaped((last - first,))
        # The Sun: rho = (1 - e^2) / (e cos((lambda - P) d) + 1), S = (K / rho) / rho.
        np.take(orbits.perihelion_plus_180, index, out=t1)
        np.subtract(lam, t1, out=t1)
        np.multiply(t1, D, out=t1)
        np.cos(t1, out=t1)
        np.multiply(np.take(e, index, out=t2), t1, out=t1)
        np.add(t1, 1.0, out=t1)
        np.multiply(t2, t2, out=t2)
        np.subtract(1.0, t2, out=t2)
        np.divide(t2, t1, out=t1)  # rho
        np.divide(K, t1, out=t2)
        np.divide(t2, t1, out=S)
        np.multiply(lam, D, out=t1)
        np.sin(t1, out=t1)
        np.multiply(t1, np.take(orbits.sin_obliquity, index, out=t2), out=sd)
        np.multiply(sd, sd, out=t1)
        np.subtract(1.0, t1, out=t1)
        np.sqrt(t1, out=cd)
        # The latitude, and the parts of the formula.
        np.multiply(phi, D, out=t1)
        np.sin(t1, out=t2)
        np.multiply(sd, t2, out=minus_A)
        np.negative(minus_A, out=minus_A)
        np.cos(t1, out=t2)
        np.multiply(cd, t2, out=B)
        general_case(minus_A, B, S, w[first:last], h[first:last], X, buffers)
        _special_points(phi, S, sd, cd, w[first:last], h[first:last])
    return w, h


def _special_points(phi, S, sd, cd, w, h):
    """The equator, equinox and pole cases among points, in place: the declination's arctangent
    only where its sine is small enough for the equinox or the latitude is the equator's."""
    equator = np.flatnonzero(np.abs(phi) <= TOL)
    if len(equator):
        w[equator] = S[equator] * np.cos(np.arctan2(sd[equator] / cd[equator], 1.0))
        h[equator] = 12.0
    near = np.flatnonzero(np.abs(sd) <= 2e-6)  # |delta| <= TOL degrees needs |sd| < 1.75e-6
    if len(near):
        degrees = np.arctan2(sd[near] / cd[near], 1.0) / D
        near = near[np.abs(degrees) <= TOL]
        w[near] = S[near] * np.cos(phi[near] * D)
        h[near] = 12.0
        pole = near[np.abs(np.abs(phi[near]) + (-90.0)) <= TOL]
        w[pole] = 0.0
        h[pole] = 0.0


def _one_orbit(terms, epoch_kyr):
    return Orbits(terms, np.array([float(epoch_kyr)]))


def instantaneous(terms, latitude, true_longitude, hour_angle, epoch_kyr, solar=1367.0):
    """The insolation (W/m2) and cosine of the zenith angle at places `latitude` (1-D) x instants
    (`true_longitude`, `hour_angle`, 1-D of one length), at one epoch: everything of an instant
    per instant, of a place per place, and the point's three operations over the grid."""
    orbit = _one_orbit(terms, epoch_kyr)
    lam = np.asarray(true_longitude, dtype=np.float64)
    sun = Sun(orbit, lam, solar, declination=False)
    flux = (solar / sun.rho) / sun.rho
    phi = np.asarray(latitude, dtype=np.float64) * D
    cos_z = np.multiply.outer(np.sin(phi), sun.sin_delta)
    cos_z += np.multiply.outer(np.cos(phi), sun.cos_delta * np.cos(np.asarray(hour_angle) * D))
    w = np.maximum(cos_z, 0.0)
    w *= flux
    return w, cos_z


def at_utc(terms, latitude, longitude, utc_hour, true_longitude, epoch_kyr, solar=1367.0):
    """insolation_at_utc at places (`latitude`, `longitude` east, 1-D of one length) x instants
    (`utc_hour` and the instant's `true_longitude`, 1-D of one length) at one epoch: a dict of
    "insolation", "cos_zenith", "azimuth" and "true_longitude", places x instants. The true
    longitude of a date and hour is the module's (one value per instant); the equation of time
    and the Sun's part are computed per instant, the places' parts per place."""
    orbit = _one_orbit(terms, epoch_kyr)
    lam = np.asarray(true_longitude, dtype=np.float64)
    sun = Sun(orbit, lam, solar, declination=False)
    flux = (solar / sun.rho) / sun.rho
    # The equation of time, minutes: the mean longitude less the right ascension.
    e = orbit.eccentricity
    scale = np.sqrt((1.0 - e) / (1.0 + e))
    perihelion = orbit.perihelion_plus_180 * D
    anomaly = lam * D - perihelion
    turns = np.floor(anomaly / (2.0 * PI) + 0.5)
    within = anomaly - turns * (2.0 * PI)
    E = 2.0 * np.arctan2(scale * np.sin(0.5 * within), np.cos(0.5 * within))
    mean = perihelion + ((E - e * np.sin(E)) + turns * (2.0 * PI))
    ascension = np.arctan2(np.cos(orbit.obliquity * D) * np.sin(lam * D), np.cos(lam * D))
    difference = np.array([math.remainder(v, 2.0 * PI) for v in mean - ascension])
    minutes = 4.0 * (difference / D)
    # The hour angle, radians: 15 (utc + east / 15 + minutes / 60 - 12) degrees, the instant's
    # part and the place's added over the grid.
    instant = (15.0 * ((np.asarray(utc_hour, dtype=np.float64) + minutes / 60.0) - 12.0)) * D
    hour = np.add.outer(np.asarray(longitude, dtype=np.float64) * D, instant)
    cos_h, sin_h = np.cos(hour), np.sin(hour, out=hour)
    phi = np.asarray(latitude, dtype=np.float64) * D
    sin_phi, cos_phi = np.sin(phi), np.cos(phi)
    # Azimuth: atan2(-cos(delta) sin h, sin(delta) cos(phi) - cos(delta) sin(phi) cos h).
    sin_h *= -sun.cos_delta
    across = np.multiply.outer(sin_phi, sun.cos_delta)
    across *= cos_h
    np.subtract(np.multiply.outer(cos_phi, sun.sin_delta), across, out=across)
    azimuth = np.arctan2(sin_h, across, out=across)
    azimuth /= D
    np.add(azimuth, 360.0, out=azimuth, where=azimuth < 0.0)
    # cos z = sin(phi) sin(delta) + cos(phi) cos(delta) cos h.
    cos_h *= np.multiply.outer(cos_phi, sun.cos_delta)
    cos_h += np.multiply.outer(sin_phi, sun.sin_delta)
    w = np.maximum(cos_h, 0.0, out=sin_h)
    w *= flux
    return {"insolation": w, "cos_zenith": cos_h, "azimuth": azimuth,
            "true_longitude": np.broadcast_to(lam, w.shape)}


def _near_polar_circle(latitude, orbits, tls):
    """Where |latitude| is within POLAR_MARGIN of 90 - |declination| (arrays broadcast), out of
    the equinoxes (whose polar circles are the poles, a case of their own)."""
    degrees = np.abs(Sun(orbits, tls).delta_degrees)
    return (np.abs(np.abs(latitude) - (90.0 - degrees)) <= POLAR_MARGIN) & (degrees > 1e-4)


def _compare(label, mine, theirs, tolerance, keep=None):
    """A message when `mine` and `theirs` differ by more than `tolerance` (where `keep`), else
    None."""
    gap = np.abs(np.asarray(mine) - np.asarray(theirs))
    if keep is not None:
        gap = np.where(keep, gap, 0.0)
    worst = float(np.max(gap))
    return None if worst <= tolerance else f"{label} differs from the module's by {worst:.3g}"


def disagreements(insol, path, latitude, true_longitude, epoch_kyr, points, places, instants):
    """What differs between these functions and the module `insol` (a list of messages, empty
    when all agree): the grid of `latitude` x `true_longitude` x `epoch_kyr`; `points`
    (latitude, true longitude, epoch); and the places (latitude, longitude east) x instants
    (true longitude, hour angle, month, day, UTC hour) at epoch 0."""
    terms, tables = read_terms(path), insol.load_coefficients(path)
    found = []
    lat, tls, epochs = (np.asarray(a, dtype=np.float64) for a in (latitude, true_longitude,
                                                                  epoch_kyr))
    w, h = daily_grid(terms, lat, tls, epochs)
    W, H = insol.daily_insolation(lat[None, None, :], tls[None, :, None], epochs[:, None, None],
                                  coefficients=tables)
    keep = ~_near_polar_circle(lat, Orbits(terms, epochs).take((slice(None), None, None)),
                               tls[None, :, None])
    found += [_compare("the grid's insolation", w, W, INSOLATION_TOLERANCE),
              _compare("the grid's day length", h, H, DAY_LENGTH_TOLERANCE, keep)]
    w, h = daily_points(terms, *points)
    W, H = insol.daily_insolation(*points, coefficients=tables)
    keep = ~_near_polar_circle(points[0], Orbits(terms, points[2]), points[1])
    found += [_compare("the points' insolation", w, W, INSOLATION_TOLERANCE),
              _compare("the points' day length", h, H, DAY_LENGTH_TOLERANCE, keep)]
    (plat, plon), (ilam, iangle, month, day, utc) = places, instants
    w, cos_z = instantaneous(terms, plat, ilam, iangle, 0.0)
    W, C = insol.instantaneous_insolation(plat[:, None], ilam, iangle, 0.0, coefficients=tables)
    found += [_compare("the instantaneous insolation", w, W, INSOLATION_TOLERANCE),
              _compare("the instantaneous cos z", cos_z, C, 1e-14)]
    mine = at_utc(terms, plat, plon, utc, utc_longitudes(insol, tables, month, day, utc, 0.0),
                  0.0)
    theirs = insol.insolation_at_utc(plat[:, None], plon[:, None], month, day, utc, 0.0,
                                     coefficients=tables)
    found += [_compare("insolation_at_utc's insolation", mine["insolation"],
                       theirs["insolation"], INSOLATION_TOLERANCE),
              _compare("insolation_at_utc's cos z", mine["cos_zenith"], theirs["cos_zenith"],
                       1e-14),
              _compare("insolation_at_utc's azimuth", mine["azimuth"], theirs["azimuth"], 1e-9)]
    return [message for message in found if message]


def utc_longitudes(insol, tables, month, day, utc_hour, epoch_kyr):
    """The true longitudes of the instants month-day utc_hour, the module's: what at_utc takes."""
    return insol.insolation_at_utc(0.0, 0.0, month, day, utc_hour, epoch_kyr,
                                   coefficients=tables)["true_longitude"]


def cases(count_points, count_places, count_instants, seed=1):
    """Points, places and instants for disagreements(): random, with the special cases (the
    equator and poles, the equinoxes, latitudes within the tolerance) among the first points."""
    generator = np.random.default_rng(seed)
    special_lat = [0.0, 90.0, -90.0, 5e-5, -89.99995, 70.0, -70.0, 45.0]
    special_tls = [0.0, 180.0, 0.0, 90.0, 180.0, 90.0, 90.0, 180.0]
    n = count_points - len(special_lat)
    points = (np.concatenate((special_lat, generator.uniform(-90.0, 90.0, n))),
              np.concatenate((special_tls, generator.uniform(0.0, 360.0, n))),
              generator.integers(-1000, 1001, count_points).astype(np.float64))
    places = (generator.uniform(-90.0, 90.0, count_places),
              generator.uniform(-180.0, 180.0, count_places))
    instants = (generator.uniform(0.0, 360.0, count_instants),
                generator.uniform(-180.0, 180.0, count_instants),
                generator.integers(1, 13, count_instants),
                generator.integers(1, 29, count_instants),
                generator.uniform(0.0, 24.0, count_instants))
    return points, places, instants


def main():
    import insol

    found = disagreements(insol, sys.argv[1], np.arange(-90.0, 90.5, 1.0),
                          np.arange(0.0, 359.0, 15.0), np.arange(-1000, 1001, 10),
                          *cases(200_000, 200, 50))
    if found:
        sys.exit("\n".join(found))
    print("numpy_strong agrees with the module")


if __name__ == "__main__":
    main()
