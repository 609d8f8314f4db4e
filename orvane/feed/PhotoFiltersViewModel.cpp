/*
 * Mirrors the feed's filter map in m_filters and turns it into chip lists and frame sizes for QML.
 * A change made here goes through setFilters, which shows it and hands it to the manager to
 * refetch; a change from the manager comes back through feedFiltersChanged into showFilters, which
 * only shows it, so an echo of the same map stops at its equality check. The layout values depend
 * on m_isExpanded and the filter count, so both setExpanded and showFilters emit layoutChanged.
 */
#include "PhotoFiltersViewModel.h"

#include "Analytics.h"
#include "Localize.h"
#include "Logging.h"
#include "Preferences.h"

const QStringList &PhotoFiltersViewModel::names()
{
    // toggleFilter rejects any key not listed here.
    static const QStringList n{QStringLiteral("orien"), QStringLiteral("bri")};
    return n;
}

const QVariantMap &PhotoFiltersViewModel::values()
{
    // These are the values toggleFilter stores in the map that the manager receives.
    static const QVariantMap v{{QStringLiteral("orien"), QStringLiteral("po")},
                               {QStringLiteral("bri"), QStringLiteral("dark")},
                               {QStringLiteral("rez"), QStringLiteral("4k")}};
    return v;
}

const QMap<QString, QString> &PhotoFiltersViewModel::labels()
{
    static const QMap<QString, QString> l{{QStringLiteral("orien"), QStringLiteral("Portrait")},
                                          {QStringLiteral("bri"), QStringLiteral("Dark")},
                                          {QStringLiteral("rez"), QStringLiteral("4k+")}};
    return l;
}

const QMap<QString, QString> &PhotoFiltersViewModel::icons()
{
    static const QMap<QString, QString> i{{QStringLiteral("orien"), QStringLiteral("rectangle.portrait")},
                                          {QStringLiteral("bri"), QStringLiteral("moon.circle")},
                                          {QStringLiteral("rez"), QStringLiteral("4k.tv")},
                                          {QStringLiteral("more"), QStringLiteral("ellipsis")}};
    return i;
}

PhotoFiltersViewModel::PhotoFiltersViewModel(QObject *parent)
    : QObject(parent)
{
    // Tooltips are texts of the interface language.
    connect(Preferences::shared(), &Preferences::currentLanguageChanged, this, &PhotoFiltersViewModel::chipsChanged);
}

void PhotoFiltersViewModel::setManager(PhotosManager *manager)
{
    if (m_manager == manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (m_manager) {
        connect(m_manager, &PhotosManager::filtersChanged, this, &PhotoFiltersViewModel::feedFiltersChanged);
        // The feed's current choice is shown at once, without a refetch.
        showFilters(m_manager->filters());
    }
    emit managerChanged();
}

void PhotoFiltersViewModel::feedFiltersChanged()
{
    if (m_manager)
        showFilters(m_manager->filters());
}

qreal PhotoFiltersViewModel::frameWidth() const
{
    if (m_isExpanded)
        return -1;
    // 12 for the bare dot, 26 once mini chips show.
    return m_filters.isEmpty() ? 12 : 26;
}

qreal PhotoFiltersViewModel::frameHeight() const
{
    if (m_isExpanded)
        return 200;
    const qsizetype n = m_filters.size();
    // Ellipsis 18 + separator 2 + spacer 8, then n chips of 16 with 8 between and around them.
    return n == 0 ? 12 : qreal(24 * n + 36);
}

QVariantList PhotoFiltersViewModel::chips() const
{
    QVariantList out;
    for (const QString &key : names()) {
        const bool selected = m_filters.contains(key);
        QVariantMap chip;
        chip.insert(QStringLiteral("key"), key);
        // A selected chip uses the filled symbol, e.g. "moon.circle" becomes "moon.circle.fill".
        chip.insert(QStringLiteral("icon"), selected ? QString(icons().value(key) + QStringLiteral(".fill")) : icons().value(key));
        chip.insert(QStringLiteral("labelKey"), labels().value(key));
        chip.insert(QStringLiteral("selected"), selected);
        chip.insert(QStringLiteral("opacity"), selected ? 1.0 : 0.7);
        out << chip;
    }
    return out;
}

QVariantList PhotoFiltersViewModel::miniChips() const
{
    QVariantList out;
    // The map iterates in key order, so "bri" comes before "orien", and any key the feed applies,
    // "rez" included, gets a mini chip.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        QVariantMap chip;
        chip.insert(QStringLiteral("key"), it.key());
        chip.insert(QStringLiteral("icon"), QString(icons().value(it.key()) + QStringLiteral(".fill")));
        // Looked up on each read; chipsChanged on a language change makes QML read it again.
        chip.insert(QStringLiteral("tooltip"), Localize::text(labels().value(it.key()), Preferences::shared()->currentLanguage()));
        out << chip;
    }
    return out;
}

void PhotoFiltersViewModel::toggleEllipsis()
{
    setExpanded(!m_isExpanded);
    Analytics::logEvent(QStringLiteral("photo_filters_ellipsis_toggle"));
}

void PhotoFiltersViewModel::toggleFilter(const QString &key)
{
    // Unknown keys are only logged, without analytics or any change.
    if (!names().contains(key)) {
        qCWarning(lcUi) << "PhotoFilters: no chip for the filter" << key;
        return;
    }
    Analytics::logEvent(QStringLiteral("photo_filter_click"));
    QVariantMap next = m_filters;
    // A chosen key is dropped; otherwise its value from values() is added.
    if (next.contains(key))
        next.remove(key);
    else
        next.insert(key, values().value(key));
    setFilters(next);
    setExpanded(false);
}

void PhotoFiltersViewModel::removeFilter(const QString &key)
{
    // Logged even when the key is not chosen.
    Analytics::logEvent(QStringLiteral("photo_filter_mini_click"));
    if (!m_filters.contains(key))
        return;
    QVariantMap next = m_filters;
    next.remove(key);
    setFilters(next);
}

void PhotoFiltersViewModel::hover(bool inside)
{
    if (m_isHover != inside) {
        m_isHover = inside;
        emit isHoverChanged();
    }
    // Leaving always closes the panel; entering opens it only while nothing is chosen.
    if (!inside)
        setExpanded(false);
    else if (m_filters.isEmpty())
        setExpanded(true);
}

void PhotoFiltersViewModel::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    emit isExpandedChanged();
    emit layoutChanged();
}

void PhotoFiltersViewModel::setFilters(const QVariantMap &filters)
{
    // This check keeps an unchanged map from refetching; showFilters repeats it for its other
    // callers.
    if (m_filters == filters)
        return;
    showFilters(filters);
    // The manager gets the map just shown.
    if (m_manager)
        m_manager->setFiltersAndRefetch(m_filters);
}

void PhotoFiltersViewModel::showFilters(const QVariantMap &filters)
{
    if (m_filters == filters)
        return;
    m_filters = filters;
    emit filtersChanged();
    emit layoutChanged();
    emit chipsChanged();
}
