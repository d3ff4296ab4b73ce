/*
 * Edits a CSV timeline through a working copy, with two smaller dialogs for a single bookmark and
 * a single data view. Adding, editing and deleting change only m_working; each change ends in
 * Refresh, which fills the lists again, drops the selections and sets the buttons. The chosen
 * source is kept apart in m_nSourceId. On OK, accept copies the working timeline over the real
 * one, and EditTimelineProperties then drops the chart's subscriptions, binds the chosen source
 * and places the data views.
 */
#include "dialogs/charts/dlgTimeline.h"

#include "charts/Chart.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "model/Subscriber.h"
#include "platform/UiServices.h"

#include "ui_dlgBookmark.h"
#include "ui_dlgTimeline.h"
#include "ui_dlgTimelineDataset.h"

#include <QListWidget>
#include <cstdlib>

namespace {

// The list filled with the names, each item carrying its node's id.
template <typename T> void FillNames(QListWidget* list, const CNodeList& nodes)
{
    // The id in UserRole is what the handlers use to find the node again, so the list holds no
    // pointers that a deletion could leave dangling.
    list->clear();
    for (const T* node : nodes.template Items<T>()) {
        auto* item = new QListWidgetItem(node->m_strName, list);
        item->setData(Qt::UserRole, node->id);
    }
}

// "Delete All" asks first; only Yes goes on.
bool Confirmed(const QString& text)
{
    return vx::MessageBox(text, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) == vx::IDYES;
}

// Gives 0 for no selection. An item can stay current after it is deselected, so being current is
// not enough and isSelected is asked too.
qint32 SelectedId(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace

// ---------------------------------------------------------------- bookmark

CdlgBookmark::CdlgBookmark(CChartCSVBookmark* bookmark, QWidget* parent, qint32 lastRow)
    : QDialog(parent), m_pBookmark(bookmark), m_ui(new Ui::dlgBookmark)
{
    m_ui->setupUi(this);
    // A null bookmark is accepted: the dialog then opens empty and OK writes nothing.
    if (m_pBookmark) {
        m_ui->c1001->setText(m_pBookmark->m_strName);
        m_strProposedName = m_pBookmark->m_strName;
    }
    // With the default lastRow of -1 the row stays hidden, and accept leaves the bookmark's row
    // alone.
    const bool chooseRow = m_pBookmark && lastRow >= 0;
    m_ui->rowLabel->setVisible(chooseRow);
    m_ui->row->setVisible(chooseRow);
    if (chooseRow) {
        // The range has to come before the value: a spin box stops at 99 by default and would cut
        // row 120 down to 99.
        m_ui->row->setRange(0, lastRow);
        m_ui->row->setValue(m_pBookmark->m_nRow);
    }
    // QDialog::accept is virtual, so OK runs the override below.
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgBookmark::~CdlgBookmark()
{
    delete m_ui;
}

// Writes straight into the bookmark passed in, which for the timeline dialog is a node of its
// working copy.
void CdlgBookmark::accept()
{
    if (m_pBookmark) {
        QString name = m_ui->c1001->text();
        // isVisibleTo tells whether the row was offered, even if the dialog itself is not on
        // screen; isVisible would be false then.
        if (m_ui->row->isVisibleTo(this)) {
            const qint32 row = m_ui->row->value();
            // the proposed "Marker n" follows the row chosen; a name typed stays
            if (name == m_strProposedName && row != m_pBookmark->m_nRow)
                name = QStringLiteral("Marker %1").arg(row);
            m_pBookmark->m_nRow = row;
        }
        m_pBookmark->m_strName = name;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- data view

CdlgTimelineDataset::CdlgTimelineDataset(CChartCSVDataSet* dataSet, QWidget* parent)
    : QDialog(parent), m_pDataSet(dataSet), m_ui(new Ui::dlgTimelineDataset)
{
    m_ui->setupUi(this);
    if (m_pDataSet) {
        // Colours are picked into this copy, so Cancel leaves the data view as it was.
        m_working.CopyFrom(*m_pDataSet);
        m_ui->c1001->setText(m_pDataSet->m_strName);
    }
    m_ui->column->setValue(m_working.m_nColumn);
    // In this dialog c1420 and c1421 are colour buttons; in the timeline dialog c1420 is the list
    // of data views.
    m_ui->c1420->SetColor(m_working.m_crLine);
    m_ui->c1421->SetColor(m_working.m_crBackground);
    connect(m_ui->c1420, &CColorButton::colorChosen, this, [this](COLORREF c) { m_working.m_crLine = c; });
    connect(m_ui->c1421, &CColorButton::colorChosen, this, [this](COLORREF c) { m_working.m_crBackground = c; });
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgTimelineDataset::~CdlgTimelineDataset()
{
    delete m_ui;
}

// Name and column are read from the controls only now, while the colours are already in m_working.
void CdlgTimelineDataset::accept()
{
    m_working.m_strName = m_ui->c1001->text();
    m_working.m_nColumn = m_ui->column->value();
    if (m_pDataSet) {
        // a view of another column reads its values again when the timeline binds
        if (m_working.m_nColumn != m_pDataSet->m_nColumn)
            m_pDataSet->m_values.clear();
        // The values are moved aside and put back around CopyFrom, so the view ends up with its
        // own values, not those of the working copy.
        std::vector<double> values = std::move(m_pDataSet->m_values);
        m_pDataSet->CopyFrom(m_working);
        m_pDataSet->m_values = std::move(values);
        m_pDataSet->Relayout();
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- timeline

CdlgTimeline::CdlgTimeline(CChartCSVTimeline* timeline, CDataSourceMgr& sources, QWidget* parent)
    : QDialog(parent), m_pTimeline(timeline), m_sources(sources), m_ui(new Ui::dlgTimeline)
{
    m_ui->setupUi(this);
    if (m_pTimeline) {
        // Kept outside m_working and written by accept on its own.
        m_nSourceId = m_pTimeline->m_nSourceId;
        // a copy: it neither registers with the source nor reads the file
        m_working.CopyFrom(*m_pTimeline);
    }
    // Runs before the connections are made; UpdateControls then sets the buttons for empty
    // selections.
    FillLists();
    UpdateControls();
    connect(m_ui->c405, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto* entry = static_cast<const CDataSourceVL*>(vx::ComboObject(m_ui->c405, index));
        // A row without a source object stands for no source, stored as id 0.
        m_nSourceId = entry ? entry->id : 0;
        UpdateControls();
    });
    connect(m_ui->c1419, &QListWidget::itemSelectionChanged, this, [this] {
        // The id is remembered rather than the item, since items are replaced each time the lists
        // are filled.
        m_nBookmarkId = SelectedId(m_ui->c1419);
        UpdateControls();
    });
    connect(m_ui->c1420, &QListWidget::itemSelectionChanged, this, [this] {
        m_nDataViewId = SelectedId(m_ui->c1420);
        UpdateControls();
    });
    connect(m_ui->c401, &QPushButton::clicked, this, &CdlgTimeline::AddBookmark);
    connect(m_ui->c422, &QPushButton::clicked, this, &CdlgTimeline::EditBookmark);
    connect(m_ui->c1119, &QPushButton::clicked, this, &CdlgTimeline::DeleteBookmark);
    connect(m_ui->c1120, &QPushButton::clicked, this, &CdlgTimeline::DeleteAllBookmarks);
    connect(m_ui->c402, &QPushButton::clicked, this, &CdlgTimeline::AddDataView);
    connect(m_ui->c423, &QPushButton::clicked, this, &CdlgTimeline::EditDataView);
    connect(m_ui->c1121, &QPushButton::clicked, this, &CdlgTimeline::DeleteDataView);
    connect(m_ui->c1122, &QPushButton::clicked, this, &CdlgTimeline::DeleteAllDataViews);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgTimeline::~CdlgTimeline()
{
    delete m_ui;
}

// Fills the source combo and both lists from m_nSourceId and m_working. Signals are blocked
// because clearing and filling would otherwise run the selection handlers halfway through.
void CdlgTimeline::FillLists()
{
    {
        const QSignalBlocker block(m_ui->c405);
        // Unblocked, the first row added would become current and its id would replace
        // m_nSourceId.
        vx::FillComboRows(m_ui->c405, m_sources.FillCSVSourceCombo(m_nSourceId));
    }
    const QSignalBlocker bookmarks(m_ui->c1419);
    const QSignalBlocker views(m_ui->c1420);
    FillNames<CChartCSVBookmark>(m_ui->c1419, m_working.m_bookmarks);
    FillNames<CChartCSVDataSet>(m_ui->c1420, m_working.m_datasets);
    // the selections are not restored
    m_nBookmarkId = 0;
    m_nDataViewId = 0;
}

// Call after each change to m_working: FillLists resets the selected ids with signals blocked, so
// no handler updates the buttons for it.
void CdlgTimeline::Refresh()
{
    FillLists();
    UpdateControls();
}

// "Delete All" depends on the working copy having entries; Edit and Delete depend on a selected
// id, where 0 means none.
void CdlgTimeline::UpdateControls()
{
    m_ui->c401->setEnabled(true);
    m_ui->c402->setEnabled(true);
    m_ui->c1120->setEnabled(!m_working.m_bookmarks.IsEmpty());
    m_ui->c422->setEnabled(m_nBookmarkId != 0);
    m_ui->c1119->setEnabled(m_nBookmarkId != 0);
    m_ui->c1122->setEnabled(!m_working.m_datasets.IsEmpty());
    m_ui->c423->setEnabled(m_nDataViewId != 0);
    m_ui->c1121->setEnabled(m_nDataViewId != 0);
}

namespace {

// The first row from `from` on (else before it) whose marker stands clear of every
// bookmark's name on the bar: bookmarks added at the same row were drawn over each
// other. The row itself when the bar's size or the file's rows are not known.
qint32 FreeBookmarkRow(const CNodeList& bookmarks, qint32 from, qint32 totalRows, qint32 barWidth)
{
    constexpr qint32 kNameWidth = 44;   // a name's box is 40 pixels wide
    // Also guards the divisions below by totalRows and barWidth.
    if (totalRows <= 0 || barWidth <= 0)
        return from;
    // Pixel offset of a row on the bar. The product is taken in 64 bits: row 5,000,000 on a bar of
    // 800 pixels gives 4,000,000,000, too much for a qint32.
    const auto xOf = [&](qint32 row) { return qint64(row) * barWidth / totalRows; };
    const auto clear = [&](qint32 row) {
        for (const CChartCSVBookmark* b : bookmarks.Items<CChartCSVBookmark>())
            if (std::abs(xOf(row) - xOf(b->m_nRow)) < kNameWidth)
                return false;
        return true;
    };
    // a step of about a pixel's rows
    const qint32 step = qMax<qint32>(1, totalRows / barWidth);
    // With those sizes and a bookmark at row 100 (pixel 50), a search from row 100 stops at row
    // 188: pixel 94 is the first one 44 away.
    for (qint32 row = qBound(0, from, totalRows - 1); row < totalRows; row += step)
        if (clear(row))
            return row;
    // Reached when nothing is clear up to the end. A bookmark at row 950 (pixel 475) blocks all
    // rows after it, so the search turns back and finds row 862 at pixel 431.
    for (qint32 row = qBound(0, from, totalRows - 1); row >= 0; row -= step)
        if (clear(row))
            return row;
    // The bar is full, so the new name will overlap another.
    return from;
}

} // namespace

void CdlgTimeline::AddBookmark()
{
    // a new bookmark marks the row the timeline stands at, or the nearest one after
    // it clear of the others; its row and name are asked for
    const qint32 current = m_pTimeline ? m_pTimeline->m_nCurrentRow : 0;
    // Row count and bar edges come from the real timeline, not the working copy. Without a
    // timeline they are 0, and FreeBookmarkRow returns the current row unchanged.
    const qint32 totalRows = m_pTimeline ? m_pTimeline->m_nTotalRows : 0;
    const qint32 barWidth = m_pTimeline ? m_pTimeline->m_nBarRight - m_pTimeline->m_nBarLeft : 0;
    const qint32 row = FreeBookmarkRow(m_working.m_bookmarks, current, totalRows, barWidth);
    CChartCSVBookmark* bookmark = m_working.AddBookmark(row, QStringLiteral("Marker %1").arg(row));
    if (!bookmark)
        return;
    // The highest row offered is the file's last, or the proposed row if that is larger: with the
    // row count unknown (0) and row 7, the range is 0 to 7.
    CdlgBookmark dialog(bookmark, this, qMax(0, qMax(totalRows - 1, row)));
    if (dialog.exec() != QDialog::Accepted)
        m_working.m_bookmarks.RemoveAndDelete(bookmark);
    m_working.LayoutBookmarks();
    Refresh();
}

void CdlgTimeline::EditBookmark()
{
    auto* bookmark = m_working.m_bookmarks.FindAs<CChartCSVBookmark>(m_nBookmarkId);
    if (!bookmark)
        return;
    // No lastRow is passed, so only the name can be edited; OK in that dialog has already written
    // it when Refresh runs.
    CdlgBookmark dialog(bookmark, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Refresh();
}

// Looked up by id; the pointer is not valid after RemoveAndDelete, and Refresh then resets the id
// as well.
void CdlgTimeline::DeleteBookmark()
{
    auto* bookmark = m_working.m_bookmarks.FindAs<CChartCSVBookmark>(m_nBookmarkId);
    if (!bookmark)
        return;
    m_working.m_bookmarks.RemoveAndDelete(bookmark);
    Refresh();
}

void CdlgTimeline::DeleteAllBookmarks()
{
    if (!Confirmed(QStringLiteral("Please confirm that you want to delete all bookmarks.")))
        return;
    m_working.m_bookmarks.DeleteAll();
    Refresh();
}

void CdlgTimeline::AddDataView()
{
    // the new view is asked for first and made only when confirmed
    CChartCSVDataSet proposal;
    // Numbered by the current count: with two views in the list, "Data View 3" is proposed.
    proposal.m_strName = QStringLiteral("Data View %1").arg(m_working.m_datasets.GetCount() + 1);
    proposal.m_nColumn = 1;
    CdlgTimelineDataset dialog(&proposal, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // AddDataSet takes only name and column, so the colours are carried over separately.
    if (CChartCSVDataSet* dataSet = m_working.AddDataSet(proposal.m_strName, proposal.m_nColumn)) {
        dataSet->m_crLine = proposal.m_crLine;
        dataSet->m_crBackground = proposal.m_crBackground;
    }
    Refresh();
}

// The dialog writes into the working copy's data view on OK, so Cancel in the timeline dialog
// still discards the edit.
void CdlgTimeline::EditDataView()
{
    auto* dataSet = m_working.m_datasets.FindAs<CChartCSVDataSet>(m_nDataViewId);
    if (!dataSet)
        return;
    CdlgTimelineDataset dialog(dataSet, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Refresh();
}

void CdlgTimeline::DeleteDataView()
{
    if (auto* dataSet = m_working.m_datasets.FindAs<CChartCSVDataSet>(m_nDataViewId))
        m_working.RemoveDataSet(dataSet);
    Refresh();
}

void CdlgTimeline::DeleteAllDataViews()
{
    // Asked even though only the working copy is emptied; the real timeline keeps its views until
    // OK.
    if (!Confirmed(QStringLiteral("Please confirm that you want to delete all data views.")))
        return;
    m_working.m_datasets.DeleteAll();
    Refresh();
}

void CdlgTimeline::accept()
{
    if (m_pTimeline) {
        m_pTimeline->CopyFrom(m_working);
        // Set after CopyFrom so that the source chosen in the combo stands, whatever id the
        // working copy holds.
        m_pTimeline->m_nSourceId = m_nSourceId;
    }
    QDialog::accept();
}

// False means the chart has no timeline or the dialog was cancelled, and the subscriptions are
// left alone.
bool EditTimelineProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    auto* timeline = chart.HelperAs<CChartCSVTimeline>();
    if (!timeline)
        return false;
    CdlgTimeline dialog(timeline, core.m_dataSourceMgr, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The old subscriptions go before the new binding; in the reverse order this call would also
    // hit any that the binding makes. It runs even when the source stays the same, so the timeline
    // is bound afresh on each OK.
    core.m_dataSourceMgr.UnsubscribeConsumer(&chart, SUBSCRIBER_CHART);
    timeline->BindSource(dialog.SourceId());
    // the copy's strips were never laid out under the bar
    timeline->PlaceDataSets();
    return true;
}
