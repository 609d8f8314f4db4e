#include "Env.h"
#include "FixtureService.h"
#include "LanguagePicker.h"
#include "Network.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "ServiceAddress.h"
#include "TestUtil.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QList<ListPtr> someLists(const QStringList &ids)
{
    QList<ListPtr> out;
    for (qsizetype i = 0; i < ids.size(); ++i)
        out << LIST::make(ids.at(i), ids.at(i), QStringLiteral("photos"), QString(), i);
    return out;
}

class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.prefs().setCurrentLanguage(QStringLiteral("en"));
        card = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("LanguagePreferencesView"), {}, QSizeF(256, 50));
        ASSERT_TRUE(card) << ui.errors().toStdString();
        picker = ui.find(QStringLiteral("languagePicker"));
    }
    // A user's choice of the row of `code`.
    void choose(const char *code)
    {
        const int row = int(LanguagePicker::languageCodes().indexOf(QString::fromLatin1(code)));
        ASSERT_GE(row, 0) << code;
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, row));
    }
    QStringList lists() const
    {
        QStringList ids;
        for (const ListPtr &l : scope.lists->lists())
            ids << l->id();
        return ids;
    }

    PagesTestScope scope;
    QuickHarness ui;
    QQuickItem *card = nullptr, *picker = nullptr;
};

} // namespace

TEST(LanguageCodes, EveryLanguageWithTablesButTheBaseOne)
{
    EXPECT_EQ(LanguagePicker::languageCodes(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
}

TEST_F(LanguageTest, RowsNameEachLanguageInTheChosenOne)
{
    EXPECT_EQ(picker->property("model").toStringList(), (QStringList{QStringLiteral("German"), QStringLiteral("English")}));
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("English"));
    scope.services.holdService = true;
    choose("de");
    EXPECT_EQ(picker->property("model").toStringList(), (QStringList{QStringLiteral("Deutsch"), QStringLiteral("Englisch")}));
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("Deutsch"));
}

TEST_F(LanguageTest, AChangeRelabelsTheOpenViewAndChecksInThenFetchesTheLists)
{
    FixtureService service;
    ASSERT_TRUE(service.start());
    qputenv(ServiceAddress::environmentVariable, service.baseUrl().toString().toUtf8());
    Shared<Network>::reset();
    QStringList seen; // each request with the lists owner's loading flag as it arrived
    QObject::connect(&service, &FixtureService::requestReceived, [&](const FixtureRequest &r) {
        seen << r.operationName() + (scope.lists->loading() ? u" loading" : u"") + u" locale=" + QString::fromUtf8(r.header("locale"));
    });
    QSignalSpy loading(scope.lists.get(), &ListsManager::loadingChanged);
    const auto label = [&] {
        for (QQuickItem *t : card->findChildren<QQuickItem *>()) {
            if (t->property("text").toString() == u"Language" || t->property("text").toString() == u"Sprache")
                return t->property("text").toString();
        }
        return QString();
    };
    ASSERT_EQ(label(), QStringLiteral("Language"));

    choose("de");
    EXPECT_EQ(scope.prefs().currentLanguage(), QStringLiteral("de"));
    EXPECT_EQ(label(), QStringLiteral("Sprache")); // at once, before any answer
    ASSERT_TRUE(waitUntil([&] { return loading.count() == 2; }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("CheckinDevice locale=de"), QStringLiteral("Lists loading locale=de")}));
    EXPECT_EQ(scope.services.calls,
              (QStringList{QStringLiteral("checkin"), QStringLiteral("handleCheckin"), QStringLiteral("fetchLists")}));
    EXPECT_FALSE(scope.lists->loading());
    EXPECT_FALSE(lists().isEmpty()) << "the fixture's lists are applied";

    Shared<Network>::reset();
    qunsetenv(ServiceAddress::environmentVariable);
}

TEST_F(LanguageTest, ChoosingTheLanguageAlreadyChosenSendsNothing)
{
    scope.services.holdService = true;
    choose("en");
    EXPECT_TRUE(scope.services.calls.isEmpty());
    choose("de");
    choose("de");
    EXPECT_EQ(scope.services.calls, QStringList{QStringLiteral("checkin")});
}

// Quick successive changes: only the newest change's check-in answer is handled and only its lists
// are applied; `loading` ends with the newest fetch alone.
TEST_F(LanguageTest, ANewerChangeSupersedesTheChainOfAnOlderOne)
{
    scope.services.holdService = true;
    RecordingPagesServices &s = scope.services;

    choose("de");
    s.checkins.at(0)(std::nullopt); // the check-in failed: the lists are fetched all the same
    EXPECT_EQ(s.calls, (QStringList{QStringLiteral("checkin"), QStringLiteral("handleCheckin"), QStringLiteral("fetchLists")}));
    EXPECT_TRUE(scope.lists->loading());

    choose("en"); // while the first change's lists are on their way
    s.listFetches.at(0)(someLists({QStringLiteral("old")}));
    EXPECT_TRUE(lists().isEmpty()) << "the superseded change's lists are dropped";
    EXPECT_TRUE(scope.lists->loading()) << "loading waits for the newest fetch";

    choose("de"); // before the second change's check-in answered
    s.checkins.at(1)(Device{});
    EXPECT_EQ(s.count(QStringLiteral("handleCheckin")), 1) << "the superseded check-in is not handled";
    EXPECT_EQ(s.count(QStringLiteral("fetchLists")), 1);

    s.checkins.at(2)(Device{});
    EXPECT_EQ(s.count(QStringLiteral("handleCheckin")), 2);
    ASSERT_EQ(s.listFetches.size(), 2);
    EXPECT_TRUE(scope.lists->loading());
    s.listFetches.at(1)(someLists({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(lists(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_FALSE(scope.lists->loading());
}

TEST_F(LanguageTest, AFailedFetchKeepsTheListsShownAndEndsLoading)
{
    scope.lists->applyFetchedLists(someLists({QStringLiteral("kept")}));
    scope.services.holdService = true;
    choose("de");
    scope.services.checkins.at(0)(std::nullopt);
    scope.services.listFetches.at(0)(std::nullopt);
    EXPECT_EQ(lists(), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(scope.lists->loading());
}
