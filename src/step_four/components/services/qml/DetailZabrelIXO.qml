import QtQuick
import "qrc:/ekyc/components/qml"

// What the online-banking package includes.
Rectangle {
    id: root
    implicitHeight: column.implicitHeight + 24
    radius: 8
    color: "#F3F4F6"

    component DetailItem: Row {
        id: item
        property string title
        property int weight: Font.Normal
        property var lines: []
        width: column.width
        spacing: 8
        Image {
            width: 18
            height: 18
            source: "qrc:/assets/images/ic_checked.png"
        }
        Column {
            width: item.width - 26
            spacing: 4
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: item.title
                font.family: ekycKit.mediumFamily
                font.pixelSize: 14
                font.weight: item.weight
                color: "#1F2A37"
            }
            Repeater {
                model: item.lines
                delegate: Text {
                    required property string modelData
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: modelData
                    font.family: ekycKit.mediumFamily
                    font.pixelSize: 13
                    color: "#4B5563"
                }
            }
        }
    }

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 10

        Text {
            text: "Gói dịch vụ Zabrel IXO"
            font.family: ekycKit.boldFamily
            font.pixelSize: 14
            font.bold: true
            color: "#1F2A37"
        }
        DetailItem {
            title: "Hạn mức giao dịch"
            weight: 700
            lines: ["Nhận tiền và gửi vào tài khoản và gửi tiết kiệm: Không giới hạn",
                    "Chuyển khoản hoặc thanh toán: Tối đa 50 triệu đồng/ lần/ngày và tối đa 100 triệu đồng/ tháng",
                    "Nếu có nhu cầu tăng hạn mức giao dịch, Quý khách vui lòng tới chi nhánh Zabrel"]
        }
        DetailItem { title: "Miễn phí duy trì dịch vụ" }
        DetailItem { title: "Miễn phí chuyển khoản và giao dịch" }
        DetailItem { title: "Miễn phí nhận OTP và Biến động số dư qua ứng dụng Zabrel IXO" }
    }
}
