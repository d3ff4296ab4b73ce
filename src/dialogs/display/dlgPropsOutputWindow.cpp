/*
 * Three property dialogs edit an output window copy: the general output window, the image button
 * and the slider. Each hands target and command handling to a CCommandSection and looks after its
 * remaining fields itself. Some fields go into the copy as soon as a control changes, the others
 * are collected in accept(). The copy may therefore have changed when a dialog is cancelled, and
 * the Edit functions return true only for OK. The image button also carries two picture choices,
 * which are checked on disk before OK goes through.
 */
#include "dialogs/display/dlgPropsOutputWindow.h"

#include "display/OutputWindow.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgCustomButton.h"
#include "ui_dlgPropsOutputWindow.h"
#include "ui_dlgSliderControl.h"

#include <QFileInfo>

namespace {

// Sets a box from the stored value without firing toggled, so showing the copy does not write back
// into it.
void SetChecked(QAbstractButton* box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

} // namespace

// ---------------------------------------------------------------- output window

CdlgPropsOutputWindow::CdlgPropsOutputWindow(COutputWindow& copy, CDataTargetMgr& targets, QWidget* parent)
    : QDialog(parent), m_copy(copy), m_ui(new Ui::dlgPropsOutputWindow)
{
    m_ui->setupUi(this);
    // The section is a child of the dialog, so Qt deletes it with the dialog and the destructor
    // frees only m_ui.
    m_section = new CCommandSection(*this, m_copy, targets, this);
    m_ui->c1001->setText(m_copy.m_strName);
    m_ui->c1002->setText(vx::Format("%d", m_copy.m_nCompanionOutputId));
    m_section->Load();
    // The controls take their values before the connections below exist, so opening the dialog
    // stores nothing through them.
    RefreshControls();

    connect(m_ui->c407, &CColorButton::colorChosen, this, [this](COLORREF c) { m_copy.m_crText = c; });
    connect(m_ui->c408, &CColorButton::colorChosen, this, [this](COLORREF c) { m_copy.m_crBack = c; });
    connect(m_ui->c1016, &QSpinBox::valueChanged, this, [this](int size) { m_copy.m_nFontSize = size; });
    // Only greys the background colour here; the transparent flag itself is read in accept().
    connect(m_ui->c1017, &QCheckBox::toggled, this, [this](bool on) { m_ui->c408->setEnabled(!on); });
    connect(m_ui->c1010, &QCheckBox::toggled, this, [this](bool on) {
        // Changes this one bit and leaves the other flags as they are. The cast makes the
        // complement an unsigned 32-bit mask.
        m_copy.m_nFlags = on ? (m_copy.m_nFlags | OWF_FILLNONZERO) : (m_copy.m_nFlags & ~quint32(OWF_FILLNONZERO));
    });
    // Pairs each box with the member it controls, so one handler serves them all. A further box
    // that should act at once needs only a line here and its SetChecked in RefreshControls.
    const std::pair<QCheckBox*, bool COutputWindow::*> atOnce[] = {
        {m_ui->c1110, &COutputWindow::m_bShowTitle},      {m_ui->c1124, &COutputWindow::m_bShowIntCommandId},
        {m_ui->c1130, &COutputWindow::m_bShowExtCommandId}, {m_ui->c418, &COutputWindow::m_bShowValueIndex},
        {m_ui->c1086, &COutputWindow::m_bShowPort},
    };
    // The capture "field = field" makes a copy, as a structured binding could not be captured by
    // its plain name before C++20.
    for (const auto& [box, field] : atOnce)
        connect(box, &QCheckBox::toggled, this, [this, field = field](bool on) { m_copy.*field = on; });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_ow"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgPropsOutputWindow::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgPropsOutputWindow::~CdlgPropsOutputWindow()
{
    delete m_ui;
}

void CdlgPropsOutputWindow::RefreshControls()
{
    m_ui->c407->SetColor(m_copy.m_crText);
    m_ui->c408->SetColor(m_copy.m_crBack);
    SetChecked(m_ui->c1110, m_copy.m_bShowTitle);
    SetChecked(m_ui->c1017, m_copy.m_bTransparent);
    SetChecked(m_ui->c412, m_copy.m_bBold);
    SetChecked(m_ui->c1010, (m_copy.m_nFlags & OWF_FILLNONZERO) != 0);
    SetChecked(m_ui->c414, m_copy.m_bShowCompanionId);
    SetChecked(m_ui->c415, m_copy.m_bShowCompanionName);
    SetChecked(m_ui->c413, m_copy.m_bShowCommand);
    SetChecked(m_ui->c1124, m_copy.m_bShowIntCommandId);
    SetChecked(m_ui->c1130, m_copy.m_bShowExtCommandId);
    SetChecked(m_ui->c418, m_copy.m_bShowValueIndex);
    SetChecked(m_ui->c1086, m_copy.m_bShowPort);
    {
        // The spin box needs its own blocker, since SetChecked handles buttons only.
        const QSignalBlocker quiet(m_ui->c1016);
        m_ui->c1016->setValue(m_copy.m_nFontSize);
    }
    // Set by hand because SetChecked blocks the toggled signal that would otherwise enable or
    // disable the colour button.
    m_ui->c408->setEnabled(!m_copy.m_bTransparent);
}

void CdlgPropsOutputWindow::accept()
{
    m_copy.m_strName = m_ui->c1001->text();
    m_section->TakeCustomMessage();
    m_copy.m_nCompanionOutputId = vx::LeadingInt(m_ui->c1002->text());
    // These boxes have no handler that stores them, so leaving one out here would lose the change;
    // the title is merely stored a second time.
    m_copy.m_bTransparent = m_ui->c1017->isChecked();
    m_copy.m_bBold = m_ui->c412->isChecked();
    m_copy.m_bShowCompanionName = m_ui->c415->isChecked();
    m_copy.m_bShowCompanionId = m_ui->c414->isChecked();
    m_copy.m_bShowCommand = m_ui->c413->isChecked();
    m_copy.m_bShowTitle = m_ui->c1110->isChecked();
    // Comes after the last field has been stored, so the rebuild sees the final font size, weight
    // and colours.
    m_copy.RebuildGdiObjects();
    QDialog::accept();
}

bool EditOutputWindowProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy)
{
    CdlgPropsOutputWindow dialog(copy, core.m_dataTargetMgr, parent);
    return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- image button

const char* const CdlgCustomButton::kMissingImageText =
    "At least one of the image filenames you have provided cannot be located, or is not a valid image file.\n\n"
    "Please try again, or click the Browse button to find the file you are looking for. If you continue, the "
    "custom image button will be displayed with a default gray rectangle until you specify a valid UP and DOWN "
    "image for its use. Continue?";

namespace {

// The face as typed or chosen: its file name and extension follow the path.
void TakePath(PictureChoice& face, const QString& path)
{
    // For "pics/up.v2.png" the name is "up.v2.png" and the extension "png", the part after the
    // last dot.
    const QFileInfo info(path);
    face.path = path;
    face.name = info.fileName();
    face.extension = info.suffix();
    // An empty path or a folder counts as missing. Only the presence of a file is tested; its
    // contents are not opened here.
    face.exists = !path.isEmpty() && info.isFile();
}

} // namespace

CdlgCustomButton::CdlgCustomButton(COutputWindow& copy, PictureChoice& up, PictureChoice& down,
                                   CDataTargetMgr& targets, QWidget* parent)
    : QDialog(parent), m_copy(copy), m_up(up), m_down(down), m_ui(new Ui::dlgCustomButton)
{
    m_ui->setupUi(this);
    m_section = new CCommandSection(*this, m_copy, targets, this);
    // Whether the files exist is tested afresh on opening, since a stored path may point to a file
    // that has since been moved or deleted.
    m_up.exists = !m_up.path.isEmpty() && QFileInfo(m_up.path).isFile();
    m_down.exists = !m_down.path.isEmpty() && QFileInfo(m_down.path).isFile();
    m_ui->c1184->setText(m_up.path);
    m_ui->c1187->setText(m_down.path);
    m_ui->c1188->setText(m_copy.m_strName);
    m_section->Load();
    connect(m_ui->c1185, &QPushButton::clicked, this, [this] { Browse(m_up, m_ui->c1184); });
    connect(m_ui->c1186, &QPushButton::clicked, this, [this] { Browse(m_down, m_ui->c1187); });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_customimgbtn"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgCustomButton::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgCustomButton::~CdlgCustomButton()
{
    delete m_ui;
}

void CdlgCustomButton::Browse(PictureChoice& face, QLineEdit* edit)
{
    const QString path = vx::Ui().GetOpenFileName(
        QString(), QStringLiteral("*.*"),
        QStringLiteral("All Picture Files(*.png, *.bmp,*.jpeg,*.jpg,*.gif,*.tiff) (*.png *.bmp *.jpeg *.jpg *.gif *.tiff)"));
    // An empty path means that nothing was chosen, and both the face and the edit stay as they
    // were.
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isFile()) {
        TakePath(face, path);
        edit->setText(path);
    } else {
        // The old path stays in the face and in the edit; only the flag records that the pick did
        // not lead to a file.
        face.exists = false;
    }
    m_section->Refresh();
}

void CdlgCustomButton::accept()
{
    // Works on local copies, so answering anything but Yes leaves m_up and m_down as they were.
    // The paths come from the edits because they can be typed there without Browse.
    PictureChoice up = m_up, down = m_down;
    TakePath(up, m_ui->c1184->text());
    TakePath(down, m_ui->c1187->text());
    // The question appears only when at least one file is missing. No and Cancel both return to
    // the open dialog; Yes goes on with the missing path stored.
    if ((!up.exists || !down.exists)
        && vx::MessageBox(QString::fromLatin1(kMissingImageText), vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) != vx::IDYES)
        return;
    m_up = up;
    m_down = down;
    m_section->TakeCustomMessage();
    m_copy.m_strName = m_ui->c1188->text();
    QDialog::accept();
}

bool EditImageButtonProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy, PictureChoice& up,
                               PictureChoice& down)
{
    CdlgCustomButton dialog(copy, up, down, core.m_dataTargetMgr, parent);
    return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- slider

CdlgSliderControl::CdlgSliderControl(COutputWindow& copy, CDataTargetMgr& targets, QWidget* parent)
    : QDialog(parent), m_copy(copy), m_ui(new Ui::dlgSliderControl)
{
    m_ui->setupUi(this);
    m_section = new CCommandSection(*this, m_copy, targets, this);
    // no "Data Value": the third radio is "Custom"
    m_section->SetRadioModes(SENDMODE_NONE, SENDMODE_COMMAND, SENDMODE_CUSTOM, -1);
    m_ui->c1001->setText(m_copy.m_strName);
    m_ui->c1110->setChecked(m_copy.m_bShowTitle);
    // The clamp affects only the box. The copy keeps its stored number until the user changes it,
    // which is why PreviewText clamps again.
    m_ui->c1196->setValue(qBound(0, int(m_copy.m_nDecimals), COutputWindow::kMaxDecimals));
    m_section->Load();
    RefreshControls();
    // Connected after Load(), so the first preview comes from the direct call above.
    connect(m_section, &CCommandSection::changed, this, &CdlgSliderControl::RefreshControls);
    connect(m_ui->c1196, &QSpinBox::valueChanged, this, [this](int decimals) {
        m_copy.m_nDecimals = decimals;
        RefreshControls();
    });
    // textEdited fires for typing but not for setText, so text put into the box by code is not
    // stored as a new message.
    connect(m_ui->c1029, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_copy.m_strCustomMessage = text;
        RefreshControls();
    });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_slider"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgSliderControl::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgSliderControl::~CdlgSliderControl()
{
    delete m_ui;
}

// Joins message and value with a comma: "SPD" with value 12.5 and two decimals gives "SPD,12.50".
// The decimals are limited to 0 up to kMaxDecimals, whatever the window holds.
QString CdlgSliderControl::PreviewText(const COutputWindow& window)
{
    return window.m_strCustomMessage + QLatin1Char(',')
           + vx::FormatFixed(window.m_dValue, qBound(0, int(window.m_nDecimals), COutputWindow::kMaxDecimals));
}

void CdlgSliderControl::RefreshControls()
{
    // The preview is emptied for no action and rebuilt for custom text. In command mode this
    // method leaves c1061 as it is.
    if (m_copy.m_nSendMode == SENDMODE_NONE)
        m_ui->c1061->clear();
    else if (m_copy.m_nSendMode == SENDMODE_CUSTOM)
        m_ui->c1061->setText(PreviewText(m_copy));
}

void CdlgSliderControl::accept()
{
    // The custom message and the decimals were stored as they were edited, so just the name and
    // the title flag are left to collect.
    m_copy.m_strName = m_ui->c1001->text();
    m_copy.m_bShowTitle = m_ui->c1110->isChecked();
    QDialog::accept();
}

bool EditSliderProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy)
{
    CdlgSliderControl dialog(copy, core.m_dataTargetMgr, parent);
    return dialog.exec() == QDialog::Accepted;
}
