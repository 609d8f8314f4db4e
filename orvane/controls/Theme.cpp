/*
 * Provides the one shared theme object to C++ and as the QML singleton. It also has two font
 * helpers: one registers the shipped font files with the application font database, and one builds
 * a QFont from a "Family-Style" name. Call loadFonts before views ask for a shipped family through
 * font().
 */
#include "Theme.h"

#include "Shared.h"

#include "Logging.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>

Theme *Theme::shared()
{
    // The constructor is private, so the instance is made here, inside a member lambda that can
    // reach it.
    return Shared<Theme>::instance([] { return std::unique_ptr<Theme>(new Theme); });
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *t = shared();
    // With C++ ownership, the QML engine does not delete the shared object when it lets go of the
    // singleton.
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

namespace {

// The weight that a font's style suffix names ("Lexend-SemiBold").
QFont::Weight weightOf(QStringView style)
{
    static const struct { const char16_t *style; QFont::Weight weight; } weights[] = {
        {u"Thin", QFont::Thin},         {u"ExtraLight", QFont::ExtraLight}, {u"Light", QFont::Light},
        {u"Regular", QFont::Normal},    {u"Medium", QFont::Medium},         {u"SemiBold", QFont::DemiBold},
        {u"Bold", QFont::Bold},         {u"ExtraBold", QFont::ExtraBold},   {u"Black", QFont::Black},
    };
    // The suffix is matched without regard to case, so "semibold" also gives DemiBold; a suffix
    // that is not listed falls back to Normal.
    for (const auto &w : weights) {
        if (style.compare(QStringView(w.style), Qt::CaseInsensitive) == 0)
            return w.weight;
    }
    return QFont::Normal;
}

} // namespace

QFont Theme::font(const QString &name, qreal size)
{
    QFont f = QGuiApplication::font();
    if (!name.isEmpty()) {
        // The last dash splits the family from the style. For example, "Lexend-SemiBold" gives
        // family "Lexend" at DemiBold weight. A name with no dash, or with a dash only at position
        // 0, is taken whole as the family at Normal weight.
        const qsizetype dash = name.lastIndexOf(u'-');
        f.setFamilies({dash > 0 ? name.left(dash) : name});
        f.setWeight(dash > 0 ? weightOf(QStringView(name).mid(dash + 1)) : QFont::Normal);
        // If the named family is missing, the sans-serif hint steers the font matcher to a
        // sans-serif face.
        f.setStyleHint(QFont::SansSerif);
    } else {
        f.setWeight(QFont::Normal);
    }
    // The size is rounded to whole pixels and kept at 1 or more. For example, 0.4 gives 1 and 12.6
    // gives 13.
    f.setPixelSize(qMax(1, qRound(size)));
    return f;
}

QStringList Theme::loadFonts()
{
    QStringList families;
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        // A file that fails to register is logged and skipped, so the remaining fonts still load.
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0) {
            qCWarning(lcUi).noquote() << "a shipped font did not load:" << file;
            continue;
        }
        // One file can register more than one family, and all of them are added to the result.
        families << QFontDatabase::applicationFontFamilies(id);
    }
    return families;
}
