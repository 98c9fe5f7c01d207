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
        id: logo

        // The configured logo did not load: the module's own stands in its place.
        property bool failed: false
        readonly property string configured: ekycKit.logoUrl

        objectName: "banner.logo"
        anchors.fill: parent
        anchors.margins: 4
        fillMode: Image.PreserveAspectFit
        source: failed ? ekycKit.bundledLogoUrl : configured
        visible: configured !== ""
        asynchronous: true
        onConfiguredChanged: failed = false
        onStatusChanged: if (status === Image.Error) failed = true
    }
}
