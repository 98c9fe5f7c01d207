import QtQuick
import QtQuick.Controls
import "qrc:/ekyc/components/qml"

// Step 1: mobile number and ID number.
Rectangle {
    id: page

    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier

    objectName: "EKycStepOne"
    color: "white"

    // Taps beside the scrolling area (the insets' strips) also take the keyboard focus away.
    EKycTapOutside { focusTarget: page }

    // Inside the safe area: nothing under the status bar or the home indicator.
    Flickable {
        id: flickable
        objectName: "stepOne.scroll"
        anchors.fill: parent
        anchors.topMargin: safeArea.top
        anchors.bottomMargin: safeArea.bottom
        contentHeight: Math.max(height, content.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true  // nothing of it under the status bar or the home indicator

        // A tap outside the fields takes the keyboard focus away.
        EKycTapOutside { focusTarget: page }

        Column {
            id: content
            width: parent.width
            spacing: 20

            EKycBanner {
                width: parent.width
            }

            EKycStepIndicator {
                width: parent.width
                step: 1
                onBack: page.screenState.back()
            }

            // The fields are made anew whenever the step's state changes, so they show its
            // current values and errors.
            Repeater {
                model: [page.notifier.revision + page.screenState.buildRevision]
                delegate: Column {
                    x: 16
                    width: content.width - 32
                    spacing: 20

                    EKycEditTextPhoneNumber {
                        objectName: "stepOne.phone"
                        width: parent.width
                        screenState: page.screenState
                        text: page.notifier.phoneNumber
                        errorText: page.notifier.phoneNumberError
                        callback: (text) => page.screenState.setPhoneNumber(text)
                        onEditTextLostFocus: page.screenState.validatePhoneNumber()
                    }

                    EKycEditText {
                        objectName: "stepOne.idNumber"
                        width: parent.width
                        text: page.notifier.idNumber
                        title: "Nhập số CMND / CCCD"
                        subTitle: "Vui lòng nhập số CMND/ CCCD  9 hoặc 12 ký tự"
                        hintText: "187xxxxxxx"
                        errorText: page.notifier.idNumberError
                        maxLength: 12
                        inputMethodHints: Qt.ImhDigitsOnly
                        callback: (text) => page.screenState.setIdNumber(text)
                    }
                }
            }

            EKycButtonAction {
                objectName: "stepOne.submit"
                x: 16
                width: parent.width - 32
                text: "Tiếp tục"
                isLoading: page.notifier.isLoading
                onPressed: page.screenState.submit()
            }
        }
    }
}
