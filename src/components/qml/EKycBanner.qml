import QtQuick
import QtQuick.Window

// The host's logo, centred in a box whose height follows the logo ratio.
Item {
    id: root

    // Parents pass 0: the banner computes its own height from the screen width.
    property real bannerHeight: 0

    readonly property real shownHeight: bannerHeight > 0
        ? bannerHeight
        : ekycKit.bannerHeight(Window.width, ekycKit.logoUrl, ekycKit.logoRatio)

    objectName: "banner"
    implicitHeight: shownHeight
    height: shownHeight

    Image {
        objectName: "banner.logo"
        anchors.fill: parent
        anchors.margins: 4
        fillMode: Image.PreserveAspectFit
        source: ekycKit.logoUrl
        visible: ekycKit.logoUrl !== ""
        asynchronous: true
    }
}
