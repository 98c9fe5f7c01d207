#!/usr/bin/python3
"""Refits the card classifier's last layer (the fully connected layer after the pooled
features) on a new card_data.py set, keeping every convolution of the shipped model.

    refit_card_head.py CARD.tflite TRAIN.npz VALIDATION.npz OUT.tflite --report REPORT.json

Used when the classes' looks change but the features do not need to: here grey-scale and
pale captures of every class (card_data.py), so that a grey or washed-out photo without a
card is called `invalid_background` rather than a cut card. The features are computed once
(PyTorch, tflite_reader) and the layer is trained on them; the file is rewritten with only
that layer's weights and bias changed.
"""

import argparse
import dataclasses
import json

import numpy as np
import torch
import torch.nn.functional as F

from tflite_reader import read_tflite, run_reference
from tflite_writer import Graph, Op


def _features(graph, x, batch=256):
    mean = next(i for i, op in enumerate(graph.operators) if op.kind == "MEAN")
    cut = dataclasses.replace(graph, operators=graph.operators[:mean + 1], outputs=[graph.operators[mean].outputs[0]])
    return torch.cat([torch.from_numpy(run_reference(cut, x[i:i + batch].astype(np.float32))[0])
                      for i in range(0, len(x), batch)])


def copy_with(graph, replaced, description):
    """The graph written again, with the constants in `replaced` (tensor index -> array)."""
    g = Graph(description)
    tensor = {}

    def value(i):
        if i not in tensor:
            tensor[i] = g.constant(graph.names[i], replaced.get(i, graph.constants[i]))
        return tensor[i]

    tensor[graph.inputs[0]] = g.input(graph.names[graph.inputs[0]], graph.shapes[graph.inputs[0]])
    for op in graph.operators:
        out = op.outputs[0]
        tensor[out] = g.op(getattr(Op, op.kind), [value(i) for i in op.inputs if i >= 0], graph.names[out],
                           graph.shapes[out], **op.options)
    return g.finish([tensor[i] for i in graph.outputs])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("model")
    parser.add_argument("train")
    parser.add_argument("validation")
    parser.add_argument("output")
    parser.add_argument("--report", required=True)
    parser.add_argument("--steps", type=int, default=3000)
    parser.add_argument("--threads", type=int, default=3)
    parser.add_argument("--background-weight", type=float, default=1.0)
    parser.add_argument("--description", default="ID card classifier")
    args = parser.parse_args()
    torch.set_num_threads(args.threads)
    torch.manual_seed(7)
    graph = read_tflite(args.model)
    fc = next(op for op in graph.operators if op.kind == "FULLY_CONNECTED")
    train, val = np.load(args.train), np.load(args.validation)
    f, y = _features(graph, train["x"]), torch.from_numpy(train["y"])
    vf, vy = _features(graph, val["x"]), torch.from_numpy(val["y"])
    w = torch.tensor(graph.constants[fc.inputs[1]], requires_grad=True)
    b = torch.tensor(graph.constants[fc.inputs[2]], requires_grad=True)
    optimiser = torch.optim.Adam([w, b], lr=3e-3)
    weights = torch.ones(w.shape[0])
    weights[0] = args.background_weight
    for step in range(args.steps):
        idx = torch.randint(0, len(y), (512,))
        loss = F.cross_entropy(F.linear(f[idx], w, b), y[idx], weight=weights, label_smoothing=0.05)
        optimiser.zero_grad()
        loss.backward()
        optimiser.step()
        if step % 500 == 499:
            with torch.no_grad():
                acc = float((F.linear(vf, w, b).argmax(1) == vy).float().mean())
            print(f"step {step + 1} loss {float(loss):.4f} validation accuracy {acc:.4f}", flush=True)
    with torch.no_grad():
        predicted = F.linear(vf, w, b).argmax(1)
    classes = w.shape[0]
    confusion = np.zeros((classes, classes), np.int64)
    for t, p in zip(vy.tolist(), predicted.tolist()):
        confusion[t, p] += 1
    data = copy_with(graph, {fc.inputs[1]: w.detach().numpy(), fc.inputs[2]: b.detach().numpy()}, args.description)
    with open(args.output, "wb") as out:
        out.write(data)
    report = {"classes": [str(n) for n in train["names"]], "heldout_samples": int(len(vy)),
              "heldout_accuracy": float((predicted == vy).float().mean()), "confusion": confusion.tolist(),
              "input": graph.shapes[graph.inputs[0]], "bytes": len(data), "train_samples": int(len(y)),
              "parameters": int(sum(v.size for v in graph.constants.values() if v.dtype == np.float32))}
    with open(args.report, "w", encoding="utf-8") as fh:
        json.dump(report, fh, indent=1)
    print(f"validation accuracy {report['heldout_accuracy']:.4f}; wrote {args.output} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
