/*
 * Defines one command through a chain of pages, writing most edits straight into the command
 * object given to SetCommand. Connect methods, run once while the pages are built, install the
 * handlers that write the command. Refresh methods go the other way and copy the command into the
 * widgets, also enabling or disabling them. ShowPage refreshes the page it opens, and edits end in
 * Redraw, whose paint composes the message again and draws it. SetCommand has to come before the
 * user can touch a control, because the edit handlers use the command pointer without a check.
 */
#include "dialogs/links/wizCommandBuilder.h"

#include "links/DataTargetMgr.h"
#include "dialogs/links/dlgCommandElement.h"
#include "model/UDPTargetCommand.h"
#include "platform/UiServices.h"

#include "ui_CommandEndPage.h"
#include "ui_CommandExtIdPage.h"
#include "ui_CommandIntroPage.h"
#include "ui_CommandPrefixPage.h"
#include "ui_CommandSeqNumPage.h"
#include "ui_CommandStructurePage.h"
#include "ui_CommandValuesPage.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace {

const char* const kCaptions[CWizCommandBuilder::PAGE_COUNT] = {
    "Command Builder - Name and Description", "Command Builder - Structure of Message",
    "Command Builder - Prefix / Prologue",    "Command Builder - External Name / ID",
    "Command Builder - Sequence Number",      "Command Builder - Data Values",
    "Command Builder - Finish",
};

// 24 for the caption band plus 60 for the message box gives a fixed height of 84 pixels.
constexpr int kPreviewHeight = CWizCommandBuilder::kBandHeight + CWizCommandBuilder::kBoxHeight;
constexpr int kInset = 4;
constexpr int kValueBytes = 4;   // a highlighted value covers its float

// Paints the wizard's preview, with the value page's highlight when a value is selected.
class CommandPreview : public QWidget
{
public:
    CommandPreview(CWizCommandBuilder* wizard, QWidget* parent) : QWidget(parent), m_pWizard(wizard)
    {
        setObjectName(QStringLiteral("preview"));
        setFixedHeight(kPreviewHeight);
    }

    // Highlight range in bytes of the composed message; a start of -1 means no highlight.
    // RefreshPage resets the start and OnValueSelected sets both.
    int m_nHighlightStart = -1;
    int m_nHighlightLength = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_pWizard->DrawPreview(painter, width(), m_nHighlightStart, m_nHighlightLength);
    }

private:
    CWizCommandBuilder* m_pWizard;
};

// Radio buttons on one page that belong to different questions need groups of their own.
void Group(QObject* owner, std::initializer_list<QAbstractButton*> buttons)
{
    // A QButtonGroup is exclusive by default, so checking one button clears only the others passed
    // in the same call. The owner deletes the group.
    auto* group = new QButtonGroup(owner);
    for (QAbstractButton* button : buttons)
        group->addButton(button);
}

// Builds one page and appends its widget to the list, so the order of the calls fixes the page
// order. The widget belongs to the wizard, but the returned form object has no owner and must be
// deleted by the caller.
template <typename UiPage> UiPage* MakePage(CWizCommandBuilder* wizard, QList<QWidget*>& pages)
{
    auto* ui = new UiPage;
    auto* page = new QWidget(wizard);
    ui->setupUi(page);
    pages << page;
    return ui;
}

// The byte as the table's character row shows it: control bytes stay blank.
QString ByteChar(quint8 byte)
{
    // Bytes are read as Latin-1: 0x41 gives "A" and 0xE9 gives "é", while 0x0A, 0x7F and 0x9F give
    // an empty string.
    return byte < 0x20 || (byte >= 0x7F && byte < 0xA0) ? QString() : QString(QChar(char16_t(byte)));
}

} // namespace

QString CWizCommandBuilder::PageCaption(int page)
{
    return page >= 0 && page < PAGE_COUNT ? QString::fromLatin1(kCaptions[page]) : QString();
}

