import QtQuick
import EKyc 1.0

// One entry of the root stack. Pages fill the screen; dialogs and bottom sheets sit
// over a scrim that closes them when tapped (if they allow it).
Item {
    id: entry

    required property int index
    required property string routeName
    required property url source
    required property QtObject screenState
    required property var properties
    required property int kind
    required property int routeId
    required property bool covered
    required property bool dismissible

    objectName: "route:" + routeName
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    visible: !covered

    readonly property bool isPage: kind === Navigator.Page

    Rectangle {
        objectName: "scrim"
        anchors.fill: parent
        visible: !entry.isPage
        color: "#66000000"
        MouseArea {
            anchors.fill: parent
            onClicked: if (entry.dismissible) navigator.dismiss(entry.routeId)
        }
    }

    Loader {
        id: loader
        width: entry.kind === Navigator.Dialog ? entry.width - 48 : entry.width
        height: entry.isPage ? entry.height : (item ? item.implicitHeight : 0)
        x: (entry.width - width) / 2
        // A bottom sheet ends above the home indicator; the scrim behind it still covers it.
        y: entry.isPage ? 0 : (entry.kind === Navigator.Dialog ? (entry.height - height) / 2
                                                               : entry.height - height - safeArea.bottom)

        Component.onCompleted: {
            const initial = Object.assign({}, entry.properties)
            initial.screenState = entry.screenState
            setSource(entry.source, initial)
        }
    }
}
