import QtQuick
import "qrc:/ekyc/components/qml"

// Opened in place of a screen that is not part of this build.
Rectangle {
    property QtObject screenState
    property string routeName

    objectName: "notInThisBuild"
    color: "white"

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 24

        EKycMediumText {
            objectName: "notInThisBuild.message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "The screen " + routeName + " is not part of this build."
        }

        EKycButtonActionNoBg {
            objectName: "notInThisBuild.back"
            width: parent.width
            text: "Quay lại"
            onPressed: navigator.pop()
        }
    }
}
