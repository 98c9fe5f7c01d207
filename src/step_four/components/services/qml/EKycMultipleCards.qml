import QtQuick
import "qrc:/ekyc/components/qml"

// Two or more cards, one radio each; the chosen one follows the request's card type.
Column {
    id: root
    property var cardModels: []
    property int selectedIndex: -1
    property bool isLoadedBaseUrl: false
    signal changed(var model, int index)
    spacing: 14

    Repeater {
        model: root.cardModels
        delegate: Column {
            id: block
            required property var modelData
            required property int index
            objectName: root.objectName + "." + index
            width: root.width
            spacing: 8

            Item {
                width: block.width
                height: 28
                Row {
                    spacing: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        objectName: block.objectName + ".radio"
                        width: 22
                        height: 22
                        source: block.modelData.index === root.selectedIndex
                                ? "qrc:/assets/images/ic_radio_active.png" : "qrc:/assets/images/ic_radio.png"
                        property bool active: block.modelData.index === root.selectedIndex
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: block.modelData.cardName
                        font.family: ekycKit.boldFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: "#1F2A37"
                    }
                }
            }
            EKycDashedBox {
                width: block.width
                Image {
                    objectName: block.objectName + ".picture"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.isLoadedBaseUrl
                    width: Math.min(parent.width, 240)
                    height: width * 0.63
                    fillMode: Image.PreserveAspectFit
                    source: root.isLoadedBaseUrl ? block.modelData.imageUrl : ""
                }
                EKycCardGroups {
                    width: parent.width
                    groups: block.modelData.groups
                }
            }
            TapHandler {
                onTapped: {
                    root.selectedIndex = block.modelData.index
                    root.changed(block.modelData, block.modelData.index)
                }
            }
        }
    }
}
