#!/usr/bin/python3
"""The face liveness classifier: the short-range face detector's backbone (trained by
MediaPipe on many thousands of faces, Apache-2.0) with a small head trained here on the
occlusion scenes of face_data.py.

    liveness_net.py features SHORT_RANGE.tflite OUT.npz --per-class 3000 --seed 1 --identities train
    liveness_net.py train SHORT_RANGE.tflite TRAIN.npz VALIDATION.npz OUT.tflite --report REPORT.json

The exported model takes float32 [1, 256, 256, 3], RGB 0 to 255 (the library's nearest-neighbour
resize of the oval crop), halves it with a 2 x 2 average pool (less aliasing than a direct
resize to 128), maps it to (v - 127.5) / 127.5 as the detector expects, runs the detector's
convolutions up to its 8 x 8 feature map (its 16 x 16 map averaged down to 8 x 8 beside it),
then the head: a 1 x 1 convolution to 32 channels, a fully connected layer of 64 units on
the 8 x 8 x 32 map and one to the 5 classes, softmax. The backbone stays as MediaPipe trained
it; only the head is learnt, from features computed once per generated scene.
"""

import argparse
import dataclasses
import json
import time
from multiprocessing import Pool

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

import face_data
import synth
from tflite_reader import read_tflite, run_reference
from tflite_writer import Act, Graph, Op, Pad

FINE_MAP, COARSE_MAP = "activation_11", "activation_16"  # 16 x 16 x 88 and 8 x 8 x 96
MID_CHANNELS, HIDDEN = 32, 64


def _backbone(graph):
    """The detector's graph cut after its 8 x 8 feature map, with both maps as outputs."""
    index = {graph.names[op.outputs[0]]: i for i, op in enumerate(graph.operators)}
    last = index[COARSE_MAP]
    outputs = [graph.operators[index[FINE_MAP]].outputs[0], graph.operators[last].outputs[0]]
    return dataclasses.replace(graph, operators=graph.operators[:last + 1], outputs=outputs)


class Features:
    """The backbone's features of 256 x 256 RGB images (uint8), as N x 184 x 8 x 8."""

    def __init__(self, short_range):
        self.graph = _backbone(read_tflite(short_range))

    def __call__(self, images):
        x = torch.from_numpy(np.ascontiguousarray(images, np.float32))
        n = x.shape[0]
        x = x.reshape(n, 128, 2, 128, 2, 3).mean(dim=(2, 4))
        x = (x - 127.5) / 127.5
        with torch.no_grad():
            fine, coarse = run_reference(self.graph, x.numpy())
        fine = F.avg_pool2d(torch.from_numpy(fine), 2)
        return torch.cat([fine, torch.from_numpy(coarse)], dim=1)


class Head(nn.Module):
    def __init__(self, channels=184, classes=5):
        super().__init__()
        self.reduce = nn.Conv2d(channels, MID_CHANNELS, 1)
        self.hidden = nn.Linear(MID_CHANNELS * 64, HIDDEN)
        self.out = nn.Linear(HIDDEN, classes)
        self.dropout = nn.Dropout(0.3)

    def forward(self, f):
        x = F.relu(self.reduce(self.dropout(f)))
        x = x.permute(0, 2, 3, 1).flatten(1)  # NHWC order, as the exported model flattens
        x = F.relu(self.hidden(self.dropout(x)))
        return self.out(self.dropout(x))


