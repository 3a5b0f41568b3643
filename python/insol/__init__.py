"""insol: the Earth's orbital elements, the Sun's true longitude on a calendar date and the daily
mean insolation at the top of the atmosphere, from the astronomical solution's series, computed
exactly as the interactive program insol and insol-grid compute them: every value is the C++
library's, to the bit. And the quantities over the year, as time integrals along the orbit (days
of the year of YEAR_LENGTH_DAYS = 365.25): annual, monthly, seasonal and interval means, the
energy above a threshold, the caloric half-years, and the instantaneous insolation through the day.

    >>> import insol
    >>> w, h = insol.daily_insolation(65.0, 90.0, [-10, 0])   # W m-2, hours
    >>> print(f"{w[0]:.2f} W m-2 and {h[0]:.2f} h 10 kyr ago, {w[1]:.2f} and {h[1]:.2f} today")
    527.95 W m-2 and 21.97 h 10 kyr ago, 480.08 and 21.13 today
    >>> ds = insol.grid(latitude=[65, 45], true_longitude=90, epoch_kyr=range(-1000, 1))
    >>> dict(ds.insolation.sizes)
    {'time': 1001, 'latitude': 2, 'solar_longitude': 1}
    >>> print(f"{insol.annual_mean_insolation(65.0, 0):.2f} W m-2")
    214.65 W m-2

The functions broadcast their array arguments as numpy's ufuncs do, release the GIL while they
compute, and take threads= (1 by default; 0 for one per core). Given xarray.DataArray arguments,
they broadcast them by dimension name and return DataArrays with the inputs' coordinates and the
results' names, units and CF attributes, lazily when the inputs hold dask arrays (as
xarray.apply_ufunc does). The series hold from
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

    >>> w, h = insol.daily_insolation(65.0, 90.0, -150, orbit_table="examples/orbit-table.txt")
    >>> print(f"{w:.2f} W m-2")
    505.93 W m-2
"""

# The modules this one uses, under private names: dir(insol) shows only its own.
import collections as _collections
import datetime as _datetime
import functools as _functools
import inspect as _inspect
import math as _math
import operator as _operator
import os as _os
import sys as _sys
import threading as _threading
import warnings as _warnings

import numpy as _np

from . import _insol, _locations
from ._insol import (CoefficientFileError, CoefficientTables, Error, FileError, OrbitSource,
                     OrbitTableError)

__all__ = [
    "CoefficientFileError", "CoefficientFileWarning", "CoefficientTables",
    "DEFAULT_SOLAR_CONSTANT", "DEFAULT_THRESHOLD", "Error", "FileError", "OrbitSource",
    "OrbitTableError", "RequestError", "SERIES_FIRST_KYR", "SERIES_LAST_KYR", "YEAR_LENGTH_DAYS",
    "annual_mean_insolation", "caloric_half_years", "daily_insolation", "daily_mean_cos_zenith",
    "day_true_longitude", "default_coefficient_places", "equation_of_time", "grid",
    "insolation_above", "insolation_at_utc", "instantaneous_insolation", "interval_insolation",
    "load_coefficients", "load_orbit_table", "monthly_insolation", "orbital_duration",
    "orbital_elements", "true_longitude",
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
    "intervals": "months, seasons, between or days", "between": "between", "start": "start",
    "end": "end", "threshold": "threshold", "solarTimes": "hours", "hourAngles": "hour_angles",
    "orbit": "coefficients or orbit_table", "solarConstant": "solar_constant",
    "allowOutsideRange": "allow_outside_range", "wrapTrueLongitude": "wrap_true_longitude",
    "timeAxis": "time_axis", "threads": "threads", "calendar": "calendar", "equinox": "equinox",
    "firstYear": "reference_year", "gridLongitudes": "grid_longitudes", "utcHours": "utc_hours",
    "dayRanges": "days", "cosZenith": "cos_zenith",
}
_INTERVALS = {"calendarMonths": "months='calendar'", "celestialMonths": "months='celestial'",
              "seasons": "seasons=True", "between": "between"}
_POINT_NAMES = dict(_NAMES, hourAngles="hour_angle", gridLongitudes="longitude",
                    utcHours="utc_hour", dayOfYear="day_of_year")


def _names(names, coefficients, orbit_table, orbit=None):
    """`names` with the source of the elements named as the call gave it."""
    if orbit is not None:
        return dict(names, orbit="orbit")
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
# kept, at most 16 files and 2,000,000 rows of orbit tables (about 260 MB) in all. Threads share
# it under its lock, which is never held while a file is read: a file is read under a lock of its
# own, so that each state is read once and a slow file (a FIFO, a network disk) holds up only the
# calls that need it.
_loaded = _collections.OrderedDict()
_loaded_lock = _threading.Lock()
_loading = {}  # a lock for each file being read, by key
_MOST_LOADED = 16
_MOST_ROWS = 2_000_000


def _rows(loaded):
    return getattr(loaded, "rows", 0)


def _file_state(path, kind):
    """The key of `path` in the cache and the state of its file, or (None, None) when it cannot
    be examined (the library then says why it cannot be opened)."""
    try:
        status = _os.stat(path)
    except OSError:
        return None, None
    return (_os.path.abspath(path), kind), (status.st_mtime_ns, status.st_size)


def _cached(path, kind, load):
    """load(path), once for each state of the file: again when it changes."""
    path = _os.fspath(path)
    key, state = _file_state(path, kind)
    if key is None:
        return load(path)
    with _loaded_lock:
        if key in _loaded and _loaded[key][0] == state:
            _loaded.move_to_end(key)
            return _loaded[key][1]
        reading = _loading.setdefault(key, _threading.Lock())
    with reading:
        with _loaded_lock:  # read meanwhile by another thread
            if key in _loaded and _loaded[key][0] == state:
                _loaded.move_to_end(key)
                return _loaded[key][1]
            _loaded.pop(key, None)  # an earlier state goes before the new one is read
        loaded = load(path)
        with _loaded_lock:
            _loaded[key] = (state, loaded)
            while len(_loaded) > 1 and (len(_loaded) > _MOST_LOADED or
                                        sum(_rows(v[1]) for v in _loaded.values()) > _MOST_ROWS):
                _loaded.popitem(last=False)
        return loaded


