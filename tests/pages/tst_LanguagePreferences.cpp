/*
 * Tests the language card's picker and what a language change sets off. Picking a language
 * relabels the view at once, then sends a check-in carrying the new locale header, hands the
 * answer to the shell, and fetches the photo lists while ListsManager reports loading.
 * FixtureService holds, releases and scripts faulty answers, which lets the tests fix the order of
 * requests, drop answers from a superseded change, and keep the shown lists when a fetch fails.
 */
#include "../service/ServiceTestKit.h"
#include "FixtureService.h"
#include "LanguagePicker.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "TestUtil.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The service's lists of a Lists answer ("data.lists"), one photo list per id, in this order.
QJsonArray listsAnswer(const QStringList &ids)
{
    QJsonArray out;
    for (qsizetype i = 0; i < ids.size(); ++i)
        out.append(Answer::list(ids.at(i), int(i)));
    return out;
}

class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before loading, so the picker's rows and the labels start out in English.
        scope.prefs().setCurrentLanguage(QStringLiteral("en"));
        card = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("LanguagePreferencesView"), {}, QSizeF(256, 50));
        ASSERT_TRUE(card) << ui.errors().toStdString();
        picker = ui.find(QStringLiteral("languagePicker"));
    }
    // A user's choice of the row of `code`.
    void choose(const char *code)
    {
        // The row is the code's index in languageCodes, for example "de" gives 0 and "en" gives 1.
        const int row = int(LanguagePicker::languageCodes().indexOf(QString::fromLatin1(code)));
        ASSERT_GE(row, 0) << code;
        // Invokes the picker's activated handler with that row, as a user's pick would.
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, row));
    }
    QStringList lists() const
    {
        QStringList ids;
        // Ids in ListsManager's own order, so tests can check the order of the answer too.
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
    // The codes come in this order, and the picker's rows follow it.
    EXPECT_EQ(LanguagePicker::languageCodes(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
}

TEST_F(LanguageTest, RowsNameEachLanguageInTheChosenOne)
{
    EXPECT_EQ(picker->property("model").toStringList(), (QStringList{QStringLiteral("German"), QStringLiteral("English")}));
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("English"));
    // Holding the check-in keeps the change's network chain from advancing while the labels are
    // checked.
    scope.service.script(QStringLiteral("CheckinDevice"), FixtureFault::hold());
    choose("de");
    EXPECT_EQ(picker->property("model").toStringList(), (QStringList{QStringLiteral("Deutsch"), QStringLiteral("Englisch")}));
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("Deutsch"));
}

TEST_F(LanguageTest, AChangeRelabelsTheOpenViewAndChecksInThenFetchesTheLists)
{
    // Each request with the lists owner's loading flag and the calls up to the shell so far.
    QStringList seen;
    // Records, for each request, its operation, whether the lists were loading right then, its
    // locale header and the shell calls made so far.
    QObject::connect(&scope.service, &FixtureService::requestReceived, [&](const FixtureRequest &r) {
        seen << r.operationName() + (scope.lists->loading() ? u" loading" : u"") + u" locale=" + QString::fromUtf8(r.header("locale"))
                    + u" shell=" + scope.services.calls.join(u',');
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
    // Two changes of loadingChanged: loading on, then off.
    ASSERT_TRUE(waitUntil([&] { return loading.count() == 2; }));
    // The check-in goes out before loading starts and before any shell call. The fetch goes out
    // while loading, after handleCheckin, so the order is check-in, shell, then fetch.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("CheckinDevice locale=de shell="),
                                 QStringLiteral("Lists loading locale=de shell=handleCheckin")}));
    EXPECT_EQ(scope.services.calls, QStringList{QStringLiteral("handleCheckin")});
    EXPECT_FALSE(scope.lists->loading());
    EXPECT_FALSE(lists().isEmpty()) << "the fixture's lists are applied";
}

