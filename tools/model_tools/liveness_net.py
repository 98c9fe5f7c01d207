#!/usr/bin/python3
"""The face liveness classifier: a backbone trained by MediaPipe on many thousands of faces
(Apache-2.0) with a small head trained here on the occlusion scenes of face_data.py, and
optionally the backbone's last blocks tuned with it. The backbone is the short-range face
detector's, or with --mesh the face landmark model's (fetch_face_mesh.py).

    liveness_net.py features SHORT_RANGE.tflite OUT.pt --per-class 1200 --seed 1 --identities train [--varied]
    liveness_net.py train SHORT_RANGE.tflite TRAIN.pt VALIDATION.pt OUT.tflite --report REPORT.json [--tune-lr 3e-4]
    liveness_net.py export SHORT_RANGE.tflite RUN.tflite.state.pt OUT.tflite --valid-bias -0.75
    (each with --mesh FACE_LANDMARK.tflite for the landmark backbone; SHORT_RANGE.tflite still finds the faces)

The exported model takes float32 [1, 256, 256, 3], RGB 0 to 255 (the library's nearest-neighbour
resize of the oval crop), halves it with a 2 x 2 average pool (less aliasing than a direct
resize to 128), maps it to (v - 127.5) / 127.5 as the detector expects, runs the detector's
convolutions up to its 8 x 8 feature map (its 16 x 16 map averaged down to 8 x 8 beside it),
then the head: a 1 x 1 convolution to 32 channels, a fully connected layer of 64 units on
the 8 x 8 x 32 map and one to the 5 classes, softmax. The backbone up to its 16 x 16 map stays
as MediaPipe trained it, so that map is computed once per generated scene; the head, and with
--tune-lr the five blocks after that map, are learnt from it.

With --mesh the model takes float32 [1, 192, 192, 3], RGB 0 to 255, maps it to 0 to 1 as the
landmark model expects, runs that model up to its 6 x 6 map (its 12 x 12 map averaged down
beside it) and the same head on the 6 x 6 x 256 features.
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
from tflite_reader import read_tflite, run_operators, run_reference
from tflite_writer import Act, Graph, Op, Pad

MID_CHANNELS, HIDDEN = 32, 64
TUNABLE = ("CONV_2D", "DEPTHWISE_CONV_2D", "PRELU")


@dataclasses.dataclass(frozen=True)
class Backbone:
    """Where a MediaPipe graph is cut and how the model's RGB 0-255 input is brought to it."""
    name: str
    fine: str  # the map computed once per scene
    coarse: str  # the last map, `shrink` times smaller than the fine map; the blocks between them can be tuned
    size: int  # the model's input side
    pool: int  # an average pool in front of the graph (1: none)
    scale: float  # the graph's input is value * scale + shift
    shift: float
    channels: int  # fine and coarse channels together
    grid: int  # the coarse map's side
    shrink: int = 2  # the fine map's side over the coarse map's


SHORT_RANGE = Backbone("short_range", "activation_11", "activation_16", 256, 2, 1 / 127.5, -1.0, 88 + 96, 8)
FACE_MESH = Backbone("face_mesh", "p_re_lu_12", "p_re_lu_15", 192, 1, 1 / 255, 0.0, 128 + 128, 6)
FACE_MESH_24 = dataclasses.replace(FACE_MESH, name="face_mesh_24", fine="p_re_lu_9", channels=64 + 128, shrink=4)
BACKBONES = {b.name: b for b in (FACE_MESH, FACE_MESH_24)}
DESCRIPTIONS = {SHORT_RANGE.name: "Face liveness classifier on the BlazeFace short-range backbone",
                FACE_MESH.name: "Face liveness classifier on the MediaPipe face landmark backbone",
                FACE_MESH_24.name: "Face liveness classifier on the MediaPipe face landmark backbone"}


def _backbone(graph, backbone):
    """The graph cut after its coarse map, with both maps as outputs."""
    index = {graph.names[op.outputs[0]]: i for i, op in enumerate(graph.operators)}
    last = index[backbone.coarse]
    outputs = [graph.operators[index[backbone.fine]].outputs[0], graph.operators[last].outputs[0]]
    return dataclasses.replace(graph, operators=graph.operators[:last + 1], outputs=outputs)


