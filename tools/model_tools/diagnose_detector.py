#!/usr/bin/python3
"""Where the face detector loses faces, on development people only (never the final test set):
the new training faces of the web-template sources and the validation faces. The detector
was not trained here, so training faces are unseen by it.

    diagnose_detector.py SHORT_RANGE.tflite EKYC_SDK OUT_DIR [--models DIR]...

Through the library (`ekyc-sdk face`), the shipped file and every --models folder (a folder
holding models/) on the same scenes:
- crops as measure_models.py's detector table (10 to 95 % of the crop's width, turns -15, 0
  and +15 degrees, two each; one random stream per face), counted by size and split by the
  crop's width in pixels: a crop under 120 pixels has its face upsampled more than about twice
  into the 256 x 256 input, which a phone's oval crop never does;
- the same validation people with their photos scaled down so that the face is 61 or 120
  pixels wide (the detail changed, nothing else);
- oval windows of photos without a face and drawn surfaces, for false faces;
- whole camera pictures (measure_models.py's 15 framings, 390 x 844 screen): NO_FACE counts.
FACE_CACHE as for the other tools. The figures go to OUT_DIR/diagnosis.json.
"""

import argparse
import json
import os
from multiprocessing import Pool

import numpy as np
from PIL import Image

import face_data
import measure_models
import synth

# The new training faces: web-template portraits like the final test set's people.
TEMPLATE_SOURCES = (face_data.TABLER_FACES, face_data.ADMINLTE_IMAGES, face_data.SNEAT_AVATARS,
                    face_data.THEMEKIT_IMAGES, face_data.RESUME_IMAGES)
SIZES = measure_models.SIZES + [0.95]
PHONE_LIKE_WIDTH = 120  # pixels of crop width
SCALED_FACE_WIDTHS = (61, 120)  # the new faces' median width, and about twice it
FACE_FREE_SKIMAGE = ["brick.png", "grass.png", "gravel.png", "coffee.png", "rocket.jpg", "motorcycle_left.png",
                     "chelsea.png", "hubble_deep_field.jpg", "color.png", "page.png", "text.png", "horse.png",
                     "moon.png", "coins.png", "retina.jpg", "ihc.png", "clock_motion.png"]
_originals = {}


def development_faces(short_range):
    new = [f for f in face_data.locate_faces(short_range, "train") if f[0].startswith(TEMPLATE_SOURCES)]
    return new + face_data.locate_faces(short_range, "validation")


def _scaled(face, width):
    """The face with its photo scaled so that the face is `width` pixels wide (in this worker)."""
    path, box, marks, split = face
    photo = _originals.setdefault(path, Image.open(path).convert("RGB"))
    s = width / (box[2] - box[0])
    face_data._photos[path] = photo.resize((max(1, round(photo.width * s)), max(1, round(photo.height * s))),
                                           Image.LANCZOS)
    face_data._extended.pop(path, None)
    return path, tuple(v * s for v in box), [(x * s, y * s) for x, y in marks], split


def _crops(job):
    """One face's crops (name -> size, crop width, true box, image size), saved in `folder`."""
    k, face, folder, sizes, width = job
    if width:
        face = _scaled(face, width)
    rng = np.random.default_rng([4, 1, k])
    truth = {}
    for frac in sizes:
        for angle in measure_models.ANGLES:
            for n in range(2):
                img, box, _ = face_data.crop_scene(rng, face, frac=frac, angle=angle, width=720)
                img = synth.camera_look(img, rng)
                name = f"f{k:02d}_s{int(frac * 100):02d}_a{angle:+03d}_{n}.png"
                truth[name] = (frac, img.size[0], box, img.size)
                measure_models._save(img, os.path.join(folder, name))
    return truth


def _pictures(job):
    k, face, folder = job
    rng = np.random.default_rng([4, 4, k])
    names = {}
    for frac in measure_models.PICTURE_SIZES:
        for n, shift in enumerate(measure_models.PICTURE_SHIFTS):
            name = f"f{k:02d}_s{int(frac * 100)}_{n}.png"
            names[name] = k
            measure_models._save(face_data.camera_picture(rng, face, frac, shift), os.path.join(folder, name))
    return names


