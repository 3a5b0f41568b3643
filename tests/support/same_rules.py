"""The cases of tests/data/same_rules.txt: one request each, refused alike by every front end."""
import os


def same_rule_cases():
    """Each case as a dict of its lines ("name", "field", "reason", "python", "page", ...)."""
    path = os.path.join(os.environ["INSOL_SOURCE"], "tests", "data", "same_rules.txt")
    cases = []
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if line.startswith("["):
                cases.append({"name": line[1:-1]})
            elif line and not line.startswith("#"):
                key, _, value = line.partition(": ")
                cases[-1][key] = value
    return cases
