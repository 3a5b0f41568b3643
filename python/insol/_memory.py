"""The memory that a call's results may take, checked before anything is allocated: with
overcommit an allocation beyond what is available does not fail, and the process is killed
later, once it writes the memory."""
import math
import os

# The share of the available memory that one call's results may take: the rest is left to the
# process's other needs and the system's (a grid of 23 GB where 24.5 GB were available was
# killed). Results smaller than MEMORY_UNCHECKED bytes are not checked: reading the system's
# files takes some 100 microseconds, as long as a call on a few points.
MEMORY_SHARE = 0.8
MEMORY_UNCHECKED = 16 << 20

# The files of a control group's limit and usage, and the field of memory.stat that counts its
# reclaimable file pages: cgroup v2's, and those of v1's memory controller.
_V2_FILES = ("memory.max", "memory.current", "inactive_file")
_V1_FILES = ("memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file")


def available_memory(meminfo="/proc/meminfo", cgroups="/sys/fs/cgroup",
                     own_cgroup="/proc/self/cgroup"):
    """The bytes that this process can still take before the system runs out, or inf where it
    cannot tell: the system's MemAvailable, and the room left under the limits of the process's
    control groups (cgroup v2, and v1's memory controller), the smallest of them. With
    overcommit an allocation beyond it does not fail; the process is killed later, once it
    writes the memory."""
    return min([math.inf, *_system_available(meminfo), *_groups_room(cgroups, own_cgroup)])


def _system_available(meminfo):
    """The system's MemAvailable in bytes, as a list: empty where it cannot be read."""
    found = []
    try:
        with open(meminfo) as file:
            for line in file:
                if line.startswith("MemAvailable:"):
                    found.append(int(line.split()[1]) * 1024)
    except (OSError, ValueError, IndexError):
        pass
    return found


def _groups_room(cgroups, own_cgroup):
    """The room left under the limit of each of the process's groups and each group above
    them, in bytes."""
    rooms = []
    for controllers, path in _own_groups(own_cgroup):
        if controllers == "":  # v2: the limits of the group and of each group above it
            rooms += _room_above(_V2_FILES, cgroups, path)
        elif "memory" in controllers.split(","):
            rooms += _room_above(_V1_FILES, os.path.join(cgroups, "memory"), path)
    return rooms


def _own_groups(own_cgroup):
    """(controllers, path) of each of the process's control groups: none where they cannot be
    read."""
    try:
        with open(own_cgroup) as file:
            groups = [line.rstrip("\n").split(":", 2) for line in file]
    except OSError:
        return []
    return [(controllers, path) for _, controllers, path in (g for g in groups if len(g) == 3)]


def _room_above(files, root, path):
    """The room left under the limit of the group at `path` below `root` and of each group above
    it, those that have one."""
    parts = [p for p in path.split("/") if p and p != ".."]
    rooms = []
    for depth in range(len(parts), -1, -1):
        room = _room(files, os.path.join(root, *parts[:depth]))
        if room is not None:
            rooms.append(room)
    return rooms


def _room(files, folder):
    """The bytes left under the limit of the group in `folder`, or None when it has none."""
    limit = _read_number(os.path.join(folder, files[0]))
    used = _read_number(os.path.join(folder, files[1]))
    if limit is None or used is None or limit >= 2 ** 60:
        return None
    used -= _reclaimable(os.path.join(folder, "memory.stat"), files[2])
    return max(0, limit - max(0, used))


def _read_number(path):
    try:
        with open(path) as file:
            text = file.read().strip()
        return None if text == "max" else int(text)
    except (OSError, ValueError):
        return None


def _reclaimable(path, name):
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


def _gigabytes(count):
    return f"{count / 1e9:.3g} GB"


def memory_check(what, hint):
    """A function of the bytes that `what` needs that raises MemoryError, naming `hint`, when
    they are more than MEMORY_SHARE of the memory available, before anything is allocated."""
    def check(needed):
        if needed < MEMORY_UNCHECKED:
            return
        available = available_memory()
        if needed > MEMORY_SHARE * available:
            raise MemoryError(f"{what} need {_gigabytes(needed)}, more than "
                              f"{100 * MEMORY_SHARE:.0f} % of the {_gigabytes(available)} of "
                              f"memory available: {hint}")
    return check
