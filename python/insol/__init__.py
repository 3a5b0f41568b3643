"""insol: the Earth's orbital elements, the Sun's true longitude on a calendar date and the daily
mean insolation at the top of the atmosphere, from the astronomical solution's series, computed
exactly as the interactive program insol and insol-grid compute them: every value is the C++
library's, to the bit. And the quantities over the year, as time integrals along the orbit (days
of the year of YEAR_LENGTH_DAYS = 365.25): annual, monthly, seasonal and interval means, the
energy above a threshold, the caloric half-years, and the instantaneous insolation through the day.

    >>> import insol
    >>> w, h = insol.daily_insolation(65.0, 90.0, [-10, 0])   # W m-2, hours
    >>> ds = insol.grid(latitude=[65, 45], true_longitude=90, epoch_kyr=range(-1000, 1))
    >>> annual = insol.annual_mean_insolation(65.0, 0)         # W m-2

The functions broadcast their array arguments as numpy's ufuncs do, release the GIL while they
compute, and take threads= (1 by default; 0 for one per core). The series hold from
SERIES_FIRST_KYR to SERIES_LAST_KYR thousand years (kyr; negative in the past). The library's rules
hold here as in insol-grid and C++: an epoch outside the series' range (unless
allow_outside_range=True), a latitude beyond +-90 degrees, a value that is not finite, a date
outside the 365-day calendar raise insol.RequestError (a ValueError) naming the argument. A file
that cannot be read raises insol.CoefficientFileError or insol.OrbitTableError (insol.FileError).

Without coefficients=, the default coefficient file is INSOL.IN in the current folder, else the
installed copy (or, in a build tree, the source tree's); load_coefficients(path) reads another.

Every function also takes orbit_table= (a file name, or load_orbit_table(path, interpolation))
in place of coefficients=: the orbital elements then come from that table of a numerical solution
or a model, interpolated between its rows (interpolation="linear", the default, or "cubic"), and
epochs must lie within the table.

    >>> w, h = insol.daily_insolation(65.0, 90.0, -3000, orbit_table="la2004.txt")
"""

import collections
import datetime
import functools
import inspect
import os

import numpy as np

from . import _insol, _locations
from ._insol import (CoefficientFileError, CoefficientTables, Error, FileError, OrbitSource,
                     OrbitTableError)

__all__ = [
    "CoefficientFileError", "CoefficientTables", "DEFAULT_SOLAR_CONSTANT", "DEFAULT_THRESHOLD",
    "Error", "FileError", "OrbitSource", "OrbitTableError", "RequestError", "SERIES_FIRST_KYR",
    "SERIES_LAST_KYR", "YEAR_LENGTH_DAYS", "annual_mean_insolation", "caloric_half_years",
    "daily_insolation", "default_coefficient_places", "grid", "insolation_above",
    "instantaneous_insolation", "interval_insolation", "load_coefficients", "load_orbit_table",
    "monthly_insolation", "orbital_duration", "orbital_elements", "true_longitude",
]
__version__ = _insol.version

# The library's constants, defined once in C++.
DEFAULT_SOLAR_CONSTANT = _insol.default_solar_constant  # W m-2, that of the program insol
DEFAULT_THRESHOLD = _insol.default_threshold  # W m-2, of insolation_above and grid's threshold
SERIES_FIRST_KYR = _insol.series_first_kyr  # the series' range, thousands of years
SERIES_LAST_KYR = _insol.series_last_kyr
# The length of the year that the date rule implies, days: 360 degrees over the Sun's mean motion
# of 360/365.25 degrees a day. Durations, time means and energies are measured in its days.
YEAR_LENGTH_DAYS = _insol.year_length_days

# The arguments as Python names them: the library's fields by their C++ names.
_NAMES = {
    "quantity": "quantity", "epochs": "epoch_kyr", "latitudes": "latitude",
    "longitudes": "true_longitude", "dates": "dates", "month": "month", "day": "day",
    "intervals": "months, seasons or between", "between": "between", "start": "start",
    "end": "end", "threshold": "threshold", "solarTimes": "hours", "hourAngles": "hour_angles",
    "orbit": "coefficients or orbit_table", "solarConstant": "solar_constant",
    "allowOutsideRange": "allow_outside_range", "wrapTrueLongitude": "wrap_true_longitude",
    "timeAxis": "time_axis", "threads": "threads",
}
_INTERVALS = {"calendarMonths": "months='calendar'", "celestialMonths": "months='celestial'",
              "seasons": "seasons=True", "between": "between"}
