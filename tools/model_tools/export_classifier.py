"""Writes a trained SmallMobileNet as .tflite: input [1, H, W, 3] float32 RGB 0 to 255, output 0
the class probabilities [1, classes]. Batch norm and the division by 255 are folded into the
convolutions; the layers are CONV_2D / DEPTHWISE_CONV_2D with fused RELU6, MEAN over height
and width, FULLY_CONNECTED and SOFTMAX."""

import numpy as np
import torch

from classifier_net import SameConvBN
from tflite_writer import Act, Graph, Op, Pad


def _folded(layer):
    conv, bn = layer.conv, layer.bn
    scale = (bn.weight / torch.sqrt(bn.running_var + bn.eps)).detach()
    weight = conv.weight.detach() * scale[:, None, None, None]
    bias = (bn.bias - bn.running_mean * scale).detach()
    return weight.numpy(), bias.numpy()


def export(model, height, width, description):
    model.eval()
    g = Graph(description)
    x = g.input("image", [1, height, width, 3])
    h, w = height, width
    for i, layer in enumerate(m for m in model.features if isinstance(m, SameConvBN)):
        weight, bias = _folded(layer)
        if i == 0:
            weight = weight / 255.0  # the model's input scaling
        h, w = -(-h // layer.stride), -(-w // layer.stride)
        if layer.depthwise:
            filt = g.constant(f"dw{i}/filter", weight.transpose(1, 2, 3, 0))  # [1, kh, kw, channels]
            x = g.op(Op.DEPTHWISE_CONV_2D, [x, filt, g.constant(f"dw{i}/bias", bias)], f"dw{i}", [1, h, w, weight.shape[0]],
                     padding=Pad.SAME, stride=layer.stride, multiplier=1, activation=Act.RELU6)
        else:
            filt = g.constant(f"conv{i}/filter", weight.transpose(0, 2, 3, 1))  # [out, kh, kw, in]
            x = g.op(Op.CONV_2D, [x, filt, g.constant(f"conv{i}/bias", bias)], f"conv{i}", [1, h, w, weight.shape[0]],
                     padding=Pad.SAME, stride=layer.stride, activation=Act.RELU6)
    channels = g.shape(x)[3]
    pooled = g.op(Op.MEAN, [x, g.constant("axes", np.array([1, 2], np.int32))], "pooled", [1, channels])
    fc = model.classifier
    classes = fc.out_features
    logits = g.op(Op.FULLY_CONNECTED, [pooled, g.constant("fc/weights", fc.weight.detach().numpy()),
                                       g.constant("fc/bias", fc.bias.detach().numpy())], "logits", [1, classes])
    scores = g.op(Op.SOFTMAX, [logits], "scores", [1, classes])
    return g.finish([scores])
