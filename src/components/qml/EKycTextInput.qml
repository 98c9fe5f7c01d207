import QtQuick
import QtQuick.Controls

// The input of the flow's text fields: no coloured outline, except red while an error shows.
// A locked field (enabled false) looks it: greyed text on a darker box.
TextField {
    id: input

    property bool showErrorOutline: false

    placeholderTextColor: "#9CA3AF"
    font.family: ekycKit.mediumFamily
    font.pixelSize: 16
    color: enabled ? "#1F2A37" : "#6B7280"
    selectByMouse: true
    background: Rectangle {
        radius: 8
        objectName: input.objectName + ".box"
        color: input.enabled ? "#F3F4F6" : "#E5E7EB"
        border.width: parent.showErrorOutline ? 1 : 0
        border.color: parent.showErrorOutline ? ekycKit.errorRed : "transparent"
    }
}
