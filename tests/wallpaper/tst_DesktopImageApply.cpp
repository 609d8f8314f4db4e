// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "ImageFileManager.h"

// Applying pictures to screens: one file per screen or the first for the rest, variants where
// the notch options ask for them, an honest result, and never on the GUI thread.
TEST(DesktopImageApply, ScreensFilesAndVariants)
{
    // Calls are compared as "screen=file" with paths relative to the temporary folder, so the
    // expected lists name the picture folder and the variant subfolders.
    const ScreenInfo builtIn = FakeScreenSource::builtIn(), external = FakeScreenSource::external();
    // Each case gives the screens and files handed over, the two notch options, a screen the
    // desktop refuses (empty for none), the desktop calls expected in order, and the result
    // expected. In the first case the files go to screens by position, and the third screen, which
    // has no file of its own, gets the first: a, b, a. With notch on every screen, the external
    // screen's variant goes in a subfolder named by its pixel size, 3840x2160.
    const struct
    {
        const char *label;
        QList<ScreenInfo> screens;
        QStringList files;
        bool notch, builtInOnly;
        QString refusing; // a screen the desktop refuses
        QStringList calls;
        bool ok;
    } cases[] = {
        {"three screens, two files", {builtIn, external, secondExternal()}, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, false, true, {},
         {QStringLiteral("eDP-1=Orvane/a.jpg"), QStringLiteral("HDMI-1=Orvane/b.jpg"), QStringLiteral("DP-2=Orvane/a.jpg")}, true},
        {"no file", {builtIn, external}, {}, false, true, {}, {}, false},
        {"no screen", {}, {QStringLiteral("a.jpg")}, false, true, {}, {}, false},
        {"notch on the built-in screen only", {builtIn, external}, {QStringLiteral("a.jpg")}, true, true, {},
         {QStringLiteral("eDP-1=Orvane/.notch/a.jpg"), QStringLiteral("HDMI-1=Orvane/a.jpg")}, true},
        {"notch on every screen: one variant file per size", {builtIn, external}, {QStringLiteral("a.jpg")}, true, false, {},
         {QStringLiteral("eDP-1=Orvane/.notch/a.jpg"), QStringLiteral("HDMI-1=Orvane/.notch/3840x2160/a.jpg")}, true},
        {"a refused screen fails the result, the others are still set", {builtIn, external}, {QStringLiteral("a.jpg")}, false, true,
         QStringLiteral("eDP-1"), {QStringLiteral("eDP-1=Orvane/a.jpg"), QStringLiteral("HDMI-1=Orvane/a.jpg")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        // The options are set before the apply so that it decides on variants from them.
        scope.prefs().setIsMakeTheNotchDisappear(c.notch);
        scope.prefs().setIsEnableOnMacBookScreenOnly(c.builtInOnly);
        // Two pictures of different sizes and colours, so a screen given the wrong file shows in
        // the calls.
        writeHalves(scope.inFolder(QStringLiteral("a.jpg")), {1600, 1000});
        writeHalves(scope.inFolder(QStringLiteral("b.jpg")), {800, 600}, Qt::green, Qt::yellow);
        // Makes the recording desktop fail its apply for that screen only.
        if (!c.refusing.isEmpty())
            scope.desktop.failOn(c.refusing);
        QStringList files;
        for (const QString &f : c.files)
            files << scope.inFolder(f);

        Answers answers;
        scope.engine->setDesktopImages(files, c.screens, answers.applyCompletion());
        ASSERT_TRUE(answers.wait());
        // Exactly one answer comes back. In the refused-screen case it is false even though both
        // screens still got their call.
        EXPECT_EQ(answers.received, QList<bool>{c.ok});
        EXPECT_EQ(scope.calls(), c.calls);
        // Every apply the desktop recorded must have run off the GUI thread.
        for (const auto &call : scope.desktop.calls())
            EXPECT_FALSE(call.onMainThread) << call.screen.id.toStdString();
        if (!c.calls.isEmpty()) {
            // After any call, the engine reports as current the last file handed to the desktop;
            // with variants this is the variant path, not the picture.
            EXPECT_EQ(scope.engine->currentDesktopImageURL(), scope.desktop.calls().constLast().file);
        }
    }
}

// An empty choice and true both give all screens in their order, and false gives only the main
// screen. In the third case the built-in screen is chosen even though it is listed second; once it
// is no longer main, the external one is chosen. No screens give an empty list either way.
TEST(DesktopImageApply, TargetScreens)
{
    ScreenInfo notMain = FakeScreenSource::builtIn();
    notMain.isMain = false;
    const struct
    {
        QList<ScreenInfo> screens;
        std::optional<bool> all;
        QStringList ids;
    } cases[] = {
        {FakeScreenSource::builtInAndExternal(), std::nullopt, {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}},
        {FakeScreenSource::builtInAndExternal(), true, {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}},
        {{FakeScreenSource::external(), FakeScreenSource::builtIn()}, false, {QStringLiteral("eDP-1")}},
        {{FakeScreenSource::external(), notMain}, false, {QStringLiteral("HDMI-1")}},
        {{}, false, {}},
        {{}, true, {}},
    };
    for (const auto &c : cases) {
        // Replaces the screens that targetScreens reads, for this case only.
        ScopedFakeScreens screens(c.screens);
        QStringList ids;
        for (const ScreenInfo &s : DesktopImageManager::targetScreens(c.all))
            ids << s.id;
        EXPECT_EQ(ids, c.ids);
    }
}

// After a notch option changes, the screens showing pictures of the folder swap plain picture
// and variant; a picture from a folder whose name merely starts alike is left alone.
TEST(DesktopImageApply, ReapplyAfterANotchChange)
{
    // Three screens. The first two show abc; the third shows a picture from a sibling folder whose
    // name begins with the picture folder's name, and no step may touch that screen.
    EngineScope scope;
    scope.screens.source.setScreens({FakeScreenSource::builtIn(), FakeScreenSource::external(), secondExternal()});
    const QString abc = writeHalves(scope.inFolder(QStringLiteral("abc.heic")), {1600, 1000});
    QDir(scope.realm.dir()).mkdir(QStringLiteral("Orvane Old"));
    const QString old = writeHalves(QDir(scope.realm.dir()).filePath(QStringLiteral("Orvane Old/old.jpg")), {640, 480});
    Answers answers;
    scope.engine->setDesktopImages({abc, abc, old}, DesktopImageManager::targetScreens(true), answers.applyCompletion());
    ASSERT_TRUE(answers.wait());

    const struct
    {
        bool notch, builtInOnly;
        QStringList calls;
    } steps[] = {
        {true, true, {QStringLiteral("eDP-1=Orvane/.notch/abc.heic"), QStringLiteral("HDMI-1=Orvane/abc.heic")}},
        {true, false, {QStringLiteral("eDP-1=Orvane/.notch/abc.heic"), QStringLiteral("HDMI-1=Orvane/.notch/3840x2160/abc.heic")}},
        {false, false, {QStringLiteral("eDP-1=Orvane/abc.heic"), QStringLiteral("HDMI-1=Orvane/abc.heic")}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.calls.join(u' ').toStdString());
        // Counting earlier calls first lets scope.calls(before) return only this step's calls.
        const qsizetype before = scope.desktop.calls().size();
        scope.prefs().setIsMakeTheNotchDisappear(step.notch);
        scope.prefs().setIsEnableOnMacBookScreenOnly(step.builtInOnly);
        scope.engine->applyNotchToCurrentWallpapers();
        // The reapply runs on workers, so the test waits until the step's expected number of calls
        // has arrived.
        ASSERT_TRUE(scope.waitForCalls(before + step.calls.size()));
        EXPECT_EQ(scope.calls(before), step.calls);
    }
    for (const auto &call : scope.desktop.calls())
        EXPECT_FALSE(call.onMainThread);
}

// With one picture for all screens, a workspace change puts the current picture back on the
// main screen when it shows a file of another name.
TEST(DesktopImageApply, WorkspaceChangeRestoresTheMainScreen)
{
    // In each case setIsSetWallpaperForScreens is set, abc may be applied to the built-in screen
    // with notch on, and the main screen may then be made to show a file. The sync must put the
    // variant back only when the picture is known to be applied and the main screen shows
    // something other than abc's plain file, or nothing known.
    const struct
    {
        const char *label;
        bool forScreens;
        bool applied;      // the engine has set a picture in this run
        const char *shown; // what the main screen shows now (nullptr: nothing known)
        QStringList calls;
    } cases[] = {
        {"the variant's plain picture is shown", true, true, "Orvane/abc.heic", {}},
        {"another file is shown", true, true, "Orvane/other.jpg", {QStringLiteral("eDP-1=Orvane/.notch/abc.heic")}},
        {"nothing is known", true, true, nullptr, {QStringLiteral("eDP-1=Orvane/.notch/abc.heic")}},
        {"a picture per screen", false, true, "Orvane/other.jpg", {}},
        {"nothing set in this run", true, false, "Orvane/other.jpg", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        scope.prefs().setIsSetWallpaperForScreens(c.forScreens);
        scope.prefs().setIsMakeTheNotchDisappear(true);
        const QString abc = writeHalves(scope.inFolder(QStringLiteral("abc.heic")), {1600, 1000});
        writeHalves(scope.inFolder(QStringLiteral("other.jpg")), {640, 480});
        if (c.applied) {
            Answers answers;
            // With notch on, this apply sets the built-in screen's variant and records abc as the
            // engine's picture for this run.
            scope.engine->setDesktopImage(abc, {FakeScreenSource::builtIn()}, answers.applyCompletion());
            ASSERT_TRUE(answers.wait());
        }
        scope.desktop.clear();
        if (c.shown) {
            RecordingDesktopPicture *desktop = &scope.desktop;
            const QString shown = QDir(scope.realm.dir()).filePath(QString::fromLatin1(c.shown));
            // Sets what the main screen shows directly on the desktop, from a worker thread,
            // without the engine knowing of it.
            onWorker<bool>([desktop, shown] { return desktop->set(FakeScreenSource::builtIn(), shown).ok(); });
        }
        const qsizetype before = scope.desktop.calls().size();
        // Calls made before this point are left out by `before`, so only the sync's own calls are
        // compared.
        scope.engine->syncMainScreenAfterSpaceChange();
        Dispatch::waitForWorkers();
        EXPECT_EQ(scope.calls(before), c.calls);
    }
}

// The variant file is HEIF at the screen's pixel size with the band on top.
TEST(DesktopImageApply, VariantFileHasTheScreensPixels)
{
    EngineScope scope;
    scope.prefs().setIsMakeTheNotchDisappear(true);
    scope.prefs().setIsEnableOnMacBookScreenOnly(false);
    // A 5120x2880 picture, larger than either screen, so both variants are scaled down to their
    // screen's pixel size.
    const QString picture = writeHalves(scope.inFolder(QStringLiteral("Beach.jpg")), {5120, 2880});
    Answers answers;
    scope.engine->setDesktopImage(picture, DesktopImageManager::targetScreens(true), answers.applyCompletion());
    ASSERT_TRUE(answers.wait());
    ASSERT_EQ(answers.received, QList<bool>{true});

    const struct
    {
        QString file;
        QSize size;
        int band;
    } variants[] = {
        {scope.notch(QStringLiteral("Beach.jpg")), {3024, 1964}, 74},
        {scope.notch(QStringLiteral("3840x2160/Beach.jpg")), {3840, 2160}, 50},
    };
    for (const auto &v : variants) {
        SCOPED_TRACE(v.file.toStdString());
        QFile file(v.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A HEIF file starts with a four-byte box size and then "ftyp", so bytes 4 to 8 hold it
        // even though the file keeps its .jpg name.
        EXPECT_TRUE(file.peek(12).mid(4, 4) == "ftyp"); // HEIF content under the picture's own name
        const QImage image = ImageFileManager::readImage(v.file);
        ASSERT_EQ(image.size(), v.size);
        // A pixel counts as dark when every channel is under 24. Three rows above the band's edge
        // must be dark, and three rows below it the picture's red left and blue right halves show.
        const auto dark = [](QRgb c) { return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24; };
        EXPECT_TRUE(dark(image.pixel(10, v.band - 3)));
        EXPECT_GT(qRed(image.pixel(10, v.band + 3)), 200);
        EXPECT_GT(qBlue(image.pixel(v.size.width() - 10, v.band + 3)), 200);
    }
}

// A later apply for the external screen alone does not rewrite the variant that the built-in
// screen shows at its own size: it writes (and sets) the variant of the external screen's size.
TEST(DesktopImageApply, ALaterApplyKeepsTheVariantAnotherScreenShows)
{
    EngineScope scope;
    scope.prefs().setIsMakeTheNotchDisappear(true);
    scope.prefs().setIsEnableOnMacBookScreenOnly(false);
    const QString picture = writeHalves(scope.inFolder(QStringLiteral("Beach.jpg")), {1600, 1000});
    // The first apply writes the built-in variant at 3024x1964. The second, for the external
    // screen alone, writes only its own 3840x2160 variant, and the third sets both. After each
    // one, the built-in variant must still have its own size.
    const struct
    {
        QList<ScreenInfo> screens;
        QStringList calls;
    } applies[] = {
        {{FakeScreenSource::builtIn()}, {QStringLiteral("eDP-1=Orvane/.notch/Beach.jpg")}},
        {{FakeScreenSource::external()}, {QStringLiteral("HDMI-1=Orvane/.notch/3840x2160/Beach.jpg")}},
        {DesktopImageManager::targetScreens(true),
         {QStringLiteral("eDP-1=Orvane/.notch/Beach.jpg"), QStringLiteral("HDMI-1=Orvane/.notch/3840x2160/Beach.jpg")}},
    };
    for (const auto &apply : applies) {
        const qsizetype before = scope.desktop.calls().size();
        Answers answers;
        scope.engine->setDesktopImage(picture, apply.screens, answers.applyCompletion());
        ASSERT_TRUE(answers.wait());
        EXPECT_EQ(scope.calls(before), apply.calls);
        EXPECT_EQ(ImageFileManager::readImage(scope.notch(QStringLiteral("Beach.jpg"))).size(), QSize(3024, 1964))
            << "the built-in screen's variant keeps its size";
    }
}