def default_coefficient_places():
    """The places searched for the coefficient file when none is given, in order: INSOL.IN in the
    current folder, then the installed copy (or the source tree's, in a build tree).

        >>> insol.default_coefficient_places()[0]
        'INSOL.IN'"""
    return ["INSOL.IN", _locations.packaged]


_announced = set()  # the coefficient files of a current folder already announced


class CoefficientFileWarning(UserWarning):
    """The default coefficient file is not the installed one: an INSOL.IN in the current folder
    takes its place."""


def _announce_default(path):
    """Warns, once for each file, when the default coefficient file found is not the installed
    copy: one changed digit in an INSOL.IN left in a working folder changes every value."""
    found = _os.path.abspath(path)
    if _os.path.abspath(_locations.packaged) == found or found in _announced:
        return
    _announced.add(found)
    _warnings.warn(f"the coefficient file is {found}, found in the current folder, in place of "
                  f"the installed {_locations.packaged} (give coefficients= to choose one)",
                  CoefficientFileWarning, stacklevel=4)


def load_coefficients(path=None):
    """The three series of the coefficient file `path` (INSOL.IN format), or of the first default
    place that holds one (default_coefficient_places). Raises CoefficientFileError when the file
    cannot be found, opened or read, naming the line and columns of a faulty field. The series
    pickle, for the workers of dask.distributed.

        >>> series = insol.load_coefficients("data/INSOL.IN")
        >>> w, h = insol.daily_insolation(65, 90, 0, coefficients=series)
        >>> print(f"{w:.2f} W m-2")
        480.08 W m-2"""
    if path is None:
        path = _insol.find_coefficients(default_coefficient_places())
        _announce_default(path)
    return _cached(path, "series", _load_series)


_titles = {}  # the first line of each coefficient file, by absolute path, from its last reading


def _load_series(path):
    """The series of the file `path`, its first line kept in _titles from the same reading: a
    FIFO can be read once only."""
    tables, title = _insol.load_coefficients(path)
    _titles[_os.path.abspath(path)] = title
    return tables


def _coefficient_file_title(path):
    """The first line of the coefficient file `path`, as last read with its series."""
    return _titles.get(_os.path.abspath(path), "")


def load_orbit_table(path, interpolation="linear"):
    """The orbit table in the file `path`, as an OrbitSource for orbit_table=: the CSV that
    insol-grid --elements writes (a header names epoch_kyr, eccentricity, perihelion_longitude_deg
    and obliquity_deg), or plain text of four numbers per line (time in thousands of years,
    eccentricity, obliquity and longitude of perihelion from the moving equinox in radians; lines
    starting with # are comments), rows in strictly increasing time. The elements are
    interpolated between the rows, `interpolation` "linear" or "cubic" (a natural cubic spline);
    at a row's epoch they are the row's own. Raises OrbitTableError with the line at fault; warns
    when the longitude of perihelion turns by more than 90 degrees between two rows. The table
    pickles, for the workers of dask.distributed.

        >>> table = insol.load_orbit_table("examples/orbit-table.txt", "cubic")
        >>> w, h = insol.daily_insolation(65, 90, -100.5, orbit_table=table)   # between rows
        >>> print(f"{w:.2f} W m-2")
        507.19 W m-2"""
    table = _cached(path, interpolation,
                    lambda name: _insol.load_orbit_table(name, interpolation))
    coarse = table.coarse_perihelion_step
    if coarse is not None:
        _warnings.warn(f"{table.name}: the longitude of perihelion turns by more than 90 degrees "
                      f"between the rows at {coarse[0]:g} and {coarse[1]:g} kyr (lines "
                      f"{coarse[2]} and {coarse[3]}): the table is too coarse for the perihelion "
                      f"to be followed", stacklevel=2)
    return table


def _fixed_orbit(orbit):
    """orbit=(eccentricity, obliquity, perihelion): fixed elements, degrees; the longitude of
    perihelion as orbital_elements gives it, PMIP's "longitude of perihelion - 180"."""
    if isinstance(orbit, (str, bytes)) or not hasattr(orbit, "__len__") or len(orbit) != 3:
        raise TypeError(f"orbit must be (eccentricity, obliquity, longitude of perihelion) in "
                        f"degrees, such as (0.018682, 24.105, 0.87), got {orbit!r}")
    e, obliquity, perihelion = (float(_numbers("orbit", x)) for x in orbit)
    try:
        return _insol.fixed_source(e, obliquity, perihelion)
    except RequestError as error:
        error.names = _names(_NAMES, None, None, orbit)
        raise


def _source(coefficients, orbit_table, interpolation, orbit=None):
    """The source of the orbital elements and the coefficient file it was read from: fixed
    elements (orbit=), the orbit table (a file name, or what load_orbit_table returned), else the
    series of the coefficient file (a file name, loaded tables, or the default places)."""
    if orbit is not None:
        if coefficients is not None or orbit_table is not None or interpolation is not None:
            raise RequestError("orbit", "orbit= takes the place of coefficients= and "
                                        "orbit_table=: give one of them",
                               names=_names(_NAMES, None, None, orbit))
        return _fixed_orbit(orbit), ""
    if orbit_table is None:
        if interpolation is not None:
            raise RequestError("orbit", "interpolation= applies to the rows of orbit_table=")
        if isinstance(coefficients, CoefficientTables):
            return _insol.series_source(coefficients), ""
        if coefficients is None:
            path = _insol.find_coefficients(default_coefficient_places())
            _announce_default(path)
        else:
            path = _os.fspath(coefficients)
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
    if isinstance(threads, bool) or not isinstance(threads, (int, _np.integer)):
        raise TypeError(f"threads must be a whole number, got {threads!r}")
    return int(threads)


def _flag(name, value):
    """A switch: True or False (numpy's too), never a truthy string such as 'no'."""
    if not isinstance(value, (bool, _np.bool_)):
        raise TypeError(f"{name} must be True or False, got {value!r}")
    return bool(value)


