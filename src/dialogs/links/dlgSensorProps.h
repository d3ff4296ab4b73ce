#pragma once
// "Sensor Input Properties" (a sensor template's name, ID text, description and
// element list) and "Sensor Item" (one element's name, description and range).
// Both work on copies: a template changes only when OK is pressed, so Cancel also
// undoes the elements added, edited or deleted while the dialog was open.

#include "model/UDPSourceSensorItem.h"

#include <QDialog>
#include <vector>

class CDataSourceVL;
class CMainFrameCore;

namespace Ui {
class dlgSensorProps;
class dlgSensorSubItem;
} // namespace Ui

class CdlgSensorSubItem : public QDialog
{
    Q_OBJECT
public:
    // The element is the caller's working copy; OK writes name, description, min and max.
    explicit CdlgSensorSubItem(CUDPSourceSensorItemElement& element, QWidget* parent = nullptr);
    ~CdlgSensorSubItem() override;

public Q_SLOTS:
    void accept() override;

private:
    CUDPSourceSensorItemElement& m_element;
    Ui::dlgSensorSubItem* m_ui;
};

class CdlgSensorProps : public QDialog
{
    Q_OBJECT
public:
    // item: the template to edit, written on OK; null for a new template, which the
    // caller makes after OK (CMainFrameCore::AddSensorToSource) and fills with ApplyTo.
    // entry: the template's source; when it matches templates by external id, OK
    // also sets the external id from the ID text. May be null.
    CdlgSensorProps(CUDPSourceSensorItem* item, CDataSourceVL* entry, QWidget* parent = nullptr);
    ~CdlgSensorProps() override;

    // Writes the accepted texts and elements into the template, under the model lock.
    void ApplyTo(CUDPSourceSensorItem& item) const;

    QString Name() const { return m_strName; }
    QString IdText() const { return m_strIdText; }
    QString Description() const { return m_strDescription; }
    int ElementCount() const { return int(m_elements.size()); }
    const CUDPSourceSensorItemElement& ElementAt(int i) const { return m_elements[size_t(i)]; }

    // A row of the element list: "[%d] %s (%0.1f - %0.1f)", or "[%d] no name".
    static QString ElementRow(int index, const CUDPSourceSensorItemElement& element);

public Q_SLOTS:
    void accept() override;

private:
    void FillElementList();
    void AddElement();
    void EditElement();
    void DeleteElement();
    // Whether a window, chart or component takes values from element `index` of the edited template.
    bool IsSubscribed(int index) const;

    CUDPSourceSensorItem* m_pItem;
    CDataSourceVL* m_pEntry;
    std::vector<CUDPSourceSensorItemElement> m_elements;   // the working copy
    QString m_strName;
    QString m_strIdText;
    QString m_strDescription;
    Ui::dlgSensorProps* m_ui;
};

// "Add..." of a chooser: a new template of the entry's source, edited in "Sensor Input
// Properties" and added on OK (CMainFrameCore::AddSensorToSource). Null when cancelled
// or without a source.
CUDPSourceSensorItem* AddSensorThroughDialog(CMainFrameCore& frame, CDataSourceVL* entry, QWidget* parent);
// A new element of the template, "val%d" edited in "Sensor Item" and added on OK
// (CMainFrameCore::AddSensorElement). Null when cancelled or when the template is full.
CUDPSourceSensorItemElement* AddElementThroughDialog(CMainFrameCore& frame, CUDPSourceSensorItem* item,
                                                     QWidget* parent);
