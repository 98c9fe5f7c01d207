import QtQuick
import "qrc:/ekyc/components/qml"

// OTP confirmation, shared by step 1 and the end of step 4.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier

    objectName: "EKycOtp"
    color: "white"

    EKycTapOutside { focusTarget: page }

    // Below the status bar (or notch).
    Column {
        x: 16
        y: safeArea.top + 48
        width: parent.width - 32
        spacing: 20

        Text {
            objectName: "otp.title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Vui lòng xác nhận mã OTP"
            font.family: ekycKit.boldFamily
            font.pixelSize: 20
            color: "#1F2A37"
        }

        EKycMediumText {
            objectName: "otp.explanation"
            width: parent.width
            textFormat: Text.StyledText
            horizontalAlignment: page.screenState.explanationCentred ? Text.AlignHCenter : Text.AlignLeft
            text: page.screenState.explanationRichText
        }

        EKycOTPEditTexts {
            objectName: "otp.boxes"
            anchors.horizontalCenter: parent.horizontalCenter
            screenState: page.screenState
        }

        EKycMediumText {
            objectName: "otp.countdown"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.StyledText
            text: page.screenState.countdownRichText
        }

        Text {
            objectName: "otp.resend"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Gửi lại mã OTP"
            padding: 8
            color: page.screenState.canResend ? ekycKit.brandColor : "#6D767E"
            font.family: ekycKit.mediumFamily
            font.pixelSize: 15

            MouseArea {
                anchors.fill: parent
                onClicked: page.screenState.resend()
            }
        }

        Row {
            width: parent.width
            spacing: 12

            EKycButtonActionNoBg {
                objectName: "otp.back"
                width: (parent.width - 12) / 2
                text: "Quay lại"
                onPressed: page.screenState.back()
            }

            EKycButtonAction {
                objectName: "otp.confirm"
                width: (parent.width - 12) / 2
                text: "Tiếp tục"
                isEnable: page.notifier.isOtpComplete
                isLoading: page.notifier.isLoading
                onPressed: page.screenState.confirm()
            }
        }
    }
}