// Builds the pages but shows none; SetCommand does that. The start page is clamped and stored
// one-based, so a firstPage of 9 becomes index 6 and m_nPage 7. The cast of the layout requires
// the frame to use a QVBoxLayout.
CWizCommandBuilder::CWizCommandBuilder(const QString& caption, QWidget* parent, int firstPage)
    : CWizardFrame(caption, QStringList(), parent)
{
    // the preview takes the place of the frame's heading
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->setContentsMargins(0, 0, 0, 12);
    m_pPreview = new CommandPreview(this, this);
    box->insertWidget(0, m_pPreview);
    BuildPages();
    resize(560, 520);
    m_nPage = qBound(0, firstPage, PAGE_COUNT - 1) + 1;
}

// The form objects only hold pointers to widgets, so deleting them leaves the pages alone; those
// go later as children of the wizard. This has to stand where the form classes are complete, since
// the header only declares them.
CWizCommandBuilder::~CWizCommandBuilder()
{
    delete m_intro;
    delete m_structure;
    delete m_prefix;
    delete m_extId;
    delete m_sequence;
    delete m_values;
    delete m_end;
}

void CWizCommandBuilder::BuildPages()
{
    QList<QWidget*> pages;
    m_intro = MakePage<Ui::CommandIntroPage>(this, pages);
    m_structure = MakePage<Ui::CommandStructurePage>(this, pages);
    m_prefix = MakePage<Ui::CommandPrefixPage>(this, pages);
    m_extId = MakePage<Ui::CommandExtIdPage>(this, pages);
    m_sequence = MakePage<Ui::CommandSeqNumPage>(this, pages);
    m_values = MakePage<Ui::CommandValuesPage>(this, pages);
    m_end = MakePage<Ui::CommandEndPage>(this, pages);
    // The pages go in by creation order, which must match the Page enum, because ShowPage finds a
    // page by its number alone.
    for (QWidget* page : pages)
        AddPage(page);
    ConnectStructure();
    ConnectPrefix();
    ConnectExternalId();
    ConnectSequence();
    ConnectValues();
    ConnectEnd();
}

// Keeps the pointers and copies nothing, so the command, entry and system must outlive their use
// by the wizard. Showing the current page at the end fills its widgets from the new command.
void CWizCommandBuilder::SetCommand(CUDPTargetCommand* command, CDataTargetVL* entry, CSystem* system)
{
    m_pCommand = command;
    m_pEntry = entry;
    m_pSystem = system;
    ShowPage(PageIndex());
}

// ---------------------------------------------------------------- navigation

void CWizCommandBuilder::ShowPage(int index)
{
    // An index outside 0 to 6 changes nothing, so Back on the first page, which asks for -1, stays
    // where it is.
    if (index < 0 || index >= PAGE_COUNT)
        return;
    m_nPage = index + 1;
    // The three flags are false, true, false on the first page, true, false, true on the last one,
    // and true, true, false in between.
    SetButtons(index != PAGE_INTRO, index != PAGE_END, index == PAGE_END);
    RaisePage(m_nPage);
    setWindowTitle(PageCaption(index));
    RefreshPage();
}

void CWizCommandBuilder::RefreshPage()
{
    auto* preview = static_cast<CommandPreview*>(m_pPreview);
    // Drops the highlight of the values page, which would otherwise stay in the preview on other
    // pages.
    preview->m_nHighlightStart = -1;
    // The page refreshes below read the command without a check, so a page opened before
    // SetCommand stays unfilled.
    if (!m_pCommand)
        return;
    switch (PageIndex()) {
    case PAGE_INTRO:
        m_intro->c1001->setText(m_pCommand->m_strName);
        m_intro->c1003->setText(m_pCommand->m_strDescription);
        break;
    case PAGE_STRUCTURE:
        RefreshStructure();
        break;
    case PAGE_PREFIX:
        RefreshPrefix();
        break;
    case PAGE_EXTERNAL_ID:
        RefreshExternalId();
        break;
    case PAGE_SEQUENCE: {
        (m_pCommand->m_bSequenceStandsAlone ? m_sequence->c520 : m_sequence->c521)->setChecked(true);
        // Filling an empty combo box makes its first item current and signals index 0. Unblocked,
        // that would reach the handler in ConnectSequence and overwrite a stored item of 2 with 0
        // before it is read below.
        const QSignalBlocker quiet(m_sequence->c1123);
        m_sequence->c1123->clear();
        m_sequence->c1123->addItems({QStringLiteral("Prefix"), QStringLiteral("Command ID"),
                                     QStringLiteral("Command Name")});
        m_sequence->c1123->setCurrentIndex(m_pCommand->m_nSequenceItem);
        RefreshSequence();
        break;
    }
    case PAGE_VALUES:
        // Has to come before RefreshValues, which restores the selection it finds; this way the
        // page opens with no value selected.
        m_values->c1068->setCurrentRow(-1);
        m_values->c1068->clearSelection();
        RefreshValues();
        OnValueSelected();
        break;
    case PAGE_END:
        ActivateEnd();
        break;
    }
    Redraw();
}

