import QtQuick
import "qrc:/ekyc/components/qml"

// A length tab that is not selected: the outlined secondary look, sized to its caption.
EKycButtonActionNoBg {
    id: root

    implicitHeight: 36
    implicitWidth: caption.advanceWidth + 28

    TextMetrics {
        id: caption
        text: root.text
        font.family: ekycKit.mediumFamily
        font.pixelSize: 16
    }
}
