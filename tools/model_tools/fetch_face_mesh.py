#!/usr/bin/python3
"""Fetches MediaPipe's face landmark model (Apache-2.0) from its npm package, by hand only.

    fetch_face_mesh.py OUT_DIR [--check SHORT_RANGE.tflite]

`npm pack`s @mediapipe/face_mesh at a fixed version into OUT_DIR, checks the package's
sha256, cuts face_landmark.tflite out of the packed assets (the byte range the package's
asset loader lists) and checks that file's sha256 too. Nothing at build or test time uses it.

--check runs the model (tflite_reader's PyTorch reference) on a square crop around every
training face and prints how far its eye centres and nose tip land from the face finder's,
for inputs scaled to 0..1 and to -1..1: the range with the smaller error is the one the
model was trained on.
"""

import argparse
import hashlib
import os
import subprocess
import tarfile

PACKAGE = "@mediapipe/face_mesh@0.4.1657299874"
TARBALL = "mediapipe-face_mesh-0.4.1657299874.tgz"
TARBALL_SHA256 = "c08a7e0742a326285da666cf81d77c8b6f3a181a2ee948cadaf166008e0d3bc7"
ASSETS = "package/face_mesh_solution_packed_assets.data"
LANDMARK_RANGE = (2495952, 3737848)  # face_landmark/face_landmark.tflite in the packed assets
LANDMARK_SHA256 = "c603fa6149219a3e9487dc9abd7a0c24474c77263273d24868378cdf40aa26d1"


def _checked(data, expected, what):
    digest = hashlib.sha256(data).hexdigest()
    if digest != expected:
        raise SystemExit(f"{what}: sha256 {digest}, expected {expected}")
    return data


def fetch(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    tarball = os.path.join(out_dir, TARBALL)
    if not os.path.exists(tarball):
        subprocess.run(["npm", "pack", PACKAGE, "--pack-destination", out_dir], check=True)
    with open(tarball, "rb") as f:
        _checked(f.read(), TARBALL_SHA256, TARBALL)
    with tarfile.open(tarball) as tar:
        assets = tar.extractfile(ASSETS).read()
    start, end = LANDMARK_RANGE
    model = _checked(assets[start:end], LANDMARK_SHA256, "face_landmark.tflite")
    path = os.path.join(out_dir, "face_landmark.tflite")
    with open(path, "wb") as f:
        f.write(model)
    return path


def check(model_path, short_range):
    import numpy as np
    from PIL import Image

    import face_data
    from tflite_reader import read_tflite, run_reference

    graph = read_tflite(model_path)
    crops, marks = [], []
    for path, (x0, y0, x1, y1), landmarks, _ in face_data.locate_faces(short_range, "train"):
        side = int(max(x1 - x0, y1 - y0) * 1.6)
        left, top = int((x0 + x1 - side) / 2), int((y0 + y1 - side) / 2)
        photo = Image.open(path).convert("RGB")
        crops.append(np.asarray(photo.crop((left, top, left + side, top + side)).resize((192, 192))))
        marks.append((np.array(landmarks[:3], float) - (left, top)) * 192 / side)
    x, marks = np.stack(crops).astype(np.float32), np.stack(marks)
    for name, scaled in (("0..1", x / 255), ("-1..1", x / 127.5 - 1)):
        points = run_reference(graph, scaled)[0].reshape(len(x), 468, 3)[..., :2]
        eyes = (points[:, 33] + points[:, 133]) / 2, (points[:, 263] + points[:, 362]) / 2
        # the finder's first two landmarks are the eyes, in either order; the third the nose tip
        eye = np.minimum(np.linalg.norm(eyes[0] - marks[:, 0], axis=1) + np.linalg.norm(eyes[1] - marks[:, 1], axis=1),
                         np.linalg.norm(eyes[0] - marks[:, 1], axis=1) + np.linalg.norm(eyes[1] - marks[:, 0], axis=1))
        nose = np.linalg.norm(points[:, 1] - marks[:, 2], axis=1)
        print(f"input {name}: {len(x)} training faces, eye centres off by {np.median(eye / 2):.1f} px, nose tip "
              f"by {np.median(nose):.1f} px (medians, of 192)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir")
    parser.add_argument("--check", metavar="SHORT_RANGE", help="the short-range detector (finds the faces)")
    args = parser.parse_args()
    path = fetch(args.out_dir)
    print("wrote", path)
    if args.check:
        check(path, args.check)


if __name__ == "__main__":
    main()