void CWizCommandBuilder::OnBack()
{
    ShowPage(PageIndex() - 1);
}

// Name and description are stored only here, when the first page is left; the later pages write
// the command while the user edits. After the sequence page the type decides: COMMAND_VALUES goes
// on to index 5, other types skip to index 6.
void CWizCommandBuilder::OnNext()
{
    const int page = PageIndex();
    if (!m_pCommand || page == PAGE_END)
        return;
    if (page == PAGE_INTRO) {
        m_pCommand->m_strName = m_intro->c1001->text();
        m_pCommand->m_strDescription = m_intro->c1003->text();
    }
    if (page == PAGE_SEQUENCE)
        ShowPage(m_pCommand->m_nCommandType == COMMAND_VALUES ? PAGE_VALUES : PAGE_END);
    else
        ShowPage(page + 1);
}

// Only closes the dialog with an accepted result, because the edits are already in the command by
// now.
void CWizCommandBuilder::OnFinish()
{
    accept();
}

void CWizCommandBuilder::Redraw()
{
    // update() only schedules a paint, and Qt merges requests made before the next one, so several
    // calls in one handler normally compose the message once.
    m_pPreview->update();
}

// ---------------------------------------------------------------- preview

void CWizCommandBuilder::DrawPreview(QPainter& painter, int width, int highlightStart, int highlightLength)
{
    // Composing comes first because the drawing below reads its results: the text for a
    // comma-separated command, the buffer and its length otherwise.
    if (m_pCommand && m_pEntry)
        m_pEntry->BuildCommandText(*m_pCommand);

    const QFont bold18 = ArialPixels(18, QFont::Bold);
    const QFont body12 = ArialPixels(12, QFont::Normal);
    const QColor band = vx::ToQColor(kBandColor);
    painter.fillRect(QRect(0, 0, width, kBandHeight), band);
    painter.setPen(Qt::black);
    painter.setFont(bold18);
    painter.drawText(QRect(0, 0, width, kBandHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     PageCaption(PageIndex()));

    const QRect box(0, kBandHeight, width, kBoxHeight);
    const QBrush white(Qt::white);
    qDrawWinPanel(&painter, box, palette(), true, &white);
    const QRect inner = box.adjusted(kInset, 2, -kInset, -2);
    painter.setFont(body12);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QStringLiteral("Preview of the current command:"));
    if (!m_pCommand)
        return;

    // A comma-separated command is drawn as one line of text and returns before the byte table.
    // Characters below 0x20, such as a line feed, are taken out of the drawn copy only.
    if (m_pCommand->m_bCommaSeparated) {
        QString text = m_pCommand->m_strComposed;
        text.removeIf([](QChar c) { return c.unicode() < 0x20; });
        painter.setFont(bold18);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        return;
    }

    // The table has three rows under the title: the character, its decimal value and its position.
    // Their tops lie 16, 34 and 46 pixels below the top of the box.
    const int top = box.top();
    painter.drawText(QRect(2, top + kCharRowTop, kCellsLeft - 2, kAsciiRowTop - kCharRowTop), Qt::AlignVCenter,
                     QStringLiteral("Char:"));
    painter.drawText(QRect(2, top + kAsciiRowTop, kCellsLeft - 2, kPosRowTop - kAsciiRowTop), Qt::AlignVCenter,
                     QStringLiteral("Ascii:"));
    painter.drawText(QRect(2, top + kPosRowTop, kCellsLeft - 2, kBoxHeight - kPosRowTop), Qt::AlignVCenter,
                     QStringLiteral("Bytepos:"));
    // The clamp keeps the loop inside the output buffer whatever length the command holds.
    const int length = qBound(0, int(m_pCommand->m_nComposedLength), CUDPTargetCommand::kOutputBufferSize);
    for (int i = 0; i < length; ++i) {
        // Byte 3 starts at 46 + 3 * 18 = 100. In a width of 560, byte 28 starts at 550 and is
        // still drawn, cut at the edge; byte 29 would start at 568 and ends the loop.
        const int x = kCellsLeft + i * kCellWidth;
        if (x >= width)
            break;
        // The end is exclusive: a start of 6 and a length of 4 light cells 6 to 9. Odd and even
        // cells differ in shade either way, so neighbouring bytes stay distinct.
        const bool lit = highlightStart >= 0 && i >= highlightStart && i < highlightStart + highlightLength;
        const QColor fill = lit ? vx::ToQColor(i % 2 ? kHighlightB : kHighlightA) : (i % 2 ? QColor(Qt::white) : band);
        painter.fillRect(QRect(x, top + kCharRowTop, kCellWidth, kBoxHeight - kCharRowTop - 2), fill);
        // The unsigned type makes a byte of 0xFF print as 255, even where the buffer holds signed
        // characters.
        const auto byte = quint8(m_pCommand->m_outputBuffer[i]);
        painter.setFont(bold18);
        painter.drawText(QRect(x, top + kCharRowTop, kCellWidth, kAsciiRowTop - kCharRowTop), Qt::AlignCenter,
                         ByteChar(byte));
        painter.setFont(body12);
        painter.drawText(QRect(x, top + kAsciiRowTop, kCellWidth, kPosRowTop - kAsciiRowTop), Qt::AlignCenter,
                         QString::number(byte));
        painter.drawText(QRect(x, top + kPosRowTop, kCellWidth, kBoxHeight - kPosRowTop - 2), Qt::AlignCenter,
                         QString::number(i));
    }
}

