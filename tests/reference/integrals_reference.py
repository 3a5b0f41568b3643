"""A high-precision evaluation of the insolation integrals, from their definitions, with mpmath.

For one orbit (eccentricity e, longitude of perihelion plus 180 degrees P, obliquity) and one
latitude, W(lambda) is the daily mean insolation at the Sun's true longitude lambda with every case
of the daily formula (equinox band, equator, polar night and day, sunrise and sunset), and
dt/dlambda = (Y / 360) (1 - e^2)^(3/2) / (1 + e cos(lambda - P))^2 is the time along the orbit,
Y = 365.25 days. Durations, energies and means are integrals of these, taken by mpmath's
tanh-sinh quadrature at 20 digits between the places where W changes case (found here by their
own equations) and the solstices; levels of W are crossed where mpmath's root finder, started
from a bracket of a fine scan, says. It shares nothing with the C++ core but the definitions: no
closed forms, no reductions, no rules of its own making.
"""

import mpmath as mp

mp.mp.dps = 20

YEAR = mp.mpf("365.25")
TOLERANCE_DEGREES = mp.mpf("0.0001")
SOLAR_CONSTANT = mp.mpf(1367)


class Orbit:
    def __init__(self, eccentricity, perihelion_plus_180, obliquity, solar_constant=SOLAR_CONSTANT):
        self.e = mp.mpf(eccentricity)
        self.P = mp.mpf(perihelion_plus_180)
        self.sin_obliquity = mp.sin(mp.radians(mp.mpf(obliquity)))
        self.S0 = mp.mpf(solar_constant)
        self._scans = {}

    def dt_dlambda(self, lam):
        """Days per degree of true longitude."""
        e = self.e
        return YEAR / 360 * (1 - e * e) ** mp.mpf(1.5) / (1 + e * mp.cos(mp.radians(lam - self.P))) ** 2

    def W(self, lam, phi):
        """The daily mean insolation, W m-2, by the cases of the daily formula."""
        e = self.e
        rho = (1 - e * e) / (e * mp.cos(mp.radians(lam - self.P)) + 1)
        S = self.S0 / mp.pi / rho ** 2
        sin_delta = mp.sin(mp.radians(lam)) * self.sin_obliquity
        delta = mp.asin(sin_delta)
        delta_degrees = mp.degrees(delta)
        phi = mp.mpf(phi)
        phi_r = mp.radians(phi)
        A = sin_delta * mp.sin(phi_r)
        B = mp.cos(delta) * mp.cos(phi_r)
        if abs(abs(phi) - 90) <= TOLERANCE_DEGREES and abs(delta_degrees) <= TOLERANCE_DEGREES:
            return mp.mpf(0)
        if abs(delta_degrees) <= TOLERANCE_DEGREES:
            return S * mp.cos(phi_r)
        if abs(phi) <= TOLERANCE_DEGREES:
            return S * mp.cos(delta)
        if abs(phi) > 90 - abs(delta_degrees):
            return mp.pi * S * A if phi * delta_degrees > 0 else mp.mpf(0)
        H = mp.acos(min(1, max(-1, -A / B)))  # at a polar boundary itself, rounding may pass 1
        return S * (H * A + B * mp.sin(H))

    def changes(self, phi, low, high):
        """Where W changes case, and the solstices, within (low, high), degrees."""
        s = self.sin_obliquity
        angles = [mp.mpf(90)]
        band = mp.sin(mp.radians(TOLERANCE_DEGREES)) / s
        if band < 1:
            angles.append(mp.degrees(mp.asin(band)))
        edge = mp.cos(mp.radians(mp.mpf(phi))) / s
        if abs(mp.mpf(phi)) > TOLERANCE_DEGREES and edge < 1:
            angles.append(mp.degrees(mp.asin(edge)))
        points = set()
        for a in angles:
            for base in (a, 180 - a, 180 + a, 360 - a):
                turn = mp.floor((low - base) / 360)
                x = base + 360 * turn
                while x < high:
                    if x > low:
                        points.add(x)
                    x += 360
        return sorted(points)

    def _pieces(self, phi, low, high):
        return [mp.mpf(low)] + self.changes(phi, mp.mpf(low), mp.mpf(high)) + [mp.mpf(high)]

    def days(self, low, high, phi=0):
        return mp.quad(self.dt_dlambda, self._pieces(phi, low, high))

    def energy(self, low, high, phi):
        """W m-2 days over low <= lambda <= high."""
        return mp.quad(lambda lam: self.W(lam, phi) * self.dt_dlambda(lam),
                       self._pieces(phi, low, high))

    def mean(self, low, high, phi):
        return self.energy(low, high, phi) / self.days(low, high, phi)

    def _scan(self, phi, scan=0.25):
        """W on a scan of the year `scan` degrees apart, with the places where it changes case,
        computed once per latitude."""
        key = (mp.mpf(phi), scan)
        if key not in self._scans:
            grid = sorted(set([mp.mpf(i) * scan for i in range(int(360 / scan) + 1)]
                              + self.changes(phi, mp.mpf(0), mp.mpf(360))))
            self._scans[key] = (grid, [self.W(x, phi) for x in grid])
        return self._scans[key]

    def crossings(self, phi, level):
        """The true longitudes in [0, 360) where W - level changes sign, each between two points
        of the scan."""
        grid, values = self._scan(phi)
        roots = []
        for (a, fa), (b, fb) in zip(zip(grid, values), zip(grid[1:], values[1:])):
            fa, fb = fa - level, fb - level
            if fa == 0:
                roots.append(a)
            elif fa * fb < 0:
                roots.append(mp.findroot(lambda x: self.W(x, phi) - level, (a, b),
                                         solver="anderson"))
        return roots

    def above(self, phi, level):
        """(days, W m-2 days) over the instants of the year with W >= level."""
        if level <= 0:
            return self.days(0, 360, phi), self.energy(0, 360, phi)
        roots = self.crossings(phi, level)
        edges = [mp.mpf(0)] + roots + [mp.mpf(360)]
        days = energy = mp.mpf(0)
        for a, b in zip(edges, edges[1:]):
            if b > a and self.W((a + b) / 2, phi) >= level:
                days += self.days(a, b, phi)
                energy += self.energy(a, b, phi)
        return days, energy

    def caloric(self, phi, guess=None):
        """(tau*, summer and winter energies in W m-2 days), tau* found by bisection on the time
        above a level, from a bracket around `guess`, or without one from 0 to 2000 W m-2."""
        half = YEAR / 2
        daylight = sum((self.days(a, b, phi) for a, b in self._night_free(phi)), mp.mpf(0))
        total = self.energy(0, 360, phi)
        if daylight <= half:
            return mp.mpf(0), total, mp.mpf(0)
        if guess is None:
            low, high = self._halving(phi, mp.mpf(0), mp.mpf(2000), 40)
            guess = (low + high) / 2
        low, high = mp.mpf(guess) * (1 - mp.mpf("1e-7")), mp.mpf(guess) * (1 + mp.mpf("1e-7"))
        assert self.above(phi, low)[0] >= half >= self.above(phi, high)[0], "bracket"
        low, high = self._halving(phi, low, high, 30)
        tau = (low + high) / 2
        days, energy = self.above(phi, tau)
        summer = energy + tau * (half - days)
        return tau, summer, total - summer

    def _halving(self, phi, low, high, steps):
        """The bracket [low, high] of tau*, halved `steps` times: W reaches low during at least
        half the year, and high during less."""
        for _ in range(steps):
            middle = (low + high) / 2
            if self.above(phi, middle)[0] >= YEAR / 2:
                low = middle
            else:
                high = middle
        return low, high

    def _night_free(self, phi):
        edges = self._pieces(phi, 0, 360)
        return [(a, b) for a, b in zip(edges, edges[1:]) if self.W((a + b) / 2, phi) > 0]
