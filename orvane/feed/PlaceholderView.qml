pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Controls
import Orvane.Feed

// What a photo card shows in place of the thumbnail: the photo's BlurHash image filling the
// space (cropped), else its colour, else the "importing" text. `photo` needs `blurHash`, `color`,
// `width` and `height` (a record or a plain object).
Item {
    id: root

    required property var photo

    PlaceholderModel {
        id: model
        blurHash: root.photo?.blurHash ?? ""
        color: root.photo?.color ?? ""
        photoWidth: root.photo?.width ?? 0
        photoHeight: root.photo?.height ?? 0
    }

    PaintedImage {
        objectName: "blurHash"
        anchors.fill: parent
        visible: model.kind === PlaceholderModel.BlurHashImage
        image: model.image
    }
    Rectangle {
        objectName: "color"
        anchors.fill: parent
        visible: model.kind === PlaceholderModel.FlatColor
        color: model.fillColor
    }
    Text {
        objectName: "text"
        anchors.centerIn: parent
        visible: model.kind === PlaceholderModel.ImportingText
        text: qsTr("ui.picture_importing")
        color: Theme.text
    }
}