def _make(worker, jobs, workers):
    out = {}
    with Pool(workers) as pool:
        for part in pool.map(worker, jobs, chunksize=1):
            out.update(part)
    return out


def _found_table(cli, folder, truth, models):
    """Found / crops by size: all crops, crops at least PHONE_LIKE_WIDTH wide, narrower ones."""
    records = measure_models._face_records(cli, folder, models)
    table = {}
    for name, (frac, width, box, size) in truth.items():
        found = measure_models._found(records[name], box, size) is not None
        kind = "phone_like" if width >= PHONE_LIKE_WIDTH else "upsampled"
        for key in ("all", kind):
            cell = table.setdefault(key, {}).setdefault(f"{frac:.2f}", [0, 0])
            cell[0] += found
            cell[1] += 1
    return table


def _face_free_windows(folder, rng):
    photos = [synth.SKIMAGE_DATA + n for n in FACE_FREE_SKIMAGE]
    photos += [synth.OPENCV_DATA + n for n in synth.OPENCV_PHOTOS if n != "baboon.jpg"]  # a baboon has a face
    for i, path in enumerate(photos):
        photo = Image.open(path).convert("RGB")
        for share in (0.3, 0.55, 0.9):
            for n in range(4):
                w = int(min(photo.width, photo.height * 0.78) * share)
                h = int(w / 0.78)
                x, y = rng.integers(0, photo.width - w + 1), rng.integers(0, photo.height - h + 1)
                synth.camera_look(photo.crop((x, y, x + w, y + h)), rng).save(f"{folder}/p{i:02d}_{int(share * 100)}_{n}.png")
    for i in range(100):
        synth.camera_look(synth.background(rng, (390, 498)), rng).save(f"{folder}/d{i:03d}.png")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("short_range")
    parser.add_argument("cli")
    parser.add_argument("out")
    parser.add_argument("--models", action="append", default=[], help="another folder holding models/ to compare")
    parser.add_argument("--workers", type=int, default=6)
    args = parser.parse_args()
    model_dirs = [None] + args.models
    faces = development_faces(args.short_range)
    report = {"faces": len(faces)}

    folder = os.path.join(args.out, "crops")
    os.makedirs(folder, exist_ok=True)
    truth = _make(_crops, [(k, f, folder, SIZES, None) for k, f in enumerate(faces)], args.workers)
    report["crops"] = {m or "shipped": _found_table(args.cli, folder, truth, m) for m in model_dirs}

    validation = [f for f in faces if f[3] == "validation"]
    report["scaled"] = {}
    for width in SCALED_FACE_WIDTHS:
        chosen = [f for f in validation if f[1][2] - f[1][0] > 1.6 * width]  # scaled down, never up
        sizes = [0.25, 0.57, 0.7, 0.85, 0.95]
        tables = {}
        for kind, scale in (("scaled", width), ("full", None)):  # the same random draws for both
            folder = os.path.join(args.out, f"{kind}_{width}")
            os.makedirs(folder, exist_ok=True)
            crops = _make(_crops, [(k, f, folder, sizes, scale) for k, f in enumerate(chosen)], args.workers)
            tables[kind] = {m or "shipped": _found_table(args.cli, folder, crops, m)["all"] for m in model_dirs}
        report["scaled"][str(width)] = dict(faces=len(chosen), **tables)

    folder = os.path.join(args.out, "face_free")
    os.makedirs(folder, exist_ok=True)
    _face_free_windows(folder, np.random.default_rng(7))
    report["face_free"] = {}
    for m in model_dirs:
        records = measure_models._face_records(args.cli, folder, m)
        report["face_free"][m or "shipped"] = [len(records), sorted(n for n, r in records.items() if r["faces"])]

    folder = os.path.join(args.out, "pictures")
    os.makedirs(folder, exist_ok=True)
    names = _make(_pictures, [(k, f, folder) for k, f in enumerate(faces)], args.workers)
    report["pictures"] = {}
    for m in model_dirs:
        records = measure_models._face_records(args.cli, folder, m, "390x844")
        results = [records[n]["liveness"]["result"] for n in names]
        report["pictures"][m or "shipped"] = {r: results.count(r) for r in sorted(set(results))}

    with open(os.path.join(args.out, "diagnosis.json"), "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1)
    print(json.dumps(report, indent=1))


if __name__ == "__main__":
    main()
