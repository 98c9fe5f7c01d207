#pragma once

#include <cstddef>
#include <vector>

namespace ekyc_sdk {

// The detector's anchor grid. Empty feature-map lists mean the sizes come from the strides.
struct AnchorOption {
  int inputSizeHeight = 256;
  int inputSizeWidth = 256;
  double minScale = 0.1484375;
  double maxScale = 0.75;
  double anchorOffsetX = 0.5;
  double anchorOffsetY = 0.5;
  int numLayers = 4;
  std::vector<int> featureMapWidth;
  std::vector<int> featureMapHeight;
  std::vector<int> strides{16, 32, 32, 32};
  std::vector<double> aspectRatios{1.0};
  bool reduceBoxesInLowestLayer = false;
  double interpolatedScaleAspectRatio = 1.0;
  bool fixedAnchorSize = true;

  std::size_t featureMapHeightSize() const { return featureMapHeight.size(); }
};

AnchorOption init_anchors();

// The one instance, made on first use.
const AnchorOption& anchors();

}  // namespace ekyc_sdk