// ---------------------------------------------------------------- structure page

void CWizCommandBuilder::ConnectStructure()
{
    // The page asks two questions, the format and the command type, so a click on one must not
    // clear the answer to the other.
    Group(this, {m_structure->c523, m_structure->c524});
    Group(this, {m_structure->c520, m_structure->c521, m_structure->c522});
    // The click handlers capture this lambda by value, because the local variable is gone once
    // this method returns. They listen to clicked, which setChecked does not emit, so
    // RefreshStructure cannot trigger them.
    const auto setType = [this](qint32 type) {
        m_pCommand->m_nCommandType = type;
        RefreshStructure();
    };
    connect(m_structure->c520, &QRadioButton::clicked, this, [setType] { setType(COMMAND_TEXT); });
    connect(m_structure->c521, &QRadioButton::clicked, this, [setType] { setType(COMMAND_VALUES); });
    connect(m_structure->c522, &QRadioButton::clicked, this, [setType] { setType(COMMAND_CUSTOM); });
    connect(m_structure->c524, &QRadioButton::clicked, this, [this] {
        m_pCommand->m_bCommaSeparated = false;
        RefreshStructure();
    });
    connect(m_structure->c523, &QRadioButton::clicked, this, [this] {
        m_pCommand->m_bCommaSeparated = true;
        // The comma-separated format takes no padding, and the padding fields of the prefix and
        // external id pages are disabled with it. Switching back does not restore the numbers: a
        // padding of 3 becomes 0 and stays 0.
        m_pCommand->m_nPadAfterPrefix = 0;
        m_pCommand->m_nPadAfterExternalId = 0;
        RefreshStructure();
    });
    connect(m_structure->c1059, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Runs on each change of the text and only repaints. A full refresh would call setText on
        // the field being typed in, which moves the cursor to the end.
        m_pCommand->m_strText = text;
        Redraw();
    });
}

