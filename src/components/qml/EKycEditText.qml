import QtQuick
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

    EKycTextInput {
        id: field
        objectName: root.objectName + ".input"
        width: root.width
        maximumLength: root.maxLength
        inputMethodHints: root.inputMethodHints
        placeholderText: root.hintText
        showErrorOutline: fieldState.showErrorOutline
        Component.onCompleted: text = fieldState.text
        onTextEdited: fieldState.edited(text)
    }

    EKycErrorLine {
        objectName: root.objectName + ".error"
        width: root.width
        text: fieldState.errorLineVisible ? fieldState.shownError : ""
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
