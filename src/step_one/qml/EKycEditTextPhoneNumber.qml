import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// The mobile number field: at most ten digits, the remaining count always shown under it.
// It keeps no error of its own: the error line changes only with a new `errorText`.
Column {
    id: root

    property string text
    property string errorText
    property var callback: null
    property QtObject screenState
    signal editTextLostFocus()

    spacing: 6

    EKycMediumText {
        width: root.width
        text: "Nhập số điện thoại"
    }

    TextField {
        id: field
        objectName: root.objectName + ".input"
        width: root.width
        maximumLength: 10
        inputMethodHints: Qt.ImhDigitsOnly
        placeholderText: "09xx xxx xxx"
        placeholderTextColor: "#9CA3AF"
        font.family: ekycKit.mediumFamily
        font.pixelSize: 16
        color: "#1F2A37"
        selectByMouse: true
        background: Rectangle {
            radius: 8
            color: "#F3F4F6"
            border.width: root.errorText !== "" && !field.activeFocus ? 1 : 0
            border.color: ekycKit.errorRed
        }
        Component.onCompleted: text = root.text
        onTextEdited: if (root.callback) root.callback(text)
        onActiveFocusChanged: if (!activeFocus) root.editTextLostFocus()
    }

    Text {
        objectName: root.objectName + ".error"
        width: root.width
        visible: root.errorText !== ""
        text: root.errorText
        color: ekycKit.errorRed
        wrapMode: Text.Wrap
        font.family: ekycKit.mediumFamily
        font.pixelSize: 12
    }

    Text {
        objectName: root.objectName + ".remainder"
        width: root.width
        text: root.screenState.phoneRemainder(field.text)
        color: "#6B7280"
        font.family: ekycKit.mediumFamily
        font.pixelSize: 12
    }
}
