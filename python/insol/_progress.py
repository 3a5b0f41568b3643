"""progress=: how a long call reports the share of its work done."""
import sys


class Progress:
    """progress= as the library's callback: silent (False), a bar (True: tqdm when it is
    installed, a line on standard error otherwise), or the caller's function of the share done,
    0 to 1. finish() tells 1 once the call has its results."""

    def __init__(self, progress):
        self._report = None
        if progress is None or progress is False:
            return
        if callable(progress):
            self._report = progress
            return
        if progress is not True:
            raise TypeError(f"progress must be True, False or a function of the share done, "
                            f"got {progress!r}")
        self._report = _shown()

    @property
    def callback(self):
        """What the library calls, or None."""
        return self._report

    def finish(self):
        if self._report is not None:
            self._report(1.0)


def _shown():
    """A function of the share done that shows it: tqdm's bar when tqdm is installed, a line on
    standard error otherwise."""
    try:
        import tqdm
    except ImportError:
        return _line
    bar = tqdm.tqdm(total=1.0, unit="", bar_format="{l_bar}{bar}| {elapsed}<{remaining}")

    def advance(done):
        bar.update(done - bar.n)
        if done >= 1:
            bar.close()
    return advance


def _line(done):
    sys.stderr.write(f"\rinsol: {100 * done:5.1f}%")
    if done >= 1:
        sys.stderr.write("\n")
    sys.stderr.flush()