_POINT_NAMES = dict(_NAMES, hourAngles="hour_angle")


def _names(names, coefficients, orbit_table):
    """`names` with the source of the elements named as the call gave it."""
    if orbit_table is not None:
        return dict(names, orbit="orbit_table")
    if coefficients is not None:
        return dict(names, orbit="coefficients")
    return names


def _spelling(names):
    def spell(field, value):
        if field == "intervals" and value:
            return _INTERVALS.get(value, value)
        if field == "quantity" and value == "elements":
            return "elements=True"
        name = names.get(field, field)
        if not value:
            return name
        number = value.lstrip("-+").replace(".", "", 1).isdigit()
        return f"{name}={value}" if number else f"{name}={value!r}"
    return spell


class RequestError(Error, ValueError):
    """An argument that the library's rules refuse: `field` is the argument (as this module names
    it) and `reason` says why, naming other arguments the same way."""

    def __init__(self, field, reason, names=None):
        super().__init__(field, reason)
        self._field, self._reason = field, reason
        self.names = _NAMES if names is None else names

    @property
    def field(self):
        return _spelling(self.names)(self._field, "")

    @property
    def reason(self):
        return _insol.spelled_reason(self._reason, _spelling(self.names))

    def __str__(self):
        return f"{self.field}: {self.reason}"


_insol.set_request_error_class(RequestError)

# Loaded files, by path and what is read: the latest state of each, the most recently used first
# kept, at most 16 files and 2,000,000 rows of orbit tables (about 260 MB) in all.
_loaded = collections.OrderedDict()
_MOST_LOADED = 16
_MOST_ROWS = 2_000_000


def _rows(loaded):
    return getattr(loaded, "rows", 0)


def _cached(path, kind, load):
    """load(path), once for each state of the file: again when it changes."""
    path = os.fspath(path)
    try:
        status = os.stat(path)
        key, state = (os.path.abspath(path), kind), (status.st_mtime_ns, status.st_size)
    except OSError:
        key = state = None  # the library says why it cannot be opened
    if key in _loaded and _loaded[key][0] == state:
        _loaded.move_to_end(key)
        return _loaded[key][1]
    _loaded.pop(key, None)  # an earlier state goes before the new one is read
    loaded = load(path)
    if key is not None:
        _loaded[key] = (state, loaded)
        while len(_loaded) > 1 and (len(_loaded) > _MOST_LOADED or
                                    sum(_rows(v[1]) for v in _loaded.values()) > _MOST_ROWS):
            _loaded.popitem(last=False)
    return loaded


def default_coefficient_places():
    """The places searched for the coefficient file when none is given, in order: INSOL.IN in the
    current folder, then the installed copy (or the source tree's, in a build tree)."""
    return ["INSOL.IN", _locations.packaged]


def load_coefficients(path=None):
    """The three series of the coefficient file `path` (INSOL.IN format), or of the first default
    place that holds one (default_coefficient_places). Raises CoefficientFileError when the file
    cannot be found, opened or read, naming the line and columns of a faulty field."""
    if path is None:
        path = _insol.find_coefficients(default_coefficient_places())
    return _cached(path, "series", _insol.load_coefficients)


def load_orbit_table(path, interpolation="linear"):
    """The orbit table in the file `path`, as an OrbitSource for orbit_table=: the CSV that
    insol-grid --elements writes (a header names epoch_kyr, eccentricity, perihelion_longitude_deg
    and obliquity_deg), or plain text of four numbers per line (time in thousands of years,
    eccentricity, obliquity and longitude of perihelion from the moving equinox in radians; lines
    starting with # are comments), rows in strictly increasing time. The elements are
    interpolated between the rows, `interpolation` "linear" or "cubic" (a natural cubic spline);
    at a row's epoch they are the row's own. Raises OrbitTableError with the line at fault."""
    return _cached(path, interpolation, lambda name: _insol.load_orbit_table(name, interpolation))


