pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Controls

// What a photo card shows in place of the thumbnail: the photo's BlurHash image filling the
// space (cropped), else its colour, else the "importing" text. `photo` needs `blurHash`, `color`,
// `width` and `height` (a record or a plain object).
Item {
    id: root

    required property var photo

    PlaceholderViewModel {
        id: viewModel
        blurHash: root.photo?.blurHash ?? ""
        color: root.photo?.color ?? ""
        photoWidth: root.photo?.width ?? 0
        photoHeight: root.photo?.height ?? 0
    }

    PaintedImage {
        objectName: "blurHash"
        anchors.fill: parent
        visible: viewModel.kind === PlaceholderViewModel.BlurHashImage
        image: viewModel.image
    }
    Rectangle {
        objectName: "color"
        anchors.fill: parent
        visible: viewModel.kind === PlaceholderViewModel.FlatColor
        color: viewModel.fillColor
    }
    Text {
        objectName: "text"
        anchors.centerIn: parent
        visible: viewModel.kind === PlaceholderViewModel.ImportingText
        text: qsTr("ui.picture_importing")
        color: Theme.text
    }
}
