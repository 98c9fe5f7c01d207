import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// The only card on offer: its picture, its name and its feature groups.
Column {
    id: root
    property string cardName
    property string imageUrl
    property var cardModels: []
    spacing: 10

    BusyIndicator {
        objectName: root.objectName + ".progress"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.cardModels.length === 0
        running: visible
    }
    Image {
        objectName: root.objectName + ".picture"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.cardModels.length > 0
        width: Math.min(root.width, 260)
        height: width * 0.63
        fillMode: Image.PreserveAspectFit
        source: root.imageUrl
    }
    Text {
        objectName: root.objectName + ".name"
        width: root.width
        visible: root.cardModels.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: root.cardName
        font.family: ekycKit.boldFamily
        font.pixelSize: 14
        font.bold: true
        color: "#1F2A37"
    }
    EKycDashedBox {
        width: root.width
        visible: root.cardModels.length > 0
        EKycCardGroups {
            width: parent.width
            groups: root.cardModels.length > 0 ? root.cardModels[0].groups : []
        }
    }
}
