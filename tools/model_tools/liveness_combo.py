#!/usr/bin/python3
"""A face liveness classifier on two backbones at once: the short-range face detector's, which
tells hands and objects from faces well, and the face landmark model's (fetch_face_mesh.py),
which keeps clean faces and their mirror images alike across people. One input, one file.

    liveness_combo.py features SHORT_RANGE.tflite FACE_LANDMARK.tflite OUT.pt --per-class 600 --seed 21 [scene options]
    liveness_combo.py train SHORT_RANGE.tflite FACE_LANDMARK.tflite TRAIN.pt VALIDATION.pt OUT.tflite --report R.json \\
        [--init-short-range S.state.pt --init-mesh M.state.pt]
    liveness_combo.py export SHORT_RANGE.tflite FACE_LANDMARK.tflite RUN.tflite.state.pt OUT.tflite --valid-bias -0.5

The model takes float32 [1, 384, 384, 3], RGB 0 to 255 (the library's nearest-neighbour resize
of the oval crop). A 3 x 3 average pool brings it to the detector's 128 x 128 and a 2 x 2 one
to the landmark model's 192 x 192; each backbone runs as in liveness_net.py (its fine map
averaged down beside its coarse map, its last blocks tunable) into its own 1 x 1 reduction and
hidden layer of 64 units; the output layer reads both hidden layers (two fully connected
layers added), softmax over the 5 classes. --init-short-range and --init-mesh start the
branches from runs of liveness_net.py (their tuned blocks and head; the output layer starts as
the mean of both runs' output layers, so the untrained model is their average).
"""

import argparse
import dataclasses
import json
from multiprocessing import Pool

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

import face_data
import liveness_net as ln
from tflite_reader import read_tflite
from tflite_writer import Act, Graph, Op, Pad