TEST_F(LanguageTest, ChoosingTheLanguageAlreadyChosenSendsNothing)
{
    scope.service.script(QStringLiteral("CheckinDevice"), FixtureFault::hold());
    const auto checkins = [&] {
        QStringList locales;
        for (const FixtureRequest &r : scope.service.requests(QStringLiteral("CheckinDevice")))
            locales << QString::fromUtf8(r.header("locale"));
        return locales;
    };
    // "en" is already current from SetUp and sends nothing. The first "de" sends, the repeated
    // "de" does not, and the final "en" does, hence exactly de then en.
    choose("en");
    choose("de");
    choose("de");
    // A last change to mark the end: every check-in the choices above sent is in before it.
    choose("en");
    ASSERT_TRUE(waitUntil([&] { return checkins().contains(u"en"); }));
    settleEvents();
    EXPECT_EQ(checkins(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
    // The held check-ins are never answered, so nothing is handed to the shell.
    EXPECT_TRUE(scope.services.calls.isEmpty());
}

// Quick successive changes: only the newest change's check-in answer is handled and only its lists
// are applied; `loading` ends with the newest fetch alone.
TEST_F(LanguageTest, ANewerChangeSupersedesTheChainOfAnOlderOne)
{
    LogCapture log("orvane.ui");
    const auto logged = [](const char *line) {
        return waitUntil([line] { return LogCapture::lines().contains(QString::fromLatin1(line)); });
    };
    FixtureService &service = scope.service;
    const QString checkin = QStringLiteral("CheckinDevice"), fetch = QStringLiteral("Lists");
    // Both operations are held, so the test releases each answer in the order it needs.
    service.script(checkin, FixtureFault::hold());
    service.script(fetch, FixtureFault::hold());
    // Scripts apply as requests arrive: each answer is scripted before its request is sent.
    service.script(checkin, FixtureFault::nullRoot(), 1); // the first check-in fails
    service.script(fetch, FixtureFault::setField(QStringLiteral("data.lists"), listsAnswer({QStringLiteral("old")})), 1);
    const auto arrived = [&](const QString &key, int count) {
        return waitUntil([&] { return service.heldCount(key) == count; });
    };

    choose("de");
    ASSERT_TRUE(arrived(checkin, 1));
    service.releaseNext(checkin); // the lists are fetched all the same
    ASSERT_TRUE(arrived(fetch, 1));
    EXPECT_EQ(service.requests(checkin).size(), 1);
    EXPECT_EQ(scope.services.calls, QStringList{QStringLiteral("handleCheckin")});
    EXPECT_TRUE(scope.lists->loading());

    choose("en"); // while the first change's lists are on their way
    ASSERT_TRUE(arrived(checkin, 1));
    // Scripted now, this answer goes to the next fetch, the one for the newest change. The held
    // fetch keeps the single "old" list scripted earlier, and that list is dropped.
    service.script(fetch,
                   FixtureFault::setField(QStringLiteral("data.lists"), listsAnswer({QStringLiteral("b"), QStringLiteral("a")})), 1);
    service.releaseNext(fetch);
    ASSERT_TRUE(logged("a newer language change superseded these lists"));
    EXPECT_TRUE(lists().isEmpty()) << "the superseded change's lists are dropped";
    EXPECT_TRUE(scope.lists->loading()) << "loading waits for the newest fetch";

    choose("de"); // before the second change's check-in answered
    // Two check-ins are now held: the second change's and the third's.
    ASSERT_TRUE(arrived(checkin, 2));
    // Releases the older held check-in, the second change's, which the newer change has
    // superseded.
    service.releaseNext(checkin);
    ASSERT_TRUE(logged("a newer language change superseded this check-in"));
    EXPECT_EQ(scope.services.count(QStringLiteral("handleCheckin")), 1) << "the superseded check-in is not handled";
    // A superseded check-in sends no fetch.
    EXPECT_EQ(service.requests(fetch).size(), 1);

    // The third change's check-in is handled and goes on to the second fetch.
    service.releaseNext(checkin);
    ASSERT_TRUE(arrived(fetch, 1));
    EXPECT_EQ(scope.services.count(QStringLiteral("handleCheckin")), 2);
    EXPECT_EQ(service.requests(fetch).size(), 2);
    EXPECT_TRUE(scope.lists->loading());
    service.releaseNext(fetch);
    ASSERT_TRUE(waitUntil([&] { return !scope.lists->loading(); }));
    // The scripted ids arrive in the answer's order, "b" before "a".
    EXPECT_EQ(lists(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(LanguageTest, AFailedFetchKeepsTheListsShownAndEndsLoading)
{
    // Seeds the lists already shown, which a failed fetch must leave alone.
    scope.lists->applyFetchedLists(QList<ListPtr>{LIST::make(QStringLiteral("kept"), QStringLiteral("kept"),
                                                             QStringLiteral("photos"), QString(), 0)});
    scope.service.script(QStringLiteral("CheckinDevice"), FixtureFault::nullRoot(), 1);
    scope.service.script(QStringLiteral("Lists"), FixtureFault::nullRoot(), 1);
    QSignalSpy loading(scope.lists.get(), &ListsManager::loadingChanged);
    choose("de");
    ASSERT_TRUE(waitUntil([&] { return loading.count() == 2; }));
    // The fetch is still sent after the failed check-in.
    EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), 1);
    EXPECT_EQ(lists(), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(scope.lists->loading());
}
