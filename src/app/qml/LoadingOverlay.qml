import QtQuick
import QtQuick.Controls

// Covers the whole screen while a screen has the global loading overlay shown.
Rectangle {
    objectName: "loadingOverlay"
    visible: loadingOverlay.shown
    color: "#66000000"

    MouseArea {
        anchors.fill: parent
        // Swallows taps so nothing underneath reacts while loading.
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: parent.visible
    }
}
