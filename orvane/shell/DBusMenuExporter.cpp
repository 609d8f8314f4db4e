/*
 * Serves a QMenu over D-Bus as com.canonical.dbusmenu. The constructor walks the menu tree once
 * and gives each action an id by its place in a flat list, depth first from 1, with 0 standing for
 * the menu itself. It also records each action's parent id, then registers the object. Host calls
 * build their answers from that list on every call: they read the actions' current state and send
 * only the properties that differ from the defaults. A changed action leads to one revision bump
 * per event-loop pass, announced with LayoutUpdated, while a click is passed on to its action
 * later on the event loop.
 */
#include "DBusMenuExporter.h"

#include "Logging.h"

#include <QAction>
#include <QBuffer>
#include <QDBusError>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

namespace {
// dbusmenu labels mark their mnemonic with "_" where Qt uses "&".
QString label(const QString &text)
{
    // The output can be longer than the input, since each underscore becomes two; reserving the
    // input size only covers the common case.
    QString out;
    out.reserve(text.size());
    // Worked example: "Save_&As && Quit" gives "Save" + "__" + "_" + "As & Quit", that is
    // "Save___As & Quit".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'_') {
            out += QStringLiteral("__");
        } else if (c == u'&') {
            // A Qt "&&" is a literal ampersand: one "&" is written and the second is skipped, so
            // it never becomes a mnemonic.
            if (i + 1 < text.size() && text.at(i + 1) == u'&') {
                out += u'&';
                ++i;
            } else {
                out += u'_';
            }
        } else {
            out += c;
        }
    }
    return out;
}

// dbusmenu shortcuts are lists of key names, modifiers first ("Control", "q"), one per chord. A
// letter is named in lower case, as GTK's key names have it (Qt's reader takes either case).
QList<QStringList> shortcut(const QKeySequence &sequence)
{
    QList<QStringList> out;
    // Each chord of the sequence becomes its own list; for example, Ctrl+Shift+Q gives {"Control",
    // "Shift", "q"}.
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination chord = sequence[i];
        const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
        QStringList keys;
        // Modifiers are written in this fixed order (Super, Control, Alt, Shift), whatever order
        // they were pressed in.
        if (mods & Qt::MetaModifier)
            keys << QStringLiteral("Super");
        if (mods & Qt::ControlModifier)
            keys << QStringLiteral("Control");
        if (mods & Qt::AltModifier)
            keys << QStringLiteral("Alt");
        if (mods & Qt::ShiftModifier)
            keys << QStringLiteral("Shift");
        const QString key = QKeySequence(chord.key()).toString(QKeySequence::PortableText);
        // Only single-character names are lowered, so "Q" becomes "q" while "F5" or "Return" stay
        // as they are.
        keys << (key.size() == 1 ? key.toLower() : key);
        out << keys;
    }
    return out;
}

// An empty name list means every property. Otherwise, a requested name the item does not set is
// left out, so the host falls back to that property's default.
QVariantMap only(const QVariantMap &all, const QStringList &names)
{
    if (names.isEmpty())
        return all;
    QVariantMap out;
    for (const QString &name : names) {
        if (all.contains(name))
            out.insert(name, all.value(name));
    }
    return out;
}
} // namespace

