"""Finds faces of any size in a photo with the short-range detector (run by PyTorch from its
original .tflite): square windows at several scales, each seen at 128 x 128, boxes and
landmarks mapped back to the photo and suppressed across windows.

    face_finder.py SHORT_RANGE.tflite PHOTO... [--min-score 0.8]   (prints what it finds)
"""

import argparse

import numpy as np
from PIL import Image

from convert_short_range import decode
from tflite_reader import read_tflite, run_reference


def _iou(a, b):
    w = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    h = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    inter = w * h
    return inter / ((a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter)


class FaceFinder:
    def __init__(self, short_range_tflite):
        self.graph = read_tflite(short_range_tflite)

    def _run(self, windows):
        x = (np.stack(windows).astype(np.float32) - 127.5) / 127.5
        regressors, scores = run_reference(self.graph, x)
        return [decode(regressors[i], scores[i], units=128, threshold=self.min_score) for i in range(len(windows))]

    def find(self, rgb, min_score=0.8, smallest=160):
        """Faces as dicts with score, box (x0, y0, x1, y1) and 6 landmarks, in photo pixels."""
        self.min_score = min_score
        h, w = rgb.shape[:2]
        photo = Image.fromarray(rgb)
        found = []
        size = min(h, w)
        while size >= smallest:
            step = max(1, size // 3)
            origins = [(x, y) for y in range(0, max(1, h - size + 1), step) for x in range(0, max(1, w - size + 1), step)]
            windows = [np.asarray(photo.crop((x, y, x + size, y + size)).resize((128, 128), Image.BILINEAR))
                       for x, y in origins]
            for start in range(0, len(windows), 64):
                for (x, y), hits in zip(origins[start:start + 64], self._run(windows[start:start + 64])):
                    for i, v in hits.items():
                        box = [x + v[0] * size, y + v[1] * size, x + v[2] * size, y + v[3] * size]
                        marks = [(x + v[4 + 2 * k] * size, y + v[5 + 2 * k] * size) for k in range(6)]
                        found.append({"box": box, "landmarks": marks})
            size = int(size / 1.5)
        # Merge: the sightings of one face by overlapping windows (the largest first) give
        # its box and landmarks as their medians, and their count as its support.
        found.sort(key=lambda f: -(f["box"][2] - f["box"][0]))
        groups = []
        for f in found:
            same = [g for g in groups if _iou(g[0]["box"], f["box"]) > 0.3]
            if same:
                same[0].append(f)
            else:
                groups.append([f])
        faces = []
        for g in groups:
            box = np.median([f["box"] for f in g], axis=0)
            marks = np.median([f["landmarks"] for f in g], axis=0)
            faces.append({"box": [float(v) for v in box], "landmarks": [tuple(map(float, m)) for m in marks],
                          "seen": len(g)})
        return faces


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tflite")
    parser.add_argument("photos", nargs="+")
    parser.add_argument("--min-score", type=float, default=0.8)
    args = parser.parse_args()
    finder = FaceFinder(args.tflite)
    for path in args.photos:
        try:
            rgb = np.asarray(Image.open(path).convert("RGB"))
        except OSError:
            continue
        for f in finder.find(rgb, args.min_score):
            print(path, [round(v) for v in f["box"]], f["seen"])


if __name__ == "__main__":
    main()
