/*
 * Edits a sensor template and its data elements through two dialogs, and adds new ones through two
 * functions built on them. The template dialog works on copies of the elements; its accept writes
 * them to the template through ApplyTo if one was given. For a new template there is none yet, so
 * AddSensorThroughDialog creates it after OK and then calls ApplyTo itself. The element dialog
 * writes straight into the element it was given, which is why its callers hand it a working copy.
 */
#include "dialogs/links/dlgSensorProps.h"

#include "document/LifecycleSettings.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgSensorProps.h"
#include "ui_dlgSensorSubItem.h"

namespace {

// Copies through CopyElement, so that one function decides which fields of an element are carried
// over.
CUDPSourceSensorItemElement CopyOf(const CUDPSourceSensorItemElement& from)
{
    CUDPSourceSensorItemElement copy;
    CUDPSourceSensorItem::CopyElement(from, copy);
    return copy;
}

} // namespace

// ---------------------------------------------------------------- element

CdlgSensorSubItem::CdlgSensorSubItem(CUDPSourceSensorItemElement& element, QWidget* parent)
    : QDialog(parent), m_element(element), m_ui(new Ui::dlgSensorSubItem)
{
    m_ui->setupUi(this);
    m_ui->c1001->setText(m_element.m_strName);
    m_ui->c1048->setPlainText(m_element.m_strDescription);
    m_ui->c1118->setText(vx::Format("%0.1f", m_element.m_dMin));
    m_ui->c1035->setText(vx::Format("%0.1f", m_element.m_dMax));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgSensorSubItem::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgSensorSubItem::~CdlgSensorSubItem()
{
    delete m_ui;
}

void CdlgSensorSubItem::accept()
{
    // the range is the leading number of each text, as typed; a min above max stays
    m_element.m_strName = m_ui->c1001->text();
    m_element.m_strDescription = m_ui->c1048->toPlainText();
    m_element.m_dMin = vx::ToDouble(m_ui->c1118->text());
    m_element.m_dMax = vx::ToDouble(m_ui->c1035->text());
    QDialog::accept();
}

// ---------------------------------------------------------------- template

CdlgSensorProps::CdlgSensorProps(CUDPSourceSensorItem* item, CDataSourceVL* entry, QWidget* parent)
    : QDialog(parent), m_pItem(item), m_pEntry(entry), m_ui(new Ui::dlgSensorProps)
{
    m_ui->setupUi(this);
    if (m_pItem) {
        m_strName = m_pItem->m_strName;
        m_strIdText = m_pItem->m_strExtName;
        m_strDescription = m_pItem->m_strDescription;
        // The stored count is limited to 0..kMaxElements before it is used to index the template's
        // elements.
        const int count = qBound(0, int(m_pItem->m_nElementCount), CUDPSourceSensorItem::kMaxElements);
        for (int i = 0; i < count; ++i)
            m_elements.push_back(CopyOf(*m_pItem->Element(i)));
    }
    m_ui->c424->setText(m_strName);
    m_ui->c1136->setText(m_strIdText);
    m_ui->c1015->setPlainText(m_strDescription);
    FillElementList();
    connect(m_ui->c401, &QPushButton::clicked, this, &CdlgSensorProps::AddElement);
    connect(m_ui->c422, &QPushButton::clicked, this, &CdlgSensorProps::EditElement);
    connect(m_ui->c423, &QPushButton::clicked, this, &CdlgSensorProps::DeleteElement);
    connect(m_ui->c1210, &QPushButton::clicked, this, [] { vx::OpenHelpPage(QStringLiteral("vl_help_add_sensor")); });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgSensorProps::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgSensorProps::~CdlgSensorProps()
{
    delete m_ui;
}

// Text of one list row, such as "[0] val0 (0.0 - 100.0)", or "[2] no name" for an element without
// a name, whose range is then left out.
QString CdlgSensorProps::ElementRow(int index, const CUDPSourceSensorItemElement& element)
{
    if (element.m_strName.isEmpty())
        return vx::Format("[%d] no name", index);
    return vx::Format("[%d] %s (%0.1f - %0.1f)", index, element.m_strName.toUtf8().constData(), element.m_dMin,
                      element.m_dMax);
}

// Rebuilds the list and renumbers the elements, so that vector index, element number, list
// position and row data agree. It has to run after every change to m_elements, as EditElement and
// DeleteElement take the index from the row data.
void CdlgSensorProps::FillElementList()
{
    m_ui->c420->clear();
    for (int i = 0; i < ElementCount(); ++i) {
        m_elements[size_t(i)].m_nNumber = i;
        m_elements[size_t(i)].m_nListPosition = i;
        auto* row = new QListWidgetItem(ElementRow(i, m_elements[size_t(i)]), m_ui->c420);
        row->setData(Qt::UserRole, i);
    }
}

void CdlgSensorProps::AddElement()
{
    if (ElementCount() >= CUDPSourceSensorItem::kMaxElements)
        return;
    CUDPSourceSensorItemElement working;
    // Numbers start at 0, so the present count is the next free number: with three elements the
    // new one is number 3 and is called "val3".
    working.m_nNumber = ElementCount();
    working.m_strName = vx::Format("val%d", ElementCount());
    CdlgSensorSubItem dialog(working, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_elements.push_back(CopyOf(working));
    FillElementList();
    m_ui->c420->setCurrentRow(ElementCount() - 1);
}

void CdlgSensorProps::EditElement()
{
    const QListWidgetItem* row = m_ui->c420->currentItem();
    if (!row || !row->data(Qt::UserRole).isValid())
        return;
    const int index = row->data(Qt::UserRole).toInt();
    if (index < 0 || index >= ElementCount())
        return;
    // The element dialog writes into what it is given, so it gets a copy and the list entry
    // changes only after OK.
    CUDPSourceSensorItemElement working = CopyOf(m_elements[size_t(index)]);
    CdlgSensorSubItem dialog(working, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CUDPSourceSensorItem::CopyElement(working, m_elements[size_t(index)]);
    FillElementList();
    // Refilling the list dropped the selection; the row is the index, so it can be set again
    // directly.
    m_ui->c420->setCurrentRow(index);
}

// Tells whether a subscriber takes the values of this element. A template not yet created has no
// subscribers. The lock covers only the walk over the subscriber list and is released on return,
// before DeleteElement opens its message box.
bool CdlgSensorProps::IsSubscribed(int index) const
{
    if (!m_pItem)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    for (const CSubscriber* s : m_pItem->m_subscribers.Items<CSubscriber>())
        if (s->m_nElement == index)
            return true;
    return false;
}

void CdlgSensorProps::DeleteElement()
{
    // Only the last element goes, and only while nothing takes its values: the
    // others keep their numbers, and no subscriber is left past the element count.
    const QListWidgetItem* row = m_ui->c420->currentItem();
    if (!row || !row->data(Qt::UserRole).isValid())
        return;
    const int index = row->data(Qt::UserRole).toInt();
    // With four elements only index 3 passes. Removing an earlier one would shift the numbers by
    // which subscribers name their element.
    if (index != ElementCount() - 1) {
        vx::MessageBox(QStringLiteral("Only the last data element of a sensor can be deleted."),
                       vx::MB_OK | vx::MB_ICONINFORMATION);
        return;
    }
    if (IsSubscribed(index)) {
        vx::MessageBox(QStringLiteral("The data element \"%1\" is in use by a gauge, chart or component and cannot "
                                      "be deleted.").arg(m_elements[size_t(index)].m_strName),
                       vx::MB_OK | vx::MB_ICONINFORMATION);
        return;
    }
    m_elements.pop_back();
    FillElementList();
}

// Writes the dialog's values into a template under the model lock, so that others using the lock
// don't meet a half-changed one. It serves both an existing template, from accept, and a freshly
// created one, from AddSensorThroughDialog.
void CdlgSensorProps::ApplyTo(CUDPSourceSensorItem& item) const
{
    const CDataSourceBase* source = m_pEntry ? m_pEntry->Source() : nullptr;
    vx::ModelLocker lock(vx::ModelLock());
    item.m_strName = m_strName;
    item.m_strDescription = m_strDescription;
    item.m_strExtName = m_strIdText;
    // The typed id also becomes the numeric external id, but only for sources that use that number
    // as their key; otherwise the number stays untouched.
    if (source && source->m_bKeyIsExternalId)
        item.m_nExternalId = vx::ToInt(m_strIdText);
    const int count = qMin(ElementCount(), int(CUDPSourceSensorItem::kMaxElements));
    // the elements past the new count were deleted here; the earlier ones are
    // written in place, their slots (and the windows holding them) unchanged
    item.m_nElementCount = qMin<qint32>(item.m_nElementCount, count);
    for (int i = 0; i < count; ++i) {
        // Slots below the template's count are overwritten and the rest are added. With 2 elements
        // in the template and 4 in the dialog, 0 and 1 are written in place and 2 and 3 are
        // created first. If 5 became 4, the count is already 4 here and nothing is added.
        CUDPSourceSensorItemElement* element =
            i < item.m_nElementCount ? item.Element(i) : item.AddElement(i, m_elements[size_t(i)].m_strName);
        // AddElement may give no element; that entry is then skipped.
        if (element)
            CUDPSourceSensorItem::CopyElement(m_elements[size_t(i)], *element);
    }
}

void CdlgSensorProps::accept()
{
    m_strName = m_ui->c424->text();
    m_strIdText = m_ui->c1136->text();
    m_strDescription = m_ui->c1015->toPlainText();
    // Without a template the values just stay in the dialog, where the caller can still fetch them
    // through ApplyTo after exec returns.
    if (m_pItem)
        ApplyTo(*m_pItem);
    QDialog::accept();
}

// ---------------------------------------------------------------- adding from a chooser

CUDPSourceSensorItem* AddSensorThroughDialog(CMainFrameCore& frame, CDataSourceVL* entry, QWidget* parent)
{
    if (!entry || !entry->Source())
        return nullptr;
    // The null item puts the dialog in its adding mode: empty fields, no elements, and an accept
    // that writes nothing to the model.
    CdlgSensorProps dialog(nullptr, entry, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The template is created only after OK, so Cancel leaves the source unchanged. It starts with
    // default settings, and ApplyTo then fills in names and elements.
    CUDPSourceSensorItem* item = frame.AddSensorToSource(entry, SensorSettings{});
    if (!item)
        return nullptr;
    dialog.ApplyTo(*item);
    // the pane and the tree showed the template before the dialog's names reached it
    if (frame.ShownSource() == entry)
        frame.ShowSource(entry);
    frame.Hooks().RefreshTree();
    return item;
}

CUDPSourceSensorItemElement* AddElementThroughDialog(CMainFrameCore& frame, CUDPSourceSensorItem* item,
                                                     QWidget* parent)
{
    // A full template is turned away before the dialog opens, so the user doesn't fill in an
    // element that can't be added.
    if (!item || item->m_nElementCount >= CUDPSourceSensorItem::kMaxElements)
        return nullptr;
    CUDPSourceSensorItemElement edited;
    edited.m_strName = vx::Format("val%d", item->m_nElementCount);
    CdlgSensorSubItem dialog(edited, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    SensorElementSettings settings;
    settings.name = edited.m_strName;
    settings.description = edited.m_strDescription;
    settings.minimum = edited.m_dMin;
    settings.maximum = edited.m_dMax;
    // The element dialog doesn't edit the two scale steps, so these are the values a new element
    // starts with.
    settings.scaleStep1 = edited.m_dScaleStep1;
    settings.scaleStep2 = edited.m_dScaleStep2;
    return frame.AddSensorElement(item, settings);
}
