#pragma once

#include <QByteArray>

class QQuickView;

// Loads a view's content from a QML module type. The sources name types by module, so the
// content does not depend on where a module keeps its files.
namespace QmlContent {

// The popover's content: the feed's root view with the picture library and settings pages, the
// shell's notification banner and the updater's flag for the header's update dot.
inline constexpr char popover[] = "import QtQuick\nimport Orvane.Feed\nimport Orvane.Pages\nimport Orvane.Shell\n"
                                  "import Orvane.Updater\n"
                                  "ContentView {\n"
                                  "    picturesPage: Component { PicturesView {} }\n"
                                  "    preferencesPage: Component { PreferencesView {} }\n"
                                  "    bannerPresenter: Component { NotificationPresenter {} }\n"
                                  "    isUpdateAvailable: UpdaterManager.isUpdateAvailable\n"
                                  "}\n";
// The launch window's content.
inline constexpr char launchWindow[] = "import Orvane.Pages\nLaunchView {}\n";

// Creates the content in the view's engine and makes it the view's root; false (with the
// errors logged) when the source does not load.
bool load(QQuickView *view, const QByteArray &source);

} // namespace QmlContent
