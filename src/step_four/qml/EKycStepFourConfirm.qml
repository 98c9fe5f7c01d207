import QtQuick
import "qrc:/ekyc/components/qml"

// The terms confirmation: a white card on a dark background over step 4.2.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier

    objectName: "EKycStepFourConfirm"
    color: "#B3000000"

    // A link inside a paragraph, in the brand colour and underlined.
    function link(key, text) {
        return "<a href=\"" + key + "\" style=\"color:" + ekycKit.brandColor + "\"><u>" + text + "</u></a>"
    }
    function follow(key) {
        if (key === "contract") page.screenState.openContract()
        else page.screenState.openDocument(key)
    }

    MouseArea {
        anchors.fill: parent  // the card is the only way on
    }

    Rectangle {
        id: card
        x: 20
        width: page.width - 40
        height: column.implicitHeight + 40
        anchors.verticalCenter: parent.verticalCenter
        radius: 12
        color: "white"

        Column {
            id: column
            x: 20
            y: 20
            width: card.width - 40
            spacing: 12

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Xác nhận thông tin"
                font.family: ekycKit.boldFamily
                font.pixelSize: 17
                font.bold: true
                color: "#1F2A37"
            }
            Rectangle {
                width: parent.width
                height: 1
                color: "#E5E7EB"
            }
            EKycMediumText {
                text: "Tôi xác nhận"
            }
            Text {
                objectName: "stepFourConfirm.soleOwner"
                width: parent.width
                wrapMode: Text.Wrap
                text: "•" + " Tôi là người duy nhất kiểm soát các hoạt động và hưởng lợi từ tài khoản"
                font.family: ekycKit.mediumFamily
                font.pixelSize: 14
                color: "#1F2A37"
            }
            Text {
                objectName: "stepFourConfirm.documents"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.RichText
                text: "•" + " Đã đọc và đồng ý với các Điều kiện giao dịch chung về"
                      + page.link("account", " Tài khoản thanh toán") + ", "
                      + page.link("debitCard", " Thẻ ghi nợ") + " và "
                      + page.link("eBanking", " Dịch vụ ngân hàng điện tử")
                font.family: ekycKit.mediumFamily
                font.pixelSize: 14
                color: "#1F2A37"
                onLinkActivated: (key) => page.follow(key)
            }
            Text {
                objectName: "stepFourConfirm.contract"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.RichText
                text: "•" + " Đã đọc và đồng ý với các nội dung" + page.link("contract", " Giấy đăng ký kiêm hợp đồng")
                      + ". Bằng việc bấm Xác nhận Tôi đồng ý với các nội dung nêu trên"
                font.family: ekycKit.mediumFamily
                font.pixelSize: 14
                color: "#1F2A37"
                onLinkActivated: (key) => page.follow(key)
            }
            EKycButtonAction {
                objectName: "stepFourConfirm.confirm"
                width: parent.width
                text: "Xác nhận"
                isEnable: true
                isLoading: page.notifier.isRegisteringOtp
                onPressed: page.screenState.confirm()
            }
            EKycButtonActionNoBg {
                objectName: "stepFourConfirm.cancel"
                width: parent.width
                text: "Hủy"
                onPressed: page.screenState.cancel()
            }
        }
    }
}