def _source(coefficients, orbit_table, interpolation):
    """The source of the orbital elements and the coefficient file it was read from: the orbit
    table (a file name, or what load_orbit_table returned), else the series of the coefficient
    file (a file name, loaded tables, or the default places)."""
    if orbit_table is None:
        if interpolation is not None:
            raise RequestError("orbit", "interpolation= applies to the rows of orbit_table=")
        if isinstance(coefficients, CoefficientTables):
            return _insol.series_source(coefficients), ""
        path = (_insol.find_coefficients(default_coefficient_places()) if coefficients is None
                else os.fspath(coefficients))
        return _insol.series_source(load_coefficients(path)), path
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
        return orbit_table, ""
    return load_orbit_table(orbit_table, "linear" if interpolation is None else interpolation), ""


def _threads(threads):
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be a whole number, got {threads!r}")
    return int(threads)


def _numbers(name, value):
    """`value` as an array of float64, refusing what is not real numbers."""
    array = np.asarray(value)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{name} must be real numbers, got {array.dtype} ({value!r})")
    return array.astype(np.float64, copy=False)


def _solar_constant(value):
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"solar_constant must be a number of W m-2, got {value!r}")
    return float(value)


def _broadcast(arrays, latitude_first):
    """The arrays broadcast together, flat, and how to put results back in their shape. The axes
    along which only the latitude (the first array) varies go last, so that the points of one
    epoch and longitude follow each other and share the parts of the formula."""
    broadcast = np.broadcast_arrays(*arrays)
    shape = broadcast[0].shape
    order = list(range(len(shape)))
    if latitude_first:
        alone = [k for k in order if shape[k] > 1 and broadcast[0].strides[k] != 0
                 and all(a.strides[k] == 0 for a in broadcast[1:])]
        order = [k for k in order if k not in alone] + alone
    flat = [np.ascontiguousarray(a.transpose(order)).reshape(-1) for a in broadcast]
    return flat, shape, order


def _unflatten(values, shape, order, width):
    ordered = [shape[k] for k in order]
    if width > 1:
        values = values.reshape(ordered + [width])
        result = values.transpose(list(np.argsort(order)) + [len(order)])
    else:
        result = values.reshape(ordered).transpose(np.argsort(order))
    if result.ndim == 0:
        return result[()]
    return np.ascontiguousarray(result)


_QUANTITIES = {name: (inputs, outputs, width, solar)
               for name, inputs, outputs, width, solar in _insol.point_quantities}


def _points(quantity, returns="tuple", choices=None):
    """The function whose signature follows: its array arguments, in the order of the library's
    point quantity `quantity` (a name, or a function of the bound arguments that gives one of
    `choices`), are broadcast together and computed by the library; the results come back in
    their shape, as a tuple, one array ("one") or a dict ("dict")."""
    def decorate(function):
        signature = inspect.signature(function)
        for name in choices or [quantity]:
            for field in _QUANTITIES[name][0]:
                assert _POINT_NAMES[field] in signature.parameters, (function, field)

        @functools.wraps(function)
        def wrapper(*args, **kwargs):
            arguments = signature.bind(*args, **kwargs)
            arguments.apply_defaults()
            given = arguments.arguments
            name = quantity(given) if callable(quantity) else quantity
            inputs, outputs, width, solar = _QUANTITIES[name]
            spelled = [_POINT_NAMES[field] for field in inputs]
            source, _ = _source(given["coefficients"], given["orbit_table"],
                                given["interpolation"])
            arrays = [_numbers(spell, given[spell]) for spell in spelled]
            flat, shape, order = _broadcast(arrays, spelled[0] == "latitude")
            try:
                values = _insol.points(
                    name, source, flat,
                    _solar_constant(given.get("solar_constant", DEFAULT_SOLAR_CONSTANT)),
                    bool(given["allow_outside_range"]), _threads(given["threads"]))
            except RequestError as error:
                error.names = _names(_POINT_NAMES, given["coefficients"], given["orbit_table"])
                raise
            results = [_unflatten(v, shape, order, width) for v in values]
            if returns == "one":
                return results[0]
            if returns == "dict":
                return dict(zip(outputs, results))
            return tuple(results)

        return wrapper
    return decorate


