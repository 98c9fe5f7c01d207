import QtQuick

// Six one-digit boxes; the focus follows the typing forwards and the deleting backwards.
Row {
    id: root

    property QtObject screenState

    spacing: 8

    Repeater {
        id: boxes
        model: 6
        delegate: EKycOTPEditText {
            required property int index
            objectName: "otp.box" + index
            text: index === 0 ? root.screenState.firstBoxText : ""
            onChanged: (value) => {
                const next = root.screenState.boxChanged(index, value)
                if (next >= 0) boxes.itemAt(next).takeFocus()
            }
        }
    }

    Component.onCompleted: if (boxes.count > 0) boxes.itemAt(0).takeFocus()
}
