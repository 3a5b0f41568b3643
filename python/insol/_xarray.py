"""The functions over points given xarray.DataArrays: broadcast by dimension name, lazily over
dask arrays, and their results labelled with the inputs' coordinates, their names and CF
attributes."""
import os
import sys

import numpy as np

from . import _insol

# What each result of the functions over points holds, for the DataArrays they return when given
# DataArrays: (units, long_name, CF standard name or ""), from the library's one table, as the
# grid's files measure theirs.
RESULT_ATTRIBUTES = _insol.result_attributes


def labelled(values):
    """Whether any of `values` is an xarray.DataArray (xarray is imported only if it already is:
    there is no DataArray without it)."""
    # While another thread imports xarray, the module is in sys.modules before it defines
    # DataArray; no DataArray can exist before it does.
    data_array = getattr(sys.modules.get("xarray"), "DataArray", None)
    return data_array is not None and any(isinstance(v, data_array) for v in values)


def labelled_points(compute, values, quantity, outputs, width, coefficient_file):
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
        output_dtypes=[np.float64] * len(outputs),
        dask_gufunc_kwargs={"output_sizes": {extra[0]: width}} if extra else None,
        keep_attrs="drop_conflicts")  # the coordinates keep theirs, as xarray's own operations
    if single:
        results = (results,)
    return tuple(_named(result, output, coefficient_file, extra, width)
                 for output, result in zip(outputs, results))


def _named(result, output, coefficient_file, extra, width):
    """The DataArray `result` named `output`, with its attributes, and the coordinate of its
    `extra` dimension (the intervals 1 to `width`) if it has one."""
    units, long_name, standard_name = RESULT_ATTRIBUTES[output]
    attributes = {"units": units, "long_name": long_name}
    if standard_name:
        attributes["standard_name"] = standard_name
    if coefficient_file:
        attributes["coefficient_file"] = os.path.abspath(coefficient_file)
    result = result.rename(output)
    result.attrs = attributes
    if extra:
        result = result.assign_coords({extra[0]: np.arange(1, width + 1)})
    return result
