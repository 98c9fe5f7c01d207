import QtQuick

// Secondary action: outlined in grey, every tap counts.
Rectangle {
    id: root

    property string text
    signal pressed()

    implicitHeight: 48
    implicitWidth: 240
    radius: 8
    color: "#B3FFFFFF"
    border.color: ekycKit.outlineGrey
    border.width: 1

    Text {
        anchors.centerIn: parent
        text: root.text
        color: ekycKit.outlineGrey
        font.family: ekycKit.mediumFamily
        font.pixelSize: 16
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.pressed()
    }
}
