#!/usr/bin/python3
"""Writes the small sample images the model and command-line tests read (binary PPM).

    make_test_samples.py SHORT_RANGE.tflite OUT_DIR

Every face sample is cut from a photo of the final test set (face_data.FACE_PHOTOS, split
"test"): no model was trained on these people and none was chosen on them. Seed 3 is neither
a training nor a validation seed.

Which test faces each sample shows is fixed by rule, from the detector's boxes alone (no
classifier is run to choose): the test faces ranked by box width, largest first (ties in
face_data.locate_faces order). Two samples check plumbing, not the model, and need a face
the shipped models pass: with --cli (the release build's ekyc-sdk), face_picture.ppm shows
the first ranked face whose picture the library judges VALID on the default screen, and the
trio the first ranked face of another photo whose three crops the classifier gets right
(top class VALID, HAND, MASK; the clean one judged VALID by the library); without it, or when none does, the ranked rule alone.

- cards/NN_<class>.ppm: one generated card view per card class, at the card model's input;
- astronaut.ppm: scikit-image's astronaut photo (NASA, public domain) at 256 x 256;
- coffee.ppm: scikit-image's coffee cup photo, a real photo without a face;
- face_clean.ppm, face_hand.ppm, face_mask.ppm: one guide-frame crop (160 pixels wide) of the
  largest test face of another photo than face_picture's (with --cli, see above), clean and
  with a drawn hand and face mask;
- heldout/face_<CLASS>_<k>.ppm: guide-frame crops (160 pixels wide) of the HELDOUT_FACES
  largest test faces (k 0 to 11, largest first) with each occlusion, and two clean ones
  (face_VALID_<k>a.ppm, face_VALID_<k>b.ppm), the face spanning 60 to 80 % of the crop;
- heldout/size_<percent>_<k>.ppm: crops of the default 390 x 844 screen's oval shape (160
  pixels wide) of the second and third largest test faces, whose box spans 25, 50 and 85 %
  of the crop's width;
- face_picture.ppm: a whole upright front-camera picture (360 x 640) of the largest test
  face (with --cli, see above), the face 66 % of its width where the liveness screen's oval lies;
- two_faces_picture.ppm: that face and the trio's side by side in one such picture, each
  three quarters of its half's width;
- heldout/photo_<k>.ppm: windows of real photos without a card from the card model's test
  photos, at the card model's input size.
"""

import argparse
import json
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

import card_data
import face_data
import measure_models
import synth

SEED = 3
HELDOUT_FACES = 12  # the test faces with per-class samples (the model tests read 12)
SAMPLE_WIDTH = 160


