"""bench/numpy_strong.py, the numpy peer that the benchmarks time against the module, still
computes the module's values: on a small grid whose latitudes include the equator, the poles and
the polar circles' neighbours, and whose longitudes include the equinoxes; on random points with
the special cases among them; and on places x instants at universal times."""
import importlib.util
import os

import numpy as np

import insol

SOURCE = os.environ["INSOL_SOURCE"]


def load_peer():
    path = os.path.join(SOURCE, "bench", "numpy_strong.py")
    found = importlib.util.spec_from_file_location("numpy_strong", path)
    peer = importlib.util.module_from_spec(found)
    found.loader.exec_module(peer)
    return peer


def test_the_numpy_peer_computes_the_modules_values():
    peer = load_peer()
    arguments = (insol, os.path.join(SOURCE, "data", "INSOL.IN"), np.arange(-90.0, 90.5, 2.5),
                 np.arange(0.0, 359.0, 22.5), np.arange(-1000, 1001, 50),
                 *peer.cases(5000, 40, 20))
    assert peer.disagreements(*arguments) == []
    # The check sees the special cases: without them, the peer's values are not the module's.
    peer.TOL = -1.0
    assert len(peer.disagreements(*arguments)) >= 3
