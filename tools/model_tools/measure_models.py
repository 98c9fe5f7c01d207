#!/usr/bin/python3
"""Measures the shipped models on real photos that training never saw, through the library
itself (the ekyc-sdk tool's face and card commands), and writes the model cards' tables.

    measure_models.py SHORT_RANGE.tflite EKYC_SDK OUT_DIR [--models DIR]... [--seed 4]

- Detector: every held-out face (face_data.FACE_PHOTOS) cropped as the oval guide frame
  would be, its box spanning 10 to 85 % of the crop's width, turned -15, 0 or +15 degrees,
  two crops each (shape, place, mirroring), with camera degradations. A face counts as found
  when the detections inside the crop include one whose centre lies in the true box and
  whose width is within a factor 2 of it. Every --models folder (a folder holding models/)
  is measured on the same crops; the first is the shipped one.
- Liveness: held-out faces with their box spanning 57 to 85 % of the crop (area at least
  0.25 for a face as wide as tall), clean and with each occlusion, judged as the liveness
  screen would (detector, classifier, size rule).
- Card classifier: windows of the guide frame's shape cut from real non-card photos of
  sources training never used, at several scales.
The crops are kept in OUT_DIR, and OUT_DIR/report.json holds the figures.
"""

import argparse
import json
import os
import subprocess

import numpy as np
from PIL import Image

import face_data
import synth

SIZES = [0.10, 0.15, 0.20, 0.25, 0.35, 0.45, 0.57, 0.70, 0.85]
ANGLES = [-15, 0, 15]
# Real photos without ID documents from sources the card model never saw.
HELDOUT_NON_CARD = [face_data.FACE_API_DEMO + f"sample{i}.jpg" for i in range(1, 7)]
HELDOUT_NON_CARD += [face_data.MATPLOTLIB_DATA + "grace_hopper.jpg"]


def _save(img, path):
    Image.fromarray(np.asarray(img)).save(path)
    return path


def _face_records(cli, folder, models):
    args = [cli, "face", folder, "--json"] + (["--models", models] if models else [])
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return {os.path.basename(r["image"]): r for r in json.loads(out)}


def _found(record, box, size):
    w, h = size
    for f in record.get("inside", []):
        cx, cy = (f["xMin"] + f["width"] / 2) * w, (f["yMin"] + f["height"] / 2) * h
        if box[0] <= cx <= box[2] and box[1] <= cy <= box[3] and 0.5 <= f["width"] * w / (box[2] - box[0]) <= 2:
            return True
    return False


def measure_detector(faces, rng, out, cli, model_dirs):
    folder = os.path.join(out, "detector")
    os.makedirs(folder, exist_ok=True)
    truth = {}
    for k, face in enumerate(faces):
        for frac in SIZES:
            for angle in ANGLES:
                for n in range(2):
                    img, box, _ = face_data.crop_scene(rng, face, frac=frac, angle=angle, width=720)
                    img = synth.camera_look(img, rng)
                    name = f"f{k:02d}_s{int(frac * 100):02d}_a{angle:+03d}_{n}.png"
                    truth[name] = (frac, angle, box, img.size)
                    _save(img, os.path.join(folder, name))
    tables = {}
    for models in model_dirs:
        records = _face_records(cli, folder, models)
        table = {}
        for name, (frac, angle, box, size) in truth.items():
            cell = table.setdefault(f"{frac:.2f}", {}).setdefault(str(angle), [0, 0])
            cell[0] += _found(records[name], box, size)
            cell[1] += 1
        tables[models or "shipped"] = table
    return tables


def measure_liveness(faces, rng, out, cli, per_face):
    folder = os.path.join(out, "liveness")
    os.makedirs(folder, exist_ok=True)
    labels = {}
    for k, face in enumerate(faces):
        for label, cls in enumerate(face_data.CLASSES):
            for n in range(per_face if cls == "VALID" else per_face // 2):
                frac = rng.uniform(0.57, 0.85)
                img = face_data.scene(rng, face, label, frac=frac, width=480)
                name = f"{cls}_f{k:02d}_{n:02d}.png"
                labels[name] = cls
                _save(img, os.path.join(folder, name))
    records = _face_records(cli, folder, None)
    table = {}
    for name, cls in labels.items():
        r = records[name]
        row = table.setdefault(cls, {"samples": 0, "judged_valid": 0, "model_top_valid": 0, "one_face_inside": 0})
        row["samples"] += 1
        row["judged_valid"] += r["liveness"]["result"] == "VALID"
        scores = r["liveness"].get("scores")
        row["one_face_inside"] += len(r["inside"]) == 1
        row["model_top_valid"] += bool(scores) and max(scores, key=scores.get) == "VALID"
    return table


def measure_cards(rng, out, cli, per_photo):
    folder = os.path.join(out, "cards")
    os.makedirs(folder, exist_ok=True)
    counts = {}
    for path in HELDOUT_NON_CARD:
        source = os.path.basename(path)
        for n in range(per_photo):
            w = int(rng.integers(260, 361))
            window = synth.photo_window(rng, (w, int(w / rng.uniform(1.45, 1.8))), [path])
            file = _save(synth.camera_look(window, rng), os.path.join(folder, f"{os.path.splitext(source)[0]}_{n:02d}.png"))
            result = json.loads(subprocess.run([cli, "card", file], check=True, capture_output=True, text=True).stdout)
            row = counts.setdefault(source, {"windows": 0, "invalid_background": 0, "other": {}})
            row["windows"] += 1
            if result["result"] == "invalid_background":
                row["invalid_background"] += 1
            else:
                row["other"][result["result"]] = row["other"].get(result["result"], 0) + 1
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("short_range")
    parser.add_argument("cli")
    parser.add_argument("out")
    parser.add_argument("--models", action="append", default=[], help="another folder holding models/ to compare")
    parser.add_argument("--seed", type=int, default=4)
    parser.add_argument("--per-face", type=int, default=20)
    parser.add_argument("--windows", type=int, default=40)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    faces = face_data.locate_faces(args.short_range, "heldout")
    rng = np.random.default_rng(args.seed)
    report = {"heldout_faces": [[os.path.basename(f[0]), [round(v) for v in f[1]]] for f in faces],
              "detector": measure_detector(faces, rng, args.out, args.cli, [None] + args.models),
              "liveness": measure_liveness(faces, rng, args.out, args.cli, args.per_face),
              "cards": measure_cards(rng, args.out, args.cli, args.windows)}
    with open(os.path.join(args.out, "report.json"), "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1)
    print(json.dumps(report, indent=1))


if __name__ == "__main__":
    main()
