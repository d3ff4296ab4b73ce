/*
 * Reads the ribbon's JSON description into categories, panels and elements, plus plain commands,
 * accelerators and context menus. Loading takes two passes over the elements: the first reads
 * definitions and leaves an empty slot for each reference, the second fills the slots with copies
 * of the defined elements. A failure empties the whole description. The lookups afterwards walk
 * the loaded tree and skip the copies, so a command counts once however many places show it.
 */
#include "workspace/RibbonDescription.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The match is exact and case-sensitive. Unknown or missing text sets known to false and returns
// Button, so the caller must test the flag before using the type.
RibbonElement::Type TypeOf(const QString& text, bool* known)
{
    static const QHash<QString, RibbonElement::Type> types = {
        {QStringLiteral("button"), RibbonElement::Button},   {QStringLiteral("check"), RibbonElement::Check},
        {QStringLiteral("radio"), RibbonElement::Radio},     {QStringLiteral("colour"), RibbonElement::Colour},
        {QStringLiteral("gallery"), RibbonElement::Gallery}, {QStringLiteral("edit"), RibbonElement::Edit},
        {QStringLiteral("combo"), RibbonElement::Combo},     {QStringLiteral("fontcombo"), RibbonElement::FontCombo},
        {QStringLiteral("label"), RibbonElement::Label}};
    *known = types.contains(text);
    return types.value(text, RibbonElement::Button);
}

// Missing keys fall back to 0, an empty string or false, apart from the defaults given below. Only
// the type is validated, through ok.
RibbonElement ReadElement(const QJsonObject& o, bool* ok)
{
    RibbonElement e;
    e.m_type = TypeOf(o.value(QStringLiteral("type")).toString(), ok);
    e.m_nID = o.value(QStringLiteral("id")).toInt();
    e.m_strName = o.value(QStringLiteral("name")).toString();
    e.m_strLabel = o.value(QStringLiteral("label")).toString();
    e.m_strTooltip = o.value(QStringLiteral("tooltip")).toString();
    e.m_strIcon = o.value(QStringLiteral("icon")).toString();
    e.m_bLarge = o.value(QStringLiteral("size")).toString() == QLatin1String("large");
    // Check and radio elements are checkable unless the description says otherwise; other types
    // must ask for it.
    e.m_bCheckable = o.value(QStringLiteral("checkable")).toBool(e.m_type == RibbonElement::Check
                                                                 || e.m_type == RibbonElement::Radio);
    e.m_bEditable = o.value(QStringLiteral("editable")).toBool(true);
    e.m_nMin = o.value(QStringLiteral("min")).toInt();
    e.m_nMax = o.value(QStringLiteral("max")).toInt();
    // Kept apart from the value, so that an initial value of 0 differs from none.
    e.m_bHasInitial = o.contains(QStringLiteral("initial"));
    e.m_nInitial = o.value(QStringLiteral("initial")).toInt();
    for (const QJsonValue& item : o.value(QStringLiteral("items")).toArray())
        e.m_items << item.toString();
    return e;
}

} // namespace

