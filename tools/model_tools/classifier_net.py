"""The small MobileNet-like classifier behind the card and face liveness models.

Input: float32 N x 3 x H x W with RGB values 0 to 255 (the runtime's layout is NHWC; the
exporter takes care of that). Convolutions pad the way the .tflite SAME padding does (the
extra row and column after), so the exported model computes exactly what was trained.
"""

import math

import torch
import torch.nn as nn
import torch.nn.functional as F


class SameConvBN(nn.Module):
    """Convolution (SAME padding, no bias) + batch norm + ReLU6; depthwise when groups == in."""

    def __init__(self, cin, cout, kernel, stride, depthwise=False):
        super().__init__()
        self.kernel, self.stride, self.depthwise = kernel, stride, depthwise
        self.conv = nn.Conv2d(cin, cout, kernel, stride, 0, groups=cin if depthwise else 1, bias=False)
        self.bn = nn.BatchNorm2d(cout)

    def forward(self, x):
        h, w = x.shape[2], x.shape[3]
        ph = max((math.ceil(h / self.stride) - 1) * self.stride + self.kernel - h, 0)
        pw = max((math.ceil(w / self.stride) - 1) * self.stride + self.kernel - w, 0)
        x = F.pad(x, (pw // 2, pw - pw // 2, ph // 2, ph - ph // 2))
        return F.relu6(self.bn(self.conv(x)))


# (output channels, stride) of the depthwise-separable blocks after the stem.
BLOCKS = [(32, 2), (32, 1), (64, 2), (64, 1), (128, 2), (128, 1), (160, 2)]


class SmallMobileNet(nn.Module):
    def __init__(self, classes, width=1.0):
        super().__init__()
        stem = max(8, int(16 * width))
        layers = [SameConvBN(3, stem, 3, 2)]
        cin = stem
        for cout, stride in BLOCKS:
            cout = max(8, int(cout * width))
            layers += [SameConvBN(cin, cin, 3, stride, depthwise=True), SameConvBN(cin, cout, 1, 1)]
            cin = cout
        self.features = nn.Sequential(*layers)
        self.dropout = nn.Dropout(0.2)
        self.classifier = nn.Linear(cin, classes)

    def forward(self, x):
        x = self.features(x / 255.0)
        return self.classifier(self.dropout(x.mean(dim=(2, 3))))
