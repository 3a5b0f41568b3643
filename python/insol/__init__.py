"""insol: the Earth's orbital elements, the Sun's true longitude on a calendar date and the daily
mean insolation at the top of the atmosphere, from the astronomical solution's series, computed
exactly as the interactive program insol and insol-grid compute them: every value is the C++
core's, to the bit. And the quantities over the year, as time integrals along the orbit (days of
the year of YEAR_LENGTH_DAYS = 365.25): annual, monthly, seasonal and interval means, the energy
above a threshold, the caloric half-years, and the instantaneous insolation through the day.

    >>> import insol
    >>> w, h = insol.daily_insolation(65.0, 90.0, [-10, 0])   # W m-2, hours
    >>> ds = insol.grid(latitude=[65, 45], true_longitude=90, epoch_kyr=range(-1000, 1))
    >>> annual = insol.annual_mean_insolation(65.0, 0)         # W m-2

The functions broadcast their array arguments as numpy's ufuncs do, release the GIL while they
compute, and take threads= (1 by default; 0 for one per core). The series hold from -1000 to
1000 thousand years (kyr; negative in the past): epochs outside, latitudes beyond +-90 degrees,
non-finite values and dates outside the 365-day calendar raise ValueError. A coefficient file that
cannot be read raises insol.CoefficientFileError.

Without coefficients=, the default coefficient file is INSOL.IN in the current folder, else the
installed copy (or, in a build tree, the source tree's); load_coefficients(path) reads another.

Every function also takes orbit_table= (a file name, or load_orbit_table(path, interpolation))
in place of coefficients=: the orbital elements then come from that table of a numerical solution
or a model, interpolated between its rows (interpolation="linear", the default, or "cubic"), and
epochs must lie within the table. A table that cannot be read raises insol.OrbitTableError.

    >>> w, h = insol.daily_insolation(65.0, 90.0, -3000, orbit_table="la2004.txt")
"""

import datetime
import os

import numpy as np

from . import _insol, _locations
from ._insol import CoefficientFileError, CoefficientTables, Error, OrbitSource, OrbitTableError

__all__ = [
    "CoefficientFileError", "CoefficientTables", "Error", "OrbitSource", "OrbitTableError",
    "YEAR_LENGTH_DAYS", "annual_mean_insolation", "caloric_half_years", "daily_insolation",
    "default_coefficient_places", "grid", "insolation_above", "instantaneous_insolation",
    "interval_insolation", "load_coefficients", "load_orbit_table",
    "monthly_insolation", "orbital_duration", "orbital_elements", "true_longitude",
]
__version__ = _insol.version

# The length of the year that the date rule implies, days: 360 degrees over the Sun's mean motion
# of 360/365.25 degrees a day. Durations, time means and energies are measured in its days.
YEAR_LENGTH_DAYS = 365.25
MONTH_LENGTHS = (31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)

_loaded = {}  # tables by (path, modification time, size, what is read)


def _cached(path, kind, load):
    """load(path), once for each state of the file: again when it changes."""
    path = os.fspath(path)
    try:
        status = os.stat(path)
        key = (os.path.abspath(path), status.st_mtime_ns, status.st_size, kind)
    except OSError:
        key = None  # the library says why it cannot be opened
    if key is not None and key in _loaded:
        return _loaded[key]
    loaded = load(path)
    if key is not None:
        _loaded[key] = loaded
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


def _tables(coefficients):
    if isinstance(coefficients, CoefficientTables):
        return coefficients
    return load_coefficients(coefficients)


def load_orbit_table(path, interpolation="linear"):
    """The orbit table in the file `path`, as an OrbitSource for orbit_table=: the CSV that
    insol-grid --elements writes (a header names epoch_kyr, eccentricity, perihelion_longitude_deg
    and obliquity_deg), or plain text of four numbers per line (time in thousands of years,
    eccentricity, obliquity and longitude of perihelion from the moving equinox in radians; lines
    starting with # are comments), rows in strictly increasing time. The elements are
    interpolated between the rows, `interpolation` "linear" or "cubic" (a natural cubic spline);
    at a row's epoch they are the row's own. Raises OrbitTableError with the line at fault."""
    # The compiled part refuses an interpolation other than "linear" or "cubic" (ValueError).
    return _cached(path, interpolation, lambda name: _insol.load_orbit_table(name, interpolation))


