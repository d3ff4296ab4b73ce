#pragma once
// The main frame's ribbon bar, built from the ribbon description: a tab per
// category, panels of large and small elements, and one action per command id
// that every place of the element shares. Any use of an element (click, Enter in an
// edit, a colour or gallery pick, a combo choice, an accelerator) emits
// commandTriggered; the frame routes it. UpdateStates sets what each element shows.

#include "workspace/RibbonDescription.h"

#include <QHash>
#include <QWidget>

class CCmdUI;
class CCommandRegistry;
class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;

class CMyRibbonBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kControlId = 59398;

    explicit CMyRibbonBar(QWidget* parent = nullptr);

    // Builds the ribbon; a missing or malformed description leaves it empty.
    bool LoadFromResource(const QString& path = QString::fromLatin1(CRibbonDescription::kResourcePath));
    const CRibbonDescription& Description() const { return m_description; }

    // The control of an element (its first place), or null: a QToolButton, QCheckBox,
    // CRibbonColorButton, CRibbonGallery, CRibbonNumberEdit, QComboBox or QFontComboBox.
    QWidget* FindByID(int id) const;
    template <typename T> T* FindByIDAs(int id) const { return qobject_cast<T*>(FindByID(id)); }
    QList<QWidget*> Elements(int id) const { return m_elements.value(id); }
    // The command's action (ribbon elements, plain commands and accelerators); null when unknown.
    QAction* Action(int id) const { return m_actions.value(id); }
    QList<int> CommandIds() const { return m_actions.keys(); }

    int CategoryCount() const;
    QString CategoryName(int index) const;
    int ActiveCategory() const;
    // False (nothing changes) for an index with no category.
    bool SetActiveCategory(int index);
    bool IsCategoryVisible(int index) const;
    void ShowContextCategories(int context);
    void HideAllContextCategories();
    // The ids of the elements a category shows.
    QList<int> CategoryIds(int index) const;

    // Enabled and check states from the registry: the active category's elements and
    // the plain commands, or every element.
    void UpdateStates(const CCommandRegistry& registry, bool everything = false);

    // A context menu of the description (319, 388, 442, ...): its items run their
    // commands through commandTriggered and show the registry's states when opened.
    // Null for an unknown menu id.
    QMenu* CreateContextMenu(int menuId, const CCommandRegistry& registry, QWidget* parent) const;

    // The ribbon's own colours for the application look: light unless one of these.
    enum Look { LookLight, LookBlue, LookBlack, LookSilver };
    void SetLook(Look look);
    Look CurrentLook() const { return m_look; }
    void SetWindows7Look(bool on) { m_bWindows7Look = on; }
    bool IsWindows7Look() const { return m_bWindows7Look; }

Q_SIGNALS:
    void commandTriggered(int id);
    void activeCategoryChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* MakeAction(const RibbonElement& e);
    QWidget* MakeElement(const RibbonElement& e, QWidget* parent, QWidget** outer);
    QWidget* MakePanel(const RibbonPanel& panel, int category, QWidget* parent);
    void Place(int id, QWidget* control, QWidget* outer);
    void ApplyState(int id, const CCmdUI& ui);
    // Folds the panels of each category that the ribbon's width cannot hold.
    void FitPages();

    CRibbonDescription m_description;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QHash<int, QAction*> m_actions;
    QHash<int, QList<QWidget*>> m_elements;   // the controls, first place first
    QHash<QWidget*, QWidget*> m_outer;        // control -> the widget enabled with it
    QList<QList<int>> m_categoryIds;
    bool m_bWindows7Look = false;
    Look m_look = LookLight;
};
