import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// Step 1: mobile number and ID number.
Rectangle {
    id: page

    property QtObject screenState

    objectName: "EKycStepOne"
    color: "white"

    // A tap outside the fields takes the keyboard focus away.
    MouseArea {
        anchors.fill: parent
        onClicked: page.forceActiveFocus()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: 20

            EKycBanner {
                width: parent.width
            }

            EKycStepIndicator {
                width: parent.width
                step: 1
                onBack: page.screenState.back()
            }

            Column {
                x: 16
                width: parent.width - 32
                spacing: 20

                EKycEditText {
                    objectName: "stepOne.phone"
                    width: parent.width
                    title: "Nhập số điện thoại"
                    hintText: "09xx xxx xxx"
                    maxLength: 10
                    inputMethodHints: Qt.ImhDigitsOnly
                }

                EKycEditText {
                    objectName: "stepOne.idNumber"
                    width: parent.width
                    title: "Nhập số CMND / CCCD"
                    subTitle: "Vui lòng nhập số CMND/ CCCD  9 hoặc 12 ký tự"
                    hintText: "187xxxxxxx"
                    maxLength: 12
                    inputMethodHints: Qt.ImhDigitsOnly
                }

                EKycButtonAction {
                    objectName: "stepOne.submit"
                    width: parent.width
                    text: "Tiếp tục"
                }
            }
        }
    }
}
