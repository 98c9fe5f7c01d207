import QtQuick
import "qrc:/ekyc/components/qml"

// A flat outlined button in the brand colour.
Rectangle {
    id: root
    property string text: "Chi tiết"
    property bool isEnable: true
    signal pressed()

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 28
    radius: 6
    color: "transparent"
    border.width: 1
    border.color: ekycKit.brandColor

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: ekycKit.brandColor
        font.family: ekycKit.mediumFamily
        font.pixelSize: 13
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (root.isEnable) root.pressed()
    }
}
