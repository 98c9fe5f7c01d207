import QtQuick
import "qrc:/ekyc/components/qml"

// Step 3 introduction: the applicant's obligations, the terms link, "Bắt đầu".
Rectangle {
    id: page

    property QtObject screenState

    objectName: "EKycStepThree"
    color: "white"

    EKycTapOutside { focusTarget: page }

    // Inside the safe area: nothing under the status bar or the home indicator.
    Flickable {
        objectName: "stepThree.scroll"
        anchors.fill: parent
        anchors.topMargin: safeArea.top
        anchors.bottomMargin: safeArea.bottom
        contentHeight: Math.max(height, content.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true  // nothing of it under the status bar or the home indicator

        Column {
            id: content
            width: parent.width
            spacing: 16

            EKycBanner {
                width: parent.width
            }

            EKycStepIndicator {
                width: parent.width
                step: 3
                onBack: page.screenState.back()
            }

            Image {
                objectName: "stepThree.picture"
                anchors.horizontalCenter: parent.horizontalCenter
                source: "qrc:/assets/images/ic_step_three_cccd.png"
            }

            EKycMediumText {
                x: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                text: "Để thông tin nhận diện được chính xác bạn vui lòng đảm bảo"
            }

            Rectangle {
                x: 16
                width: parent.width - 32
                height: 200
                radius: 8
                border.color: "#D1D5DB"
                clip: true

                Flickable {
                    objectName: "stepThree.terms"
                    anchors.fill: parent
                    anchors.margins: 12
                    contentHeight: paragraphs.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds

                    Column {
                        id: paragraphs
                        width: parent.width
                        spacing: 8

                        EKycMediumText {
                            width: parent.width
                            text: "• Không sử dụng CMND/CCCD giả mạo, không chính chủ. Khách hàng chịu hoàn toàn trách nhiệm trước pháp luật về hình ảnh CMND/CCCD và các thông tin đã cung cấp."
                        }
                        EKycMediumText {
                            width: parent.width
                            text: "• Không được cho thuê, cho mượn tài khoản/thẻ ghi nợ, hoặc sử dụng tài khoản/thẻ ghi nợ của mình để thực hiện các giao dịch bất hợp pháp."
                        }
                        EKycMediumText {
                            objectName: "stepThree.termsParagraph"
                            width: parent.width
                            textFormat: Text.StyledText
                            linkColor: ekycKit.brandColor
                            text: "• Không được sử dụng tài khoản thanh toán/thẻ ghi nợ để thực hiện các giao dịch nhằm mục đích rửa tiền, tài trợ khủng bố, lừa đảo, gian lận hoặc các hành vi vi phạm pháp luật khác. Đồng thời, Quý khách đảm bảo tuân thủ đầy đủ các trách nhiệm, nghĩa vụ theo Hợp đồng mở và sử dụng TKTT ký kết với Zabrel, bao gồm<a href=\"terms\"> Điều kiện giao dịch chung </a>"
                            onLinkActivated: page.screenState.openUrl()
                        }
                    }
                }
            }

            Text {
                x: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                color: "#1F2A37"
                font.family: ekycKit.mediumFamily
                font.pixelSize: 14
                text: "Nhấn <font face=\"svn_gilroy_bold\"><b>Bắt đầu</b></font><font face=\"svn_gilroy_bold\"><b> thực hiện việc xác thực thông tin</b></font>"
            }

            EKycButtonAction {
                objectName: "stepThree.start"
                x: 16
                width: parent.width - 32
                text: "Bắt đầu"
                onPressed: page.screenState.start()
            }
        }
    }
}