DBusMenuExporter::DBusMenuExporter(QMenu *menu, QDBusConnection bus, QString served, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_bus(std::move(bus))
    , m_served(std::move(served))
{
    // The custom dbusmenu types are registered before export, so QtDBus can marshal the arguments
    // of the slots.
    StatusNotifierTypes::registerTypes();
    // The row list is complete before the object is registered, so the first call from a host
    // already sees every id.
    addRows(menu, 0);
    m_exported = m_bus.registerObject(QString::fromLatin1(objectPath), this,
                                      QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals
                                          | QDBusConnection::ExportAllProperties);
    // A failed registration is only logged; isExported() reports it, and the destructor then
    // unregisters nothing.
    if (!m_exported)
        qCWarning(lcShell).noquote() << m_served << "could not be put on the session bus:" << m_bus.lastError().message();
}

DBusMenuExporter::~DBusMenuExporter()
{
    if (m_exported)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

// Ids follow append order. For example, [A, B{C, D}, E] gives A=1, B=2, C=3 and D=4 (both with
// parent 2), and E=5 (parent 0). Every row's changed signal schedules a layout update.
void DBusMenuExporter::addRows(QMenu *menu, int parentId)
{
    for (QAction *row : menu->actions()) {
        m_rows << row;
        m_parents << parentId;
        connect(row, &QAction::changed, this, &DBusMenuExporter::scheduleLayoutUpdate);
        if (QMenu *submenu = row->menu())
            addRows(submenu, int(m_rows.size()));
    }
}

QAction *DBusMenuExporter::action(int id) const
{
    // Id 0, negative ids and ids past the end give null; so does a deleted action, since the
    // QPointer has cleared itself.
    return id >= 1 && id <= m_rows.size() ? m_rows.at(id - 1).data() : nullptr;
}

QVariantMap DBusMenuExporter::properties(int id) const
{
    QVariantMap p;
    if (id == 0) {
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return p;
    }
    // An unknown id gets an empty map; the menu itself (id 0) only ever says it shows its children
    // as a submenu.
    const QAction *row = action(id);
    if (!row)
        return p;
    if (!row->isVisible())
        p.insert(QStringLiteral("visible"), false);
    // A separator carries only its type and, when hidden, its visibility; its label, shortcut and
    // icon are never sent.
    if (row->isSeparator()) {
        p.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return p;
    }
    p.insert(QStringLiteral("label"), label(row->text()));
    if (row->menu())
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    if (!row->shortcut().isEmpty())
        p.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcut(row->shortcut())));
    if (!row->isEnabled())
        p.insert(QStringLiteral("enabled"), false);
    if (!row->icon().isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The icon is rendered at 16×16 and encoded as PNG on every call; nothing is cached.
        row->icon().pixmap(QSize(16, 16)).save(&buffer, "PNG");
        p.insert(QStringLiteral("icon-data"), png);
    }
    return p;
}

DBusMenuLayoutItem DBusMenuExporter::item(int id, const QStringList &names) const
{
    DBusMenuLayoutItem out;
    out.id = id;
    out.properties = only(properties(id), names);
    return out;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames, DBusMenuLayoutItem &layout)
{
    // On refusal an error reply goes out and `layout` is left untouched; the revision is returned
    // either way.
    if (refuseOversized({}, propertyNames))
        return m_revision;
    layout = this->layout(parentId, recursionDepth, propertyNames);
    return m_revision;
}

DBusMenuLayoutItem DBusMenuExporter::layout(int id, int depth, const QStringList &names) const
{
    DBusMenuLayoutItem out = item(id, names);
    // Depth 0 stops here. So does an id whose action is gone, which is answered with an empty item
    // and no children.
    if (depth == 0 || (id != 0 && !action(id)))
        return out;
    // Children are found by scanning every row for a matching parent, so they come in id order. A
    // negative depth is passed down unchanged (no limit); a positive one counts down, so depth 1
    // from the root gives the top rows without their children.
    for (int child = 1; child <= m_rows.size(); ++child) {
        if (m_parents.at(child - 1) == id && action(child))
            out.children << layout(child, depth < 0 ? depth : depth - 1, names);
    }
    return out;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const DBusMenuIds &ids, const QStringList &propertyNames)
{
    DBusMenuItemPropertiesList out;
    if (refuseOversized(ids, propertyNames))
        return out;
    // No ids asks for every item, as dbusmenu hosts read it.
    for (const int id : ids.ids.isEmpty() ? layoutIds() : ids.ids) {
        // Requested ids with no live action are dropped silently rather than reported.
        if (id == 0 || action(id))
            out << DBusMenuItemProperties{id, only(properties(id), propertyNames)};
    }
    return out;
}