def _available_memory(meminfo="/proc/meminfo", cgroups="/sys/fs/cgroup",
                      own_cgroup="/proc/self/cgroup"):
    """The bytes that this process can still take before the system runs out, or inf where it
    cannot tell: the system's MemAvailable, and the room left under the limits of the process's
    control groups (cgroup v2, and v1's memory controller), the smallest of them. With
    overcommit an allocation beyond it does not fail; the process is killed later, once it
    writes the memory."""
    room = [_math.inf]
    try:
        with open(meminfo) as file:
            for line in file:
                if line.startswith("MemAvailable:"):
                    room.append(int(line.split()[1]) * 1024)
    except (OSError, ValueError, IndexError):
        pass

    def read_number(path):
        try:
            with open(path) as file:
                text = file.read().strip()
            return None if text == "max" else int(text)
        except (OSError, ValueError):
            return None

    def reclaimable(path, name):
        """The group's file pages that the kernel reclaims before it runs out: counted in its
        usage, but no obstacle to an allocation."""
        try:
            with open(path) as file:
                for line in file:
                    field, _, value = line.partition(" ")
                    if field == name:
                        return int(value)
        except (OSError, ValueError):
            pass
        return 0

    try:
        with open(own_cgroup) as file:
            groups = [line.rstrip("\n").split(":", 2) for line in file]
    except OSError:
        groups = []
    for _, controllers, path in (g for g in groups if len(g) == 3):
        if controllers == "":  # v2: the limits of the group and of each group above it
            names, root = ("memory.max", "memory.current", "inactive_file"), cgroups
        elif "memory" in controllers.split(","):
            names, root = ("memory.limit_in_bytes", "memory.usage_in_bytes",
                           "total_inactive_file"), _os.path.join(cgroups, "memory")
        else:
            continue
        parts = [p for p in path.split("/") if p and p != ".."]
        for depth in range(len(parts), -1, -1):
            folder = _os.path.join(root, *parts[:depth])
            limit, used = read_number(_os.path.join(folder, names[0])), \
                read_number(_os.path.join(folder, names[1]))
            if limit is not None and used is not None and limit < 2 ** 60:
                used -= reclaimable(_os.path.join(folder, "memory.stat"), names[2])
                room.append(max(0, limit - max(0, used)))
    return min(room)


def _gigabytes(count):
    return f"{count / 1e9:.3g} GB"


# The share of the available memory that one call's results may take: the rest is left to the
# process's other needs and the system's (a grid of 23 GB where 24.5 GB were available was
# killed). Results smaller than _MEMORY_UNCHECKED bytes are not checked: reading the system's
# files takes some 100 microseconds, as long as a call on a few points.
_MEMORY_SHARE = 0.8
_MEMORY_UNCHECKED = 16 << 20


def _memory_check(what, hint):
    """A function of the bytes that `what` needs that raises MemoryError, naming `hint`, when
    they are more than _MEMORY_SHARE of the memory available, before anything is allocated."""
    def check(needed):
        if needed < _MEMORY_UNCHECKED:
            return
        available = _available_memory()
        if needed > _MEMORY_SHARE * available:
            raise MemoryError(f"{what} need {_gigabytes(needed)}, more than "
                              f"{100 * _MEMORY_SHARE:.0f} % of the {_gigabytes(available)} of "
                              f"memory available: {hint}")
    return check


def _numbers(name, value):
    """`value` as an array of float64, refusing what is not real numbers."""
    array = _np.asarray(value)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{name} must be real numbers, got {array.dtype} ({value!r})")
    array = array.astype(_np.float64, copy=False)
    if not array.flags.aligned or any(stride % 8 for stride in array.strides):
        # A field of packed records, or a buffer at an odd offset: read through a copy.
        array = _np.ascontiguousarray(array)
    return array


def _solar_constant(value):
    if isinstance(value, bool) or not isinstance(value, (int, float, _np.integer, _np.floating)):
        raise TypeError(f"solar_constant must be a number of W m-2, got {value!r}")
    return float(value)


_QUANTITIES = {name: (inputs, outputs, width, solar)
               for name, inputs, outputs, width, solar in _insol.point_quantities}


# The keyword arguments that every function over points takes, after its own.
_COMMON = [_inspect.Parameter(name, _inspect.Parameter.KEYWORD_ONLY, default=default)
           for name, default in [("coefficients", None), ("orbit_table", None), ("orbit", None),
                                 ("interpolation", None), ("threads", 1),
                                 ("allow_outside_range", False), ("progress", False)]]


class _Progress:
    """progress= as the library's callback: silent (False), a bar (True: tqdm when it is
    installed, a line on standard error otherwise), or the caller's function of the share done,
    0 to 1. finish() tells 1 once the call has its results."""

    def __init__(self, progress):
        self._report = None
        self._bar = None
        if progress is None or progress is False:
            return
        if callable(progress):
            self._report = progress
            return
        if progress is not True:
            raise TypeError(f"progress must be True, False or a function of the share done, "
                            f"got {progress!r}")
        try:
            import tqdm
        except ImportError:
            def line(done):
                _sys.stderr.write(f"\rinsol: {100 * done:5.1f}%")
                if done >= 1:
                    _sys.stderr.write("\n")
                _sys.stderr.flush()
            self._report = line
            return
        self._bar = tqdm.tqdm(total=1.0, unit="", bar_format="{l_bar}{bar}| {elapsed}<{remaining}")

        def advance(done):
            self._bar.update(done - self._bar.n)
            if done >= 1:
                self._bar.close()
        self._report = advance

    @property
    def callback(self):
        """What the library calls, or None."""
        return self._report

    def finish(self):
        if self._report is not None:
            self._report(1.0)


