#!/usr/bin/python3
"""Writes the small sample images the model and command-line tests read (binary PPM).

    make_test_samples.py BLAZEFACE.json OUT_DIR

- cards/NN_<class>.ppm: one generated card view per card class, from a seed that neither the
  training nor the held-out set uses, at the card model's input size;
- astronaut.ppm: scikit-image's astronaut photo (NASA, public domain) at 256 x 256;
- coffee.ppm: scikit-image's coffee cup photo, a real photo without a face;
- face_clean.ppm, face_hand.ppm, face_mask.ppm: a guide-frame crop of the astronaut's face,
  clean and with a synthetic hand and face mask, at the liveness model's input size.
"""

import argparse
import os

import numpy as np
from PIL import Image

import card_data
import face_data
import synth

SEED = 3


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("graph_json")
    parser.add_argument("out")
    args = parser.parse_args()
    os.makedirs(os.path.join(args.out, "cards"), exist_ok=True)
    for label, name in enumerate(card_data.CLASS_NAMES):
        image = card_data.render((label, SEED * 1_000_003 + label * 100_003))
        synth.write_ppm(os.path.join(args.out, "cards", f"{label:02d}_{name}.ppm"), image)

    astronaut = Image.open(synth.SKIMAGE_DATA + "astronaut.png").convert("RGB")
    synth.write_ppm(os.path.join(args.out, "astronaut.ppm"), np.asarray(astronaut.resize((256, 256), Image.BILINEAR)))
    coffee = Image.open(synth.SKIMAGE_DATA + "coffee.png").convert("RGB")
    synth.write_ppm(os.path.join(args.out, "coffee.ppm"), np.asarray(coffee.resize((240, 160), Image.BILINEAR)))

    face_data._init(args.graph_json, "train")
    face_data._faces = [f for f in face_data._faces if f[3].endswith("astronaut.png")]
    for label, name in ((0, "clean"), (1, "hand"), (2, "mask")):
        rng_seed = SEED * 1_000_003 + 17  # the same scene for all three
        rng = np.random.default_rng(rng_seed)
        img, box, marks = face_data._scene(rng, face_data._faces[0])
        if label:
            img = face_data.OCCLUDE[face_data.CLASSES[label]](img, rng, box, marks)
        synth.write_ppm(os.path.join(args.out, f"face_{name}.ppm"),
                        synth.nearest_resize(img, face_data.INPUT_W, face_data.INPUT_H))
    print(f"wrote samples to {args.out}")


if __name__ == "__main__":
    main()
