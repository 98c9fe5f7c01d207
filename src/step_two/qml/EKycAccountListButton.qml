import QtQuick
import QtQuick.Controls

// "Chọn" on a row of offered numbers: a progress indicator while that number is being selected,
// translucent and inert while another one is.
Item {
    id: root

    property bool isEnable: true
    property bool isLoading: false
    signal pressed()

    implicitWidth: 64
    implicitHeight: 32

    BusyIndicator {
        objectName: root.objectName + ".progress"
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: root.isLoading
        running: root.isLoading
    }

    Rectangle {
        objectName: root.objectName + ".button"
        anchors.fill: parent
        visible: !root.isLoading
        radius: 6
        color: root.isEnable ? ekycKit.outlineGrey : ekycKit.buttonBackground(false, ekycKit.brandColor)

        Text {
            anchors.centerIn: parent
            text: "Chọn"
            color: "white"
            font.family: ekycKit.mediumFamily
            font.pixelSize: 14
        }

        MouseArea {
            anchors.fill: parent
            onClicked: if (root.isEnable) root.pressed()
        }
    }
}