def _points(quantity, returns="tuple", choices=None):
    """The function whose signature follows, with the keyword arguments of _COMMON after its own:
    its array arguments, in the order of the library's point quantity `quantity` (a name, or a
    function of the bound arguments that gives one of `choices`), are broadcast together and
    computed by the library; the results come back in their shape, as a tuple, one array
    ("one") or a dict ("dict")."""
    def decorate(function):
        own = _inspect.signature(function)
        signature = own.replace(parameters=list(own.parameters.values()) + _COMMON)
        for name in choices or [quantity]:
            for field in _QUANTITIES[name][0]:
                assert _POINT_NAMES[field] in signature.parameters, (function, field)

        @_functools.wraps(function)
        def wrapper(*args, **kwargs):
            arguments = signature.bind(*args, **kwargs)
            arguments.apply_defaults()
            given = arguments.arguments
            name = quantity(given) if callable(quantity) else quantity
            inputs, outputs, width, solar = _QUANTITIES[name]
            spelled = [_POINT_NAMES[field] for field in inputs]
            source, path = _source(given["coefficients"], given["orbit_table"],
                                   given["interpolation"], given["orbit"])

            def compute(*values):
                # Broadcast views, read through their strides: nothing is expanded.
                arrays = _np.broadcast_arrays(*[_numbers(spell, value)
                                               for spell, value in zip(spelled, values)])
                shape = arrays[0].shape
                _memory_check("the results", "compute fewer points at a time")(
                    8.0 * _math.prod(shape) * len(outputs) * width)
                progress = _Progress(given["progress"])
                try:
                    computed = _insol.points(
                        name, source, list(shape), arrays,
                        _solar_constant(given.get("solar_constant", DEFAULT_SOLAR_CONSTANT)),
                        _flag("allow_outside_range", given["allow_outside_range"]),
                        _threads(given["threads"]), str(given.get("calendar", "noleap")),
                        progress.callback)
                except RequestError as error:
                    error.names = _names(_POINT_NAMES, given["coefficients"],
                                         given["orbit_table"], given["orbit"])
                    raise
                progress.finish()
                return tuple(v[()] if v.ndim == 0 else v for v in computed)

            values = [given[spell] for spell in spelled]
            if _labelled(values):
                results = _labelled_points(compute, values, name, outputs, width, path)
            else:
                results = compute(*values)
            if returns == "one":
                return results[0]
            if returns == "dict":
                return dict(zip(outputs, results))
            return tuple(results)

        wrapper.__signature__ = signature
        return wrapper
    return decorate


# What each result of the functions over points holds, for the DataArrays they return when given
# DataArrays: (units, long_name, CF standard name or ""), from the library's one table, as the
# grid's files measure theirs.
_RESULT_ATTRIBUTES = _insol.result_attributes


def _labelled(values):
    """Whether any of `values` is an xarray.DataArray (xarray is imported only if it already is:
    there is no DataArray without it)."""
    # While another thread imports xarray, the module is in sys.modules before it defines
    # DataArray; no DataArray can exist before it does.
    data_array = getattr(_sys.modules.get("xarray"), "DataArray", None)
    return data_array is not None and any(isinstance(v, data_array) for v in values)


def _labelled_points(compute, values, quantity, outputs, width, coefficient_file):
    """`compute` over DataArrays (and numbers, or numpy arrays that broadcast by position against
    them), as xarray.apply_ufunc does it: broadcast by dimension name (their coordinates must be
    the same where they share a dimension), lazily chunk by chunk when they hold dask arrays; the
    results are DataArrays with the inputs' coordinates, their own names and CF attributes (and
    the coefficient file of the series, when one was read), and a last dimension "month" or
    "season" for the intervals of the year."""
    import xarray

    extra = [] if width == 1 else ["season" if quantity == "seasons" else "month"]
    single = len(outputs) == 1  # apply_ufunc then takes one array, not a tuple of one
    function = (lambda *arrays: compute(*arrays)[0]) if single else compute
    results = xarray.apply_ufunc(
        function, *values, output_core_dims=[extra] * len(outputs), dask="parallelized",
        output_dtypes=[_np.float64] * len(outputs),
        dask_gufunc_kwargs={"output_sizes": {extra[0]: width}} if extra else None,
        keep_attrs="drop_conflicts")  # the coordinates keep theirs, as xarray's own operations
    if single:
        results = (results,)
    labelled = []
    for output, result in zip(outputs, results):
        units, long_name, standard_name = _RESULT_ATTRIBUTES[output]
        attributes = {"units": units, "long_name": long_name}
        if standard_name:
            attributes["standard_name"] = standard_name
        if coefficient_file:
            attributes["coefficient_file"] = _os.path.abspath(coefficient_file)
        result = result.rename(output)
        result.attrs = attributes
        if extra:
            result = result.assign_coords({extra[0]: _np.arange(1, width + 1)})
        labelled.append(result)
    return tuple(labelled)


# Every function over points below also takes, as keywords: coefficients= (a coefficient file
# or loaded series), orbit_table= (an orbit table, with interpolation=) or orbit= (fixed
# elements (eccentricity, obliquity, perihelion) in degrees), threads=, allow_outside_range=
# (the series beyond their range) and progress= (True for a bar, or a function of the share
# done).


@_points("elements", returns="dict")
def orbital_elements(epoch_kyr):
    """The Earth's orbital elements at `epoch_kyr` (thousands of years from the present, negative
    in the past; any shape): a dict of arrays of its shape, "eccentricity" (dimensionless),
    "perihelion_longitude" (degrees from the moving vernal equinox, 0 to 360),
    "precession_parameter" (eccentricity x sine of the longitude of perihelion) and "obliquity"
    (degrees).

        >>> print(f"{insol.orbital_elements(0)['obliquity']:.4f} degrees today")
        23.4463 degrees today"""


