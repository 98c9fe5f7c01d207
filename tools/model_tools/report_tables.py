#!/usr/bin/python3
"""Prints a training report (train_classifier.py --report) as the Markdown tables of a
model card: per-class held-out recall and the confusion matrix's off-diagonal entries.

    report_tables.py REPORT.json
"""

import json
import sys


def main():
    report = json.load(open(sys.argv[1], encoding="utf-8"))
    names, confusion = report["classes"], report["confusion"]
    print(f"Held-out accuracy: {report['heldout_accuracy']:.4f} on {report['heldout_samples']} samples "
          f"({report['parameters']} parameters, {report['bytes']} bytes).\n")
    print("| # | class | right / held-out | recall |\n|---|---|---|---|")
    for i, (name, row) in enumerate(zip(names, confusion)):
        print(f"| {i} | `{name}` | {row[i]} / {sum(row)} | {row[i] / max(1, sum(row)):.2f} |")
    mistakes = sorted(((n, t, p) for t, row in enumerate(confusion) for p, n in enumerate(row) if n and t != p),
                      reverse=True)
    print("\n| true class | predicted as | count |\n|---|---|---|")
    for n, t, p in mistakes:
        print(f"| `{names[t]}` | `{names[p]}` | {n} |")
    if len(names) <= 8:
        print("\nConfusion matrix (rows: true, columns: predicted):\n")
        print("| | " + " | ".join(names) + " |\n|---|" + "---|" * len(names))
        for name, row in zip(names, confusion):
            print(f"| {name} | " + " | ".join(str(v) for v in row) + " |")


if __name__ == "__main__":
    main()
