import QtQuick
import "qrc:/ekyc/components/qml"

// A heading led by the house icon, with an optional italic suffix.
Row {
    id: root
    property string title
    property string subTitle
    spacing: 8

    Image {
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/assets/images/ic_home.png"
    }
    Text {
        objectName: root.objectName + ".text"
        width: root.width - 28
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        text: "<b>" + root.title + "</b>" + (root.subTitle !== "" ? "<i>" + root.subTitle + "</i>" : "")
        color: "#1F2A37"
        font.family: ekycKit.mediumFamily
        font.pixelSize: 14
    }
}
