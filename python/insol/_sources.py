"""The source of the orbital elements that a call names: the series of a coefficient file, an
orbit table, or fixed elements."""
import os

from . import _files, _insol
from ._arguments import numbers
from ._errors import NAMES, RequestError, call_names, named_as
from ._insol import CoefficientTables, OrbitSource


def source(coefficients, orbit_table, interpolation, orbit=None):
    """The source of the orbital elements and the coefficient file it was read from: fixed
    elements (orbit=), the orbit table (a file name, or what load_orbit_table returned), else the
    series of the coefficient file (a file name, loaded tables, or the default places)."""
    if orbit is not None:
        return _fixed(coefficients, orbit_table, interpolation, orbit), ""
    if orbit_table is None:
        return _series(coefficients, interpolation)
    return _table(coefficients, orbit_table, interpolation), ""


def _fixed(coefficients, orbit_table, interpolation, orbit):
    """The fixed elements of orbit=, given alone."""
    if coefficients is not None or orbit_table is not None or interpolation is not None:
        raise RequestError("orbit", "orbit= takes the place of coefficients= and "
                                    "orbit_table=: give one of them",
                           names=call_names(NAMES, None, None, orbit))
    return _fixed_orbit(orbit)


def _fixed_orbit(orbit):
    """orbit=(eccentricity, obliquity, perihelion): fixed elements, degrees; the longitude of
    perihelion as orbital_elements gives it, PMIP's "longitude of perihelion - 180"."""
    if isinstance(orbit, (str, bytes)) or not hasattr(orbit, "__len__") or len(orbit) != 3:
        raise TypeError(f"orbit must be (eccentricity, obliquity, longitude of perihelion) in "
                        f"degrees, such as (0.018682, 24.105, 0.87), got {orbit!r}")
    e, obliquity, perihelion = (float(numbers("orbit", x)) for x in orbit)
    with named_as(call_names(NAMES, None, None, orbit)):
        return _insol.fixed_source(e, obliquity, perihelion)


def _series(coefficients, interpolation):
    """The series of coefficients= and the file they were read from ("" for loaded tables)."""
    if interpolation is not None:
        raise RequestError("orbit", "interpolation= applies to the rows of orbit_table=")
    if isinstance(coefficients, CoefficientTables):
        return _insol.series_source(coefficients), ""
    if coefficients is None:
        # Announced at the line that called the module: above source() and the function over
        # points that called it.
        path = _files.default_coefficient_file(stacklevel=4)
    else:
        path = os.fspath(coefficients)
    return _insol.series_source(_files.series(path)), path


def _table(coefficients, orbit_table, interpolation):
    """The orbit table of orbit_table=, with the interpolation it was loaded with."""
    if coefficients is not None:
        raise RequestError("orbit", "orbit_table= takes the place of coefficients=: give one or "
                                    "the other")
    if isinstance(orbit_table, OrbitSource):
        if not orbit_table.from_table:
            raise RequestError("orbit", "orbit_table= takes an orbit table, from "
                                        "load_orbit_table")
        if interpolation is not None and interpolation != orbit_table.interpolation:
            raise RequestError("orbit", f"this orbit table was loaded with "
                                        f"{orbit_table.interpolation} interpolation; load it "
                                        f"again for {interpolation!r}")
        return orbit_table
    return _files.load_orbit_table(orbit_table,
                                   "linear" if interpolation is None else interpolation,
                                   stacklevel=2)  # warned at the call of source()