@_points("daily")
def daily_insolation(latitude, true_longitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The daily mean insolation at the top of the atmosphere (W m-2) and the length of the day
    (hours), at `latitude` (degrees, -90 to 90, north positive) when the Sun's true longitude is
    `true_longitude` (degrees from the vernal equinox: 0 March equinox, 90 June solstice), for the
    orbit of `epoch_kyr` (thousands of years) and a solar constant of `solar_constant` W m-2.
    The three arguments broadcast together; returns (insolation, day_length) of their shape.

        >>> w, h = insol.daily_insolation(65, 90, 0)
        >>> print(f"{w:.2f} W m-2, {h:.3f} h")
        480.08 W m-2, 21.126 h"""


@_points("dailyCosZenith", returns="one")
def daily_mean_cos_zenith(latitude, true_longitude, epoch_kyr):
    """The daily mean cosine of the Sun's zenith angle weighted by the insolation (the mean of
    cos^2 over the mean of cos over the day; 0 when the Sun does not rise), as radiation schemes
    with a daily step take it. The arguments broadcast together.

        >>> print(f"{insol.daily_mean_cos_zenith(0, 0, 0):.6f}")   # pi/4 at the equator
        0.785398"""


@_points("trueLongitude", returns="one")
def true_longitude(month, day, epoch_kyr):
    """The Sun's true longitude (degrees, not reduced: negative before 21 March) on `month`-`day`
    of the 365-day calendar (whole numbers; 02-29 is not a date), for the orbit of `epoch_kyr`
    (thousands of years). The arguments broadcast together.

        >>> print(f"{insol.true_longitude(6, 21, 0):.3f} degrees")
        89.238 degrees"""


@_points("dayLongitude", returns="one")
def day_true_longitude(day_of_year, epoch_kyr, *, calendar="noleap"):
    """The Sun's true longitude (degrees, not reduced: negative before the equinox) at day
    `day_of_year` of `calendar` ("noleap", "360_day" or "proleptic_gregorian", of the model year
    1), for the orbit of `epoch_kyr` (thousands of years): 1 is the start of 1 January and a
    fraction the time of day (172.5 is the middle of day 172), from 1 to less than the year's
    length plus 1. For noleap at the start of a day, the date rule's longitude, that of
    true_longitude(month, day). The arguments broadcast together.

        >>> print(f"{insol.day_true_longitude(172, 0):.3f} degrees")   # 21 June
        89.238 degrees"""


@_points("equationOfTime", returns="one")
def equation_of_time(true_longitude, epoch_kyr):
    """The equation of time, minutes: apparent minus mean solar time when the Sun is at
    `true_longitude` on the orbit of `epoch_kyr` (the mean longitude of the Sun minus its right
    ascension). The arguments broadcast together.

        >>> print(f"{insol.equation_of_time(insol.true_longitude(11, 3, 0), 0):+.1f} minutes")
        +16.4 minutes"""


@_points("utcInstant", returns="dict")
def insolation_at_utc(latitude, longitude, month, day, utc_hour, epoch_kyr,
                      solar_constant=DEFAULT_SOLAR_CONSTANT, *, calendar="noleap"):
    """The insolation (W m-2), cosine of the zenith angle and the Sun's azimuth (degrees from
    north through east) at `latitude` and geographic `longitude` (degrees east) at `utc_hour`
    (universal time, hours) of `month`-`day` in `calendar` ("noleap", "360_day" or
    "proleptic_gregorian", of the model year 1): the true longitude of that instant, and the
    hour angle from the local mean solar time made apparent by the equation of time of the
    epoch's orbit. A dict of "insolation", "cos_zenith", "azimuth" and "true_longitude"; the
    arguments broadcast together.

        >>> noon = insol.insolation_at_utc(52, 0, 6, 21, 12, 0)   # at Greenwich
        >>> print(f"{noon['insolation']:.1f} W m-2, azimuth {noon['azimuth']:.1f} degrees")
        1162.4 W m-2, azimuth 179.3 degrees"""


@_points("annual", returns="one")
def annual_mean_insolation(latitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The annual mean insolation at the top of the atmosphere (W m-2) at `latitude` (degrees)
    for the orbit of `epoch_kyr`: the daily mean insolation averaged over the time of the year
    (Kepler's second law), not over the true longitude. The arguments broadcast together.

        >>> print(f"{insol.annual_mean_insolation(0, 0):.2f} W m-2")   # at the equator
        417.42 W m-2"""