@_points("elements", returns="dict")
def orbital_elements(epoch_kyr, *, coefficients=None, orbit_table=None, interpolation=None,
                     threads=1, allow_outside_range=False):
    """The Earth's orbital elements at `epoch_kyr` (thousands of years from the present, negative
    in the past; any shape): a dict of arrays of its shape, "eccentricity" (dimensionless),
    "perihelion_longitude" (degrees from the moving vernal equinox, 0 to 360),
    "precession_parameter" (eccentricity x sine of the longitude of perihelion) and "obliquity"
    (degrees).

        >>> insol.orbital_elements(0)["obliquity"]   # degrees, today"""


@_points("daily")
def daily_insolation(latitude, true_longitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT,
                     *, coefficients=None, orbit_table=None, interpolation=None, threads=1,
                     allow_outside_range=False):
    """The daily mean insolation at the top of the atmosphere (W m-2) and the length of the day
    (hours), at `latitude` (degrees, -90 to 90, north positive) when the Sun's true longitude is
    `true_longitude` (degrees from the vernal equinox: 0 March equinox, 90 June solstice), for the
    orbit of `epoch_kyr` (thousands of years) and a solar constant of `solar_constant` W m-2.
    The three arguments broadcast together; returns (insolation, day_length) of their shape.

        >>> w, h = insol.daily_insolation(65, 90, 0)   # about 480 W m-2 and 21.9 h"""


@_points("trueLongitude", returns="one")
def true_longitude(month, day, epoch_kyr, *, coefficients=None, orbit_table=None,
                   interpolation=None, threads=1, allow_outside_range=False):
    """The Sun's true longitude (degrees, not reduced: negative before 21 March) on `month`-`day`
    of the 365-day calendar (whole numbers; 02-29 is not a date), for the orbit of `epoch_kyr`
    (thousands of years). The arguments broadcast together.

        >>> insol.true_longitude(6, 21, 0)   # about 90 degrees"""


@_points("annual", returns="one")
def annual_mean_insolation(latitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT, *,
                           coefficients=None, orbit_table=None, interpolation=None, threads=1,
                           allow_outside_range=False):
    """The annual mean insolation at the top of the atmosphere (W m-2) at `latitude` (degrees)
    for the orbit of `epoch_kyr`: the daily mean insolation averaged over the time of the year
    (Kepler's second law), not over the true longitude. The arguments broadcast together.

        >>> insol.annual_mean_insolation(0, 0)   # about 418 W m-2 at the equator"""


@_points("interval")
def interval_insolation(latitude, start, end, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT, *,
                        coefficients=None, orbit_table=None, interpolation=None, threads=1,
                        allow_outside_range=False):
    """The insolation over the part of the year when the Sun's true longitude runs from `start`
    to `end` (degrees; `end` may pass 360): (mean, duration, energy), the time mean of the daily
    insolation (W m-2), how long the interval lasts (days of the 365.25-day year) and the energy
    received (GJ m-2). The arguments broadcast together.

        >>> mean, days, energy = insol.interval_insolation(65, 0, 180, 0)   # the summer half"""


_MONTHS = {"calendar": "calendarMonths", "celestial": "celestialMonths", "seasons": "seasons"}


def _months(arguments):
    months = arguments["months"]
    if months not in _MONTHS:
        raise RequestError("intervals", f"expected months 'calendar', 'celestial' or 'seasons', "
                                        f"got {months!r}")
    return _MONTHS[months]


@_points(_months, choices=_MONTHS.values())
def monthly_insolation(latitude, epoch_kyr, months="calendar",
                       solar_constant=DEFAULT_SOLAR_CONSTANT, *, coefficients=None,
                       orbit_table=None, interpolation=None, threads=1, allow_outside_range=False):
    """The mean insolation (W m-2) of each month, as an array with a last axis of 12 (January to
    December, or the celestial months 0-30 to 330-360 degrees with months="celestial"; the
    astronomical seasons, 4, with months="seasons"), and (mean, duration, start, end): each
    interval's duration in days and the true longitudes where it starts and ends. A calendar
    month runs from the true longitude of its first day to that of the next month's first day,
    at each epoch's orbit. latitude and epoch_kyr broadcast together.

        >>> mean, days, start, end = insol.monthly_insolation(65, 0)   # mean[5] is June"""


