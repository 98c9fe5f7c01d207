import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// ID card camera, front or back: the preview behind a white frame with the card window.
Rectangle {
    id: page

    property QtObject screenState
    // Where the engine crops: the window lies exactly there.
    readonly property real windowTop: page.screenState.maskTop
    readonly property real windowHeight: page.screenState.maskHeight
    readonly property real windowSide: page.screenState.maskLeft

    objectName: page.screenState.front ? "EKycStepThreeFrontCamera" : "EKycStepThreeBackCamera"
    // Before the camera is ready: black behind the front window, a plain page behind the back's.
    color: page.screenState.front ? "black" : "white"

    Component.onCompleted: page.screenState.initVididSDK(width, height)

    // Covers the screen, centred (the engine's crop assumes the same rule).
    EKycCameraPreview {
        objectName: "camera.preview"
        anchors.fill: parent
        visible: page.screenState.isCameraInitialized
        controller: page.screenState.controller
    }

    // The band's controls sit below the status bar (or notch); the window below stays where
    // the engine crops.
    Rectangle {
        objectName: "camera.band"
        width: parent.width
        height: 200
        color: "white"

        Image {
            objectName: "camera.back"
            source: "qrc:/assets/images/ic_back.png"
            x: 16
            y: safeArea.top + 56
            width: 24
            height: 24
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: page.screenState.onBackPressed()
            }
        }

        Text {
            objectName: "camera.title"
            x: 48
            y: safeArea.top + 56
            width: parent.width - 96
            height: 24
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: page.screenState.title
            color: "#1F2A37"
            font.family: ekycKit.boldFamily
            font.pixelSize: 18
        }

        EKycMediumText {
            objectName: "camera.instruction"
            x: 16
            y: safeArea.top + 104
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            text: page.screenState.instruction
        }
    }

    // The band above ends at 200; the window row starts where the engine's mask does.
    Rectangle {
        y: 200
        width: parent.width
        height: page.windowTop - 200
        color: "white"
    }

    Item {
        objectName: "camera.windowRow"
        y: page.windowTop
        width: parent.width
        height: page.windowHeight

        Rectangle { width: page.windowSide; height: parent.height; color: "white" }
        Rectangle { x: parent.width - page.windowSide; width: page.windowSide; height: parent.height; color: "white" }

        Item {
            objectName: "camera.window"
            x: page.windowSide
            width: parent.width - 2 * page.windowSide
            height: parent.height

            Image {
                objectName: "camera.captured"
                anchors.fill: parent
                visible: page.screenState.showsCapturedImage
                source: page.screenState.showsCapturedImage ? page.screenState.capturedImageUrl : ""
                fillMode: Image.Stretch
                cache: false
            }

            Image {
                objectName: "camera.overlay"
                anchors.fill: parent
                source: "qrc:/assets/images/camera_temp.png"
                fillMode: Image.Stretch
            }

            Rectangle {
                anchors.centerIn: parent
                width: parent.width - 16
                height: failedColumn.implicitHeight + 24
                radius: 8
                color: "#F3F4F6"
                visible: page.screenState.cameraFailed
            }

            Column {
                id: failedColumn
                objectName: "camera.failed"
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 12
                visible: page.screenState.cameraFailed

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Không thể mở camera, vui lòng kiểm tra quyền truy cập camera"
                    color: "#1F2A37"
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 14
                }

                EKycButtonAction {
                    objectName: "camera.retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 140
                    text: "Thử lại"
                    onPressed: page.screenState.retryCamera()
                }
            }
        }
    }

    Rectangle {
        objectName: "camera.bottom"
        y: page.windowTop + page.windowHeight
        width: parent.width
        height: parent.height - y
        color: "white"

        Rectangle {
            objectName: "camera.message"
            x: 16
            y: 12
            width: parent.width - 32
            height: visible ? messageText.implicitHeight + 16 : 0
            radius: 6
            color: "#FDECEA"
            visible: page.screenState.isError

            Text {
                id: messageText
                objectName: "camera.messageText"
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.screenState.errorMessage
                color: "#E20600"
                font.family: ekycKit.mediumFamily
                font.pixelSize: 14
            }
        }

        Item {
            y: 76
            width: parent.width
            height: 72

            Image {
                objectName: "camera.capture"
                anchors.centerIn: parent
                width: 72
                height: 72
                visible: !page.screenState.isLoading
                source: "qrc:/assets/images/ic_capture.png"
            }

            BusyIndicator {
                objectName: "camera.loading"
                anchors.centerIn: parent
                width: 56
                height: 56
                visible: page.screenState.isLoading
                running: visible
            }

            // Takes taps also while the progress indicator shows; the state decides.
            MouseArea {
                objectName: "camera.captureArea"
                anchors.centerIn: parent
                width: 72
                height: 72
                onClicked: page.screenState.takePicture()
            }

            Image {
                objectName: "camera.switch"
                anchors.verticalCenter: parent.verticalCenter
                x: parent.width / 2 + 72
                width: 36
                height: 36
                source: "qrc:/assets/images/ic_switch_camera.png"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: page.screenState.switchCamera()
                }
            }
        }
    }
}
