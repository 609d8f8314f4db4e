#include "LoadedLibraries.h"
#include "QtPrinters.h"

#include "HeifCodec.h"
#include "PictureFormats.h"

#include <gtest/gtest.h>

// Names are told by their extension in any case; only an AVIF name needs to know whether AVIF
// decodes here, so a folder of other pictures is looked through without loading libheif.
TEST(PictureFormats, NamesAreToldByExtensionAndOnlyAvifAsksForTheDecoder)
{
    const struct
    {
        const char16_t *name;
        bool picture;
    } cases[] = {
        {u"a.jpg", true},  {u"B.JPEG", true},     {u"c.png", true},   {u"d.WebP", true},  {u"e.heic", true},
        {u"f.txt", false}, {u"jpg", false},       {u"g.jpg.part", false},
        {u"h.gif", false}, {u"i.tar.gz", false},  {u"heic", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PictureFormats::isPictureName(QString::fromUtf16(c.name)), c.picture) << QString::fromUtf16(c.name).toStdString();
    EXPECT_FALSE(isLibraryLoaded("libheif.so"));

    const bool avif = HeifCodec::canDecodeAvif();
    EXPECT_EQ(PictureFormats::isPictureName(QStringLiteral("j.AVIF")), avif);
    EXPECT_EQ(PictureFormats::imageExtensions().contains(QStringLiteral("avif")), avif);
    EXPECT_TRUE(PictureFormats::imageExtensions().contains(QStringLiteral("heic")));
}
