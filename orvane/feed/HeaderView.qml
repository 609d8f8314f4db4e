import QtQuick
import QtQuick.Layouts
import Orvane.Controls
import Orvane.Feed

// The 280 × 94 band at the top of the home page: the header picture, the picture library and
// settings buttons (a red dot on the gear while an update is available) at the right of their
// row, and the list tabs under them. Every tap goes to HeaderViewModel.
Item {
    id: root

    property bool isUpdateAvailable: false

    implicitWidth: 280
    implicitHeight: 94

    HeaderViewModel {
        id: actions
    }

    Image {
        objectName: "headerBackground"
        anchors.fill: parent
        source: Bundle.image("MainHeaderBackground")
        sourceSize: Qt.size(width, height)
        fillMode: Image.Stretch
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.spacing

            ButtonView {
                objectName: "picturesButton"
                imageSystemName: "aqi.medium"
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                onTapped: actions.openPictures()
            }
            Item {
                Layout.preferredWidth: 15
            }
            ButtonView {
                objectName: "settingsButton"
                imageSystemName: "gearshape"
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                onTapped: actions.openPreferences()

                // Centred on the gear's top right corner.
                Rectangle {
                    objectName: "updateDot"
                    visible: root.isUpdateAvailable
                    x: 15 - width / 2
                    y: -height / 2
                    width: 8
                    height: 8
                    radius: width / 2
                    color: Theme.red
                }
            }
            Item {
                Layout.preferredWidth: 15
            }
        }
        TabView {
            Layout.fillWidth: true
            header: actions
        }
    }

    // The header's list tabs, spread evenly across the band (equal free space before, between and
    // after them), each its list's name; the current one brighter, with the 16 × 2 tab bar under it
    // that moves from tab to tab. A tab's tap goes to HeaderViewModel.selectList.
    component TabView: Item {
        id: strip

        required property HeaderViewModel header

        implicitHeight: Math.max(labels.implicitHeight + 16, row.implicitHeight)

        ListsModel {
            id: lists
        }

        // The labels alone, to share out the free width: equal spaces before, between and after
        // the tabs, inside the band's 16-point margins.
        Row {
            id: labels
            opacity: 0 // laid out, never drawn
            Repeater {
                model: lists
                delegate: Text {
                    required property string name
                    text: name
                    textFormat: Text.PlainText
                    font: Theme.font("", Theme.subheadlineSize)
                }
            }
        }
        readonly property real tabPadding: 16
        readonly property real gap: Math.max(0, (width - 2 * 16 - labels.implicitWidth - 2 * tabPadding * tabs.count)
                                            / (tabs.count + 1))

        // Tabs that do not fit the band scroll sideways (flick, drag or wheel); the current tab is
        // kept in view, so every tab stays reachable.
        Flickable {
            id: scroller
            objectName: "tabScroller"
            anchors.fill: parent
            clip: true
            contentWidth: Math.max(width, row.width + 2 * (16 + strip.gap))
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width

            WheelHandler {
                objectName: "tabWheel"
                enabled: scroller.interactive
                onWheel: event => {
                    const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y;
                    scroller.contentX = Math.max(0, Math.min(scroller.contentWidth - scroller.width,
                                                             scroller.contentX - delta / 2));
                }
            }

            Row {
                id: row
                x: 16 + strip.gap
                spacing: strip.gap

                Repeater {
                    id: tabs
                    model: lists

                    delegate: Item {
                        id: slot

                        required property string listId
                        required property string name
                        required property bool isCurrent
                        readonly property Item tab: slot

                        objectName: "tab:" + listId
                        implicitWidth: label.implicitWidth + 2 * strip.tabPadding
                        implicitHeight: label.implicitHeight + 16

                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: slot.name
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, slot.isCurrent ? 0.9 : 0.5)
                            font: Theme.font("", Theme.subheadlineSize)
                        }
                        TapHandler {
                            onTapped: strip.header.selectList(slot.listId)
                        }
                    }
                }
            }

            // One bar for the strip: it slides to the current tab, 10 points below the tab's centre.
            Rectangle {
                id: bar
                objectName: "tabBar"

                readonly property Item currentSlot: {
                    tabs.count; // looked up again when tabs come and go
                    return tabs.itemAt(lists.currentRow);
                }

                visible: currentSlot !== null
                width: 16
                height: 2
                radius: 5
                color: Theme.text
                x: currentSlot ? row.x + currentSlot.x + currentSlot.tab.width / 2 - width / 2 : 0
                y: currentSlot ? row.y + currentSlot.y + currentSlot.tab.height / 2 + 10 - height / 2 : 0

                Behavior on x {
                    enabled: bar.visible
                    NumberAnimation {
                        duration: Theme.tabBarDuration
                        easing.type: Easing.OutQuad
                    }
                }

                // The current tab's extent in the strip (16 points to spare each side) and the room
                // to show it in: whenever one of them changes the tab is scrolled into view.
                readonly property var currentSpan: ({
                    "left": currentSlot ? row.x + currentSlot.x - 16 : 0,
                    "right": currentSlot ? row.x + currentSlot.x + currentSlot.width + 16 : 0,
                    "view": scroller.width,
                    "content": scroller.contentWidth
                })
                onCurrentSpanChanged: {
                    if (!currentSlot || currentSpan.view <= 0)
                        return;
                    const last = Math.max(0, currentSpan.content - currentSpan.view);
                    if (currentSpan.left < scroller.contentX)
                        scroller.contentX = Math.min(last, Math.max(0, currentSpan.left));
                    else if (currentSpan.right > scroller.contentX + currentSpan.view)
                        scroller.contentX = Math.min(last, currentSpan.right - currentSpan.view);
                    else if (scroller.contentX > last)
                        scroller.contentX = last;
                }
            }
        }
    }
}
