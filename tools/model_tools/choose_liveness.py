#!/usr/bin/python3
"""Picks the liveness classifier from validation measurements (measure_models.py --set
validation, the same seed for every report, so every model was judged on the same crops).

    choose_liveness.py REFERENCE_KEY REPORT.json [REPORT.json ...]

Every (model, VALID offset) in the reports' liveness tables is a candidate, the reference
(the current model, e.g. "shipped") among them. A candidate qualifies when, against the
reference, each covered class (hand, mask, sunglasses, object) is not VALID at least as
often as for the reference, or at least OCCLUSION_FLOOR of the time where the reference is
above that floor; its mirror pairs agree at least as often; and its lowest person is
VALID at least as often. Of those, the most clean faces VALID wins; ties go to the higher
lowest person, then the higher mirror figure. All figures count the crops the size rule
allows (one face found inside, box area at least 0.25).
"""

import json
import sys

COVERED = ["HAND", "MASK", "SUNGLASSES", "COVER"]
OCCLUSION_FLOOR = 0.95


def figures(part):
    classes = part["classes"]

    def share(cls, valid):
        row = classes[cls]
        n = row["large_enough"]
        hits = row["large_enough_valid"] if valid else n - row["large_enough_valid"]
        return hits / max(1, n), hits, n

    people = [v / max(1, n) for v, n in part["per_face"].values()]
    same, pairs = part["mirror_pairs"]
    return {"clean": share("VALID", True), "lowest": min(people) if people else 0.0,
            "mirror": same / max(1, pairs), **{c: share(c, False) for c in COVERED}}


def qualifies(f, ref):
    covered = all(f[c][0] >= min(ref[c][0], OCCLUSION_FLOOR) - 1e-12 for c in COVERED)
    return covered and f["mirror"] >= ref["mirror"] - 1e-12 and f["lowest"] >= ref["lowest"] - 1e-12


def choose(candidates, reference):
    ref = candidates[reference]
    ok = [k for k, f in candidates.items() if qualifies(f, ref)]
    return max(ok, key=lambda k: (candidates[k]["clean"][1], candidates[k]["lowest"], candidates[k]["mirror"]))


def main():
    reference, paths = sys.argv[1], sys.argv[2:]
    candidates = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        for key, part in report["liveness"].items():
            name = key if key not in candidates else f"{path}:{key}"
            candidates[name] = figures(part)
    ref = candidates[reference]
    chosen = choose(candidates, reference)
    print("| candidate | clean VALID | lowest person | mirror | " + " | ".join(COVERED) + " | qualifies |")
    print("|---|---|---|---|" + "---|" * len(COVERED) + "---|")
    for key, f in sorted(candidates.items(), key=lambda kv: -kv[1]["clean"][1]):
        mark = "**chosen**" if key == chosen else ("yes" if qualifies(f, ref) else "no")
        print(f"| {key} | {f['clean'][1]}/{f['clean'][2]} ({f['clean'][0]:.1%}) | {f['lowest']:.0%} | "
              f"{f['mirror']:.1%} | " + " | ".join(f"{f[c][1]}/{f[c][2]}" for c in COVERED) + f" | {mark} |")
    print(f"\nchosen: {chosen}")


if __name__ == "__main__":
    main()
