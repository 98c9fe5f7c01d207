import QtQuick
import "qrc:/ekyc/components/qml"

Rectangle {
    property QtObject screenState
    color: "white"

    EKycCameraPreview {
        objectName: "preview"
        anchors.fill: parent
        controller: screenState ? screenState.controller : null
    }
}