class Features:
    """The backbone's fine map of RGB images (uint8, the model's input size), as N x C x H x W:
    the blocks after it are cheap enough to run (and tune) while training."""

    def __init__(self, path, backbone):
        self.backbone = backbone
        graph = _backbone(read_tflite(path), backbone)
        index = {graph.names[op.outputs[0]]: i for i, op in enumerate(graph.operators)}
        self.graph = dataclasses.replace(graph, operators=graph.operators[:index[backbone.fine] + 1],
                                         outputs=graph.outputs[:1])

    def __call__(self, images):
        b = self.backbone
        x = torch.from_numpy(np.ascontiguousarray(images, np.float32))
        if b.pool > 1:
            side = b.size // b.pool
            x = x.reshape(x.shape[0], side, b.pool, side, b.pool, 3).mean(dim=(2, 4))
        x = x * b.scale + b.shift
        with torch.no_grad():
            (fine,) = run_reference(self.graph, x.numpy())
        return torch.from_numpy(fine)  # the reference runner's tensors are N x C x H x W


class Tail(nn.Module):
    """The backbone's blocks from its fine map to its coarse map, their filters, biases and
    slopes as parameters (frozen unless they are tuned)."""

    def __init__(self, graph, backbone):
        super().__init__()
        self.graph = _backbone(graph, backbone)
        index = {self.graph.names[op.outputs[0]]: i for i, op in enumerate(self.graph.operators)}
        self.ops = self.graph.operators[index[backbone.fine] + 1:]
        self.start, self.end = self.graph.outputs
        self.weights = nn.ParameterDict({
            str(i): nn.Parameter(torch.from_numpy(self.graph.constants[i].copy()))
            for op in self.ops if op.kind in TUNABLE for i in op.inputs[1:] if i >= 0})

    def forward(self, fine):
        def const(i):
            return self.weights[str(i)] if str(i) in self.weights else torch.from_numpy(self.graph.constants[i])

        return run_operators(self.graph, self.ops, {self.start: fine}, const)[self.end]

    def constants(self):
        return {int(k): v.detach().numpy().copy() for k, v in self.weights.items()}


class Liveness(nn.Module):
    """The fine map -> averaged down beside the tail's coarse map -> the head."""

    def __init__(self, graph, backbone=SHORT_RANGE):
        super().__init__()
        self.backbone = backbone
        self.tail, self.head = Tail(graph, backbone), Head(backbone.channels, grid=backbone.grid)

    def forward(self, fine):
        return self.head(torch.cat([F.avg_pool2d(fine, self.backbone.shrink), self.tail(fine)], dim=1))


class Head(nn.Module):
    def __init__(self, channels=184, classes=5, grid=8):
        super().__init__()
        self.reduce = nn.Conv2d(channels, MID_CHANNELS, 1)
        self.hidden = nn.Linear(MID_CHANNELS * grid * grid, HIDDEN)
        self.out = nn.Linear(HIDDEN, classes)
        self.dropout = nn.Dropout(0.3)

    def forward(self, f):
        x = F.relu(self.reduce(self.dropout(f)))
        x = x.permute(0, 2, 3, 1).flatten(1)  # NHWC order, as the exported model flattens
        x = F.relu(self.hidden(self.dropout(x)))
        return self.out(self.dropout(x))


def export_features(g, path, backbone, tuned, image, prefix=""):
    """Adds the backbone's part of the model to `g` on the RGB 0-255 `image`: the pool, the
    input range, the cut graph (with the `tuned` constants) and its fine map averaged down beside
    its coarse map; returns that joined feature map."""
    b = backbone
    original = read_tflite(path)
    cut = _backbone(original, b)
    tensor = {}

    def value(i):
        if i not in tensor:
            tensor[i] = g.constant(prefix + original.names[i], tuned.get(i, original.constants[i]))
        return tensor[i]

    side = b.size // b.pool
    if b.pool > 1:
        image = g.op(Op.AVERAGE_POOL_2D, [image], f"{prefix}image_{side}", [1, side, side, 3], padding=Pad.VALID,
                     stride=b.pool, filter=b.pool)
    scaled = image
    if b.scale != 1:  # (1 and no shift: the caller brought the image to the backbone's range)
        scaled = g.op(Op.MUL, [image, g.constant(prefix + "scale", np.array([b.scale], np.float32))],
                      prefix + "scaled", [1, side, side, 3])
    if b.shift:
        scaled = g.op(Op.ADD, [scaled, g.constant(prefix + "shift", np.array([b.shift], np.float32))],
                      prefix + "normalised", [1, side, side, 3])
    tensor[original.inputs[0]] = scaled
    for op in cut.operators:
        inputs = [value(i) for i in op.inputs if i >= 0]
        out = op.outputs[0]
        tensor[out] = g.op(getattr(Op, op.kind), inputs, prefix + original.names[out], original.shapes[out],
                           **op.options)
    fine, coarse = (tensor[i] for i in cut.outputs)
    n = b.grid
    fine_channels = original.shapes[cut.outputs[0]][3]
    pooled = g.op(Op.AVERAGE_POOL_2D, [fine], f"{prefix}fine_{n}", [1, n, n, fine_channels], padding=Pad.VALID,
                  stride=b.shrink, filter=b.shrink)
    return g.op(Op.CONCATENATION, [pooled, coarse], prefix + "features", [1, n, n, b.channels], axis=3,
                activation=Act.NONE)


