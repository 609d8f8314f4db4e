#include "QtPrinters.h"

#include "Analytics.h"

#include <QUrl>

#include <gtest/gtest.h>

// Events never carry a local file path: an address that is not a web address goes out as its
// scheme alone, whichever way it names the file.
TEST(Analytics, OnlyWebAddressesGoOutWhole)
{
    const struct
    {
        const char *address;
        const char *sent;
    } cases[] = {
        {"https://images.example.com/p/1.jpg?w=400", "https://images.example.com/p/1.jpg?w=400"},
        {"http://127.0.0.1:8080/thumb/2", "http://127.0.0.1:8080/thumb/2"},
        {"file:///home/ada/Pictures/Orvane/mine.heic", "file:"},
        {"image://picturefile//home/ada/Pictures/Orvane/mine.heic", "image:"},
        {"image://thumbnail/file:///home/ada/Pictures/Orvane/mine.heic", "image:"},
        {"/home/ada/Pictures/Orvane/mine.heic", ":"},
        {"http:///home/ada/Pictures/Orvane/mine.heic", "http:"}, // no host: no web address
        {"https:mine.heic", "https:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Analytics::addressParam(QUrl(QString::fromUtf8(c.address))), QString::fromUtf8(c.sent)) << c.address;
}
