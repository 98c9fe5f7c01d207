import QtQuick
import QtQuick.Controls

// The input of the flow's text fields: no coloured outline, except red while an error shows.
TextField {
    property bool showErrorOutline: false

    placeholderTextColor: "#9CA3AF"
    font.family: ekycKit.mediumFamily
    font.pixelSize: 16
    color: "#1F2A37"
    selectByMouse: true
    background: Rectangle {
        radius: 8
        color: "#F3F4F6"
        border.width: parent.showErrorOutline ? 1 : 0
        border.color: parent.showErrorOutline ? ekycKit.errorRed : "transparent"
    }
}