void CWizCommandBuilder::RefreshStructure()
{
    const CUDPTargetCommand& c = *m_pCommand;
    (c.m_bCommaSeparated ? m_structure->c523 : m_structure->c524)->setChecked(true);
    QRadioButton* const types[] = {m_structure->c520, m_structure->c521, m_structure->c522};
    // The array order stands for types 0 to 2. A stored type of 7 would check the last button, but
    // the command itself keeps its 7.
    types[qBound(0, int(c.m_nCommandType), 2)]->setChecked(true);
    {
        // Keeps setText from running the textChanged handler, which would write back the value
        // just read. The braces end the block, so later typing is reported again.
        const QSignalBlocker quiet(m_structure->c1059);
        m_structure->c1059->setText(c.m_strText);
    }
    m_structure->c1059->setEnabled(c.m_nCommandType == COMMAND_TEXT);
    Redraw();
}

// ---------------------------------------------------------------- prefix page

void CWizCommandBuilder::ConnectPrefix()
{
    // The range is set before valueChanged is connected, so a change it causes cannot reach the
    // handler while there is no command yet.
    m_prefix->c1084->setRange(0, CUDPTargetCommand::kMaxPadding);
    connect(m_prefix->c1132, &QCheckBox::clicked, this, [this](bool on) {
        m_pCommand->m_bUsePrefix = on;
        RefreshPrefix();
    });
    connect(m_prefix->c1076, &QCheckBox::clicked, this, [this](bool on) {
        m_pCommand->m_bQuotePrefix = on;
        RefreshPrefix();
    });
    connect(m_prefix->c1063, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_pCommand->m_strPrefix = text;
        Redraw();
    });
    connect(m_prefix->c1084, &QSpinBox::valueChanged, this, [this](int pad) {
        m_pCommand->m_nPadAfterPrefix = pad;
        Redraw();
    });
}

// Disabling the fields does not clear them: a prefix switched off keeps its text and quote flag in
// the command and shows them again when switched on.
void CWizCommandBuilder::RefreshPrefix()
{
    const CUDPTargetCommand& c = *m_pCommand;
    {
        const QSignalBlocker quiet(m_prefix->c1063);
        m_prefix->c1063->setText(c.m_strPrefix);
    }
    m_prefix->c1132->setChecked(c.m_bUsePrefix);
    m_prefix->c1076->setChecked(c.m_bQuotePrefix);
    m_prefix->c1063->setEnabled(c.m_bUsePrefix);
    m_prefix->c1076->setEnabled(c.m_bUsePrefix);
    // Padding depends on the message format alone, so it stays editable when the prefix is off.
    m_prefix->c1084->setEnabled(!c.m_bCommaSeparated);
    {
        // The spin box clamps to its range, so a stored number beyond kMaxPadding would show as
        // the maximum. With signals blocked the command keeps its own number until the user
        // changes the field.
        const QSignalBlocker quiet(m_prefix->c1084);
        m_prefix->c1084->setValue(c.m_nPadAfterPrefix);
    }
    Redraw();
}

// ---------------------------------------------------------------- external id page

void CWizCommandBuilder::ConnectExternalId()
{
    Group(this, {m_extId->c520, m_extId->c521});
    m_extId->c1084->setRange(0, CUDPTargetCommand::kMaxPadding);
    connect(m_extId->c1062, &QCheckBox::clicked, this, [this](bool on) {
        m_pCommand->m_bUseExternalId = on;
        // Takes the text from the field before the refresh, which fills the field from the
        // command.
        m_pCommand->m_strExternalId = m_extId->c1096->text();
        RefreshExternalId();
    });
    connect(m_extId->c1096, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_pCommand->m_strExternalId = text;
        Redraw();
    });
    connect(m_extId->c1075, &QCheckBox::clicked, this, [this](bool on) {
        m_pCommand->m_bQuoteExternalId = on;
        RefreshExternalId();
    });
    connect(m_extId->c1085, &QCheckBox::clicked, this, [this](bool on) {
        m_pCommand->m_bExternalIdAsChar = on;
        RefreshExternalId();
    });
    connect(m_extId->c520, &QRadioButton::clicked, this, [this] {
        m_pCommand->m_bExternalIdIsInteger = true;
        RefreshExternalId();
    });
    connect(m_extId->c521, &QRadioButton::clicked, this, [this] {
        m_pCommand->m_bExternalIdIsInteger = false;
        RefreshExternalId();
    });
    connect(m_extId->c1084, &QSpinBox::valueChanged, this, [this](int pad) {
        m_pCommand->m_nPadAfterExternalId = pad;
        Redraw();
    });
}