// Any earlier content is dropped first, even if the load then fails. The error text is written
// only on failure and may be null.
bool CRibbonDescription::Load(const QString& path, QString* error)
{
    *this = CRibbonDescription();
    // Resetting here keeps a half-read tree from being seen after an error found midway.
    const auto fail = [this, error](const QString& why) {
        *this = CRibbonDescription();
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(path));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A parse failure gives a null document, so this one test covers broken JSON and a top level
    // that is not an object.
    if (!doc.isObject())
        return fail(QStringLiteral("%1: %2").arg(path, parseError.errorString()));
    const QJsonObject root = doc.object();

    QHash<int, RibbonElement> defined;
    struct PendingRef
    {
        // Positions rather than pointers, because the lists are still growing and may move their
        // elements.
        int category, panel, index;
        QJsonObject ref;
    };
    QList<PendingRef> refs;
    for (const QJsonValue& c : root.value(QStringLiteral("categories")).toArray()) {
        RibbonCategory category;
        category.m_strName = c[QStringLiteral("name")].toString();
        category.m_nContext = c[QStringLiteral("context")].toInt();
        for (const QJsonValue& p : c[QStringLiteral("panels")].toArray()) {
            RibbonPanel panel;
            panel.m_strName = p[QStringLiteral("name")].toString();
            for (const QJsonValue& v : p[QStringLiteral("elements")].toArray()) {
                const QJsonObject o = v.toObject();
                if (o.contains(QStringLiteral("ref"))) {
                    // The current sizes are the positions these items are about to take: a
                    // reference that comes third in the second panel of the first category is
                    // stored as 0, 1, 2.
                    refs.append({int(m_categories.size()), int(category.m_panels.size()), int(panel.m_elements.size()), o});
                    // The empty slot keeps the order and the positions of the elements after it.
                    panel.m_elements.append(RibbonElement());
                    continue;
                }
                bool known = false;
                RibbonElement e = ReadElement(o, &known);
                if (!known)
                    return fail(QStringLiteral("unknown element type in panel \"%1\"").arg(panel.m_strName));
                // An id has one definition, and further places must use a reference. Id 0 means no
                // command, so it may repeat and cannot be referenced.
                if (e.m_nID != 0 && defined.contains(e.m_nID))
                    return fail(QStringLiteral("command %1 is defined twice").arg(e.m_nID));
                if (e.m_nID != 0)
                    defined.insert(e.m_nID, e);
                panel.m_elements.append(e);
            }
            category.m_panels.append(panel);
        }
        m_categories.append(category);
    }
    // references may name an element defined later in the file
    for (const PendingRef& r : refs) {
        const int id = r.ref[QStringLiteral("ref")].toInt();
        if (!defined.contains(id))
            return fail(QStringLiteral("reference to undefined command %1").arg(id));
        // Only definitions are in the table, so a reference never resolves to another reference.
        // The copy may change the label and the size; everything else comes from the definition.
        RibbonElement copy = defined.value(id);
        copy.m_bRepeat = true;
        if (r.ref.contains(QStringLiteral("label")))
            copy.m_strLabel = r.ref[QStringLiteral("label")].toString();
        if (r.ref.contains(QStringLiteral("size")))
            copy.m_bLarge = r.ref[QStringLiteral("size")].toString() == QLatin1String("large");
        m_categories[r.category].m_panels[r.panel].m_elements[r.index] = copy;
    }

    // The three lists below are optional: a missing one reads as an empty array.
    for (const QJsonValue& v : root.value(QStringLiteral("commands")).toArray())
        m_commands.append({v[QStringLiteral("id")].toInt(), v[QStringLiteral("name")].toString(),
                           v[QStringLiteral("label")].toString()});
    for (const QJsonValue& v : root.value(QStringLiteral("accelerators")).toArray())
        m_accelerators.append({v[QStringLiteral("keys")].toString(), v[QStringLiteral("id")].toInt()});
    for (const QJsonValue& v : root.value(QStringLiteral("menus")).toArray()) {
        RibbonMenu menu;
        menu.m_nID = v[QStringLiteral("id")].toInt();
        menu.m_strName = v[QStringLiteral("name")].toString();
        for (const QJsonValue& item : v[QStringLiteral("items")].toArray())
            menu.m_items.append({item[QStringLiteral("id")].toInt(), item[QStringLiteral("label")].toString()});
        m_menus.append(menu);
    }
    return true;
}

// The pointers lead into this object's own lists, so they must not be kept across another Load.
// Elements with id 0, such as labels without a command, are left out.
QList<const RibbonElement*> CRibbonDescription::Definitions() const
{
    QList<const RibbonElement*> out;
    for (const RibbonCategory& c : m_categories)
        for (const RibbonPanel& p : c.m_panels)
            for (const RibbonElement& e : p.m_elements)
                if (!e.m_bRepeat && e.m_nID != 0)
                    out.append(&e);
    return out;
}

// Builds the definition list on every call and searches it in order. Id 0, a plain command's id or
// an unknown id gives null.
const RibbonElement* CRibbonDescription::FindDefinition(int id) const
{
    for (const RibbonElement* e : Definitions())
        if (e->m_nID == id)
            return e;
    return nullptr;
}

// Ribbon elements come first, in the order of the description, followed by the plain commands.
QList<int> CRibbonDescription::CommandIds() const
{
    QList<int> ids;
    for (const RibbonElement* e : Definitions())
        ids.append(e->m_nID);
    for (const RibbonCommand& c : m_commands)
        ids.append(c.m_nID);
    return ids;
}
