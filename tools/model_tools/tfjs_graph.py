"""Reads a TensorFlow.js graph model (JSON topology plus float32/int32 weight shards)."""

import base64
import json
import os

import numpy as np


class Node:
    def __init__(self, raw):
        self.name = raw["name"]
        self.op = raw["op"]
        # Control inputs ("^name") carry no data; ":0" output suffixes name the only output.
        self.inputs = [i.split(":")[0] for i in raw.get("input", []) if not i.startswith("^")]
        self.attr = raw.get("attr", {})

    def ints(self, key):
        return [int(v) for v in self.attr.get(key, {}).get("list", {}).get("i", [])]

    def text(self, key):
        value = self.attr.get(key, {}).get("s")
        return base64.b64decode(value).decode() if value is not None else None

    def texts(self, key):
        return [base64.b64decode(v).decode() for v in self.attr.get(key, {}).get("list", {}).get("s", [])]


class TfjsGraph:
    def __init__(self, json_path):
        with open(json_path, encoding="utf-8") as f:
            doc = json.load(f)
        self.metadata = {k: doc.get(k) for k in ("format", "generatedBy", "convertedBy")}
        self.nodes = [Node(n) for n in doc["modelTopology"]["node"]]
        self.by_name = {n.name: n for n in self.nodes}
        self.weights = {}
        folder = os.path.dirname(json_path)
        for group in doc["weightsManifest"]:
            data = b"".join(open(os.path.join(folder, p), "rb").read() for p in group["paths"])
            offset = 0
            for w in group["weights"]:
                if "quantization" in w:
                    raise ValueError(f"weight {w['name']} is quantised; only float32 and int32 weights are read")
                dtype = {"float32": "<f4", "int32": "<i4"}[w["dtype"]]
                count = int(np.prod(w["shape"])) if w["shape"] else 1
                size = count * 4
                self.weights[w["name"]] = np.frombuffer(data, dtype, count, offset).reshape(w["shape"]).copy()
                offset += size
            if offset != len(data):
                raise ValueError(f"weight shards hold {len(data)} bytes, the manifest describes {offset}")
        self.outputs = self._signature_outputs(doc)

    @staticmethod
    def _signature_outputs(doc):
        outputs = doc.get("userDefinedMetadata", {}).get("signature", {}).get("outputs", {})
        return {name.split(":")[0]: [int(d["size"]) for d in spec["tensorShape"]["dim"]] for name, spec in outputs.items()}

    def source(self, name):
        """Follows Identity nodes back to the node that computes a value."""
        node = self.by_name[name]
        while node.op == "Identity":
            node = self.by_name[node.inputs[0]]
        return node

    def topological(self):
        """Compute nodes (not constants, inputs or identities) in an order that respects inputs."""
        order, seen = [], set()

        def visit(node):
            if node.name in seen:
                return
            seen.add(node.name)
            for i in node.inputs:
                visit(self.by_name[i])
            if node.op not in ("Const", "Placeholder", "Identity"):
                order.append(node)

        for node in self.nodes:
            visit(node)
        return order