void CWizCommandBuilder::RefreshExternalId()
{
    const CUDPTargetCommand& c = *m_pCommand;
    {
        const QSignalBlocker quiet(m_extId->c1096);
        m_extId->c1096->setText(c.m_strExternalId);
    }
    const bool withId = c.m_bUseExternalId;
    m_extId->c1062->setChecked(withId);
    m_extId->c520->setEnabled(withId);
    m_extId->c521->setEnabled(withId);
    // With the external id off, the two format buttons are left as they were and only disabled.
    if (withId)
        (c.m_bExternalIdIsInteger ? m_extId->c520 : m_extId->c521)->setChecked(true);
    // This option needs both the id and the integer format. Its tick is still drawn from the
    // command while disabled, so changing the format and back does not lose it.
    m_extId->c1085->setEnabled(withId && c.m_bExternalIdIsInteger);
    m_extId->c1085->setChecked(c.m_bExternalIdAsChar);
    m_extId->c1096->setEnabled(withId);
    m_extId->c1075->setEnabled(withId);
    m_extId->c1075->setChecked(c.m_bQuoteExternalId);
    m_extId->c1084->setEnabled(!c.m_bCommaSeparated);
    {
        const QSignalBlocker quiet(m_extId->c1084);
        m_extId->c1084->setValue(c.m_nPadAfterExternalId);
    }
    Redraw();
}

// ---------------------------------------------------------------- sequence page

void CWizCommandBuilder::ConnectSequence()
{
    Group(this, {m_sequence->c520, m_sequence->c521});
    connect(m_sequence->c1146, &QCheckBox::clicked, this, [this](bool on) {
        m_pCommand->m_bUseSequence = on;
        RefreshSequence();
    });
    connect(m_sequence->c1134, &QCheckBox::clicked, this, [this](bool on) {
        m_pCommand->m_bSequenceHasChars = on;
        RefreshSequence();
    });
    connect(m_sequence->c520, &QRadioButton::clicked, this, [this] {
        m_pCommand->m_bSequenceStandsAlone = true;
        RefreshSequence();
    });
    connect(m_sequence->c521, &QRadioButton::clicked, this, [this] {
        m_pCommand->m_bSequenceStandsAlone = false;
        RefreshSequence();
    });
    connect(m_sequence->c1123, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box without a current item reports -1, which must not be stored as an item
        // number.
        if (index >= 0)
            m_pCommand->m_nSequenceItem = index;
        Redraw();
    });
    connect(m_sequence->c1077, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_pCommand->m_strSequenceChars = text;
        Redraw();
    });
}

// Leaves the two radio buttons and the combo box selection alone: RefreshPage sets them when the
// page opens, and after that the user's own clicks keep them in step with the command.
void CWizCommandBuilder::RefreshSequence()
{
    const CUDPTargetCommand& c = *m_pCommand;
    const bool on = c.m_bUseSequence;
    m_sequence->c1146->setChecked(on);
    m_sequence->c1134->setEnabled(on);
    m_sequence->c1134->setChecked(c.m_bSequenceHasChars);
    {
        const QSignalBlocker quiet(m_sequence->c1077);
        m_sequence->c1077->setText(c.m_strSequenceChars);
    }
    m_sequence->c1077->setEnabled(on && c.m_bSequenceHasChars);
    m_sequence->c520->setEnabled(on);
    m_sequence->c521->setEnabled(on);
    // The item choice counts only when the sequence number is attached to another part, so it is
    // disabled while the number stands alone.
    m_sequence->c1123->setEnabled(on && !c.m_bSequenceStandsAlone);
    Redraw();
}

// ---------------------------------------------------------------- values page

