import QtQuick
import QtQuick.Controls

// One OTP digit. The box keeps its own text; it only reports changes.
TextField {
    id: box

    signal changed(string value)

    function takeFocus() { forceActiveFocus() }

    width: 44
    height: 52
    horizontalAlignment: TextInput.AlignHCenter
    maximumLength: 1
    inputMethodHints: Qt.ImhDigitsOnly
    font.family: ekycKit.mediumFamily
    font.pixelSize: 22
    color: "#1F2A37"
    background: Rectangle {
        radius: 8
        color: "#F3F4F6"
        border.width: box.activeFocus ? 1 : 0
        border.color: ekycKit.brandColor
    }
    onTextEdited: changed(text)
}
