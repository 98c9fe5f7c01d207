import QtQuick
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

    EKycTextInput {
        id: field
        objectName: root.objectName + ".input"
        width: root.width
        maximumLength: 10
        inputMethodHints: Qt.ImhDigitsOnly
        placeholderText: "09xx xxx xxx"
        showErrorOutline: root.errorText !== "" && !activeFocus
        Component.onCompleted: text = root.text
        onTextEdited: if (root.callback) root.callback(text)
        onActiveFocusChanged: if (!activeFocus) root.editTextLostFocus()
    }

    EKycErrorLine {
        objectName: root.objectName + ".error"
        width: root.width
        text: root.errorText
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
