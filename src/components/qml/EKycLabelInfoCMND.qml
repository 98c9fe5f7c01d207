import QtQuick
import QtQuick.Window

// A label/value pair of fixed width, so a long value (a place of issue) wraps.
EKycLabelInfo {
    width: Window.width - 32
}
