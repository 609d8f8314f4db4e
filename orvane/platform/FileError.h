#pragma once

#include <QString>

// What went wrong with a file-system operation: an errno value (or one of our own codes) and a
// readable text.
struct FileError
{
    int code = 0;
    QString message;
};
