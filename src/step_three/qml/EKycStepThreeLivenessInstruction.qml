import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// Step 3.3: what the face video asks of the applicant, and "Bắt đầu".
Rectangle {
    id: page

    property QtObject screenState

    objectName: "EKycStepThreeLivenessInstruction"
    color: "white"

    // Taps beside the scrolling area (the insets' strips) also take the keyboard focus away.
    EKycTapOutside { focusTarget: page }

    // Inside the safe area: nothing under the status bar or the home indicator.
    Flickable {
        id: flickable
        objectName: "livenessInstruction.scroll"
        anchors.fill: parent
        anchors.topMargin: safeArea.top
        anchors.bottomMargin: safeArea.bottom
        contentHeight: Math.max(height, content.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true  // nothing of it under the status bar or the home indicator

        // A tap outside a control takes the keyboard focus away.
        EKycTapOutside { focusTarget: page }

        Column {
            id: content
            width: parent.width
            spacing: 16

            EKycBanner {
                width: parent.width
            }

            EKycStepIndicator {
                width: parent.width
                step: 3
                onBack: page.screenState.back()
            }

            Column {
                x: 16
                width: content.width - 32
                spacing: 14

                Text {
                    objectName: "livenessInstruction.title"
                    text: "3.3   Quay Video"
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 18
                    color: "#282C30"
                }

                AnimatedImage {
                    objectName: "livenessInstruction.animation"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 240
                    height: 240
                    source: "qrc:/assets/images/liveness_instruction.gif"
                    playing: true
                }

                Text {
                    objectName: "livenessInstruction.ensure"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 15
                    color: "#282C30"
                    text: "Để thông tin nhận diện được chính xác bạn vui lòng đảm bảo"
                }

                Text {
                    objectName: "livenessInstruction.rules"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 15
                    lineHeight: 1.3
                    color: "#282C30"
                    text: "1. Nhìn thẳng camera và cử động nhẹ\n2. Không đeo kính, khẩu trang để đạt kết quả tốt nhất"
                }

                Text {
                    objectName: "livenessInstruction.press"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 15
                    color: "#282C30"
                    textFormat: Text.StyledText
                    text: "Nhấn <font face=\"svn_gilroy_bold\"><b>Bắt đầu</b></font> thực hiện việc xác thực thông tin"
                }

                EKycButtonAction {
                    objectName: "livenessInstruction.start"
                    width: parent.width
                    text: "Bắt đầu"
                    onPressed: page.screenState.start()
                }
            }
        }
    }
}
