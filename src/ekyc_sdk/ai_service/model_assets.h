#pragma once

#include <filesystem>
#include <string_view>

namespace ekyc_sdk {

// The module's model files, in its "models/" asset folder.
inline constexpr std::string_view kCardClassifierAsset =
    "models/cardliveness_mymodel_12_mobilenetv2_26classes_finger_spotlight_04042022_1553.tflite";
inline constexpr std::string_view kFaceDetectorAsset = "models/face_detection_back.tflite";
inline constexpr std::string_view kFaceLivenessAsset =
    "models/Faceliveness_mobilenetv2_0.25_mymodel_3_train_01042022_export_01042022.tflite";

// Where the asset folder lies; the current directory until the host says otherwise.
void setModelRoot(std::filesystem::path root);
std::filesystem::path modelRoot();
std::filesystem::path assetPath(std::string_view asset);

}  // namespace ekyc_sdk
