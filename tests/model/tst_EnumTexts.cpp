#include "QtPrinters.h"

#include "Photo.h"
#include "PhotoStatus.h"
#include "PhotoType.h"
#include "ReactionType.h"
#include "ScopedRealm.h"

#include <gtest/gtest.h>

namespace {

// Each text reads as its kind, or as none; each kind's text is the one it was read from.
template<class E>
void expectTexts(const std::vector<std::pair<QString, std::optional<E>>> &cases)
{
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(enumFromText<E>(text), value) << text.toStdString();
        if (value)
            EXPECT_EQ(toText(*value), text) << text.toStdString();
    }
}

const QString unknownTexts[] = {QStringLiteral("photo"), QStringLiteral("Random"), QStringLiteral("locally "),
                                QStringLiteral("Active"), QStringLiteral("pick"), QStringLiteral(""), QString()};

} // namespace

// Every kind converts to the text stored in the database or sent to the service and back; a text
// that names no kind (another word, another case, a space more, empty, none) names none, and a
// photo reads it as Other, which has no text of its own.
TEST(EnumTexts, EveryKindHasOneTextAndUnknownTextsNameNone)
{
    expectTexts<PhotoType>({{QStringLiteral("random"), PhotoType::Random}, {QStringLiteral("locally"), PhotoType::Locally}});
    expectTexts<PhotoStatus>({{QStringLiteral("active"), PhotoStatus::Active}, {QStringLiteral("pending"), PhotoStatus::Pending}});
    expectTexts<ReactionType>({{QStringLiteral("PICK"), ReactionType::Pick}, {QStringLiteral("TRASH"), ReactionType::Trash}});
    for (const QString &text : unknownTexts) {
        expectTexts<PhotoType>({{text, std::nullopt}});
        expectTexts<PhotoStatus>({{text, std::nullopt}});
        expectTexts<ReactionType>({{text, std::nullopt}});
        EXPECT_EQ(photoTypeFromText(text), PhotoType::Other) << text.toStdString();
        EXPECT_EQ(photoStatusFromText(text), PhotoStatus::Other) << text.toStdString();
    }
    EXPECT_EQ(photoTypeFromText(u"random"), PhotoType::Random);
    EXPECT_EQ(photoStatusFromText(u"pending"), PhotoStatus::Pending);
    EXPECT_TRUE(toText(PhotoType::Other).isNull());
    EXPECT_TRUE(toText(PhotoStatus::Other).isNull());
}

// A stored photo whose type or status names no kind keeps its text as it was stored.
TEST(EnumTexts, AStoredPhotoKeepsATextThatNamesNoKind)
{
    ScopedRealm realm;
    const PhotoPtr photo = Photo::make({.id = QStringLiteral("p"), .type = QStringLiteral("webapp")});
    photo->setStatus(QStringLiteral("Active"));
    ASSERT_TRUE(realm->write([&] { realm->add(photo); }));
    realm.reopen();
    const PhotoPtr stored = Photo::photosWithIds({QStringLiteral("p")}).value(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->photoType(), PhotoType::Other);
    EXPECT_EQ(stored->type(), QStringLiteral("webapp"));
    EXPECT_EQ(stored->photoStatus(), PhotoStatus::Other);
    EXPECT_EQ(stored->status(), QStringLiteral("Active"));

    ASSERT_TRUE(stored->upsertPhoto({{QStringLiteral("status"), toText(PhotoStatus::Pending)}}));
    EXPECT_EQ(stored->photoStatus(), PhotoStatus::Pending);
    EXPECT_EQ(stored->status(), QStringLiteral("pending"));
    EXPECT_EQ(Photo::photosOfType(PhotoType::Random).size(), 0);
}