SIZE = 384
SHORT_RANGE = dataclasses.replace(ln.SHORT_RANGE, size=SIZE, pool=SIZE // 128)
FACE_MESH = dataclasses.replace(ln.FACE_MESH, size=SIZE, pool=SIZE // 192)
BRANCHES = (("short_range", SHORT_RANGE), ("mesh", FACE_MESH))
DESCRIPTION = "Face liveness classifier on the BlazeFace short-range and MediaPipe face landmark backbones"


class Combo(nn.Module):
    """Both backbones' tails and heads up to their hidden layers, and one output layer on both."""

    def __init__(self, short_range_graph, mesh_graph):
        super().__init__()
        self.short_range = ln.Liveness(short_range_graph, SHORT_RANGE)
        self.mesh = ln.Liveness(mesh_graph, FACE_MESH)
        self.out = nn.Linear(2 * ln.HIDDEN, len(face_data.CLASSES))
        self.dropout = nn.Dropout(0.3)

    def branches(self):
        return [getattr(self, name) for name, _ in BRANCHES]

    def start_from(self, short_range_state, mesh_state):
        """Each branch from a liveness_net.py run; the output layer as the mean of theirs."""
        for branch, state in zip(self.branches(), (short_range_state, mesh_state)):
            branch.load_state_dict(torch.load(state))
        with torch.no_grad():
            self.out.weight.copy_(torch.cat([b.head.out.weight for b in self.branches()], 1) / 2)
            self.out.bias.copy_(sum(b.head.out.bias for b in self.branches()) / 2)

    @staticmethod
    def _hidden(branch, fine):
        b, head = branch.backbone, branch.head
        f = torch.cat([F.avg_pool2d(fine, b.shrink), branch.tail(fine)], dim=1)
        x = F.relu(head.reduce(head.dropout(f))).permute(0, 2, 3, 1).flatten(1)  # NHWC, as exported
        return F.relu(head.hidden(head.dropout(x)))

    def forward(self, short_range_fine, mesh_fine):
        h = torch.cat([self._hidden(self.short_range, short_range_fine), self._hidden(self.mesh, mesh_fine)], dim=1)
        return self.out(self.dropout(h))

    def trained_parameters(self):
        """The heads' own output layers are not used (only to start `out`)."""
        unused = {id(p) for b in self.branches() for p in b.head.out.parameters()}
        return [p for p in self.parameters() if id(p) not in unused]


def _short_range_image(g, image):
    """The detector's 3 x 3 average pool and input range as one depthwise convolution: the same
    values, and the runtime's depthwise kernel is much faster than its 3 x 3 pool on 3 channels."""
    b = SHORT_RANGE
    side = b.size // b.pool
    kernel = np.full((1, b.pool, b.pool, 3), b.scale / b.pool ** 2, np.float32)
    return g.op(Op.DEPTHWISE_CONV_2D, [image, g.constant("short_range/image/filter", kernel),
                                       g.constant("short_range/image/bias", np.full(3, b.shift, np.float32))],
                f"short_range/image_{side}", [1, side, side, 3], padding=Pad.VALID, stride=b.pool, activation=Act.NONE)


def export(short_range_path, mesh_path, model, description=None):
    model.eval()
    g = Graph(description or DESCRIPTION)
    image = g.input("image", [1, SIZE, SIZE, 3])
    logits, split = [], 0
    inputs = {"short_range": (_short_range_image(g, image), dataclasses.replace(SHORT_RANGE, size=128, pool=1,
                                                                                scale=1.0, shift=0.0)),
              "mesh": (image, FACE_MESH)}
    for (name, _), path, branch in zip(BRANCHES, (short_range_path, mesh_path), model.branches()):
        prefix = name + "/"
        branch_image, backbone = inputs[name]
        features = ln.export_features(g, path, backbone, branch.tail.constants(), branch_image, prefix)
        hidden = ln.export_hidden(g, branch.head, features, backbone.grid, prefix)
        width = branch.head.hidden.out_features
        weights = model.out.weight.detach().numpy()[:, split:split + width]
        bias = model.out.bias.detach().numpy() if split == 0 else np.zeros(weights.shape[0], np.float32)
        logits.append(g.op(Op.FULLY_CONNECTED, [hidden, g.constant(prefix + "out/weights", weights),
                                                g.constant(prefix + "out/bias", bias)],
                           prefix + "logits", [1, weights.shape[0]]))
        split += width
    joined = g.op(Op.ADD, logits, "logits", [1, len(face_data.CLASSES)])
    scores = g.op(Op.SOFTMAX, [joined], "scores", [1, len(face_data.CLASSES)])
    return g.finish([scores])


def make_features(short_range, mesh, identities, per_class, seed, workers, cut_share, width, varied=False,
                  boost=None, eyeglasses=False, mirror_pairs=False, looks=None):
    """Both backbones' fine maps of the same generated scenes (liveness_net.py's scenes and
    seeds); with mirror_pairs every scene is followed by its mirror image."""
    faces = face_data.locate_faces(short_range, identities)
    extractors = [ln.Features(short_range, SHORT_RANGE), ln.Features(mesh, FACE_MESH)]
    boost = boost or {}
    jobs = [(label, seed * 1_000_003 + label * 100_003 + i, width, SIZE)
            for label, name in enumerate(face_data.CLASSES) for i in range(int(per_class * boost.get(name, 1)))]
    out = [[] for _ in extractors]

    def flush(batch):
        images = np.stack(batch)
        for maps, extract in zip(out, extractors):
            maps.append(extract(images).half())
        batch.clear()

    with Pool(workers, initializer=face_data._init, initargs=(faces, cut_share, varied, eyeglasses, looks)) as pool:
        batch = []
        for img in pool.imap(ln._render, jobs, chunksize=8):
            batch.append(img)
            if mirror_pairs:
                batch.append(np.ascontiguousarray(img[:, ::-1]))
            if len(batch) >= 128:
                flush(batch)
        if batch:
            flush(batch)
    labels = torch.tensor([j[0] for j in jobs])
    return [torch.cat(maps) for maps in out], labels.repeat_interleave(2) if mirror_pairs else labels, len(faces)


def _logits(model, sets, valid_bias=0.0):
    model.eval()
    a, b = sets
    with torch.no_grad():
        logits = torch.cat([model(a[i:i + 256].float(), b[i:i + 256].float()) for i in range(0, len(a), 256)])
    logits[:, 0] += valid_bias
    return logits


def evaluate(model, sets, y, valid_bias=0.0):
    p = _logits(model, sets, valid_bias).argmax(1)
    return float((p == y).float().mean()), ln._confusion(y, p)


def _load(paths):
    sets = [torch.load(path) for path in paths]
    for d, path in zip(sets, paths):
        if d.get("backbone") != "combo":
            raise SystemExit(f"{path} is not a feature set of liveness_combo.py")
    return [torch.cat([d[name] for d in sets]) for name, _ in BRANCHES], torch.cat([d["y"] for d in sets])


def train(args):
    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    (fa, fb), y = _load([args.train_set] + args.extra)
    vsets, vy = _load([args.validation_set])
    model = Combo(read_tflite(args.short_range), read_tflite(args.mesh))
    if args.init:
        model.load_state_dict(torch.load(args.init))
    elif args.init_short_range and args.init_mesh:
        model.start_from(args.init_short_range, args.init_mesh)
    elif args.init_short_range or args.init_mesh:
        raise SystemExit("--init-short-range and --init-mesh go together")
    acc, confusion = evaluate(model, vsets, vy)
    print(f"start: validation {acc:.4f} {ln._describe(confusion)}", flush=True)
    tails = [p for b in model.branches() for p in b.tail.parameters()]
    for p in tails:
        p.requires_grad_(args.tune_lr > 0)
    tail_ids = {id(p) for p in tails}
    head = [p for p in model.trained_parameters() if id(p) not in tail_ids]
    groups = [{"params": head, "lr": args.lr, "weight_decay": args.weight_decay}]
    if args.tune_lr > 0:
        groups.append({"params": tails, "lr": args.tune_lr, "weight_decay": 0.0})
    pairs = _load(args.mirror_pairs)[0] if args.mirror_pairs else None

    def report(epoch, loss, seconds):
        acc, confusion = evaluate(model, vsets, vy)
        print(f"epoch {epoch + 1} loss {loss:.4f} validation {acc:.4f} {ln._describe(confusion)}"
              f" ({seconds:.0f} s)", flush=True)

    ln.fit(model, [fa, fb], y, groups, args, pairs, report=report)
    for bias in (-2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.0):  # what a VALID offset would trade, on validation
        acc, confusion = evaluate(model, vsets, vy, bias)
        print(f"VALID bias {bias:+.1f}: validation {acc:.4f} {ln._describe(confusion)}")
    torch.save(model.state_dict(), args.output + ".state.pt")
    _write(args, model, args.valid_bias)
    acc, confusion = evaluate(model, vsets, vy, args.valid_bias)
    report = {"backbone": "combo", "classes": face_data.CLASSES, "heldout_samples": int(len(vy)),
              "heldout_accuracy": acc, "confusion": confusion.tolist(), "input": [1, SIZE, SIZE, 3],
              "epochs": args.epochs, "seed": args.seed, "train_samples": int(len(y)), "lr": args.lr,
              "tune_lr": args.tune_lr, "valid_bias": args.valid_bias, "hard_negatives": args.hard_negatives,
              "extra_sets": len(args.extra), "init": bool(args.init or args.init_short_range),
              "mirror_weight": args.mirror_weight if args.mirror_pairs else 0.0}
    with open(args.report, "w", encoding="utf-8") as fh:
        json.dump(report, fh, indent=1)
    print(f"validation accuracy {acc:.4f} (VALID offset {args.valid_bias:+g})")


def _write(args, model, valid_bias):
    """Exports the model with `valid_bias` added to its VALID logit (the model is left as it was)."""
    with torch.no_grad():
        model.out.bias[0] += valid_bias
        data = export(args.short_range, args.mesh, model, args.description)
        model.out.bias[0] -= valid_bias
    with open(args.output, "wb") as fh:
        fh.write(data)
    print(f"wrote {args.output} ({len(data)} bytes), VALID offset {valid_bias:+g}")


def export_state(args):
    model = Combo(read_tflite(args.short_range), read_tflite(args.mesh))
    model.load_state_dict(torch.load(args.state))
    _write(args, model, args.valid_bias)


def features(args):
    torch.set_num_threads(1)
    boost, eyeglasses, looks = ln.scene_settings(args)
    maps, y, faces = make_features(args.short_range, args.mesh, args.identities, args.per_class, args.seed,
                                   args.workers, args.cut_share, args.width, args.varied, boost, eyeglasses,
                                   args.mirror_pairs, looks)
    torch.save({"backbone": "combo", "y": y, **{name: m for (name, _), m in zip(BRANCHES, maps)}}, args.output)
    print(f"wrote {args.output}: {len(y)} scenes, maps {[tuple(m.shape[1:]) for m in maps]} from {faces} faces "
          f"({args.identities})")


def _backbones(command):
    command.add_argument("short_range", help="the short-range face detector (it also finds the faces)")
    command.add_argument("mesh", help="the face landmark model (fetch_face_mesh.py)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    e = sub.add_parser("export", help="export a run's .state.pt with an offset on the VALID logit")
    _backbones(e)
    e.add_argument("state")
    e.add_argument("output")
    e.add_argument("--valid-bias", type=float, required=True)
    p = sub.add_parser("features")
    _backbones(p)
    p.add_argument("output")
    ln.add_scene_options(p, per_class=600, width=SIZE)
    t = sub.add_parser("train")
    _backbones(t)
    t.add_argument("train_set")
    t.add_argument("validation_set")
    t.add_argument("output")
    ln.add_training_options(t, epochs=10, lr=1e-3, tune_lr=1.5e-4, mirror_weight=3.0, threads=4)
    t.add_argument("--init-short-range", help="a liveness_net.py run's .state.pt (short-range backbone)")
    t.add_argument("--init-mesh", help="a liveness_net.py --mesh run's .state.pt (12 x 12 cut)")
    for command in (e, p):
        command.add_argument("--description", default=None)
    args = parser.parse_args()
    {"features": features, "export": export_state, "train": train}[args.command](args)

if __name__ == "__main__":
    main()
