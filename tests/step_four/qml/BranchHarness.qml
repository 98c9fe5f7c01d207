import QtQuick
import "qrc:/ekyc/step_four/components/choose_address/qml"

// The branch block alone on a page; the page's state is the block's state.
Rectangle {
    property QtObject screenState
    property bool isBranchError: false

    color: "white"

    EKycChooseBranch {
        objectName: "branch"
        x: 16
        y: 16
        width: parent.width - 32
        block: parent.screenState
        isBranchError: parent.isBranchError
    }
}