@_points("interval")
def interval_insolation(latitude, start, end, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The insolation over the part of the year when the Sun's true longitude runs from `start`
    to `end` (degrees; `end` from `start` to `start + 360`, and so may pass 360; an empty interval
    gives the daily insolation at `start`, over no time): (mean, duration, energy), the time mean
    of the daily insolation (W m-2), how long the interval lasts (days of the 365.25-day year) and
    the energy received (GJ m-2). The arguments broadcast together.

        >>> mean, days, energy = insol.interval_insolation(65, 0, 180, 0)   # the summer half
        >>> print(f"{mean:.2f} W m-2 over {days:.2f} days, {energy:.3f} GJ m-2")
        364.00 W m-2 over 186.43 days, 5.863 GJ m-2"""


# The months by name, and the library's point quantity of each: from the library's table.
_MONTHS = dict(_insol.months_quantities)


def _months(arguments):
    months = arguments["months"]
    if months not in _MONTHS:
        names = [repr(name) for name in _MONTHS]
        choices = ", ".join(names[:-1]) + " or " + names[-1]
        raise RequestError("intervals", f"expected months {choices}, got {months!r}",
                           names=dict(_NAMES, intervals="months"))
    return _MONTHS[months]


@_points(_months, choices=_MONTHS.values())
def monthly_insolation(latitude, epoch_kyr, months="calendar",
                       solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The mean insolation (W m-2) of each month, as an array with a last axis of 12 (January to
    December, or the celestial months 0-30 to 330-360 degrees with months="celestial"; the
    astronomical seasons, 4, with months="seasons"), and (mean, duration, start, end): each
    interval's duration in days and the true longitudes where it starts and ends. A calendar
    month runs from the true longitude of its first day to that of the next month's first day,
    at each epoch's orbit. latitude and epoch_kyr broadcast together.

        >>> mean, days, start, end = insol.monthly_insolation(65, 0)
        >>> print(f"June: {mean[5]:.2f} W m-2 over {days[5]:.4f} days")
        June: 474.62 W m-2 over 30.0000 days"""


@_points("caloric")
def caloric_half_years(latitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """Milankovitch's caloric half-years at `latitude`: (summer, winter, threshold), the energies
    (GJ m-2) of the half of the year in which every instant receives at least as much as any
    instant of the other half, and of the other half, and the daily insolation (W m-2) that
    divides them (0 where the polar night lasts half the year or more).

        >>> summer, winter, tau = insol.caloric_half_years(65, 0)
        >>> print(f"{summer:.3f} and {winter:.3f} GJ m-2, divided at {tau:.2f} W m-2")
        5.801 and 0.972 GJ m-2, divided at 191.90 W m-2"""


@_points("threshold")
def insolation_above(latitude, threshold, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The energy (GJ m-2) received in the year while the daily insolation is at least
    `threshold` W m-2, and how many days that lasts: (energy, days). The arguments broadcast.

        >>> energy, days = insol.insolation_above(65, insol.DEFAULT_THRESHOLD, 0)
        >>> print(f"{energy:.3f} GJ m-2 over {days:.1f} days")
        5.024 GJ m-2 over 144.0 days"""


@_points("instantaneous")
def instantaneous_insolation(latitude, true_longitude, hour_angle, epoch_kyr,
                             solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The insolation (W m-2) on a horizontal surface at the top of the atmosphere at
    `hour_angle` (degrees, 0 at local solar noon; local solar time t hours is 15 (t - 12)) on the
    day when the Sun's true longitude is `true_longitude`, and the cosine of the zenith angle
    (negative below the horizon): (insolation, cos_zenith). Its mean over the hour angle from
    -180 to 180 degrees is the daily mean insolation. The arguments broadcast together.

        >>> w, cos_z = insol.instantaneous_insolation(65, 90, 0, 0)   # at noon
        >>> print(f"{w:.2f} W m-2, cos z = {cos_z:.4f}")
        990.34 W m-2, cos z = 0.7483"""


@_points("duration", returns="one")
def orbital_duration(start, end, epoch_kyr):
    """The days the Sun takes on the orbit of `epoch_kyr` from true longitude `start` to `end`
    (degrees, `end` from `start` to `start + 360`), by Kepler's second law, in days of the
    365.25-day year.

        >>> print(f"{insol.orbital_duration(0, 180, 0):.2f} days")   # northern spring and summer
        186.43 days"""


def _list(field, value):
    """The values of an axis: numbers along one dimension."""
    if value is None:
        return []
    array = _np.atleast_1d(_numbers(_NAMES[field], value))
    if array.ndim != 1:
        raise RequestError(field, f"expected values along one dimension, got an array of shape "
                                  f"{array.shape}")
    return [float(x) for x in array]


def _date_pair(date):
    if isinstance(date, str):
        month, day = _insol.read_date(date)  # the library's reader, as insol-grid's
        return float(month), float(day)
    month, day = date
    return float(_numbers("dates", month)), float(_numbers("dates", day))


def _pairs(between):
    """The intervals of between=: a (start, end) pair or a sequence of them."""
    if isinstance(between, (str, bytes)) or not hasattr(between, "__len__"):
        raise TypeError(f"between must be (start, end) pairs of degrees of true longitude, such "
                        f"as [(0, 90), (350, 380)], got {between!r}")
    if len(between) == 2 and all(_np.ndim(x) == 0 and not isinstance(x, (str, bytes))
                                 for x in between):
        return [between]
    return list(between)


def _interval(pair):
    if isinstance(pair, (str, bytes)) or not hasattr(pair, "__len__") or len(pair) != 2:
        raise TypeError(f"between must be (start, end) pairs of degrees of true longitude, such "
                        f"as [(0, 90), (350, 380)], got the item {pair!r}")
    return float(_numbers("between", pair[0])), float(_numbers("between", pair[1]))


def _equinox(equinox):
    """equinox= as "MM-DD" or "MM-DDTHH:MM", or (month, day[, hour])."""
    if equinox is None:
        return None
    if isinstance(equinox, str):
        (month, day), hours = _insol.read_equinox(equinox)  # the library's reader
        return (float(month), float(day)), hours
    parts = tuple(equinox)
    if len(parts) not in (2, 3):
        raise TypeError(f"equinox must be 'MM-DD[THH:MM]' or (month, day[, hour]), got "
                        f"{equinox!r}")
    hours = float(_numbers("equinox", parts[2])) if len(parts) == 3 else 0.0
    return (float(_numbers("equinox", parts[0])), float(_numbers("equinox", parts[1]))), hours


def _grid_block(arguments, epochs, latitudes, reference_year):
    """The values of the variables over both time and latitude of the grid of `arguments` at
    `epochs` (from the model year `reference_year`) and `latitudes`: one block of a lazy grid."""
    dataset = _computed_grid(dict(arguments, epoch_kyr=epochs, latitude=latitudes,
                                  reference_year=reference_year))
    return {name: variable.values for name, variable in dataset.variables.items()
            if "time" in variable.dims and "latitude" in variable.dims}


def _lazy_grid(arguments, chunks):
    """grid(**arguments) as a Dataset of dask arrays over time and latitude, in blocks of
    chunks["time"] time steps (whole years: as many epochs as fit, at least one) and
    chunks["latitude"] latitudes: each block the grid of its epochs (from its own model year) and
    latitudes, whose values are the whole grid's. Nothing of the fields is computed here: the
    other variables come from the grid's layout and from the grid at its first latitude, without
    its fields; the graph is written directly, a task per block and one per variable and block.
    Everything a block needs pickles, for the workers of a dask.distributed cluster."""
    import uuid

    import dask.array
    import xarray as xr
    from dask.highlevelgraph import HighLevelGraph

    if not isinstance(chunks, dict) or not set(chunks) <= {"time", "latitude"} or not all(
            isinstance(n, (int, _np.integer)) and not isinstance(n, bool) and n > 0
            for n in chunks.values()):
        raise ValueError(f"chunks must map 'time' and 'latitude' to positive whole numbers, "
                         f"got {chunks!r}")
    epochs = _np.atleast_1d(_np.asarray(arguments["epoch_kyr"], dtype=_np.float64))
    latitudes = (None if arguments["latitude"] is None
                 else _np.atleast_1d(_np.asarray(arguments["latitude"], dtype=_np.float64)))
    quiet = dict(arguments, progress=False)
    if latitudes is None or (len(latitudes) < 2 and len(epochs) < 2):
        # The orbital elements alone, or one point: chunked along the dimensions it has.
        dataset = _computed_grid(quiet)
        return dataset.chunk({name: n for name, n in chunks.items() if name in dataset.dims})
    # The sources resolved once, as objects that pickle (a path is read on this side).
    common = dict(quiet, threads=1)
    if arguments["orbit_table"] is not None and arguments["orbit"] is None:
        common["orbit_table"], _ = _source(None, arguments["orbit_table"],
                                           arguments["interpolation"])
        common["interpolation"] = None
    elif arguments["orbit"] is None and not isinstance(arguments["coefficients"],
                                                       CoefficientTables):
        common["coefficients"] = load_coefficients(arguments["coefficients"])
    for name in ("epoch_kyr", "latitude", "reference_year"):
        del common[name]

    layout = _computed_grid(quiet, values="known")
    along_time = _computed_grid(dict(quiet, latitude=latitudes[:1]), values="all but fields")
    # The time steps of each epoch: one, or those of its year on the calendar's time axis.
    epoch_of_step = _np.asarray(layout["epoch"].values)
    starts = _np.flatnonzero(_np.r_[True, epoch_of_step[1:] != epoch_of_step[:-1]])
    steps = _np.diff(_np.r_[starts, len(epoch_of_step)])
    per_block = max(1, chunks.get("time", len(epoch_of_step)) // int(steps.max()))
    rows = chunks.get("latitude", len(latitudes))
    firsts = range(0, len(epochs), per_block)
    tops = range(0, len(latitudes), rows)
    time_chunks = tuple(int(steps[first:first + per_block].sum()) for first in firsts)
    latitude_chunks = tuple(min(rows, len(latitudes) - top) for top in tops)

    token = uuid.uuid4().hex
    block_layer = f"insol-grid-block-{token}"
    compute = _functools.partial(_grid_block, common)
    reference = int(arguments["reference_year"])
    blocks = {(block_layer, i, j): (compute, epochs[first:first + per_block],
                                    latitudes[top:top + rows], reference + first)
              for i, first in enumerate(firsts) for j, top in enumerate(tops)}

    def lazy(name):
        template = layout[name].variable
        time_axis, latitude_axis = template.dims.index("time"), template.dims.index("latitude")
        layer = f"insol-grid-{name}-{token}"
        tasks = {}
        for i in range(len(time_chunks)):
            for j in range(len(latitude_chunks)):
                index = [0] * len(template.dims)
                index[time_axis], index[latitude_axis] = i, j
                tasks[(layer, *index)] = (_operator.getitem, (block_layer, i, j), name)
        chunk_sizes = [(length,) for length in template.shape]
        chunk_sizes[time_axis], chunk_sizes[latitude_axis] = time_chunks, latitude_chunks
        graph = HighLevelGraph({block_layer: blocks, layer: tasks},
                               {block_layer: set(), layer: {block_layer}})
        values = dask.array.Array(graph, layer, tuple(chunk_sizes), dtype=template.dtype)
        return xr.Variable(template.dims, values, template.attrs, template.encoding)

    variables = {}
    for name, variable in layout.variables.items():
        if "time" in variable.dims and "latitude" in variable.dims:
            variables[name] = lazy(name)
        elif "latitude" in variable.dims:
            variables[name] = variable
        else:
            variables[name] = along_time.variables[name]
    coordinates = list(layout.coords)
    dataset = xr.Dataset({name: v for name, v in variables.items() if name not in coordinates},
                         coords={name: variables[name] for name in coordinates},
                         attrs=layout.attrs)
    if arguments["time_axis"] == "epoch":
        dataset = dataset.set_xindex("age")
    return dataset


def _grid_request(source, epoch_kyr, latitude, true_longitude, dates, quantity, elements,
                  options):
    """The library's request of grid(): the arguments as its fields, the names read by the
    library's tables; Grid checks it as it does insol-grid's."""
    elements = _flag("elements", elements)
    if elements and quantity != "daily":
        raise RequestError("quantity", "elements=True writes the orbital elements; it takes no "
                                       "other quantity")
    request = _insol.Request()
    request.orbit = source
    request.quantity = _insol.quantity_named("elements" if elements else str(quantity))
    request.epochs = _list("epochs", epoch_kyr)
    request.latitudes = _list("latitudes", latitude)
    request.longitudes = _list("longitudes", true_longitude)
    request.dates = ([] if dates is None else
                     [_date_pair(d) for d in ([dates] if isinstance(dates, str) else dates)])
    # None, "" and [] alike mean "not given".
    months = "" if options["months"] is None else str(options["months"])
    seasons = _flag("seasons", options["seasons"])
    between = [] if options["between"] is None else [_interval(i)
                                                      for i in _pairs(options["between"])]
    days = [] if options["days"] is None else [_interval(i) for i in _pairs(options["days"])]
    if sum(bool(value) for value in (months, seasons, between, days)) > 1:
        raise RequestError("intervals", "expected one of {intervals}, not several")
    if months:
        request.intervals = _insol.months_named(months)
    elif seasons:
        request.intervals = _insol.Intervals.seasons
    elif between:
        request.intervals = _insol.Intervals.between
        request.between = between
    elif days:
        request.intervals = _insol.Intervals.days
        request.dayRanges = days
    threshold = options["threshold"]
    request.threshold = None if threshold is None else float(_numbers("threshold", threshold))
    request.solarTimes = _list("solarTimes", options["hours"])
    request.hourAngles = _list("hourAngles", options["hour_angles"])
    request.utcHours = _list("utcHours", options["utc_hours"])
    request.gridLongitudes = _list("gridLongitudes", options["grid_longitudes"])
    request.cosZenith = _flag("cos_zenith", options["cos_zenith"])
    request.solarConstant = _solar_constant(options["solar_constant"])
    request.allowOutsideRange = _flag("allow_outside_range", options["allow_outside_range"])
    request.wrapTrueLongitude = _flag("wrap_true_longitude", options["wrap_true_longitude"])
    request.timeAxis = _insol.time_axis_named(str(options["time_axis"]))
    request.calendarKind = _insol.calendar_named(str(options["calendar"]))
    equinox = _equinox(options["equinox"])
    if equinox is not None:
        (month, day), hours = equinox
        request.equinox = (month, day, hours)
    reference = options["reference_year"]
    if isinstance(reference, bool) or not isinstance(reference, (int, _np.integer)):
        raise TypeError(f"reference_year must be a whole number, got {reference!r}")
    request.firstYear = int(reference)
    return request


def _dataset(result):
    """The xarray.Dataset of a grid's layout and values, as xarray reads the NetCDF file: built
    from the file's variables and attributes and decoded by xarray's CF decoding (the time axis
    as cftime dates of its calendar, the coordinates that the data variables name as
    coordinates)."""
    import xarray as xr

    sizes = dict(result["dimensions"])
    variables = {}
    for name, dimensions, attributes, values in result["variables"]:
        shape = tuple(sizes[d] for d in dimensions)
        if values is None:  # not computed: a lazy grid's fields, as their first value
            values = _np.broadcast_to(_np.float64(0.0), shape)
        variables[name] = xr.Variable(dimensions, _np.asarray(values).reshape(shape), attributes)
    # Model years in cftime's dates, as xarray takes them for every model calendar; numpy's
    # cannot hold the years of a proleptic Gregorian axis from year 1.
    dataset = xr.decode_cf(xr.Dataset(variables, attrs=result["attributes"]), use_cftime=True)
    for variable in dataset.variables.values():
        # No value is missing, and CF allows no fill value on a coordinate: written as
        # insol-grid writes them, without one (xarray would add NaN to every float variable).
        variable.encoding["_FillValue"] = None
    return dataset


def grid(latitude=None, true_longitude=None, epoch_kyr=0, *, dates=None, elements=False,
         quantity="daily", months=None, seasons=False, between=None, days=None, threshold=None,
         hours=None, hour_angles=None, utc_hours=None, grid_longitudes=None, cos_zenith=False,
         solar_constant=DEFAULT_SOLAR_CONSTANT, time_axis="epoch", calendar="noleap",
         equinox=None, reference_year=1, coefficients=None, orbit_table=None, orbit=None,
         interpolation=None, threads=1, allow_outside_range=False, wrap_true_longitude=False,
         progress=False, chunks=None):
    """The grid that insol-grid writes as NetCDF, as an xarray.Dataset with the same dimensions,
    variables, coordinates and attributes: the insolation (W m-2) and day length (hours) over
    time x latitude x true longitude (or x date, with dates= as "MM-DD" strings or (month, day)
    pairs, turned into a longitude for each epoch's orbit), and the orbital elements along time;
    with elements=True the elements alone. Epoch after epoch is model year after model year of
    `calendar` from `reference_year` on the time axis, with the epoch and its age beside it (the
    age is indexed: ds.sel(age=6) selects the epoch 6 ka). epoch_kyr takes any epochs; each axis
    holds each value once, in increasing or decreasing order.

    quantity= takes insol-grid's other quantities, over time x latitude: "annual" (the annual
    mean), "mean" (with months="calendar" or "celestial", seasons=True, between=[(a, b), ...] in
    degrees of true longitude or days=[(a, b), ...] of the year), "caloric", "threshold"
    (threshold= W m-2, 275 by default) and "instantaneous" (with hours= local solar times,
    hour_angles= degrees, or utc_hours= at grid_longitudes=, over true_longitude or dates).
    time_axis="calendar" puts the dates (or instants, or months) of each epoch's year along time,
    each day's value at the middle of the day, as a forcing file holds them; calendar= is
    "noleap" (the date rule), "360_day" or "proleptic_gregorian", with equinox= ("03-20T12:00")
    for the last two. grid_longitudes= (degrees east) makes a longitude-latitude field.
    cos_zenith=True adds the daily mean cosine of the zenith angle to the daily insolation.

    orbit_table= (with interpolation=) takes the elements from an orbit table, and orbit= fixed
    elements (eccentricity, obliquity, perihelion), instead of the series; the attributes then
    name them. progress=True shows the progress (through tqdm when it is installed), or calls a
    function with the share done.

    chunks={"time": n, "latitude": m} gives a Dataset backed by dask arrays, computed lazily
    chunk by chunk with the same numbers (on the time axis of the calendar, n is rounded down to
    whole years); ds.to_netcdf(...) or ds.to_zarr(...) then writes a grid larger than memory
    chunk after chunk, on dask's threads or on a dask.distributed cluster.

        >>> ds = insol.grid(latitude=65, true_longitude=90, epoch_kyr=range(-100, 1))
        >>> june = ds.insolation.sel(latitude=65, solar_longitude=90)   # W m-2
        >>> print(f"{june.size} values, today {float(june.sel(age=0)):.2f} W m-2")
        101 values, today 480.08 W m-2"""
    given = dict(locals())
    del given["chunks"]
    if chunks is not None:
        return _lazy_grid(given, chunks)
    return _computed_grid(given)


def _computed_grid(given, values="all"):
    """The Dataset of grid(**given): all its values, all but its fields over time and latitude
    ("all but fields": they are then zeros that take no memory), or only those known without
    computing ("known": the orbital elements are zeros too)."""
    coefficients, orbit_table, orbit = given["coefficients"], given["orbit_table"], given["orbit"]
    source, path = _source(coefficients, orbit_table, given["interpolation"], orbit)
    options = {name: given[name] for name in (
        "months", "seasons", "between", "days", "threshold", "hours", "hour_angles", "utc_hours",
        "grid_longitudes", "cos_zenith", "solar_constant", "allow_outside_range",
        "wrap_true_longitude", "time_axis", "calendar", "equinox", "reference_year")}
    try:
        request = _grid_request(source, given["epoch_kyr"], given["latitude"],
                                given["true_longitude"], given["dates"], given["quantity"],
                                given["elements"], options)
    except RequestError as error:
        error.names = _names(_NAMES, coefficients, orbit_table, orbit)
        raise
    history = (_datetime.datetime.now(_datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
               + ": insol.grid (Python)")
    references = _coefficient_file_title(path) if path else (
        source.description if source.from_table else "")
    progress = _Progress(given["progress"])
    check_memory = _memory_check("the grid's values",
                                 "give chunks= to compute it lazily, chunk by chunk")
    try:
        result = _insol.grid(request, _threads(given["threads"]), path, history, references,
                             values, check_memory, progress.callback)
    except RequestError as error:
        error.names = _names(_NAMES, coefficients, orbit_table, orbit)
        raise
    progress.finish()
    dataset = _dataset(result)
    if given["time_axis"] == "epoch":
        dataset = dataset.set_xindex("age")
    return dataset