@_points("caloric")
def caloric_half_years(latitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT, *,
                       coefficients=None, orbit_table=None, interpolation=None, threads=1,
                       allow_outside_range=False):
    """Milankovitch's caloric half-years at `latitude`: (summer, winter, threshold), the energies
    (GJ m-2) of the half of the year in which every instant receives at least as much as any
    instant of the other half, and of the other half, and the daily insolation (W m-2) that
    divides them (0 where the polar night lasts half the year or more).

        >>> summer, winter, tau = insol.caloric_half_years(65, 0)"""


@_points("threshold")
def insolation_above(latitude, threshold, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT, *,
                     coefficients=None, orbit_table=None, interpolation=None, threads=1,
                     allow_outside_range=False):
    """The energy (GJ m-2) received in the year while the daily insolation is at least
    `threshold` W m-2, and how many days that lasts: (energy, days). The arguments broadcast.

        >>> energy, days = insol.insolation_above(65, insol.DEFAULT_THRESHOLD, 0)"""


@_points("instantaneous")
def instantaneous_insolation(latitude, true_longitude, hour_angle, epoch_kyr,
                             solar_constant=DEFAULT_SOLAR_CONSTANT, *, coefficients=None,
                             orbit_table=None, interpolation=None, threads=1,
                             allow_outside_range=False):
    """The insolation (W m-2) on a horizontal surface at the top of the atmosphere at
    `hour_angle` (degrees, 0 at local solar noon; local solar time t hours is 15 (t - 12)) on the
    day when the Sun's true longitude is `true_longitude`, and the cosine of the zenith angle
    (negative below the horizon): (insolation, cos_zenith). Its mean over the hour angle from
    -180 to 180 degrees is the daily mean insolation. The arguments broadcast together.

        >>> w, cos_z = insol.instantaneous_insolation(65, 90, 0, 0)   # at noon"""


@_points("duration", returns="one")
def orbital_duration(start, end, epoch_kyr, *, coefficients=None, orbit_table=None,
                     interpolation=None, threads=1, allow_outside_range=False):
    """The days the Sun takes on the orbit of `epoch_kyr` from true longitude `start` to `end`
    (degrees), by Kepler's second law, in days of the 365.25-day year.

        >>> insol.orbital_duration(0, 180, 0)   # about 186 days of northern spring and summer"""


def _list(field, value):
    """The values of an axis: numbers along one dimension."""
    if value is None:
        return []
    array = np.atleast_1d(_numbers(_NAMES[field], value))
    if array.ndim != 1:
        raise RequestError(field, f"expected values along one dimension, got an array of shape "
                                  f"{array.shape}")
    return [float(x) for x in array]


def _date_pair(date):
    if isinstance(date, str):
        parts = date.split("-")
        if len(parts) != 2 or not all(p.isdigit() and len(p) <= 2 for p in parts):
            raise RequestError("dates", f"expected dates MM-DD of the 365-day calendar, got "
                                        f"{date!r}")
        return float(parts[0]), float(parts[1])
    month, day = date
    return float(_numbers("dates", month)), float(_numbers("dates", day))


def _pairs(between):
    """The intervals of between=: a (start, end) pair or a sequence of them."""
    if isinstance(between, (str, bytes)) or not hasattr(between, "__len__"):
        raise TypeError(f"between must be (start, end) pairs of degrees of true longitude, such "
                        f"as [(0, 90), (350, 380)], got {between!r}")
    if len(between) == 2 and all(np.ndim(x) == 0 and not isinstance(x, (str, bytes))
                                 for x in between):
        return [between]
    return list(between)


def _interval(pair):
    if isinstance(pair, (str, bytes)) or not hasattr(pair, "__len__") or len(pair) != 2:
        raise TypeError(f"between must be (start, end) pairs of degrees of true longitude, such "
                        f"as [(0, 90), (350, 380)], got the item {pair!r}")
    return float(_numbers("between", pair[0])), float(_numbers("between", pair[1]))


