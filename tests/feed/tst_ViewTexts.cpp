#include "LocalizationTable.h"
#include "TestSandbox.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Views hand localization keys around as plain strings (a ButtonView's `label: "ui.quit"`), not
// only through qsTr(): every "ui." string in a view has an English text.
TEST(ViewTexts, EveryKeyInAViewHasAnEnglishText)
{
    static const QRegularExpression comment(QStringLiteral(R"(^\s*//.*$)"), QRegularExpression::MultilineOption);
    static const QRegularExpression key(QStringLiteral(R"re("(ui\.[A-Za-z0-9_.]+)")re"));
    QDirIterator it(TestSandbox::sourcePath(QStringLiteral("orvane")), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList used, missing;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll()).remove(comment);
        for (auto m = key.globalMatch(text); m.hasNext();) {
            const QString k = m.next().captured(1);
            used << k;
            if (!LocalizationTable::find(k, QStringLiteral("en")))
                missing << k + u" (" + QFileInfo(f.fileName()).fileName() + u')';
        }
    }
    EXPECT_TRUE(used.contains(QStringLiteral("ui.picture_importing"))) << used.join(u", ").toStdString();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
}
