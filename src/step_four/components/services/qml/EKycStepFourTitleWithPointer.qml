import QtQuick
import "qrc:/ekyc/components/qml"

// A section heading led by the pointer icon.
Row {
    id: root
    property string title
    spacing: 8

    Image {
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/assets/images/ic_point.png"
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        color: ekycKit.brandColor
        font.family: ekycKit.boldFamily
        font.pixelSize: 15
        font.bold: true
    }
}
