import QtQuick
import QtQuick.Controls
import EKyc 1.0

// The shell: the root stack as rows of the C++ navigator, the global loading overlay
// above it. Everything shown is decided in C++.
ApplicationWindow {
    id: window
    objectName: "shell"
    visible: true
    title: "eKYC"
    color: "white"

    Item {
        id: rootStack
        objectName: "rootStack"
        anchors.fill: parent

        Repeater {
            model: navigator
            delegate: RouteView {}
        }
    }

    LoadingOverlay {
        anchors.fill: parent
        z: 1000
    }

    Shortcut {
        sequences: [StandardKey.Back, "Esc"]
        onActivated: navigator.handleBack()
    }
}
