import QtQuick
import "qrc:/ekyc/components/qml"

// The address block's placeholder while the province tree loads: same labels, nothing to tap.
Column {
    id: root

    spacing: 12

    EKycPickerRow {
        objectName: root.objectName + ".province"
        width: root.width
        label: "Tỉnh/ Thành phố"
        text: "Đang tải ..."
        active: false
    }

    Row {
        width: root.width
        spacing: 12

        EKycPickerRow {
            width: (root.width - 12) / 2
            label: "Quận huyện"
            text: "Đang tải ..."
            reserveErrorLine: true
            active: false
        }

        EKycPickerRow {
            width: (root.width - 12) / 2
            label: "Phường xã"
            text: "Đang tải ..."
            reserveErrorLine: true
            active: false
        }
    }

    Column {
        width: root.width
        spacing: 6

        EKycMediumText {
            width: root.width
            text: "Địa chỉ chi tiết"
            color: "#4B5563"
        }

        EKycTextInput {
            objectName: root.objectName + ".detail"
            width: root.width
            enabled: false
            placeholderText: "Đang tải..."
        }
    }
}
