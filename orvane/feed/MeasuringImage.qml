pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Controls
import Orvane.Feed

// A remote picture that fills the space it is given (scaled to fill, cropped), with rounded
// corners and a border of marching dashes whose colours cycle while it is on screen, loaded or
// not. The download strip shows the thumbnail of the photo being set with it.
Item {
    id: root

    property url url
    property real cornerRadius: 0

    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        source: root.url
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        clip: true
        // Rounding needs a shader; the software scene graph keeps square corners instead of
        // hiding the picture.
        layer.enabled: root.cornerRadius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: RoundedCornersEffect {
            radius: root.cornerRadius
        }
    }
    MeasuringBorder {
        id: border
        objectName: "border"
        anchors.fill: parent
        cornerRadius: root.cornerRadius
    }

    // One pass every 2 seconds, the first one starting a fifth of the way in; restarted each time
    // the image comes on screen.
    SequentialAnimation {
        running: root.visible
        NumberAnimation {
            target: border
            property: "progress"
            from: 0.2
            to: 1
            duration: 1600
        }
        NumberAnimation {
            target: border
            property: "progress"
            from: 0
            to: 1
            duration: 2000
            loops: Animation.Infinite
        }
    }
}
