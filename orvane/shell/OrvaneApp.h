#pragma once

#include <QString>

// The application object: the program's set-up before AppDelegate takes over. It initializes the
// web engine before the application object exists, names the application, keeps one running
// instance per user (a second `orvane` asks the first to reopen; `orvane --push FILE` hands it a
// push payload), starts the settings store, makes the views' QML engine and runs AppDelegate.
class OrvaneApp
{
public:
    static int run(int argc, char *argv[]);

private:
    static int sendPush(int argc, char *argv[], const QString &path);
};