def export_hidden(g, head, features, grid, prefix=""):
    """Adds the head up to its hidden layer (the 1 x 1 reduction and the first fully connected layer)."""
    w = head.reduce.weight.detach().numpy()  # [out, in, 1, 1]
    reduced = g.op(Op.CONV_2D, [features, g.constant(prefix + "head/reduce/filter", w.transpose(0, 2, 3, 1)),
                                g.constant(prefix + "head/reduce/bias", head.reduce.bias.detach().numpy())],
                   prefix + "head/reduce", [1, grid, grid, MID_CHANNELS], padding=Pad.VALID, stride=1,
                   activation=Act.RELU)
    return g.op(Op.FULLY_CONNECTED, [reduced,
                                     g.constant(prefix + "head/hidden/weights", head.hidden.weight.detach().numpy()),
                                     g.constant(prefix + "head/hidden/bias", head.hidden.bias.detach().numpy())],
                prefix + "head/hidden", [1, head.hidden.out_features], activation=Act.RELU)


def export(path, model, description=None):
    b = model.backbone
    model.eval()
    head = model.head
    g = Graph(description or DESCRIPTIONS[b.name])
    image = g.input("image", [1, b.size, b.size, 3])
    hidden = export_hidden(g, head, export_features(g, path, b, model.tail.constants(), image), b.grid)
    logits = g.op(Op.FULLY_CONNECTED, [hidden, g.constant("head/out/weights", head.out.weight.detach().numpy()),
                                       g.constant("head/out/bias", head.out.bias.detach().numpy())],
                  "logits", [1, head.out.out_features])
    scores = g.op(Op.SOFTMAX, [logits], "scores", [1, head.out.out_features])
    return g.finish([scores])


def _render(args):
    label, seed, width, size = args
    rng = np.random.default_rng(seed)
    face = face_data.pick_face(rng, face_data._faces, face_data._looks.get("balanced", False))
    img = face_data.scene(rng, face, label, width=width, cut_share=face_data._cut_share, varied=face_data._varied,
                          eyeglasses=face_data._eyeglasses, looks=face_data._looks)
    return synth.nearest_resize(img, size, size)


def make_features(short_range, identities, per_class, seed, workers, cut_share, width, varied=False, boost=None,
                  eyeglasses=False, mirror_pairs=False, looks=None, mesh=None, backbone=SHORT_RANGE):
    """Feature maps and labels of generated scenes; with mirror_pairs, every scene is followed
    by its mirror image (for the mirror consistency loss). With `mesh` (the face landmark
    model's path) the maps of `backbone`, one of its cuts, else the short-range detector's."""
    faces = face_data.locate_faces(short_range, identities)
    backbone = backbone if mesh else SHORT_RANGE
    features = Features(mesh or short_range, backbone)
    boost = boost or {}
    jobs = [(label, seed * 1_000_003 + label * 100_003 + i, width, backbone.size)
            for label, name in enumerate(face_data.CLASSES) for i in range(int(per_class * boost.get(name, 1)))]
    out = []
    with Pool(workers, initializer=face_data._init, initargs=(faces, cut_share, varied, eyeglasses, looks)) as pool:
        batch = []
        for img in pool.imap(_render, jobs, chunksize=8):
            batch.append(img)
            if mirror_pairs:
                batch.append(np.ascontiguousarray(img[:, ::-1]))
            if len(batch) == 128:
                out.append(features(np.stack(batch)).half())
                batch = []
        if batch:
            out.append(features(np.stack(batch)).half())
    labels = torch.tensor([j[0] for j in jobs])
    return torch.cat(out), labels.repeat_interleave(2) if mirror_pairs else labels, len(faces)


