import QtQuick
import "qrc:/ekyc/components/qml"
import "qrc:/ekyc/step_four/components/qml"

// The virtual card question and the card's activation question and answer.
Column {
    id: root
    property QtObject screenState
    readonly property QtObject notifier: screenState.notifier
    spacing: 12

    EKycMediumText {
        width: root.width
        text: "Tôi muốn nhận thêm thẻ phi vật lý (Thẻ ảo) không?"
    }
    EKycCheckedButtons {
        objectName: root.objectName + ".virtual"
        width: root.width
        items: root.screenState.yesNoItems
        selectedIndex: root.notifier.openVirtualCard
        onChanged: (item) => root.screenState.chooseVirtualCard(item.index)
    }
    EKycErrorLine {
        objectName: root.objectName + ".virtualError"
        width: root.width
        visible: text !== ""
        text: root.notifier.errorVirtualCard
    }
    EKycStepFourTitleWithCard {}
    EKycMediumText {
        text: "Lựa chọn câu hỏi bảo mật"
    }
    EKycDropDownButton {
        objectName: root.objectName + ".question"
        width: root.width
        items: root.screenState.secretQuestionItems
        selectedIndex: root.screenState.secretQuestionIndex
        onChanged: (index) => root.screenState.chooseSecretQuestion(index)
    }
    EKycEditText {
        objectName: root.objectName + ".answer"
        width: root.width
        visible: root.screenState.loaded
        title: "Nhập câu trả lời"
        hintText: "Nhập thông tin"
        maxLength: 35
        text: root.screenState.answer
        callback: (text) => root.screenState.answerChanged(text)
    }
    EKycErrorLine {
        objectName: root.objectName + ".answerError"
        width: root.width
        visible: text !== ""
        text: root.notifier.errorAnswer
    }
}
