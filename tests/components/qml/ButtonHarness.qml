import QtQuick
import "qrc:/ekyc/components/qml"

Rectangle {
    property QtObject screenState
    color: "white"

    Column {
        width: parent.width
        spacing: 16

        EKycButtonAction { objectName: "enabled"; width: parent.width; text: "Tiếp tục"; onPressed: screenState.record("pressed", "enabled") }
        EKycButtonAction { objectName: "disabled"; width: parent.width; text: "Tiếp tục"; isEnable: false; onPressed: screenState.record("pressed", "disabled") }
        EKycButtonAction { objectName: "loading"; width: parent.width; text: "Tiếp tục"; isLoading: true; onPressed: screenState.record("pressed", "loading") }
        EKycButtonActionNoBg { objectName: "secondary"; width: parent.width; text: "Quay lại"; onPressed: screenState.record("pressed", "secondary") }
    }
}