def _predict(model, f, valid_bias=0.0):
    model.eval()
    with torch.no_grad():
        logits = torch.cat([model(f[i:i + 512].float()) for i in range(0, len(f), 512)])
    logits[:, 0] += valid_bias
    return logits.argmax(1)


def _confusion(y, p):
    confusion = np.zeros((5, 5), np.int64)
    for t, q in zip(y.tolist(), p.tolist()):
        confusion[t, q] += 1
    return confusion


def evaluate(model, f, y, valid_bias=0.0):
    p = _predict(model, f, valid_bias)
    return float((p == y).float().mean()), _confusion(y, p)


def _recalls(confusion):
    """Each class's recall, and for the covered classes the share NOT taken for VALID."""
    recall = confusion.diagonal() / np.maximum(1, confusion.sum(1))
    rejected = 1 - confusion[1:, 0] / np.maximum(1, confusion[1:].sum(1))
    return recall, rejected


def _describe(confusion):
    recall, rejected = _recalls(confusion)
    return ("recall " + " ".join(f"{r:.2f}" for r in recall) + " | not VALID "
            + " ".join(f"{c}={r:.2f}" for c, r in zip(face_data.CLASSES[1:], rejected)))


def mirror_disagreement(logits):
    """How far the scores of scenes (the first half) are from their mirror images' (the second
    half): the symmetric KL divergence."""
    a, b = logits.log_softmax(1).chunk(2)
    return 0.5 * (F.kl_div(a, b, log_target=True, reduction="batchmean")
                  + F.kl_div(b, a, log_target=True, reduction="batchmean"))


