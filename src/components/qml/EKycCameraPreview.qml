import QtQuick
import QtMultimedia
import EKyc

// The live picture of a camera controller, covering the item (cropped, centred).
// VideoOutput under a hardware scene graph; a painted item under the software one, where
// Qt's VideoOutput shows black.
Item {
    id: root
    property CameraController controller: null
    readonly property bool softwareScene: GraphicsInfo.api === GraphicsInfo.Software
    clip: true

    Loader {
        anchors.fill: parent
        active: !root.softwareScene
        sourceComponent: VideoOutput {
            id: output
            fillMode: VideoOutput.PreserveAspectCrop
            CameraVideoSinkFeeder {
                controller: root.controller
                videoSink: output.videoSink
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.softwareScene
        sourceComponent: CameraPaintedPreview {
            objectName: "cameraPreview.painted"
            controller: root.controller
        }
    }
}