QList<int> DBusMenuExporter::layoutIds() const
{
    // Ids are given depth first, so their order is the layout's; a row is in it while it and the
    // rows holding it are there.
    QList<int> out{0};
    // The cap counts the root too, so at most maxIdsPerCall ids are returned. A row is kept only
    // if walking up its parents reaches 0. For example, if row 2 is gone, row 3's walk stops at 2
    // and row 3 is left out.
    for (int id = 1; id <= m_rows.size() && out.size() < maxIdsPerCall; ++id) {
        int holder = id;
        while (holder != 0 && action(holder))
            holder = m_parents.at(holder - 1);
        if (holder == 0)
            out << id;
    }
    return out;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString &name)
{
    // An empty variant cannot be sent: the caller would wait for an answer that never comes.
    if (id != 0 && !action(id)) {
        refuse(QDBusError::InvalidArgs, QStringLiteral("the menu has no item %1").arg(id));
        return QDBusVariant(QString());
    }
    // The keys of defaultProperties() are the only names accepted here; the name is cut to 64
    // characters in the error text.
    const QVariantMap &defaults = defaultProperties();
    if (!defaults.contains(name)) {
        refuse(QDBusError::InvalidArgs, QStringLiteral("menu items have no property \"%1\"").arg(name.left(64)));
        return QDBusVariant(QString());
    }
    // A known property the item does not set is answered with its default. For example, "enabled"
    // on an enabled row gives true.
    return QDBusVariant(properties(id).value(name, defaults.value(name)));
}

const QVariantMap &DBusMenuExporter::defaultProperties()
{
    // The map is built once, on the first call, and is shared by every instance.
    static const QVariantMap defaults{
        {QStringLiteral("type"), QStringLiteral("standard")},
        {QStringLiteral("label"), QString()},
        {QStringLiteral("enabled"), true},
        {QStringLiteral("visible"), true},
        {QStringLiteral("icon-name"), QString()},
        {QStringLiteral("icon-data"), QByteArray()},
        {QStringLiteral("shortcut"), QVariant::fromValue(QList<QStringList>())},
        {QStringLiteral("toggle-type"), QString()},
        {QStringLiteral("toggle-state"), -1},
        {QStringLiteral("children-display"), QString()},
        {QStringLiteral("accessible-desc"), QString()},
        {QStringLiteral("disposition"), QStringLiteral("normal")},
    };
    return defaults;
}

bool DBusMenuExporter::refuse(QDBusError::ErrorType type, const QString &why) const
{
    // An error reply is sent only inside a D-Bus call. The function returns true in every case, so
    // callers can write `return refuse(...)`.
    if (calledFromDBus())
        sendErrorReply(type, why);
    return true;
}

bool DBusMenuExporter::refuseOversized(const DBusMenuIds &ids, const QStringList &propertyNames) const
{
    // tooLong is the flag DBusMenuIds carries when more than maxCount ids came in.
    if (ids.tooLong)
        return refuse(QDBusError::LimitsExceeded, QStringLiteral("more than %1 ids in one call").arg(DBusMenuIds::maxCount));
    if (propertyNames.size() > maxPropertyNames)
        return refuse(QDBusError::LimitsExceeded, QStringLiteral("more than %1 property names in one call").arg(maxPropertyNames));
    return false;
}

void DBusMenuExporter::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    // The "opened" event counts only for the menu itself; other events on id 0 are ignored.
    if (id == 0 && eventId == u"opened") {
        emit opened();
        return;
    }
    QAction *row = action(id);
    // Only "clicked" on a live, enabled, visible row goes on. The trigger is queued with the row
    // as context, so a row deleted before the timer fires is not triggered.
    if (!row || eventId != u"clicked" || !row->isEnabled() || !row->isVisible())
        return;
    // Out of the D-Bus call: a row may open a window or quit.
    QTimer::singleShot(0, row, &QAction::trigger);
}

bool DBusMenuExporter::AboutToShow(int)
{
    // The return value tells the host whether it must fetch the layout again.
    return false; // the layout the host has is current: changes are announced as they happen
}

QList<int> DBusMenuExporter::AboutToShowGroup(const DBusMenuIds &ids, QList<int> &idErrors)
{
    // idErrors is cleared first, so a refused call leaves it empty. The returned list of items
    // needing an update is always empty.
    idErrors.clear();
    if (refuseOversized(ids, {}))
        return {};
    for (const int id : ids.ids) {
        if (id != 0 && !action(id))
            idErrors << id;
    }
    return {};
}

void DBusMenuExporter::scheduleLayoutUpdate()
{
    // Changes are folded together: three rows changing in one pass raise the revision from 1 to 2
    // only once and emit a single LayoutUpdated(2, 0), where parent 0 means the whole menu.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        ++m_revision;
        emit LayoutUpdated(m_revision, 0);
    });
}