def fit(model, features, y, groups, args, pairs=None, class_weights=None, report=None):
    """AdamW with a one-cycle schedule over stored feature maps (`features`: one tensor per
    backbone, the model takes them in that order): feature jitter, label smoothing, optional class
    weights, hard negatives and the mirror loss on `pairs` (per backbone, a scene and its mirror
    image side by side). `report(epoch, mean loss, seconds)` after every epoch."""
    optimiser = torch.optim.AdamW(groups)
    steps = args.epochs * ((len(y) + args.batch - 1) // args.batch)
    schedule = torch.optim.lr_scheduler.OneCycleLR(optimiser, [g["lr"] for g in groups], total_steps=steps)
    generator = torch.Generator().manual_seed(args.seed)
    start = time.time()
    for epoch in range(args.epochs):
        model.train()
        order = torch.randperm(len(y), generator=generator)
        total = 0.0
        for i in range(0, len(y), args.batch):
            idx = order[i:i + args.batch]
            xs = [f[idx].float() * (1 + 0.1 * torch.randn(len(idx), f.shape[1], 1, 1, generator=generator))
                  for f in features]  # feature jitter
            logits = model(*xs)
            target = y[idx]
            loss = F.cross_entropy(logits, target, weight=class_weights, label_smoothing=0.05, reduction="none")
            if args.hard_negatives:  # covered scenes taken for VALID count more
                missed = (target != 0) & (logits.argmax(1) == 0)
                loss = loss * (1 + args.hard_negatives * missed.float())
            loss = loss.sum() / (class_weights[target].sum() if class_weights is not None else len(idx))
            if pairs is not None:  # a scene and its mirror image should get the same scores
                pick = torch.randint(0, len(pairs[0]) // 2, (args.batch // 4,), generator=generator) * 2
                loss = loss + args.mirror_weight * mirror_disagreement(
                    model(*[torch.cat([p[pick], p[pick + 1]]).float() for p in pairs]))
            optimiser.zero_grad()
            loss.backward()
            optimiser.step()
            schedule.step()
            total += float(loss) * len(idx)
        if report:
            report(epoch, total / len(y), time.time() - start)


def train(args):
    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    sets = [torch.load(path) for path in [args.train_set] + args.extra]
    v = torch.load(args.validation_set)
    f, y = torch.cat([d["fine"] for d in sets]), torch.cat([d["y"] for d in sets])
    vf, vy = v["fine"], v["y"]
    backbone = _backbone_of(args)
    for d in sets + [v]:
        if d.get("backbone", SHORT_RANGE.name) != backbone.name:
            raise SystemExit(f"a feature set of the {d.get('backbone', SHORT_RANGE.name)} backbone; this run's is "
                             f"{backbone.name} (--mesh)")
    model = Liveness(read_tflite(args.mesh or args.short_range), backbone)
    if args.init:  # go on from an earlier run's weights
        model.load_state_dict(torch.load(args.init))
    tail = list(model.tail.parameters())
    for p in tail:
        p.requires_grad_(args.tune_lr > 0)
    groups = [{"params": model.head.parameters(), "lr": args.lr, "weight_decay": args.weight_decay}]
    if args.tune_lr > 0:  # the backbone's last blocks, gently and without decay towards zero
        groups.append({"params": tail, "lr": args.tune_lr, "weight_decay": 0.0})
    weights = torch.tensor([args.valid_weight, 1, 1, 1, 1], dtype=torch.float32)
    pairs = [torch.cat([torch.load(path)["fine"] for path in args.mirror_pairs])] if args.mirror_pairs else None

    def report(epoch, loss, seconds):
        if epoch % 3 == 2 or epoch == args.epochs - 1:
            acc, confusion = evaluate(model, vf, vy)
            print(f"epoch {epoch + 1} loss {loss:.4f} validation {acc:.4f} {_describe(confusion)}"
                  f" ({seconds:.0f} s)", flush=True)

    fit(model, [f], y, groups, args, pairs, weights, report)
    for bias in (-2.0, -1.5, -1.0, -0.5, 0.0, 0.5):  # what a VALID bias would trade, on validation
        acc, confusion = evaluate(model, vf, vy, bias)
        print(f"VALID bias {bias:+.1f}: validation {acc:.4f} {_describe(confusion)}")
    with torch.no_grad():
        model.head.out.bias[0] += args.valid_bias
    acc, confusion = evaluate(model, vf, vy)
    data = export(args.mesh or args.short_range, model, args.description)
    with open(args.output, "wb") as fh:
        fh.write(data)
    torch.save(model.state_dict(), args.output + ".state.pt")
    report = {"backbone": backbone.name, "classes": face_data.CLASSES, "heldout_samples": int(len(vy)), "heldout_accuracy": acc,
              "confusion": confusion.tolist(), "input": [1, backbone.size, backbone.size, 3],
              "parameters": sum(p.numel() for p in model.head.parameters()) + (
                  sum(p.numel() for p in tail) if args.tune_lr > 0 else 0),
              "bytes": len(data), "epochs": args.epochs, "seed": args.seed, "train_samples": int(len(y)),
              "tune_lr": args.tune_lr, "valid_weight": args.valid_weight, "valid_bias": args.valid_bias,
              "hard_negatives": args.hard_negatives,
              "extra_sets": len(args.extra), "init": bool(args.init),
              "mirror_weight": args.mirror_weight if args.mirror_pairs else 0.0}
    with open(args.report, "w", encoding="utf-8") as fh:
        json.dump(report, fh, indent=1)
    print(f"validation accuracy {acc:.4f}; wrote {args.output} ({len(data)} bytes)")


def export_state(args):
    """A trained run's weights (its .state.pt) exported again with an offset on the VALID logit."""
    model = Liveness(read_tflite(args.mesh or args.short_range), _backbone_of(args))
    model.load_state_dict(torch.load(args.state))
    with torch.no_grad():
        model.head.out.bias[0] += args.valid_bias
    data = export(args.mesh or args.short_range, model, args.description)
    with open(args.output, "wb") as fh:
        fh.write(data)
    torch.save(model.state_dict(), args.output + ".state.pt")
    print(f"wrote {args.output} ({len(data)} bytes), VALID offset {args.valid_bias:+g}")


def _backbone_of(args):
    return BACKBONES[args.mesh_cut] if args.mesh else SHORT_RANGE


def add_scene_options(p, per_class=3000, width=320):
    """The `features` command's options of the generated scenes (liveness_combo.py takes them too)."""
    p.add_argument("--per-class", type=int, default=per_class)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--identities", choices=face_data.SPLITS, default="train")
    p.add_argument("--workers", type=int, default=5)
    p.add_argument("--cut-share", type=float, default=0.1)
    p.add_argument("--width", type=int, default=width, help="scene width before the model's resize")
    p.add_argument("--varied", action="store_true", help="the wider choice of hands and objects (training)")
    p.add_argument("--boost", default="", help="more scenes of some classes, e.g. HAND=2,COVER=2")
    p.add_argument("--mirror-pairs", action="store_true", help="each scene followed by its mirror image")
    p.add_argument("--eyeglasses", action="store_true",
                   help="clean faces in clear glasses, sunglasses as dark lenses on the same frames (training)")
    p.add_argument("--eyeglasses-share", type=float, default=0.0,
                   help="instead: this share of every class's scenes in glasses (clear, or dark for SUNGLASSES)")
    p.add_argument("--balance-people", action="store_true",
                   help="each person as likely as any other, however many photos they have (training)")
    p.add_argument("--hair", type=float, default=0.0, help="share of scenes (any class) with drawn facial hair")
    p.add_argument("--tone", type=float, default=0.0, help="share of scenes moved to another skin tone")
    p.add_argument("--low-detail", type=float, default=0.0,
                   help="share of scenes whose face is brought down to 40 to 70 pixels and back")


def scene_settings(args):
    """(boost, eyeglasses, looks) for make_features from add_scene_options's arguments."""
    boost = {k: float(v) for k, v in (p.split("=") for p in args.boost.split(",") if p)}
    looks = {"hair": args.hair, "tone": args.tone, "detail": args.low_detail, "balanced": args.balance_people}
    return boost, args.eyeglasses or args.eyeglasses_share, looks


def add_training_options(t, epochs=40, lr=2e-3, tune_lr=0.0, mirror_weight=1.0, threads=6):
    """The `train` command's options after its positional arguments (liveness_combo.py takes them too)."""
    t.add_argument("--report", required=True)
    t.add_argument("--extra", action="append", default=[], help="another training feature set, joined to the first")
    t.add_argument("--init", help="an earlier run's .state.pt to start from")
    t.add_argument("--mirror-pairs", action="append", default=[],
                   help="a feature set made with --mirror-pairs, for the mirror consistency loss (repeatable)")
    t.add_argument("--mirror-weight", type=float, default=mirror_weight, help="weight of the mirror consistency loss")
    t.add_argument("--epochs", type=int, default=epochs)
    t.add_argument("--batch", type=int, default=256)
    t.add_argument("--lr", type=float, default=lr)
    t.add_argument("--weight-decay", type=float, default=1e-2)
    t.add_argument("--valid-bias", type=float, default=0.0, help="added to the VALID logit of the exported model")
    t.add_argument("--hard-negatives", type=float, default=0.0,
                   help="extra loss weight of covered scenes the model takes for VALID")
    t.add_argument("--tune-lr", type=float, default=tune_lr,
                   help="learning rate of the backbone's last blocks (0: they stay frozen)")
    t.add_argument("--seed", type=int, default=7)
    t.add_argument("--threads", type=int, default=threads)
    t.add_argument("--description", default=None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    e = sub.add_parser("export", help="export a run's .state.pt again, with an offset on the VALID logit")
    e.add_argument("short_range")
    e.add_argument("state")
    e.add_argument("output")
    e.add_argument("--valid-bias", type=float, required=True)
    e.add_argument("--description", default=None)
    p = sub.add_parser("features")
    p.add_argument("short_range")
    p.add_argument("output")
    add_scene_options(p)
    t = sub.add_parser("train")
    t.add_argument("short_range")
    t.add_argument("train_set")
    t.add_argument("validation_set")
    t.add_argument("output")
    add_training_options(t)
    t.add_argument("--valid-weight", type=float, default=1.0, help="loss weight of the VALID class")
    for command in (e, p, t):
        command.add_argument("--mesh", help="the face landmark model (fetch_face_mesh.py) as the backbone")
        command.add_argument("--mesh-cut", choices=sorted(BACKBONES), default=FACE_MESH.name,
                             help="where its maps are taken: 12 x 12 (face_mesh) or 24 x 24 (face_mesh_24) to 6 x 6")
    args = parser.parse_args()
    if args.command == "features":
        torch.set_num_threads(1)
        boost, eyeglasses, looks = scene_settings(args)
        f, y, faces = make_features(args.short_range, args.identities, args.per_class, args.seed, args.workers,
                                    args.cut_share, args.width, args.varied, boost, eyeglasses, args.mirror_pairs,
                                    looks, args.mesh, _backbone_of(args))
        torch.save({"fine": f, "y": y, "backbone": _backbone_of(args).name}, args.output)
        print(f"wrote {args.output}: {len(y)} feature maps {tuple(f.shape[1:])} from {faces} faces ({args.identities})")
    elif args.command == "export":
        export_state(args)
    else:
        train(args)


if __name__ == "__main__":
    main()
