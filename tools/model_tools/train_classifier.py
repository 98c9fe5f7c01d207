#!/usr/bin/python3
"""Trains a SmallMobileNet on a generated data set and exports it as .tflite.

    train_classifier.py TRAIN.npz HELDOUT.npz OUT.tflite --report REPORT.json [--epochs 24]

The data sets are what card_data.py and face_data.py write (x: N x H x W x 3 uint8 at the
model's input size, y: class indices, names: class names). The report holds the held-out
accuracy and confusion matrix (rows: true class, columns: predicted) for the model card.
"""

import argparse
import json
import time

import numpy as np
import torch
import torch.nn.functional as F

from classifier_net import SmallMobileNet
from export_classifier import export


def _augment(x, generator):
    """Shifts by up to 4 pixels and jitters brightness and contrast, per sample."""
    n, _, h, w = x.shape
    padded = F.pad(x, (4, 4, 4, 4), mode="replicate")
    dx = torch.randint(0, 9, (n,), generator=generator)
    dy = torch.randint(0, 9, (n,), generator=generator)
    out = torch.stack([padded[i, :, dy[i]:dy[i] + h, dx[i]:dx[i] + w] for i in range(n)])
    gain = 1 + 0.2 * (torch.rand(n, 1, 1, 1, generator=generator) - 0.5)
    offset = 20 * (torch.rand(n, 1, 1, 1, generator=generator) - 0.5)
    return (out * gain + offset).clamp(0, 255)


def _tensors(path):
    data = np.load(path)
    x = torch.from_numpy(data["x"]).permute(0, 3, 1, 2).contiguous()
    return x, torch.from_numpy(data["y"]), [str(n) for n in data["names"]]


def evaluate(model, x, y, classes):
    model.eval()
    predicted = []
    with torch.no_grad():
        for i in range(0, len(y), 256):
            predicted.append(model(x[i:i + 256].float()).argmax(1))
    predicted = torch.cat(predicted)
    confusion = np.zeros((classes, classes), np.int64)
    for t, p in zip(y.tolist(), predicted.tolist()):
        confusion[t, p] += 1
    return float((predicted == y).float().mean()), confusion


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("train")
    parser.add_argument("heldout")
    parser.add_argument("output")
    parser.add_argument("--report", required=True)
    parser.add_argument("--epochs", type=int, default=24)
    parser.add_argument("--batch", type=int, default=128)
    parser.add_argument("--lr", type=float, default=3e-3)
    parser.add_argument("--width", type=float, default=1.0)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--threads", type=int, default=12)
    parser.add_argument("--description", default="SmallMobileNet classifier")
    args = parser.parse_args()

    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    generator = torch.Generator().manual_seed(args.seed)
    x, y, names = _tensors(args.train)
    hx, hy, _ = _tensors(args.heldout)
    classes = len(names)
    model = SmallMobileNet(classes, args.width)
    optimiser = torch.optim.AdamW(model.parameters(), lr=args.lr, weight_decay=1e-4)
    steps = args.epochs * ((len(y) + args.batch - 1) // args.batch)
    schedule = torch.optim.lr_scheduler.OneCycleLR(optimiser, args.lr, total_steps=steps)
    start = time.time()
    for epoch in range(args.epochs):
        model.train()
        order = torch.randperm(len(y), generator=generator)
        total = 0.0
        for i in range(0, len(y), args.batch):
            idx = order[i:i + args.batch]
            loss = F.cross_entropy(model(_augment(x[idx].float(), generator)), y[idx], label_smoothing=0.05)
            optimiser.zero_grad()
            loss.backward()
            optimiser.step()
            schedule.step()
            total += float(loss) * len(idx)
        line = f"epoch {epoch + 1}/{args.epochs} loss {total / len(y):.4f} ({time.time() - start:.0f} s)"
        if epoch % 4 == 3 or epoch == args.epochs - 1:
            line += f" held-out accuracy {evaluate(model, hx, hy, classes)[0]:.4f}"
        print(line, flush=True)

    accuracy, confusion = evaluate(model, hx, hy, classes)
    data = export(model, x.shape[2], x.shape[3], args.description)
    with open(args.output, "wb") as f:
        f.write(data)
    report = {"classes": names, "heldout_samples": int(len(hy)), "heldout_accuracy": accuracy,
              "confusion": confusion.tolist(), "input": [1, int(x.shape[2]), int(x.shape[3]), 3],
              "parameters": sum(p.numel() for p in model.parameters()), "bytes": len(data),
              "epochs": args.epochs, "seed": args.seed, "train_samples": int(len(y))}
    with open(args.report, "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1)
    print(f"held-out accuracy {accuracy:.4f}; wrote {args.output} ({len(data)} bytes) and {args.report}")


if __name__ == "__main__":
    main()
