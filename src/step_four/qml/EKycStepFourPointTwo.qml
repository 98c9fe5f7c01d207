import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"
import "qrc:/ekyc/step_four/components/qml"
import "qrc:/ekyc/step_four/components/services/qml"
import "qrc:/ekyc/step_four/components/choose_address/qml"

// Step 4.2: payment account, online banking, debit card, delivery, branch and referrer.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier
    readonly property bool loaded: screenState.loaded

    objectName: "EKycStepFourPointTwo"
    color: "white"

    // Taps beside the scrolling area (the insets' strips) also take the keyboard focus away.
    EKycTapOutside { focusTarget: page }

    // The app bar (back icon and title) and the form lie inside the safe area.
    Rectangle {
        id: appBar
        y: safeArea.top
        width: page.width
        height: 52
        color: "white"
        z: 1

        Image {
            objectName: "stepFourTwo.back"
            x: 12
            width: 28
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/assets/images/ic_back.png"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: page.screenState.back()
            }
        }
        Text {
            anchors.centerIn: parent
            text: "4.2   Xác nhận dịch vụ"
            font.family: ekycKit.semiboldFamily
            font.pixelSize: 16
            color: "#1F2A37"
        }
    }

    Flickable {
        id: flickable
        objectName: "stepFourTwo.scroll"
        y: appBar.y + appBar.height
        width: page.width
        height: page.height - y - safeArea.bottom
        contentHeight: Math.max(height, content.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // A tap outside the fields takes the keyboard focus away.
        EKycTapOutside { focusTarget: page }

        Column {
            id: content
            width: parent.width
            spacing: 16

            // Made anew on every build, so each row shows the current values and errors.
            Repeater {
                model: [page.screenState.revision]
                delegate: Column {
                    x: 16
                    width: content.width - 32
                    spacing: 14

                    EKycStepFourTitleWithPointer {
                        title: "TÀI KHOẢN THANH TOÁN"
                    }
                    EKycStepFourTitleContentWithDot {
                        objectName: "stepFourTwo.accountNumber"
                        width: parent.width
                        title: "Số tài khoản:"
                        content: page.screenState.accountNumberText
                    }
                    EKycStepFourTitleContentWithDot {
                        objectName: "stepFourTwo.fee"
                        width: parent.width
                        visible: page.loaded
                        title: "Phí mở tài khoản số đẹp:\n(đã bao gồm VAT)"
                        content: page.screenState.feeText
                    }
                    EKycStepFourTitleContentWithDot {
                        width: parent.width
                        title: "Phí duy trì tài khoản:"
                        content: "Miễn phí trong năm đầu tiên"
                    }

                    Item {
                        width: parent.width
                        height: Math.max(ixoTitle.implicitHeight, detailButton.implicitHeight)
                        EKycStepFourTitleWithPointer {
                            id: ixoTitle
                            anchors.verticalCenter: parent.verticalCenter
                            title: "NGÂN HÀNG SỐ ZABREL IXO"
                        }
                        EKycDetailButton {
                            id: detailButton
                            objectName: "stepFourTwo.detail"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Chi tiết"
                            onPressed: page.screenState.toggleDetail()
                        }
                    }
                    DetailZabrelIXO {
                        objectName: "stepFourTwo.details"
                        width: parent.width
                        visible: page.screenState.isShowDetail
                    }

                    EKycStepFourTitleContentWithDot {
                        width: parent.width
                        title: "Tên đăng nhập Zabrel IXO"
                        content: ""
                    }
                    EKycEditText {
                        objectName: "stepFourTwo.userName"
                        width: parent.width
                        enabled: page.notifier.shouldEnableUserNameRegisterIxo
                        text: page.screenState.userName
                        maxLength: 50
                        errorText: page.notifier.errorUserName
                        hintText: "Vui lòng nhập tên đăng nhập Zabrel IXO"
                        callback: (text) => page.screenState.userNameChanged(text)
                        onEditTextLostFocus: page.screenState.userNameFocusLost()
                    }
                    EKycStepFourTitleContentWithDot {
                        width: parent.width
                        title: "Phương thức nhập OTP"
                        content: "Smart OTP"
                    }
                    EKycStepFourTitleContentWithDot {
                        width: parent.width
                        title: "Gói dịch vụ"
                        content: "eKYC"
                    }
                    EKycStepFourTitleContentWithDot {
                        width: parent.width
                        title: "Email đăng ký dịch vụ"
                        isRequired: true
                        content: ""
                    }
                    EKycEditText {
                        objectName: "stepFourTwo.email"
                        width: parent.width
                        text: page.screenState.email
                        maxLength: 35
                        errorText: page.notifier.errorEmail
                        hintText: "Vui lòng nhập email để nhận thông tin giao dịch"
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        callback: (text) => page.screenState.emailChanged(text)
                        onEditTextLostFocus: page.screenState.emailFocusLost()
                    }

                    EKycStepFourTitleWithPointer {
                        title: "THẺ RÚT TIỀN VÀ THANH TOÁN QUỐC TẾ"
                    }
                    EKycMediumText {
                        width: parent.width
                        text: "Tôi muốn mở thẻ rút tiền và thanh toán"
                    }
                    EKycCheckedButtons {
                        objectName: "stepFourTwo.primeCard"
                        width: parent.width
                        items: page.screenState.yesNoItems
                        selectedIndex: page.notifier.openPrimeCard
                        onChanged: (item) => page.screenState.choosePrimeCard(item.index)
                    }
                    EKycErrorLine {
                        objectName: "stepFourTwo.primeCardError"
                        width: parent.width
                        text: page.notifier.errCardRegister
                    }
                    EKycStepFourTitleContentWithDot {
                        objectName: "stepFourTwo.nameInCard"
                        width: parent.width
                        visible: page.notifier.openPrimeCard === 0
                        hideDot: true
                        title: "Tên in trên thẻ:"
                        content: page.screenState.nameInCard
                    }
                    EKycSingleCard {
                        objectName: "stepFourTwo.singleCard"
                        width: parent.width
                        visible: page.screenState.cardArea === 1
                        cardModels: page.screenState.cardModels
                        cardName: cardModels.length > 0 ? cardModels[0].cardName : ""
                        imageUrl: cardModels.length > 0 ? cardModels[0].imageUrl : ""
                    }
                    EKycMultipleCards {
                        objectName: "stepFourTwo.cards"
                        width: parent.width
                        visible: page.screenState.cardArea === 2
                        cardModels: visible ? page.screenState.cardModels : []
                        selectedIndex: page.screenState.selectedCardIndex
                        isLoadedBaseUrl: page.screenState.isLoadedBaseUrl
                        onChanged: (model, index) => page.screenState.chooseCard(index)
                    }
                    EKycOpenVirtualCard {
                        objectName: "stepFourTwo.virtualCard"
                        width: parent.width
                        visible: page.notifier.openPrimeCard !== 1
                        screenState: page.screenState
                    }

                    EKycStepFourTitleWithHouse {
                        objectName: "stepFourTwo.receiveTitle"
                        width: parent.width
                        visible: page.screenState.branchArea !== 0
                        title: "Lựa chọn địa chỉ nhận thẻ"
                        subTitle: " (Miễn phí vận chuyển)"
                    }
                    EKycMediumText {
                        visible: page.screenState.branchArea !== 0
                        text: "Tôi muốn nhận thẻ tại"
                    }
                    EKycCheckedButtons {
                        objectName: "stepFourTwo.receiveAt"
                        width: parent.width
                        visible: page.screenState.branchArea !== 0
                        items: page.screenState.receiveItems
                        selectedIndex: page.notifier.receiveCardAt
                        onChanged: (item) => page.screenState.chooseReceiveAt(item.index)
                    }
                    EKycChooseAddressLoading {
                        width: parent.width
                        visible: page.screenState.branchArea === 2 && !page.loaded
                    }
                    EKycChooseAddress {
                        objectName: "stepFourTwo.delivery"
                        width: parent.width
                        visible: !!page.screenState.deliveryAddress
                        block: page.screenState.deliveryAddress
                        address: page.screenState.deliveryStreet
                        isProvinceError: page.notifier.isReceiveAtCurrentAddressProvinceError
                        isDistrictError: page.notifier.isReceiveAtCurrentAddressDistrictError
                        isWardError: page.notifier.isReceiveAtCurrentAddressWardError
                        isAddressError: page.notifier.isReceiveAtCurrentAddressAddressError
                    }
                    EKycStepFourTitleWithHouse {
                        objectName: "stepFourTwo.branchTitle"
                        width: parent.width
                        visible: page.screenState.branchArea !== 1
                        title: "Lựa chọn chi nhánh thuận tiện giao dịch"
                    }
                    EKycChooseBranch {
                        objectName: "stepFourTwo.branch"
                        width: parent.width
                        visible: !!page.screenState.branch
                        block: page.screenState.branch
                        isBranchError: page.notifier.errorReceiveCardBrannchCode
                    }

                    EKycStepFourTitleWithPerson {}
                    EKycEditText {
                        objectName: "stepFourTwo.referrer"
                        width: parent.width
                        text: page.notifier.daoNumber
                        maxLength: 10
                        hintText: "Nhập mã người giới thiệu"
                        callback: (text) => page.screenState.referrerChanged(text)
                        onEditTextLostFocus: page.screenState.referrerFocusLost()
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        EKycMediumText {
                            objectName: "stepFourTwo.referrerName"
                            text: page.notifier.daoName
                        }
                        EKycErrorLine {
                            objectName: "stepFourTwo.referrerError"
                            text: page.notifier.errorDao
                        }
                    }
                }
            }

            EKycButtonAction {
                objectName: "stepFourTwo.submit"
                x: 16
                width: parent.width - 32
                text: "Tiếp tục"
                isEnable: page.loaded
                isLoading: page.notifier.isLoading
                onPressed: page.screenState.submit()
            }
        }
    }

    // The loader overlay while the data loads; the back icon stays reachable.
    Rectangle {
        objectName: "stepFourTwo.loader"
        visible: page.screenState.overlayShown
        y: appBar.y + appBar.height
        width: page.width
        height: page.height - y
        color: "#B3FFFFFF"
        MouseArea {
            anchors.fill: parent
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }
}
