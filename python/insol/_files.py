"""The files that the module reads, each once for each state: coefficient files and orbit
tables, kept in a cache that threads share; and where the default coefficient file is looked
for."""
import collections
import os
import threading
import warnings

from . import _insol, _locations
from ._errors import CoefficientFileWarning

# Loaded files, by path and what is read: the latest state of each, the most recently used first
# kept, at most 16 files and 2,000,000 rows of orbit tables (about 260 MB) in all. Threads share
# it under its lock, which is never held while a file is read: a file is read under a lock of its
# own, so that each state is read once and a slow file (a FIFO, a network disk) holds up only the
# calls that need it.
_loaded = collections.OrderedDict()
_loaded_lock = threading.Lock()
_loading = {}  # a lock for each file being read, by key
_MOST_LOADED = 16
_MOST_ROWS = 2_000_000


def _rows(loaded):
    return getattr(loaded, "rows", 0)


def _file_state(path, kind):
    """The key of `path` in the cache and the state of its file, or (None, None) when it cannot
    be examined (the library then says why it cannot be opened)."""
    try:
        status = os.stat(path)
    except OSError:
        return None, None
    return (os.path.abspath(path), kind), (status.st_mtime_ns, status.st_size)


def _current(key, state):
    """What is loaded for `key` if it was read from `state` (then the most recently used), or
    None. Under _loaded_lock."""
    if key in _loaded and _loaded[key][0] == state:
        _loaded.move_to_end(key)
        return _loaded[key][1]
    return None


def _keep(key, state, loaded):
    """`loaded`, read from `state`, kept for `key`; the least recently used let go beyond the
    bounds. Under _loaded_lock."""
    _loaded[key] = (state, loaded)
    while len(_loaded) > 1 and (len(_loaded) > _MOST_LOADED or
                                sum(_rows(v[1]) for v in _loaded.values()) > _MOST_ROWS):
        _loaded.popitem(last=False)


def cached(path, kind, load):
    """load(path), once for each state of the file: again when it changes."""
    path = os.fspath(path)
    key, state = _file_state(path, kind)
    if key is None:
        return load(path)
    with _loaded_lock:
        loaded = _current(key, state)
        if loaded is not None:
            return loaded
        reading = _loading.setdefault(key, threading.Lock())
    with reading:
        with _loaded_lock:  # read meanwhile by another thread
            loaded = _current(key, state)
            if loaded is not None:
                return loaded
            _loaded.pop(key, None)  # an earlier state goes before the new one is read
        loaded = load(path)
        with _loaded_lock:
            _keep(key, state, loaded)
        return loaded


def default_places():
    """The places searched for the coefficient file when none is given, in order."""
    return ["INSOL.IN", _locations.packaged]


_announced = set()  # the coefficient files of a current folder already announced


def announce_default(path, stacklevel):
    """Warns, once for each file, when the default coefficient file found is not the installed
    copy: one changed digit in an INSOL.IN left in a working folder changes every value. The
    warning names the line `stacklevel` frames up, as warnings.warn counts them from the caller
    (1: the caller's own line)."""
    found = os.path.abspath(path)
    if os.path.abspath(_locations.packaged) == found or found in _announced:
        return
    _announced.add(found)
    warnings.warn(f"the coefficient file is {found}, found in the current folder, in place of "
                  f"the installed {_locations.packaged} (give coefficients= to choose one)",
                  CoefficientFileWarning, stacklevel=stacklevel + 1)


def default_coefficient_file(stacklevel):
    """The first default place that holds a coefficient file, announced (`stacklevel` as
    announce_default takes it)."""
    path = _insol.find_coefficients(default_places())
    announce_default(path, stacklevel + 1)
    return path


_titles = {}  # the first line of each coefficient file, by absolute path, from its last reading


def _load_series(path):
    """The series of the file `path`, its first line kept in _titles from the same reading: a
    FIFO can be read once only."""
    tables, title = _insol.load_coefficients(path)
    _titles[os.path.abspath(path)] = title
    return tables


def series(path):
    """The three series of the coefficient file `path`."""
    return cached(path, "series", _load_series)


def load_coefficients(path, stacklevel):
    """The series of the coefficient file `path`, or of the default one (default_coefficient_file,
    `stacklevel` as it takes it) when `path` is None."""
    if path is None:
        path = default_coefficient_file(stacklevel + 1)
    return series(path)


def coefficient_file_title(path):
    """The first line of the coefficient file `path`, as last read with its series."""
    return _titles.get(os.path.abspath(path), "")


def load_orbit_table(path, interpolation, stacklevel):
    """The orbit table in the file `path`, interpolated by `interpolation`, as an OrbitSource.
    Warns when the longitude of perihelion turns by more than 90 degrees between two rows,
    naming the line `stacklevel` frames up, as announce_default counts them."""
    table = cached(path, interpolation,
                   lambda name: _insol.load_orbit_table(name, interpolation))
    coarse = table.coarse_step_warning  # the library's text, as insol-grid's
    if coarse is not None:
        warnings.warn(coarse, stacklevel=stacklevel + 1)
    return table
