#pragma once
// The ribbon description: categories, panels, elements, command ids, labels, icons,
// accelerators and the context menus, read from a data file (resources/ribbon.json).
// An element shown in a second place is written there as a reference to its id and
// comes out of the loader as a copy marked m_bRepeat, with its own label when given.

#include <QList>
#include <QString>
#include <QStringList>

struct RibbonElement
{
    enum Type { Button, Check, Radio, Colour, Gallery, Edit, Combo, FontCombo, Label };
    Type m_type = Button;
    int m_nID = 0;            // 0 for a plain label
    QString m_strName;        // the command's symbol, ID_BUTTON_...
    QString m_strLabel;
    QString m_strTooltip;
    QString m_strIcon;        // resource path below :/vistrel/
    bool m_bLarge = false;
    bool m_bCheckable = false;
    bool m_bEditable = true;  // font combos
    bool m_bRepeat = false;   // a second place of an element defined elsewhere
    int m_nMin = 0;
    int m_nMax = 0;
    bool m_bHasInitial = false;
    int m_nInitial = 0;
    QStringList m_items;      // combo items
};

struct RibbonPanel
{
    QString m_strName;
    QList<RibbonElement> m_elements;
};

struct RibbonCategory
{
    QString m_strName;
    int m_nContext = 0;       // contextual categories carry their context id
    QList<RibbonPanel> m_panels;
};

struct RibbonCommand
{
    int m_nID = 0;
    QString m_strName;
    QString m_strLabel;
};

struct RibbonAccelerator
{
    QString m_strKeys;        // portable key text, "Ctrl+C"
    int m_nID = 0;
};

struct RibbonMenuItem
{
    int m_nID = 0;
    QString m_strLabel;
};

struct RibbonMenu
{
    int m_nID = 0;
    QString m_strName;
    QList<RibbonMenuItem> m_items;
};

class CRibbonDescription
{
public:
    static constexpr const char* kResourcePath = ":/vistrel/ribbon.json";

    // False with a message when the file is missing or malformed; a malformed file
    // leaves an empty description.
    bool Load(const QString& path, QString* error = nullptr);

    // Every element defined (not repeated), in order of the file.
    QList<const RibbonElement*> Definitions() const;
    const RibbonElement* FindDefinition(int id) const;
    // Every command id the ribbon, the plain commands and the accelerators name.
    QList<int> CommandIds() const;

    QList<RibbonCategory> m_categories;
    QList<RibbonCommand> m_commands;     // commands without a ribbon element
    QList<RibbonAccelerator> m_accelerators;
    QList<RibbonMenu> m_menus;
};