def export(short_range, head, description):
    original = read_tflite(short_range)
    cut = _backbone(original)
    head.eval()
    g = Graph(description)
    tensor = {}

    def value(i):
        if i not in tensor:
            tensor[i] = g.constant(original.names[i], original.constants[i])
        return tensor[i]

    image = g.input("image", [1, 256, 256, 3])
    half = g.op(Op.AVERAGE_POOL_2D, [image], "image_128", [1, 128, 128, 3], padding=Pad.VALID, stride=2, filter=2)
    scaled = g.op(Op.MUL, [half, g.constant("scale", np.array([1 / 127.5], np.float32))], "scaled", [1, 128, 128, 3])
    tensor[original.inputs[0]] = g.op(Op.ADD, [scaled, g.constant("shift", np.array([-1.0], np.float32))],
                                      "normalised", [1, 128, 128, 3])
    for op in cut.operators:
        inputs = [value(i) for i in op.inputs if i >= 0]
        out = op.outputs[0]
        tensor[out] = g.op(getattr(Op, op.kind), inputs, original.names[out], original.shapes[out], **op.options)
    fine, coarse = (tensor[i] for i in cut.outputs)
    fine8 = g.op(Op.AVERAGE_POOL_2D, [fine], "fine_8", [1, 8, 8, 88], padding=Pad.VALID, stride=2, filter=2)
    joined = g.op(Op.CONCATENATION, [fine8, coarse], "features", [1, 8, 8, 184], axis=3, activation=Act.NONE)
    w = head.reduce.weight.detach().numpy()  # [out, in, 1, 1]
    reduced = g.op(Op.CONV_2D, [joined, g.constant("head/reduce/filter", w.transpose(0, 2, 3, 1)),
                                g.constant("head/reduce/bias", head.reduce.bias.detach().numpy())],
                   "head/reduce", [1, 8, 8, MID_CHANNELS], padding=Pad.VALID, stride=1, activation=Act.RELU)
    hidden = g.op(Op.FULLY_CONNECTED, [reduced, g.constant("head/hidden/weights", head.hidden.weight.detach().numpy()),
                                       g.constant("head/hidden/bias", head.hidden.bias.detach().numpy())],
                  "head/hidden", [1, HIDDEN], activation=Act.RELU)
    logits = g.op(Op.FULLY_CONNECTED, [hidden, g.constant("head/out/weights", head.out.weight.detach().numpy()),
                                       g.constant("head/out/bias", head.out.bias.detach().numpy())],
                  "logits", [1, head.out.out_features])
    scores = g.op(Op.SOFTMAX, [logits], "scores", [1, head.out.out_features])
    return g.finish([scores])


def _render(args):
    label, seed, width = args
    rng = np.random.default_rng(seed)
    face = face_data._faces[rng.integers(0, len(face_data._faces))]
    img = face_data.scene(rng, face, label, width=width, cut_share=face_data._cut_share)
    return synth.nearest_resize(img, face_data.INPUT_W, face_data.INPUT_H)


def make_features(short_range, identities, per_class, seed, workers, cut_share, width):
    faces = face_data.locate_faces(short_range, identities)
    features = Features(short_range)
    jobs = [(label, seed * 1_000_003 + label * 100_003 + i, width)
            for label in range(len(face_data.CLASSES)) for i in range(per_class)]
    out = []
    with Pool(workers, initializer=face_data._init, initargs=(faces, cut_share)) as pool:
        batch = []
        for img in pool.imap(_render, jobs, chunksize=8):
            batch.append(img)
            if len(batch) == 128:
                out.append(features(np.stack(batch)).half())
                batch = []
        if batch:
            out.append(features(np.stack(batch)).half())
    return torch.cat(out), torch.tensor([j[0] for j in jobs]), len(faces)


def evaluate(head, f, y):
    head.eval()
    with torch.no_grad():
        p = torch.cat([head(f[i:i + 512].float()).argmax(1) for i in range(0, len(y), 512)])
    confusion = np.zeros((5, 5), np.int64)
    for t, q in zip(y.tolist(), p.tolist()):
        confusion[t, q] += 1
    return float((p == y).float().mean()), confusion