def _judge(cli, image, screen=None):
    """(the library's verdict, the classifier's top class) for one image."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "sample.ppm")
        synth.write_ppm(path, np.asarray(image))
        args = [cli, "face", scratch, "--json"] + (["--screen", screen] if screen else [])
        (record,) = json.loads(subprocess.run(args, check=True, capture_output=True, text=True).stdout)
    scores = record["liveness"].get("scores")
    return record["liveness"]["result"], max(scores, key=scores.get) if scores else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("short_range")
    parser.add_argument("out")
    parser.add_argument("--cli", help="the ekyc-sdk tool, for the plumbing samples' faces (see above)")
    args = parser.parse_args()
    heldout = os.path.join(args.out, "heldout")
    os.makedirs(os.path.join(args.out, "cards"), exist_ok=True)
    os.makedirs(heldout, exist_ok=True)
    for label, name in enumerate(card_data.CLASS_NAMES):
        image = card_data.render((label, SEED * 1_000_003 + label * 100_003))
        synth.write_ppm(os.path.join(args.out, "cards", f"{label:02d}_{name}.ppm"), image)

    astronaut = Image.open(synth.SKIMAGE_DATA + "astronaut.png").convert("RGB")
    synth.write_ppm(os.path.join(args.out, "astronaut.ppm"), np.asarray(astronaut.resize((256, 256), Image.BILINEAR)))
    coffee = Image.open(synth.SKIMAGE_DATA + "coffee.png").convert("RGB")
    synth.write_ppm(os.path.join(args.out, "coffee.ppm"), np.asarray(coffee.resize((240, 160), Image.BILINEAR)))

    ranked = sorted(face_data.locate_faces(args.short_range, "test"), key=lambda f: f[1][0] - f[1][2])

    def liveness_sample(face, label, seed):
        rng = np.random.default_rng(seed)
        img = face_data.scene(rng, face, label, frac=rng.uniform(0.6, 0.8), width=480)
        return np.asarray(img.resize((SAMPLE_WIDTH, round(SAMPLE_WIDTH * img.height / img.width)), Image.BILINEAR))

    def picture_of(face):
        return face_data.camera_picture(np.random.default_rng(SEED * 1_000_003 + 30_000), face, 0.66)

    def trio_right(face):
        verdicts = [_judge(args.cli, liveness_sample(face, label, SEED * 1_000_003)) for label in range(3)]
        return verdicts[0][0] == "VALID" and [top for _, top in verdicts] == face_data.CLASSES[:3]

    picture_face = next((f for f in ranked if _judge(args.cli, picture_of(f), "390x844")[0] == "VALID"),
                        ranked[0]) if args.cli else ranked[0]
    others = [f for f in ranked if f[0] != picture_face[0]]
    trio_face = next((f for f in others if trio_right(f)), others[0]) if args.cli else others[0]

    for label, name in ((0, "clean"), (1, "hand"), (2, "mask")):
        synth.write_ppm(os.path.join(args.out, f"face_{name}.ppm"), liveness_sample(trio_face, label, SEED * 1_000_003))
    for k, face in enumerate(ranked[:HELDOUT_FACES]):
        for label, cls in enumerate(face_data.CLASSES):
            for n in range(2 if cls == "VALID" else 1):
                synth.write_ppm(os.path.join(heldout, f"face_{cls}_{k}{'ab'[n] if cls == 'VALID' else ''}.ppm"),
                                liveness_sample(face, label, SEED * 1_000_003 + 1_000 * k + 100 * n + label + 1))
    for k, face in enumerate(ranked[1:3]):
        for percent in (25, 50, 85):
            rng = np.random.default_rng(SEED * 1_000_003 + 10_000 + 100 * k + percent)
            img, _, _ = face_data.crop_scene(rng, face, frac=percent / 100, angle=0, width=None, aspect=390 / 498)
            img = synth.camera_look(img, rng)
            synth.write_ppm(os.path.join(heldout, f"size_{percent}_{k}.ppm"),
                            np.asarray(img.resize((160, int(160 * img.height / img.width)), Image.BILINEAR)))
    rng = np.random.default_rng(SEED * 1_000_003 + 30_000)
    picture = face_data.camera_picture(rng, picture_face, 0.66)  # = picture_of(picture_face); rng goes on
    synth.write_ppm(os.path.join(args.out, "face_picture.ppm"), np.asarray(picture))
    two = Image.new("RGB", picture.size)
    for n, face in enumerate((picture_face, trio_face)):
        half = face_data.camera_picture(rng, face, 0.75, aspect=picture.width / 2 / picture.height, width=picture.width // 2)
        two.paste(half, (n * picture.width // 2, 0))
    synth.write_ppm(os.path.join(args.out, "two_faces_picture.ppm"), np.asarray(two))
    rng = np.random.default_rng(SEED * 1_000_003 + 20_000)
    for k, path in enumerate(measure_models.NON_CARD["test"]):
        window = synth.photo_window(rng, (300, int(300 / rng.uniform(1.45, 1.8))), [path])
        synth.write_ppm(os.path.join(heldout, f"photo_{k}.ppm"),
                        synth.nearest_resize(synth.camera_look(window, rng), card_data.INPUT_W, card_data.INPUT_H))
    print(f"wrote samples to {args.out}: picture face {ranked.index(picture_face)}, trio face "
          f"{ranked.index(trio_face)} (ranked by size)")


if __name__ == "__main__":
    main()
