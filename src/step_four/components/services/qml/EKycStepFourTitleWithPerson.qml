import QtQuick
import "qrc:/ekyc/components/qml"

// The heading of the referrer field.
Row {
    spacing: 8

    Image {
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/assets/images/ic_person.png"
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "NGƯỜI GIỚI THIỆU"
        color: ekycKit.brandColor
        font.family: ekycKit.boldFamily
        font.pixelSize: 15
        font.bold: true
    }
}