def _source(coefficients, orbit_table, interpolation):
    """The source of the orbital elements: the orbit table (a file name, or what load_orbit_table
    returned), else the series of the coefficient file."""
    if orbit_table is None:
        if interpolation is not None:
            raise ValueError("interpolation= applies to the rows of orbit_table=")
        return _insol.series_source(_tables(coefficients))
    if coefficients is not None:
        raise ValueError("orbit_table= takes the place of coefficients=: give one or the other")
    if isinstance(orbit_table, OrbitSource):
        if not orbit_table.from_table:
            raise ValueError("orbit_table= takes an orbit table, from load_orbit_table")
        if interpolation is not None and interpolation != orbit_table.interpolation:
            raise ValueError(f"this orbit table was loaded with {orbit_table.interpolation} "
                             f"interpolation; load it again for {interpolation!r}")
        return orbit_table
    return load_orbit_table(orbit_table, "linear" if interpolation is None else interpolation)


def _threads(threads):
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)):
        raise ValueError(f"threads must be a whole number, got {threads!r}")
    if threads == 0:
        return min(os.cpu_count() or 1, _insol.maximum_threads)
    if not 1 <= threads <= _insol.maximum_threads:
        raise ValueError(
            f"threads must be 0 (one per core) or 1 to {_insol.maximum_threads}, got {threads}")
    return int(threads)


