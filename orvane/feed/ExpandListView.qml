import QtQuick
import Orvane.Controls
import Orvane.Feed

// The strip of the latest auto-changing wallpapers (see ExpandListModel): the cards shown, then
// a 3-point gradient line with a capsule chevron that unfolds and folds them, and the tip over it
// until the chevron has been used once. The strip itself is the feed's, which keeps it while its
// views come and go; the feed hands it in with its photo card, and each card gets the photo's
// roles (photoId, type, thumbUrl, ...):
//   ExpandListView { model: feedPage.strip; cardDelegate: PhotoCardView {} }
Column {
    id: root

    required property ExpandListModel model
    property Component cardDelegate

    width: 280
    spacing: 0

    Binding {
        target: root.model
        property: "shown"
        value: root.visible && root.Window.window !== null && root.Window.window.visible
    }

    HoverHandler {
        onHoveredChanged: root.model.hover(hovered)
    }

    // The cards, unfolding and folding with the default animation: a new set, and every change of
    // how many cards show, opens or closes the strip smoothly (cards fade in as they come).
    Item {
        id: cards
        objectName: "cards"
        width: root.width
        height: cardColumn.height
        // Cut at the moving edge while unfolding; the cards' own edges stay whole otherwise.
        clip: height < cardColumn.height

        Behavior on height {
            NumberAnimation {
                duration: Theme.animationDuration
                easing.type: Theme.animationEasing
            }
        }

        Column {
            id: cardColumn
            width: root.width
            spacing: 0

            add: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: Theme.animationDuration
                    easing.type: Theme.animationEasing
                }
            }

            Repeater {
                model: root.model
                delegate: root.cardDelegate
            }
        }
    }

    Item {
        id: divider
        objectName: "divider"
        width: root.width
        height: 3
        z: 1

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.gray }
                GradientStop { position: 1; color: Theme.blue }
            }
        }

        // The chevron comes and goes with the fade its model asks for (see ExpandListModel);
        // under the pointer the capsule brightens at once.
        Item {
            id: chevronFade
            objectName: "chevronFade"
            anchors.centerIn: parent
            width: chevron.width
            height: chevron.height
            opacity: root.model.showsChevron ? 1 : 0
            visible: opacity > 0

            Behavior on opacity {
                enabled: root.model.chevronFadeDuration > 0
                NumberAnimation {
                    duration: root.model.chevronFadeDuration
                    easing.type: root.model.chevronFadeEasing
                }
            }

            Rectangle {
                id: chevron
                objectName: "chevron"
                width: symbol.width + 10
                height: symbol.height + 10
                radius: height / 2
                color: "white"
                opacity: root.model.isHover ? 1.0 : 0.9
                // A hairline shadow (black at 0.33, 0.1 point) that sets the white capsule off the
                // cards; it needs a shader, which the software scene graph does not draw.
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: BlurEffect {
                    objectName: "chevronShadow"
                    radius: 0.1
                    shadow: true
                    shadowColor: Theme.shadow
                }

                // Takes the press, so that the line's handler below does not toggle a second time.
                TapHandler {
                    gesturePolicy: TapHandler.WithinBounds
                    onTapped: root.model.toggleExpanded()
                }

                Icon {
                    id: symbol
                    objectName: "chevronSymbol"
                    anchors.centerIn: parent
                    name: "chevron.compact.down"
                    size: 14
                    bold: true
                    color: Theme.gray
                    rotation: root.model.isUnfolded ? 180 : 0
                    Behavior on rotation {
                        NumberAnimation {
                            duration: Theme.animationDuration
                            easing.type: Theme.animationEasing
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "tip"
            visible: root.model.showsTip
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -12
            width: tip.implicitWidth + 4
            height: tip.implicitHeight + 4
            color: Qt.rgba(0, 0, 0, 0.8)

            Text {
                id: tip
                anchors.centerIn: parent
                text: qsTr("Show Or Hide More auto-changing Wallpapers")
                color: Theme.text
                font.pixelSize: 11
            }
            // The tip belongs to the divider row: a click on it folds and unfolds like one on the
            // line, and the card under it does not get it as well.
            TapHandler {
                gesturePolicy: TapHandler.WithinBounds
                onTapped: root.model.toggleExpanded()
            }
        }

        // The line and the chevron take the click, nothing around them: the chevron reaches into
        // the card below the line, and the rest of that card is the card's own.
        TapHandler {
            onTapped: root.model.toggleExpanded()
        }
    }
}
