import QtQuick
import "qrc:/ekyc/components/qml"

// One outlined choice box: brand-coloured outline, tick and text while checked.
Rectangle {
    id: root

    property var model
    property bool isChecked: false
    property bool isLast: false
    signal tapped(var model)

    implicitHeight: 44
    implicitWidth: content.implicitWidth + 24
    radius: 8
    color: "white"
    border.width: 1
    border.color: isChecked ? ekycKit.brandColor : "#D1D5DB"

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8

        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            Image {
                anchors.fill: parent
                visible: root.isChecked
                source: "qrc:/assets/images/ic_checked.png"
            }
        }

        Text {
            objectName: root.objectName + ".label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.model ? root.model.name : ""
            color: root.isChecked ? ekycKit.brandColor : "#1F2A37"
            font.family: ekycKit.mediumFamily
            font.pixelSize: 14
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped(root.model)
    }
}