QString CWizCommandBuilder::ValueLine(const CUDPTargetCommand& command, int n)
{
    // The index is not checked; callers keep n between 0 and kMaxValues - 1. Slot 2 named "val2"
    // with source 1201, value 1.5 and position 8 gives "[2] val2, (src ctrl ID: 1201) v=1.500
    // (bytePos: 8)".
    const CUDPTargetCommandElement& e = command.m_elements[n];
    // The name is joined outside the format strings, so a percent sign in it is not read as a
    // conversion.
    QString line = QString::asprintf("[%d] ", n) + e.m_strName +
                   QString::asprintf(", (src ctrl ID: %d) v=%0.3f", e.m_nSourceWindowId, double(e.m_fValue));
    if (!command.m_bCommaSeparated)
        line += QString::asprintf(" (bytePos: %d)", e.m_nBytePos);
    return line;
}

void CWizCommandBuilder::ConnectValues()
{
    // Both signals are needed: clearSelection removes the selection but can leave the current row
    // unchanged, and then only itemSelectionChanged fires.
    connect(m_values->c1068, &QListWidget::currentRowChanged, this, [this] { OnValueSelected(); });
    connect(m_values->c1068, &QListWidget::itemSelectionChanged, this, [this] { OnValueSelected(); });
    connect(m_values->c1069, &QPushButton::clicked, this, &CWizCommandBuilder::AddValue);
    connect(m_values->c1115, &QPushButton::clicked, this, &CWizCommandBuilder::EditValue);
    connect(m_values->c1072, &QPushButton::clicked, this, &CWizCommandBuilder::DeleteValue);
}

void CWizCommandBuilder::RefreshValues()
{
    // compose first so that the byte positions in the lines are current
    if (m_pEntry)
        m_pEntry->BuildCommandText(*m_pCommand);
    QListWidget* list = m_values->c1068;
    // Read before the list is cleared, which would lose the selection.
    const int selected = list->selectionModel()->hasSelection() ? list->currentRow() : -1;
    {
        // Keeps OnValueSelected from running on a half-filled list; it is called once at the end
        // instead.
        const QSignalBlocker quiet(list);
        list->clear();
        const int count = qBound(0, int(m_pCommand->m_nValueCount), kMaxValues);
        for (int n = 0; n < count; ++n)
            list->addItem(ValueLine(*m_pCommand, n));
        if (selected >= 0 && selected < list->count())
            list->setCurrentRow(selected);
    }
    m_values->c1069->setEnabled(m_pCommand->m_nValueCount != kMaxValues);
    OnValueSelected();
}

void CWizCommandBuilder::OnValueSelected()
{
    QListWidget* list = m_values->c1068;
    // The current row alone is not enough, because it can remain set after the selection has been
    // cleared.
    const int row = list->selectionModel()->hasSelection() ? list->currentRow() : -1;
    m_values->c1115->setEnabled(row >= 0);
    m_values->c1072->setEnabled(row >= 0);
    auto* preview = static_cast<CommandPreview*>(m_pPreview);
    // A value at byte position 6 lights cells 6 to 9. The row is a valid slot because the list
    // never holds more than kMaxValues lines.
    preview->m_nHighlightStart = row >= 0 && m_pCommand ? int(m_pCommand->m_elements[row].m_nBytePos) : -1;
    preview->m_nHighlightLength = kValueBytes;
    Redraw();
}

