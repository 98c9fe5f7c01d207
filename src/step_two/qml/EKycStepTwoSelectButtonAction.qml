import QtQuick

// The selected length tab: grey, filled, white caption.
Rectangle {
    id: root

    property string text
    signal pressed()

    implicitHeight: 36
    implicitWidth: label.implicitWidth + 28  // as wide as the outlined look of the same caption
    radius: 8
    color: "#8A9096"

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: "white"
        font.family: ekycKit.mediumFamily
        font.pixelSize: 16  // the outlined tabs' size: selecting a tab does not shrink its text
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.pressed()
    }
}
