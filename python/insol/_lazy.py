"""grid(chunks=...): the grid as a Dataset of dask arrays over time and latitude, computed block
by block when the values are wanted, each block the grid of its own epochs and latitudes."""
import functools
import operator
import uuid

import numpy as np

from ._files import load_coefficients
from ._grid import computed_grid
from ._insol import CoefficientTables
from ._sources import source


def grid_block(arguments, epochs, latitudes, reference_year):
    """The values of the variables over both time and latitude of the grid of `arguments` at
    `epochs` (from the model year `reference_year`) and `latitudes`: one block of a lazy grid."""
    dataset = computed_grid(dict(arguments, epoch_kyr=epochs, latitude=latitudes,
                                 reference_year=reference_year))
    return {name: variable.values for name, variable in dataset.variables.items()
            if "time" in variable.dims and "latitude" in variable.dims}


def lazy_grid(arguments, chunks):
    """grid(**arguments) as a Dataset of dask arrays over time and latitude, in blocks of
    chunks["time"] time steps (whole years: as many epochs as fit, at least one) and
    chunks["latitude"] latitudes: each block the grid of its epochs (from its own model year) and
    latitudes, whose values are the whole grid's. Nothing of the fields is computed here: the
    other variables come from the grid's layout and from the grid at its first latitude, without
    its fields; the graph is written directly, a task per block and one per variable and block.
    Everything a block needs pickles, for the workers of a dask.distributed cluster."""
    import dask.array  # noqa: F401 (first: without dask and xarray, nothing else is looked at)
    import xarray  # noqa: F401

    _check_chunks(chunks)
    epochs = np.atleast_1d(np.asarray(arguments["epoch_kyr"], dtype=np.float64))
    latitudes = (None if arguments["latitude"] is None
                 else np.atleast_1d(np.asarray(arguments["latitude"], dtype=np.float64)))
    quiet = dict(arguments, progress=False)
    if latitudes is None or (len(latitudes) < 2 and len(epochs) < 2):
        # The orbital elements alone, or one point: chunked along the dimensions it has.
        dataset = computed_grid(quiet)
        return dataset.chunk({name: n for name, n in chunks.items() if name in dataset.dims})
    common = _block_arguments(quiet)
    layout = computed_grid(quiet, values="known")
    along_time = computed_grid(dict(quiet, latitude=latitudes[:1]), values="all but fields")
    blocks = _Blocks(common, layout, chunks, epochs, latitudes, int(arguments["reference_year"]))
    return _lazy_dataset(layout, along_time, blocks, arguments["time_axis"])


def _check_chunks(chunks):
    if not isinstance(chunks, dict) or not set(chunks) <= {"time", "latitude"} or not all(
            isinstance(n, (int, np.integer)) and not isinstance(n, bool) and n > 0
            for n in chunks.values()):
        raise ValueError(f"chunks must map 'time' and 'latitude' to positive whole numbers, "
                         f"got {chunks!r}")


def _block_arguments(arguments):
    """The arguments of every block: one thread, and the sources resolved once, as objects that
    pickle (a path is read on this side)."""
    common = dict(arguments, threads=1)
    if arguments["orbit_table"] is not None and arguments["orbit"] is None:
        common["orbit_table"], _ = source(None, arguments["orbit_table"],
                                          arguments["interpolation"])
        common["interpolation"] = None
    elif arguments["orbit"] is None and not isinstance(arguments["coefficients"],
                                                       CoefficientTables):
        # Announced at grid()'s call of lazy_grid, where a computed grid announces it too.
        common["coefficients"] = load_coefficients(arguments["coefficients"], stacklevel=3)
    for name in ("epoch_kyr", "latitude", "reference_year"):
        del common[name]
    return common