def _reals(name, value):
    try:
        array = np.asarray(value, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise ValueError(f"{name} must be numbers, got {value!r}") from error
    if not np.all(np.isfinite(array)):
        raise ValueError(f"{name} must be finite numbers")
    return array


def _epochs(value, source):
    epochs = _reals("epoch_kyr", value)
    low, high = source.first_epoch_kyr, source.last_epoch_kyr
    if epochs.size and (epochs.min() < low or epochs.max() > high):
        bad = epochs[(epochs < low) | (epochs > high)].flat[0]
        if source.from_table:
            raise ValueError(f"epoch_kyr must lie within the orbit table {source.name}, which "
                             f"covers {low:g} to {high:g} thousand years (a table is not "
                             f"extrapolated); got {bad:g}")
        raise ValueError(f"epoch_kyr must lie within the series' range, {low:g} to {high:g} "
                         f"thousand years; got {bad:g}")
    return epochs


def _latitudes(value):
    latitudes = _reals("latitude", value)
    if latitudes.size and np.abs(latitudes).max() > 90.0:
        raise ValueError("latitude must lie within -90 to 90 degrees")
    return latitudes


def _solar_constant(value):
    if not (np.isscalar(value) and np.isfinite(value) and value > 0):
        raise ValueError(f"solar_constant must be a positive number of W m-2, got {value!r}")
    return float(value)


def _dates(month, day):
    months = np.asarray(month)
    days = np.asarray(day)
    for name, values in (("month", months), ("day", days)):
        if values.dtype.kind not in "iu" and not (
                values.dtype.kind == "f" and np.all(np.isfinite(values))
                and np.all(values == np.round(values))):
            raise ValueError(f"{name} must be whole numbers")
    months, days = np.broadcast_arrays(months.astype(np.int64), days.astype(np.int64))
    lengths = np.asarray(MONTH_LENGTHS)
    bad = (months < 1) | (months > 12)
    bad |= (days < 1) | (days > lengths[np.clip(months, 1, 12) - 1])
    if np.any(bad):
        where = np.argwhere(bad)[0]
        raise ValueError(f"not a date of the 365-day calendar: month {months[tuple(where)]}, "
                         f"day {days[tuple(where)]}")
    return months.astype(np.int32), days.astype(np.int32)


def _flat(*arrays):
    """The arrays broadcast together, each as a flat C-ordered copy, and their shape."""
    broadcast = np.broadcast_arrays(*arrays)
    shape = broadcast[0].shape
    return [np.ascontiguousarray(a).reshape(-1) for a in broadcast], shape


def _shaped(values, shape):
    result = values.reshape(shape)
    return result[()] if result.ndim == 0 else result


def orbital_elements(epoch_kyr, *, coefficients=None, orbit_table=None,
                     interpolation=None, threads=1):
    """The Earth's orbital elements at `epoch_kyr` (thousands of years from the present, negative
    in the past; any shape): a dict of arrays of its shape, "eccentricity" (dimensionless),
    "perihelion_longitude" (degrees from the moving vernal equinox, 0 to 360),
    "precession_parameter" (eccentricity x sine of the longitude of perihelion) and "obliquity"
    (degrees)."""
    source = _source(coefficients, orbit_table, interpolation)
    epochs = _epochs(epoch_kyr, source)
    (flat,), shape = _flat(epochs)
    values = _insol.orbital_elements(source, flat, _threads(threads))
    return {name: _shaped(array, shape) for name, array in values.items()}


def daily_insolation(latitude, true_longitude, epoch_kyr, solar_constant=1367.0, *,
                     coefficients=None, orbit_table=None, interpolation=None, threads=1):
    """The daily mean insolation at the top of the atmosphere (W m-2) and the length of the day
    (hours), at `latitude` (degrees, north positive) when the Sun's true longitude is
    `true_longitude` (degrees from the vernal equinox: 0 March equinox, 90 June solstice), for the
    orbit of `epoch_kyr` (thousands of years) and a solar constant of `solar_constant` W m-2.
    The three arguments broadcast together; returns (insolation, day_length) of their shape."""
    source = _source(coefficients, orbit_table, interpolation)
    latitudes = _latitudes(latitude)
    longitudes = _reals("true_longitude", true_longitude)
    epochs = _epochs(epoch_kyr, source)
    arrays = np.broadcast_arrays(latitudes, longitudes, epochs)
    shape = arrays[0].shape
    # The axes along which only the latitude varies go last, so that the points of one epoch and
    # longitude follow each other and are computed together; the results are put back in order.
    alone = [k for k in range(len(shape)) if shape[k] > 1 and arrays[0].strides[k] != 0
             and arrays[1].strides[k] == 0 and arrays[2].strides[k] == 0]
    order = [k for k in range(len(shape)) if k not in alone] + alone
    lat, tls, kyr = (np.ascontiguousarray(a.transpose(order)).reshape(-1) for a in arrays)
    w, h = _insol.daily_insolation(source, lat, tls, kyr,
                                   _solar_constant(solar_constant), _threads(threads))
    inverse = np.argsort(order)
    ordered = [shape[k] for k in order]
    return tuple(_shaped(np.ascontiguousarray(v.reshape(ordered).transpose(inverse)), shape)
                 for v in (w, h))


def true_longitude(month, day, epoch_kyr, *, coefficients=None, orbit_table=None,
                   interpolation=None, threads=1):
    """The Sun's true longitude (degrees, not reduced: negative before 21 March) on `month`-`day`
    of the 365-day calendar, for the orbit of `epoch_kyr` (thousands of years). The arguments
    broadcast together."""
    source = _source(coefficients, orbit_table, interpolation)
    months, days = _dates(month, day)
    epochs = _epochs(epoch_kyr, source)
    (m, d, kyr), shape = _flat(months, days, epochs)
    values = _insol.true_longitude(source, m, d, kyr, _threads(threads))
    return _shaped(values, shape)


def _year_arguments(source, latitude, epoch_kyr, *others):
    latitudes = _latitudes(latitude)
    epochs = _epochs(epoch_kyr, source)
    return _flat(latitudes, epochs, *others)


def annual_mean_insolation(latitude, epoch_kyr, solar_constant=1367.0, *, coefficients=None,
                           orbit_table=None, interpolation=None, threads=1):
    """The annual mean insolation at the top of the atmosphere (W m-2) at `latitude` (degrees)
    for the orbit of `epoch_kyr`: the daily mean insolation averaged over the time of the year
    (Kepler's second law), not over the true longitude. The arguments broadcast together."""
    source = _source(coefficients, orbit_table, interpolation)
    (lat, kyr), shape = _year_arguments(source, latitude, epoch_kyr)
    values = _insol.annual_mean(source, lat, kyr, _solar_constant(solar_constant),
                                _threads(threads))
    return _shaped(values, shape)


def interval_insolation(latitude, start, end, epoch_kyr, solar_constant=1367.0, *,
                        coefficients=None, orbit_table=None, interpolation=None, threads=1):
    """The insolation over the part of the year when the Sun's true longitude runs from `start`
    to `end` (degrees; `end` may pass 360): (mean, duration, energy), the time mean of the daily
    insolation (W m-2), how long the interval lasts (days of the 365.25-day year) and the energy
    received (GJ m-2). The arguments broadcast together."""
    source = _source(coefficients, orbit_table, interpolation)
    starts = _reals("start", start)
    ends = _reals("end", end)
    (lat, kyr, a, b), shape = _year_arguments(source, latitude, epoch_kyr, starts, ends)
    values = _insol.interval_mean(source, lat, a, b, kyr,
                                  _solar_constant(solar_constant), _threads(threads))
    return tuple(_shaped(v, shape) for v in values)


def monthly_insolation(latitude, epoch_kyr, months="calendar", solar_constant=1367.0, *,
                       coefficients=None, orbit_table=None, interpolation=None, threads=1):
    """The mean insolation (W m-2) of each month, as an array with a last axis of 12 (January to
    December, or the celestial months 0-30 to 330-360 degrees with months="celestial"; the
    astronomical seasons, 4, with months="seasons"), and (mean, duration, start, end): each
    interval's duration in days and the true longitudes where it starts and ends. A calendar
    month runs from the true longitude of its first day to that of the next month's first day,
    at each epoch's orbit. latitude and epoch_kyr broadcast together."""
    source = _source(coefficients, orbit_table, interpolation)
    kinds = {"calendar": 0, "celestial": 1, "seasons": 2}
    if months not in kinds:
        raise ValueError(f"months must be 'calendar', 'celestial' or 'seasons', got {months!r}")
    (lat, kyr), shape = _year_arguments(source, latitude, epoch_kyr)
    values = _insol.intervals_of_year(source, lat, kyr, kinds[months],
                                      _solar_constant(solar_constant), _threads(threads))
    return tuple(v.reshape(shape + (v.shape[-1],)) for v in values)


def caloric_half_years(latitude, epoch_kyr, solar_constant=1367.0, *, coefficients=None,
                       orbit_table=None, interpolation=None, threads=1):
    """Milankovitch's caloric half-years at `latitude`: (summer, winter, threshold), the energies
    (GJ m-2) of the half of the year in which every instant receives at least as much as any
    instant of the other half, and of the other half, and the daily insolation (W m-2) that
    divides them (0 where the polar night lasts half the year or more)."""
    source = _source(coefficients, orbit_table, interpolation)
    (lat, kyr), shape = _year_arguments(source, latitude, epoch_kyr)
    values = _insol.caloric(source, lat, kyr, _solar_constant(solar_constant),
                            _threads(threads))
    return tuple(_shaped(v, shape) for v in values)


def insolation_above(latitude, threshold, epoch_kyr, solar_constant=1367.0, *,
                     coefficients=None, orbit_table=None, interpolation=None, threads=1):
    """The energy (GJ m-2) received in the year while the daily insolation is at least
    `threshold` W m-2, and how many days that lasts: (energy, days). The arguments broadcast."""
    source = _source(coefficients, orbit_table, interpolation)
    thresholds = _reals("threshold", threshold)
    (lat, kyr, level), shape = _year_arguments(source, latitude, epoch_kyr, thresholds)
    values = _insol.above_threshold(source, lat, level, kyr,
                                    _solar_constant(solar_constant), _threads(threads))
    return tuple(_shaped(v, shape) for v in values)


def instantaneous_insolation(latitude, true_longitude, hour_angle, epoch_kyr,
                             solar_constant=1367.0, *, coefficients=None, orbit_table=None,
                             interpolation=None, threads=1):
    """The insolation (W m-2) on a horizontal surface at the top of the atmosphere at
    `hour_angle` (degrees, 0 at local solar noon; local solar time t hours is 15 (t - 12)) on the
    day when the Sun's true longitude is `true_longitude`, and the cosine of the zenith angle
    (negative below the horizon): (insolation, cos_zenith). Its mean over the hour angle from
    -180 to 180 degrees is the daily mean insolation. The arguments broadcast together."""
    source = _source(coefficients, orbit_table, interpolation)
    longitudes = _reals("true_longitude", true_longitude)
    angles = _reals("hour_angle", hour_angle)
    (lat, kyr, tls, h), shape = _year_arguments(source, latitude, epoch_kyr, longitudes, angles)
    values = _insol.instantaneous(source, lat, tls, h, kyr,
                                  _solar_constant(solar_constant), _threads(threads))
    return tuple(_shaped(v, shape) for v in values)


def orbital_duration(start, end, epoch_kyr, *, coefficients=None, orbit_table=None,
                     interpolation=None, threads=1):
    """The days the Sun takes on the orbit of `epoch_kyr` from true longitude `start` to `end`
    (degrees), by Kepler's second law, in days of the 365.25-day year."""
    source = _source(coefficients, orbit_table, interpolation)
    starts = _reals("start", start)
    ends = _reals("end", end)
    epochs = _epochs(epoch_kyr, source)
    (a, b, kyr), shape = _flat(starts, ends, epochs)
    values = _insol.orbital_duration(source, a, b, kyr, _threads(threads))
    return _shaped(values, shape)


def _parse_date(date):
    if isinstance(date, str):
        parts = date.split("-")
        if len(parts) != 2 or not all(p.isdigit() and len(p) <= 2 for p in parts):
            raise ValueError(f"dates are MM-DD of the 365-day calendar, got {date!r}")
        return int(parts[0]), int(parts[1])
    month, day = date
    return int(month), int(day)


def grid(latitude=None, true_longitude=None, epoch_kyr=0, *, dates=None, elements=False,
         quantity="daily", months=None, seasons=False, between=None, threshold=None, hours=None,
         hour_angles=None, solar_constant=1367.0, coefficients=None, orbit_table=None,
         interpolation=None, threads=1):
    """The grid that insol-grid writes as NetCDF, as an xarray.Dataset with the same dimensions,
    variables, coordinates and attributes: the insolation (W m-2) and day length (hours) over
    epoch x latitude x true longitude (or x date, with dates= as "MM-DD" strings or (month, day)
    pairs, turned into a longitude for each epoch's orbit), and the orbital elements over epoch;
    with elements=True the elements alone. epoch_kyr holds whole thousands of years.

    quantity= takes insol-grid's other quantities, over epoch x latitude: "annual" (the annual
    mean), "mean" (with months="calendar" or "celestial", seasons=True, or between=[(a, b),
    ...] in degrees of true longitude), "caloric", "threshold" (threshold= W m-2, 275 by default)
    and "instantaneous" (with hours= local solar times or hour_angles= degrees, over
    true_longitude or dates).

    orbit_table= (with interpolation=) takes the elements from an orbit table instead of the
    series, as insol-grid --orbit-table does; the attributes then name the table."""
    import xarray as xr

    if orbit_table is not None or interpolation is not None:
        source = _source(coefficients, orbit_table, interpolation)
        tables, path = None, ""
    elif coefficients is None or not isinstance(coefficients, CoefficientTables):
        path = (_insol.find_coefficients(default_coefficient_places()) if coefficients is None
                else os.fspath(coefficients))
        tables = load_coefficients(path)
    else:
        tables, path = coefficients, ""
    if tables is not None:
        source = _insol.series_source(tables)
    epochs = np.atleast_1d(_epochs(epoch_kyr, source))
    if epochs.ndim != 1 or np.any(epochs != np.round(epochs)):
        raise ValueError("epoch_kyr must be whole thousands of years, in one dimension")
    latitudes = [] if latitude is None else list(np.atleast_1d(_latitudes(latitude)))
    longitudes = ([] if true_longitude is None
                  else list(np.atleast_1d(_reals("true_longitude", true_longitude))))
    pairs = [] if dates is None else [_parse_date(d) for d in
                                      ([dates] if isinstance(dates, str) else dates)]
    if pairs:
        _dates([m for m, _ in pairs], [d for _, d in pairs])
    if elements:
        if latitudes or longitudes or pairs:
            raise ValueError("elements=True takes epochs only, without latitudes, longitudes "
                             "or dates")
    else:
        if not latitudes:
            raise ValueError("latitude is needed for the insolation")
        if quantity in ("daily", "instantaneous") and bool(longitudes) == bool(pairs):
            raise ValueError("give either true_longitude or dates")
    if longitudes and (min(longitudes) < 0.0 or max(longitudes) > 360.0):
        raise ValueError("true_longitude must lie within 0 to 360 degrees for a grid")
    for name, values in (("latitude", latitudes), ("true_longitude", longitudes), ("dates", pairs)):
        if len(set(values)) != len(values):
            raise ValueError(f"{name} gives a value twice: an axis holds each value once")
    history = (datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
               + ": insol.grid (Python)")
    references = ""
    if path:
        with open(path, "rb") as file:
            references = file.readline().decode("ascii", "replace").rstrip("\r\n")
    if hours is not None and hour_angles is not None:
        raise ValueError("give either hours or hour_angles")
    solar_times = [] if hours is None else [float(x) for x in np.atleast_1d(_reals("hours", hours))]
    if any(not 0.0 <= t <= 24.0 for t in solar_times):
        raise ValueError("hours are local solar times from 0 to 24")
    angles = ([15.0 * (t - 12.0) for t in solar_times] if hour_angles is None
              else [float(x) for x in np.atleast_1d(_reals("hour_angles", hour_angles))])
    if any(not -180.0 <= h <= 180.0 for h in angles):
        raise ValueError("hour_angles lie within -180 to 180 degrees")
    if len(set(angles)) != len(angles):
        raise ValueError("hour_angles give a value twice: an axis holds each value once")
    intervals = [] if between is None else [(float(a), float(b)) for a, b in between]
    result = _insol.grid(source, [int(e) for e in epochs], [float(x) for x in latitudes],
                         [float(x) for x in longitudes], pairs, bool(elements), str(quantity),
                         "" if months is None else str(months), bool(seasons), intervals,
                         275.0 if threshold is None else float(_reals("threshold", threshold)),
                         angles, solar_times, _solar_constant(solar_constant), path,
                         _threads(threads), history, references)
    sizes = dict(result["dimensions"])
    variables = {}
    for name, dimensions, attributes, values in result["variables"]:
        shape = tuple(sizes[d] for d in dimensions)
        variables[name] = xr.Variable(dimensions, np.asarray(values).reshape(shape), attributes)
    # As xarray reads the NetCDF file: the variables named after their dimension are its
    # coordinates, and so are those that a variable names in its "coordinates" attribute, which
    # then leaves the attributes.
    named = set()
    for variable in variables.values():
        named.update(variable.attrs.pop("coordinates", "").split())
    coordinates = {name: variables.pop(name) for name in list(variables)
                   if variables[name].dims == (name,) or name in named}
    return xr.Dataset(variables, coords=coordinates, attrs=result["attributes"])
