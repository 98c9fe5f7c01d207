import QtQuick
import "qrc:/ekyc/components/qml"

// What the backend read from one side of the ID card, with the uploaded picture.
Rectangle {
    id: page

    property QtObject screenState

    objectName: page.screenState.front ? "EKycStepThreeFrontCameraReview" : "EKycStepThreeBackCameraReview"
    color: "white"

    // Inside the safe area, with the screen's own space above the title.
    Flickable {
        objectName: "review.scroll"
        anchors.fill: parent
        anchors.topMargin: safeArea.top + 48
        anchors.bottomMargin: safeArea.bottom
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true  // nothing of it under the status bar or the home indicator

        Column {
            id: content
            x: 16
            width: parent.width - 32
            spacing: 16

            Text {
                objectName: "review.title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.screenState.title
                color: "#1F2A37"
                font.family: ekycKit.boldFamily
                font.pixelSize: 18
            }

            Image {
                objectName: "review.image"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
                fillMode: Image.PreserveAspectFit
                source: page.screenState.image
                cache: false
            }

            Rectangle {
                objectName: "review.card"
                width: parent.width
                height: rows.implicitHeight + 24
                radius: 8
                border.color: "#E5E7EB"

                Column {
                    id: rows
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10

                    EKycLabelInfo {
                        objectName: "review.name"
                        visible: page.screenState.front
                        width: parent.width
                        label: "Họ và tên"
                        value: page.screenState.name
                    }
                    Rectangle { visible: page.screenState.front; width: parent.width; height: 1; color: "#E5E7EB" }
                    EKycLabelInfo {
                        objectName: "review.pid"
                        visible: page.screenState.front
                        width: parent.width
                        label: "Số CMND/ CCCD"
                        value: page.screenState.pid
                    }
                    Rectangle { visible: page.screenState.front; width: parent.width; height: 1; color: "#E5E7EB" }
                    EKycLabelInfo {
                        objectName: "review.dob"
                        visible: page.screenState.front
                        width: parent.width
                        label: "Ngày sinh"
                        value: page.screenState.dob
                    }

                    EKycLabelInfo {
                        objectName: "review.issueDate"
                        visible: !page.screenState.front
                        width: parent.width
                        label: "Ngày cấp"
                        value: page.screenState.issueDate
                    }
                    Rectangle {
                        visible: !page.screenState.front && page.screenState.showsExpiryDate
                        width: parent.width; height: 1; color: "#E5E7EB"
                    }
                    EKycLabelInfo {
                        objectName: "review.doe"
                        visible: !page.screenState.front && page.screenState.showsExpiryDate
                        width: parent.width
                        label: "Ngày hết hạn"
                        value: page.screenState.doe
                    }
                    Rectangle { visible: !page.screenState.front; width: parent.width; height: 1; color: "#E5E7EB" }
                    EKycLabelInfoCMND {
                        objectName: "review.issueLoc"
                        visible: !page.screenState.front
                        width: parent.width
                        label: "Nơi cấp"
                        value: page.screenState.issueLoc
                    }
                }
            }

            EKycMediumText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                font.italic: true
                text: "Vui lòng xác nhận để đảm bảo thông tin chính xác"
            }

            Row {
                width: parent.width
                spacing: 12

                EKycButtonActionNoBg {
                    objectName: "review.retake"
                    width: (parent.width - 12) / 2
                    text: "Chụp lại"
                    onPressed: page.screenState.retake()
                }
                EKycButtonAction {
                    objectName: "review.confirm"
                    width: (parent.width - 12) / 2
                    text: "Tiếp tục"
                    onPressed: page.screenState.confirm()
                }
            }
        }
    }
}
