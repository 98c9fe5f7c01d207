import QtQuick
import "qrc:/ekyc/components/qml"

// A card's feature groups: each heading with the bank's mark, then its bullet lines.
Column {
    id: root
    property var groups: []
    spacing: 6

    Repeater {
        model: root.groups
        delegate: Column {
            required property var modelData
            width: root.width
            spacing: 4
            Row {
                spacing: 6
                Image {
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/assets/images/zbl_icon.png"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.title
                    font.family: ekycKit.boldFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: "#1F2A37"
                }
            }
            Repeater {
                model: modelData.content
                delegate: Text {
                    required property string modelData
                    width: root.width
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    text: "<b>•</b> " + modelData
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 13
                    color: "#4B5563"
                }
            }
        }
    }
}
