import QtQuick
import "qrc:/ekyc/components/qml"

Rectangle {
    property QtObject screenState
    color: "white"

    MouseArea {
        objectName: "outside"
        anchors.fill: parent
        onClicked: forceActiveFocus()
    }

    Column {
        width: parent.width
        spacing: 12

        EKycEditText {
            objectName: "withError"
            width: parent.width
            title: "Nhập số CMND / CCCD"
            text: "12"
            errorText: "Số CMND không đúng định dạng"
            subTitle: "Vui lòng nhập số CMND/ CCCD  9 hoặc 12 ký tự"
            callback: (text) => screenState.record("withError", text)
            onEditTextLostFocus: screenState.record("withErrorLostFocus", "")
        }
        EKycEditText {
            objectName: "limited"
            width: parent.width
            maxLength: 12
            callback: (text) => screenState.record("limited", text)
        }
        EKycEditText {
            objectName: "unlimited"
            width: parent.width
        }
        EKycEditText {
            objectName: "disabledField"
            width: parent.width
            enabled: false
            callback: (text) => screenState.record("disabledField", text)
        }
    }
}