def _grid_arguments(epoch_kyr, latitude, true_longitude, dates, quantity, elements, months,
                    seasons, between, threshold, hours, hour_angles, solar_constant,
                    allow_outside_range, wrap_true_longitude):
    if elements and quantity != "daily":
        raise RequestError("quantity", "elements=True writes the orbital elements; it takes no "
                                       "other quantity")
    arguments = _insol.GridArguments()
    arguments.epochs = _list("epochs", epoch_kyr)
    arguments.latitudes = _list("latitudes", latitude)
    arguments.longitudes = _list("longitudes", true_longitude)
    arguments.dates = ([] if dates is None else
                       [_date_pair(d) for d in ([dates] if isinstance(dates, str) else dates)])
    arguments.quantity = "elements" if elements else str(quantity)
    arguments.months = "" if months is None else str(months)
    arguments.seasons = bool(seasons)
    arguments.between = [] if between is None else [_interval(i) for i in _pairs(between)]
    arguments.threshold = None if threshold is None else float(_numbers("threshold", threshold))
    arguments.hours = _list("solarTimes", hours)
    arguments.hour_angles = _list("hourAngles", hour_angles)
    arguments.solar_constant = _solar_constant(solar_constant)
    arguments.allow_outside_range = bool(allow_outside_range)
    arguments.wrap_true_longitude = bool(wrap_true_longitude)
    return arguments


def _dataset(result):
    """The xarray.Dataset of a grid's layout and values, as xarray reads the NetCDF file: the
    variables named after their dimension are its coordinates, and so are those that a variable
    names in its "coordinates" attribute, which then leaves the attributes."""
    import xarray as xr

    sizes = dict(result["dimensions"])
    variables = {}
    for name, dimensions, attributes, values in result["variables"]:
        shape = tuple(sizes[d] for d in dimensions)
        variables[name] = xr.Variable(dimensions, np.asarray(values).reshape(shape), attributes)
    named = set()
    for variable in variables.values():
        named.update(variable.attrs.pop("coordinates", "").split())
    coordinates = {name: variables.pop(name) for name in list(variables)
                   if variables[name].dims == (name,) or name in named}
    return xr.Dataset(variables, coords=coordinates, attrs=result["attributes"])


def grid(latitude=None, true_longitude=None, epoch_kyr=0, *, dates=None, elements=False,
         quantity="daily", months=None, seasons=False, between=None, threshold=None, hours=None,
         hour_angles=None, solar_constant=DEFAULT_SOLAR_CONSTANT, coefficients=None,
         orbit_table=None, interpolation=None, threads=1, allow_outside_range=False,
         wrap_true_longitude=False):
    """The grid that insol-grid writes as NetCDF, as an xarray.Dataset with the same dimensions,
    variables, coordinates and attributes: the insolation (W m-2) and day length (hours) over
    epoch x latitude x true longitude (or x date, with dates= as "MM-DD" strings or (month, day)
    pairs, turned into a longitude for each epoch's orbit), and the orbital elements over epoch;
    with elements=True the elements alone. epoch_kyr holds whole thousands of years; each axis
    holds each value once, in increasing or decreasing order.

    quantity= takes insol-grid's other quantities, over epoch x latitude: "annual" (the annual
    mean), "mean" (with months="calendar" or "celestial", seasons=True, or between=[(a, b),
    ...] in degrees of true longitude), "caloric", "threshold" (threshold= W m-2, 275 by default)
    and "instantaneous" (with hours= local solar times or hour_angles= degrees, over
    true_longitude or dates).

    orbit_table= (with interpolation=) takes the elements from an orbit table instead of the
    series, as insol-grid --orbit-table does; the attributes then name the table.

        >>> ds = insol.grid(latitude=65, true_longitude=90, epoch_kyr=range(-100, 1))
        >>> ds.insolation.sel(latitude=65, solar_longitude=90).values   # 101 values, W m-2"""
    source, path = _source(coefficients, orbit_table, interpolation)
    arguments = _grid_arguments(epoch_kyr, latitude, true_longitude, dates, quantity, elements,
                                months, seasons, between, threshold, hours, hour_angles,
                                solar_constant, allow_outside_range, wrap_true_longitude)
    history = (datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
               + ": insol.grid (Python)")
    references = _insol.coefficient_file_title(path) if path else (
        source.description if source.from_table else "")
    try:
        result = _insol.grid(source, arguments, _threads(threads), path, history, references)
    except RequestError as error:
        error.names = _names(_NAMES, coefficients, orbit_table)
        raise
    return _dataset(result)
