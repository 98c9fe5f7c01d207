import QtQuick
import QtQuick.Controls
import EKyc 1.0

// Titled text field with its own error line. Text and error are read once, when the field
// is created; parents re-create it to show new ones. `enabled: false` takes no input.
Column {
    id: root

    property string text
    property string title
    property string hintText
    property string errorText
    property string subTitle
    property int maxLength: 200
    property int inputMethodHints: Qt.ImhNone
    // Called with the whole new text on every change.
    property var callback: null
    // Parents handle it as onEditTextLostFocus; without a handler losing focus does nothing.
    signal editTextLostFocus()

    readonly property alias editState: fieldState
    readonly property alias input: field

    spacing: 6

    EKycEditTextState {
        id: fieldState
        initialText: root.text
        initialError: root.errorText
        subTitle: root.subTitle
        focused: field.activeFocus
        onTextChangedByUser: (text) => { if (root.callback) root.callback(text) }
        onFocusLost: root.editTextLostFocus()
    }

    EKycMediumText {
        objectName: root.objectName + ".title"
        width: root.width
        visible: root.title !== ""
        text: root.title
    }

    TextField {
        id: field
        objectName: root.objectName + ".input"
        width: root.width
        maximumLength: root.maxLength
        inputMethodHints: root.inputMethodHints
        placeholderText: root.hintText
        placeholderTextColor: "#9CA3AF"
        font.family: ekycKit.mediumFamily
        font.pixelSize: 16
        color: "#1F2A37"
        selectByMouse: true
        background: Rectangle {
            objectName: root.objectName + ".outline"
            radius: 8
            color: "#F3F4F6"
            border.width: fieldState.showErrorOutline ? 1 : 0
            border.color: fieldState.showErrorOutline ? ekycKit.errorRed : "transparent"
        }
        Component.onCompleted: text = fieldState.text
        onTextEdited: fieldState.edited(text)
    }

    Text {
        objectName: root.objectName + ".error"
        width: root.width
        visible: fieldState.errorLineVisible
        text: fieldState.shownError
        color: ekycKit.errorRed
        wrapMode: Text.Wrap
        font.family: ekycKit.mediumFamily
        font.pixelSize: 12
    }

    Text {
        objectName: root.objectName + ".subtitle"
        width: root.width
        visible: fieldState.subtitleVisible
        text: root.subTitle
        color: "#6B7280"
        wrapMode: Text.Wrap
        font.family: ekycKit.mediumFamily
        font.pixelSize: 12
    }
}
