import QtQuick
import "qrc:/ekyc/components/qml"

// The heading of the card activation questions.
Row {
    spacing: 8

    Image {
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/assets/images/ic_credit_card.png"
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "Thông tin kích hoạt thẻ"
        color: "#1F2A37"
        font.family: ekycKit.boldFamily
        font.pixelSize: 14
        font.bold: true
    }
}
