#include "ekyc_sdk/utils/detector_decoding.h"

#include "ekyc_sdk/utils/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ekyc_sdk {
namespace {

double layerScale(const AnchorOption& o, std::size_t layer) {
  if (layer >= static_cast<std::size_t>(o.numLayers)) return 1.0;
  return o.minScale + (o.maxScale - o.minScale) * static_cast<double>(layer) / (o.numLayers - 1);
}

struct AnchorShape {
  double scale;
  double ratio;
};

int featureMapSize(const std::vector<int>& given, std::size_t layer, int inputSize, int stride) {
  if (!given.empty()) return given[layer];
  return static_cast<int>(std::ceil(static_cast<double>(inputSize) / stride));
}

}  // namespace

std::vector<Anchor> getAnchors(const AnchorOption& o) {
  std::vector<Anchor> result;
  if (o.strides.size() != static_cast<std::size_t>(o.numLayers)) return result;
  std::size_t layer = 0;
  while (layer < o.strides.size()) {
    std::vector<AnchorShape> shapes;
    std::size_t last = layer;
    for (; last < o.strides.size() && o.strides[last] == o.strides[layer]; ++last) {
      const double scale = layerScale(o, last);
      for (double ratio : o.aspectRatios) shapes.push_back({scale, ratio});
      if (o.interpolatedScaleAspectRatio > 0) {
        shapes.push_back({std::sqrt(scale * layerScale(o, last + 1)), o.interpolatedScaleAspectRatio});
      }
    }
    const int rows = featureMapSize(o.featureMapHeight, layer, o.inputSizeHeight, o.strides[layer]);
    const int columns = featureMapSize(o.featureMapWidth, layer, o.inputSizeWidth, o.strides[layer]);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        for (const AnchorShape& shape : shapes) {
          Anchor anchor{(x + o.anchorOffsetX) / columns, (y + o.anchorOffsetY) / rows, 1.0, 1.0};
          if (!o.fixedAnchorSize) {
            anchor.h = shape.scale / std::sqrt(shape.ratio);
            anchor.w = shape.scale * std::sqrt(shape.ratio);
          }
          result.push_back(anchor);
        }
      }
    }
    layer = last;
  }
  return result;
}

std::vector<Detection> process(const OptionsFace& options, std::span<const float> rawScores,
                               std::span<const float> rawBoxes, const std::vector<Anchor>& anchors) {
  const auto classCount = static_cast<std::size_t>(options.numClasses);
  const std::size_t count = std::min({static_cast<std::size_t>(options.numBoxes), anchors.size(),
                                      rawScores.size() / classCount});
  std::vector<double> scores;
  std::vector<int> classes;
  scores.reserve(count);
  classes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    double best = std::numeric_limits<double>::denorm_min();
    int bestClass = -1;
    for (std::size_t c = 0; c < classCount; ++c) {
      const double raw = std::clamp(static_cast<double>(rawScores[i * classCount + c]), -options.scoreClippingThresh,
                                    options.scoreClippingThresh);
      const double p = 1.0 / (1.0 + std::exp(-raw));
      if (p > best) {
        best = p;
        bestClass = static_cast<int>(c);
      }
    }
    scores.push_back(best);
    classes.push_back(bestClass);
  }
  return convertToDetections(rawBoxes, anchors, scores, classes, options);
}

std::vector<Detection> convertToDetections(std::span<const float> rawBoxes, const std::vector<Anchor>& anchors,
                                           const std::vector<double>& scores, const std::vector<int>& /*classes*/,
                                           const OptionsFace& options) {
  const std::size_t count =
      std::min({scores.size(), anchors.size(), rawBoxes.size() / static_cast<std::size_t>(options.numCoords)});
  std::vector<Detection> detections;
  for (std::size_t i = 0; i < count; ++i) {
    if (scores[i] < options.minScoreThresh) continue;
    const std::array<double, 16> box = decodeBox(rawBoxes, i, anchors);
    Detection detection{scores[i], box[1], box[0], box[3] - box[1], box[2] - box[0], {}};
    for (std::size_t j = 0; j < 6; ++j) detection.landmarks.push_back({box[4 + 2 * j], box[5 + 2 * j]});
    detections.push_back(std::move(detection));
  }
  return detections;
}

std::array<double, 16> decodeBox(std::span<const float> raw, std::size_t i, const std::vector<Anchor>& anchors) {
  const OptionsFace& o = options();
  const std::size_t b = i * 16;
  const Anchor& a = anchors[i];
  const double xCenter = raw[b] / o.xScale * a.w + a.xCenter;
  const double yCenter = raw[b + 1] / o.yScale * a.h + a.yCenter;
  const double width = raw[b + 2] / o.wScale * a.w;
  const double height = raw[b + 3] / o.hScale * a.h;
  std::array<double, 16> result{yCenter - height / 2, xCenter - width / 2, yCenter + height / 2, xCenter + width / 2};
  for (std::size_t k = 0; k < 6; ++k) {
    result[4 + 2 * k] = raw[b + 4 + 2 * k] / o.xScale * a.w + a.xCenter;
    result[5 + 2 * k] = raw[b + 5 + 2 * k] / o.yScale * a.h + a.yCenter;
  }
  return result;
}

std::vector<Detection> origNms(const std::vector<Detection>& detections, double imageWidth, double imageHeight) {
  const std::size_t n = detections.size();
  std::vector<double> x1(n), x2(n), y1(n), y2(n), area(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Detection& d = detections[i];
    x1[i] = d.xMin * imageWidth;
    x2[i] = (d.xMin + d.width) * imageWidth;
    y1[i] = d.yMin * imageHeight;
    y2[i] = (d.yMin + d.height) * imageHeight;
    area[i] = (x2[i] - x1[i]) * (y2[i] - y1[i]);
  }
  // Lowest score first; among equal scores the later detection counts as the better one.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return detections[a].score < detections[b].score; });
  std::vector<Detection> kept;
  while (!order.empty()) {
    const std::size_t i = order.back();
    order.pop_back();
    kept.push_back(detections[i]);
    std::erase_if(order, [&](std::size_t r) {
      const double w = std::max(0.0, std::min(x2[i], x2[r]) - std::max(x1[i], x1[r]));
      const double h = std::max(0.0, std::min(y2[i], y2[r]) - std::max(y1[i], y1[r]));
      const double inter = w * h;
      return inter / (area[i] + area[r] - inter) > 0.3;
    });
  }
  return kept;
}

std::vector<Detection> dropFixedBox(std::vector<Detection> detections) {
  const auto percent = [](double fraction) { return roundHalfAwayFromZero(100 * fraction); };
  for (auto it = detections.rbegin(); it != detections.rend(); ++it) {
    if (percent(it->xMin) == 89 && percent(it->yMin) == 2 && percent(it->height) == 9 && percent(it->width) == 9) {
      detections.erase(std::next(it).base());
      break;
    }
  }
  return detections;
}

}  // namespace ekyc_sdk
