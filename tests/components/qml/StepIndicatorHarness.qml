import QtQuick
import "qrc:/ekyc/components/qml"

Rectangle {
    property QtObject screenState
    property int step: 1
    color: "white"

    EKycStepIndicator {
        y: 40
        width: parent.width
        step: parent.step
        onBack: screenState.record("back", step)
    }
}
