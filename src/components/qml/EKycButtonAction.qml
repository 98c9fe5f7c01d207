import QtQuick
import QtQuick.Controls

// Primary action. Disabled is the grey background alone; taps while disabled or loading do nothing.
Rectangle {
    id: root

    property string text
    property bool isEnable: true
    property bool isLoading: false
    signal pressed()

    implicitHeight: 48
    implicitWidth: 240
    radius: 8
    color: ekycKit.buttonBackground(isEnable, ekycKit.brandColor)

    BusyIndicator {
        objectName: root.objectName + ".progress"
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: root.isLoading
        running: root.isLoading
    }

    Text {
        objectName: root.objectName + ".label"
        anchors.centerIn: parent
        visible: !root.isLoading
        text: root.text
        color: "white"
        font.family: ekycKit.mediumFamily
        font.pixelSize: 16
    }

    MouseArea {
        anchors.fill: parent
        onClicked: if (ekycKit.buttonAcceptsTap(root.isEnable, root.isLoading)) root.pressed()
    }
}
