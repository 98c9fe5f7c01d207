import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// Step 3.3: the face video. The camera covers the screen under the oval; the guidance line,
// the countdown and the record control lie above it.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier
    readonly property int buttonState: notifier.captureButtonState

    objectName: "EKycStepThreeLiveness"
    color: "black"

    EKycCameraPreview {
        objectName: "liveness.preview"
        anchors.fill: parent
        visible: page.screenState.isCameraReady
        controller: page.screenState.isCameraReady ? page.screenState.controller : null
    }

    Image {
        objectName: "liveness.overlay"
        x: 0
        y: 0
        width: parent.width
        height: parent.height
        source: "qrc:/assets/images/liveness_face_bg.png"
        fillMode: Image.Stretch
    }

    // Below the status bar (or notch), but no lower than it must be: the bubble stays clear of
    // the oval, which the overlay draws at a fixed place.
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(48, safeArea.top + 16)
        spacing: 16

        Image {
            objectName: "liveness.close"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            source: "qrc:/assets/images/ic_x.png"
            MouseArea {
                anchors.fill: parent
                onClicked: page.screenState.close()
            }
        }

        Image {
            objectName: "liveness.messageBubble"
            width: page.width - 48
            height: 50
            source: "qrc:/assets/images/bg_liveness_msg.png"

            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                spacing: 10

                Image {
                    width: 32
                    height: 32
                    source: "qrc:/assets/images/ic_liveness_avatar_1.png"
                }
                Text {
                    objectName: "liveness.message"
                    anchors.verticalCenter: parent.verticalCenter
                    width: page.width - 48 - 66
                    wrapMode: Text.WordWrap
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 14
                    color: "#282C30"
                    text: page.notifier.livenessMessage
                }
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // Clear of the home indicator, as the close is of the status bar.
        anchors.bottomMargin: Math.max(32, safeArea.bottom + 16)
        spacing: 12

        Text {
            objectName: "liveness.countdown"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "00:0" + page.screenState.countdown
            color: "white"
            font.family: ekycKit.mediumFamily
            font.pixelSize: 20
        }

        Item {
            width: page.width
            height: 72

            Item {
                objectName: "liveness.record"
                anchors.centerIn: parent
                width: 72
                height: 72

                Image {
                    anchors.fill: parent
                    visible: page.buttonState !== 4
                    source: page.screenState.recordIcon
                }
                BusyIndicator {
                    objectName: "liveness.record.progress"
                    anchors.centerIn: parent
                    width: 56
                    height: 56
                    visible: page.buttonState === 4
                    running: visible
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.screenState.tapRecord()
                }
            }

            // On a light disc, so that the dark icon shows on a dark preview too.
            Rectangle {
                objectName: "liveness.switchCameraDisc"
                anchors.verticalCenter: parent.verticalCenter
                x: parent.width / 2 + 36 + 34
                width: 52
                height: 52
                radius: 26
                color: "#D9FFFFFF"

                Image {
                    objectName: "liveness.switchCamera"
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    source: "qrc:/assets/images/ic_switch_camera.png"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.screenState.switchCamera()
                }
            }
        }
    }
}