def train(args):
    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    d, v = torch.load(args.train_set), torch.load(args.validation_set)
    f, y, vf, vy = d["f"].float(), d["y"], v["f"].float(), v["y"]
    head = Head(f.shape[1])
    optimiser = torch.optim.AdamW(head.parameters(), lr=args.lr, weight_decay=args.weight_decay)
    steps = args.epochs * ((len(y) + args.batch - 1) // args.batch)
    schedule = torch.optim.lr_scheduler.OneCycleLR(optimiser, args.lr, total_steps=steps)
    generator = torch.Generator().manual_seed(args.seed)
    weights = torch.tensor([args.valid_weight, 1, 1, 1, 1], dtype=torch.float32)
    start = time.time()
    for epoch in range(args.epochs):
        head.train()
        order = torch.randperm(len(y), generator=generator)
        total = 0.0
        for i in range(0, len(y), args.batch):
            idx = order[i:i + args.batch]
            x = f[idx].float()
            x = x * (1 + 0.1 * torch.randn(x.shape[0], x.shape[1], 1, 1, generator=generator))  # feature jitter
            loss = F.cross_entropy(head(x), y[idx], weight=weights, label_smoothing=0.05)
            optimiser.zero_grad()
            loss.backward()
            optimiser.step()
            schedule.step()
            total += float(loss) * len(idx)
        if epoch % 3 == 2 or epoch == args.epochs - 1:
            acc, confusion = evaluate(head, vf, vy)
            recall = confusion.diagonal() / confusion.sum(1)
            print(f"epoch {epoch + 1} loss {total / len(y):.4f} validation {acc:.4f} recall "
                  + " ".join(f"{r:.2f}" for r in recall) + f" ({time.time() - start:.0f} s)", flush=True)
    acc, confusion = evaluate(head, vf, vy)
    data = export(args.short_range, head, args.description)
    with open(args.output, "wb") as fh:
        fh.write(data)
    torch.save(head.state_dict(), args.output + ".head.pt")
    report = {"classes": face_data.CLASSES, "heldout_samples": int(len(vy)), "heldout_accuracy": acc,
              "confusion": confusion.tolist(), "input": [1, 256, 256, 3],
              "parameters": sum(p.numel() for p in head.parameters()), "bytes": len(data),
              "epochs": args.epochs, "seed": args.seed, "train_samples": int(len(y))}
    with open(args.report, "w", encoding="utf-8") as fh:
        json.dump(report, fh, indent=1)
    print(f"validation accuracy {acc:.4f}; wrote {args.output} ({len(data)} bytes)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("features")
    p.add_argument("short_range")
    p.add_argument("output")
    p.add_argument("--per-class", type=int, default=3000)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--identities", choices=face_data.SPLITS, default="train")
    p.add_argument("--workers", type=int, default=5)
    p.add_argument("--cut-share", type=float, default=0.1)
    p.add_argument("--width", type=int, default=320, help="scene width before the model's resize")
    t = sub.add_parser("train")
    t.add_argument("short_range")
    t.add_argument("train_set")
    t.add_argument("validation_set")
    t.add_argument("output")
    t.add_argument("--report", required=True)
    t.add_argument("--epochs", type=int, default=40)
    t.add_argument("--batch", type=int, default=256)
    t.add_argument("--lr", type=float, default=2e-3)
    t.add_argument("--weight-decay", type=float, default=1e-2)
    t.add_argument("--valid-weight", type=float, default=1.0, help="loss weight of the VALID class")
    t.add_argument("--seed", type=int, default=7)
    t.add_argument("--threads", type=int, default=6)
    t.add_argument("--description", default="Face liveness classifier on the BlazeFace short-range backbone")
    args = parser.parse_args()
    if args.command == "features":
        torch.set_num_threads(1)
        f, y, faces = make_features(args.short_range, args.identities, args.per_class, args.seed, args.workers,
                                    args.cut_share, args.width)
        torch.save({"f": f, "y": y}, args.output)
        print(f"wrote {args.output}: {len(y)} feature maps {tuple(f.shape[1:])} from {faces} faces ({args.identities})")
    else:
        train(args)


if __name__ == "__main__":
    main()