void CWizCommandBuilder::AddValue()
{
    // The count of values serves as the next free slot, which holds only while the used slots have
    // no gaps; DeleteValue closes them for this reason.
    const int slot = m_pCommand->CountValues();
    if (slot >= kMaxValues)
        return;
    // The dialog works on a local element, so cancelling leaves the command as it was.
    CUDPTargetCommandElement fresh;
    fresh.m_nIndex = slot;
    fresh.m_strName = QString::asprintf("val%d", slot);
    CdlgCommandElement dialog(fresh, slot, m_pSystem, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CUDPTargetCommandElement& target = m_pCommand->m_elements[slot];
    target.CopyFrom(dialog.Element());
    // Set after CopyFrom, so the slot ends up marked as used whatever the copied element carried.
    target.m_bUsed = true;
    // The new slot has to be counted before RefreshValues, which takes the number of lines from
    // m_nValueCount.
    m_pCommand->CountValues();
    RefreshValues();
}

void CWizCommandBuilder::EditValue()
{
    const int row = m_values->c1068->currentRow();
    if (row < 0 || row >= kMaxValues)
        return;
    CdlgCommandElement dialog(m_pCommand->m_elements[row], row, m_pSystem, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The slot changes only after the dialog is accepted, and it keeps its place in the order.
    m_pCommand->m_elements[row].CopyFrom(dialog.Element());
    RefreshValues();
}

void CWizCommandBuilder::DeleteValue()
{
    const int row = m_values->c1068->currentRow();
    if (row < 0 || row >= kMaxValues)
        return;
    if (vx::MessageBox(QStringLiteral("Are you sure you want to remove this value?"), vx::MB_YESNOCANCEL) != vx::IDYES)
        return;
    // The later values move up one slot: the composition sends slots 0 to count - 1,
    // so a hole would send the removed value and drop the last one. The output
    // windows follow their slots when the opener binds them after Finish.
    for (int n = row; n < kMaxValues - 1; ++n) {
        // Deleting row 1 copies slot 2 into 1, slot 3 into 2 and so on up to slot 7 into 6. The
        // upward order matters, since each slot must be read before it is overwritten.
        m_pCommand->m_elements[n].CopyFrom(m_pCommand->m_elements[n + 1]);
        // Restores the rule that an element's index equals its slot, whatever index the copy
        // brought along.
        m_pCommand->m_elements[n].m_nIndex = n;
    }
    // Nothing follows the last slot to copy from, so it is emptied by hand. With all eight in use
    // it would otherwise remain as a duplicate of slot 6.
    CUDPTargetCommandElement& last = m_pCommand->m_elements[kMaxValues - 1];
    last.m_bUsed = false;
    last.m_nSourceWindowId = 0;
    last.m_strName.clear();
    last.m_strExtra.clear();
    last.m_fValue = 0.0f;
    last.m_dValue = 0.0;
    m_pCommand->CountValues();
    // Without this the refresh would select the value that moved into the deleted row; now Edit
    // and Delete stay disabled until the user picks a row.
    m_values->c1068->clearSelection();
    RefreshValues();
}

// ---------------------------------------------------------------- finish page

void CWizCommandBuilder::ConnectEnd()
{
    Group(this, {m_end->c520, m_end->c521, m_end->c522});
    const auto setEnd = [this](qint32 endChar, bool custom) {
        m_pCommand->m_nEndChar = endChar;
        m_end->c1080->setEnabled(custom);
        Redraw();
    };
    connect(m_end->c520, &QRadioButton::clicked, this, [setEnd] { setEnd(0, false); });
    connect(m_end->c521, &QRadioButton::clicked, this, [setEnd] { setEnd(10, false); });
    connect(m_end->c522, &QRadioButton::clicked, this, [setEnd] { setEnd(13, true); });
    connect(m_end->c1079, &QPushButton::clicked, this, &CWizCommandBuilder::Test);
    m_end->c1082->setReadOnly(true);
}

void CWizCommandBuilder::ActivateEnd()
{
    // The end character returns to 0 on every visit: choosing 10, going back and coming forward
    // again gives 0. It is written here directly because setChecked does not emit clicked.
    m_pCommand->m_nEndChar = 0;
    m_end->c520->setChecked(true);
    m_end->c1080->setEnabled(false);
    // An earlier test result may belong to a command that has since changed.
    m_end->c1082->clear();
}

void CWizCommandBuilder::Test()
{
    if (!m_pEntry || !m_pCommand) {
        m_end->c1082->clear();
        return;
    }
    // Composes first, so the message sent holds the latest edits even if no paint has happened
    // since. Only a return value of exactly 1 counts as sent.
    m_pEntry->BuildCommandText(*m_pCommand);
    const bool sent = m_pEntry->SendCommand(*m_pCommand) == 1;
    m_end->c1082->setText(sent ? QStringLiteral("Success. Sent Message") : QStringLiteral("Error. Could not send message."));
}