class _Blocks:
    """The blocks of a lazy grid, a task each in the dask graph's layer `layer`, computed by
    grid_block: the epochs of whole years of chunks["time"] time steps (at least one epoch) by
    chunks["latitude"] latitudes; `time_chunks` and `latitude_chunks` are their sizes."""

    def __init__(self, common, layout, chunks, epochs, latitudes, reference):
        firsts, per_block, self.time_chunks = _time_blocks(layout, chunks, len(epochs))
        rows = chunks.get("latitude", len(latitudes))
        tops = range(0, len(latitudes), rows)
        self.latitude_chunks = tuple(min(rows, len(latitudes) - top) for top in tops)
        self.token = uuid.uuid4().hex
        self.layer = f"insol-grid-block-{self.token}"
        compute = functools.partial(grid_block, common)
        self.tasks = {(self.layer, i, j): (compute, epochs[first:first + per_block],
                                           latitudes[top:top + rows], reference + first)
                      for i, first in enumerate(firsts) for j, top in enumerate(tops)}

    def variable(self, name, template):
        """The variable `name` like `template`, over dask arrays: a task per block that takes
        the variable's values from the block's."""
        import dask.array
        import xarray as xr
        from dask.highlevelgraph import HighLevelGraph

        layer = f"insol-grid-{name}-{self.token}"
        graph = HighLevelGraph({self.layer: self.tasks, layer: self._parts(layer, name, template)},
                               {self.layer: set(), layer: {self.layer}})
        values = dask.array.Array(graph, layer, self._chunk_sizes(template), dtype=template.dtype)
        return xr.Variable(template.dims, values, template.attrs, template.encoding)

    def _parts(self, layer, name, template):
        """The tasks of `layer`, each the part `name` of a block, keyed by the chunk's index."""
        time_axis, latitude_axis = template.dims.index("time"), template.dims.index("latitude")
        tasks = {}
        for i in range(len(self.time_chunks)):
            for j in range(len(self.latitude_chunks)):
                index = [0] * len(template.dims)
                index[time_axis], index[latitude_axis] = i, j
                tasks[(layer, *index)] = (operator.getitem, (self.layer, i, j), name)
        return tasks

    def _chunk_sizes(self, template):
        time_axis, latitude_axis = template.dims.index("time"), template.dims.index("latitude")
        chunk_sizes = [(length,) for length in template.shape]
        chunk_sizes[time_axis], chunk_sizes[latitude_axis] = self.time_chunks, self.latitude_chunks
        return tuple(chunk_sizes)


def _time_blocks(layout, chunks, count):
    """The first of the `count` epochs of each block along time, the epochs in a block and the
    time steps of each block."""
    epoch_of_step = np.asarray(layout["epoch"].values)
    # The time steps of each epoch: one, or those of its year on the calendar's time axis.
    starts = np.flatnonzero(np.r_[True, epoch_of_step[1:] != epoch_of_step[:-1]])
    steps = np.diff(np.r_[starts, len(epoch_of_step)])
    per_block = max(1, chunks.get("time", len(epoch_of_step)) // int(steps.max()))
    firsts = range(0, count, per_block)
    return firsts, per_block, tuple(int(steps[first:first + per_block].sum()) for first in firsts)


def _lazy_dataset(layout, along_time, blocks, time_axis):
    """The lazy grid's Dataset: the variables over time and latitude from `blocks`, those over
    latitude alone from the layout, the others from the grid at the first latitude."""
    import xarray as xr

    variables = {}
    for name, variable in layout.variables.items():
        if "time" in variable.dims and "latitude" in variable.dims:
            variables[name] = blocks.variable(name, layout[name].variable)
        elif "latitude" in variable.dims:
            variables[name] = variable
        else:
            variables[name] = along_time.variables[name]
    coordinates = list(layout.coords)
    dataset = xr.Dataset({name: v for name, v in variables.items() if name not in coordinates},
                         coords={name: variables[name] for name in coordinates},
                         attrs=layout.attrs)
    if time_axis == "epoch":
        dataset = dataset.set_xindex("age")
    return dataset
