/*
 * Leads through four pages that export the document as a stand-alone console. ShowPage is the one
 * place that changes the page; it sets the buttons and texts and redraws the preview. The options
 * and attribution chosen on page 2 feed both the preview and the build. Page 3 needs a console
 * folder, browsed or typed, before ConsoleCreateRuntime can build, and both ways of giving it end
 * in ChooseConsoleFolder. The result of the build is kept in m_lastBuild, from which page 4 writes
 * its report.
 */
#include "dialogs/document/dlgWizConsoleBase.h"

#include "canvas/Display.h"
#include "canvas/TabStrip.h"
#include "drawing/FontSet.h"
#include "document/MainFrameCore.h"
#include "document/bvxlinkDoc.h"
#include "platform/UiServices.h"

#include "ui_dlgWizConsoleBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

namespace {

// Captions and headings are indexed by page number minus one, so a further page needs an entry in
// both arrays and a higher kPageCount.
const char* const kCaptions[] = {"Create Stand-alone Console Wizard (1 of 4) - Intro",
                                 "Create Stand-alone Console Wizard (2 of 4) - Config",
                                 "Create Stand-alone Console Wizard (3 of 4) - Build",
                                 "Create Stand-alone Console Wizard (4 of 4) - Finish"};
const char* const kHeadings[] = {"Introduction", "Configuration", "Build Runtime File", "Finish"};

const QColor kPreviewBackground(240, 240, 240);
const QColor kPreviewFrame(48, 48, 48);
constexpr int kAttributionInset = 6;

QSize ScreenSize()
{
    // There may be no primary screen, and an empty QSize would make the preview divide by zero or
    // less; 1280 by 800 stands in for it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    return size.isEmpty() ? QSize(1280, 800) : size;
}

} // namespace

CdlgWizConsoleBase::CdlgWizConsoleBase(CbvxlinkDoc& doc, CDisplay& renderer, QWidget* parent)
    : QDialog(parent), m_ui(new Ui::dlgWizConsoleBase), m_doc(doc), m_renderer(renderer),
      m_strProgramFolder(QCoreApplication::applicationDirPath())
{
    m_ui->setupUi(this);
    QFont heading = m_ui->heading->font();
    heading.setBold(true);
    m_ui->heading->setFont(heading);
    connect(m_ui->c32652, &QPushButton::clicked, this, &CdlgWizConsoleBase::OnNext);
    connect(m_ui->c32651, &QPushButton::clicked, this, &CdlgWizConsoleBase::OnBack);
    connect(m_ui->c1, &QPushButton::clicked, this, [this] {
        // PrepareConfigPage filled this edit when page 1 was left, so an untouched field gives
        // back the same text.
        m_strAttribution = m_ui->c1193->text();
        accept();
    });
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    // clicked and textEdited report only the user's actions. Filling the controls from code in
    // PrepareConfigPage therefore does not run these handlers.
    connect(m_ui->c1190, &QCheckBox::clicked, this, [this](bool on) { SetOption(CONSOLE_SHOW_TABS, on); });
    connect(m_ui->c1191, &QCheckBox::clicked, this, [this](bool on) { SetOption(CONSOLE_SHOW_GRID, on); });
    connect(m_ui->c1192, &QCheckBox::clicked, this, [this](bool on) { SetOption(CONSOLE_SHOW_ATTRIBUTION, on); });
    connect(m_ui->c1193, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_strAttribution = text;
        ConsoleDrawPreview();
    });
    connect(m_ui->c1154, &QPushButton::clicked, this, &CdlgWizConsoleBase::ConsoleBrowseFile);
    connect(m_ui->c1200, &QLineEdit::editingFinished, this, &CdlgWizConsoleBase::OnFolderTyped);
    // a typed folder is taken when the edit is left, also by pressing "Create Runtime"
    connect(m_ui->c1200, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The button has to be enabled while the user types: the folder is taken when the focus
        // leaves the edit, and a disabled button could not take that focus by a press.
        m_ui->c1199->setEnabled(!m_bRuntimeBuilt && (m_bFileChosen || !text.trimmed().isEmpty()));
    });
    connect(m_ui->c1199, &QPushButton::clicked, this, &CdlgWizConsoleBase::ConsoleCreateRuntime);
    m_ui->c1198->setRange(0, 100);
    m_ui->c1198->setValue(0);
    UpdateBuildButtons();
    ShowPage(1);
}

CdlgWizConsoleBase::~CdlgWizConsoleBase()
{
    // hiding the dialog below takes the focus from the folder edit, which must not
    // reach this half-destroyed wizard
    disconnect(m_ui->c1200, nullptr, this, nullptr);
    delete m_ui;
}

void CdlgWizConsoleBase::ShowPage(int n)
{
    // Page numbers outside the range are clamped, so 0 gives page 1 and 9 gives page 4. The
    // stacked pages count from 0, hence page 3 is index 2.
    m_nPage = qBound(1, n, kPageCount);
    m_ui->c32651->setEnabled(m_nPage > 1);
    m_ui->c1->setEnabled(m_nPage == kPageCount);
    m_ui->c32652->setEnabled(m_nPage < kPageCount);
    m_ui->pages->setCurrentIndex(m_nPage - 1);
    m_ui->heading->setText(QString::fromLatin1(kHeadings[m_nPage - 1]));
    setWindowTitle(QString::fromLatin1(kCaptions[m_nPage - 1]));
    switch (m_nPage) {
    case 2:
        m_ui->c1193->setEnabled(m_options[CONSOLE_SHOW_ATTRIBUTION] != 0);
        break;
    case 3:
        UpdateBuildButtons();
        break;
    case 4:
        // The report is written on entering the page, so it tells of the latest build.
        m_ui->c1194->setPlainText(FinishDetails());
        break;
    default:
        break;
    }
    ConsoleDrawPreview();
}

void CdlgWizConsoleBase::OnNext()
{
    // Page 2 can be entered from page 1 here or from page 3 in OnBack, and both refill its
    // controls from the stored options first.
    if (m_nPage == 1)
        PrepareConfigPage();
    if (m_nPage < kPageCount)
        ShowPage(m_nPage + 1);
}

void CdlgWizConsoleBase::OnBack()
{
    if (m_nPage == 3)
        PrepareConfigPage();
    if (m_nPage > 1)
        ShowPage(m_nPage - 1);
}

void CdlgWizConsoleBase::PrepareConfigPage()
{
    m_ui->c1190->setChecked(m_options[CONSOLE_SHOW_TABS] != 0);
    m_ui->c1191->setChecked(m_options[CONSOLE_SHOW_GRID] != 0);
    m_ui->c1192->setChecked(m_options[CONSOLE_SHOW_ATTRIBUTION] != 0);
    m_ui->c1193->setText(m_strAttribution);
}

void CdlgWizConsoleBase::SetOption(int option, bool on)
{
    // The options are stored as 0 or 1 in the array that is also handed to BuildConsole.
    m_options[option] = on ? 1 : 0;
    m_ui->c1193->setEnabled(m_options[CONSOLE_SHOW_ATTRIBUTION] != 0);
    ConsoleDrawPreview();
}

void CdlgWizConsoleBase::UpdateBuildButtons()
{
    // Once the runtime has been copied, browsing, typing and building are all closed. A build
    // without the runtime leaves them open for another try.
    m_ui->c1154->setEnabled(!m_bRuntimeBuilt);
    m_ui->c1200->setEnabled(!m_bRuntimeBuilt);
    m_ui->c1199->setEnabled(!m_bRuntimeBuilt && m_bFileChosen);
    m_ui->c1200->setText(QDir::toNativeSeparators(m_strConsoleFolder));
}

void CdlgWizConsoleBase::SetProgress(int percent)
{
    m_ui->c1198->setValue(percent);
    // The build runs inside a button handler, so no queued paint would be handled before it ends;
    // repaint draws the bar at once.
    m_ui->c1198->repaint();
}

void CdlgWizConsoleBase::ConsoleBrowseFile()
{
    // the chooser opens where the console would go, else in the home folder
    QString start = QDir::homePath();
    // The stored folder ends in a separator. Without it, /work/Console/ becomes /work/Console,
    // whose absolutePath is /work, the folder the chooser opens in.
    if (!m_strConsoleFolder.isEmpty())
        start = QFileInfo(m_strConsoleFolder.chopped(1)).absolutePath();
    const QString path = vx::Ui().GetExistingDirectory(QStringLiteral("Console folder"), start);
    // A cancelled chooser returns an empty path, and the folder chosen earlier stays in use.
    if (!path.isEmpty())
        ChooseConsoleFolder(path);
    UpdateBuildButtons();
    ConsoleDrawPreview();
}

bool CdlgWizConsoleBase::OnFolderTyped()
{
    const QString typed = m_ui->c1200->text().trimmed();
    // True means that nothing stands in the way of a build: the edit is empty, names the folder in
    // use, or is being handled already. cleanPath drops the trailing separator, so /work/Console
    // equals the stored /work/Console/.
    if (m_bChoosing || typed.isEmpty() || QDir::cleanPath(typed) == QDir::cleanPath(m_strConsoleFolder))
        return true;
    // a message box takes the focus from the edit, which says again that editing ended
    const QScopedValueRollback<bool> choosing(m_bChoosing, true);
    bool taken = false;
    // Only a lone ~ or a leading ~/ is expanded: mid(1) turns ~/Console into /Console, which
    // follows the home path. Other relative paths are turned down.
    if (typed == QStringLiteral("~") || typed.startsWith(QStringLiteral("~/")))
        taken = ChooseConsoleFolder(QDir::homePath() + typed.mid(1));
    else if (QDir::isAbsolutePath(typed))
        taken = ChooseConsoleFolder(typed);
    else
        vx::MessageBox(QStringLiteral("Type the console folder as a full path, such as %1.")
                           .arg(QDir::homePath() + QStringLiteral("/Console")),
                       vx::MB_OK | vx::MB_ICONWARNING);
    // what was not taken gives way to the folder in use
    UpdateBuildButtons();
    ConsoleDrawPreview();
    return taken;
}

bool CdlgWizConsoleBase::ChooseConsoleFolder(const QString& path)
{
    // the folder is the console's: its name names the screen file inside it
    const QScopedValueRollback<bool> choosing(m_bChoosing, true);
    const QFileInfo chosen(QDir::cleanPath(path));
    // The last part of the path becomes the title: /work/Panel/ is cleaned to /work/Panel and
    // gives Panel inside /work. A root folder has no such part and is refused.
    const QString title = chosen.fileName();
    if (title.isEmpty() || title == QStringLiteral("..")) {
        vx::MessageBox(QStringLiteral("%1 cannot hold a console: choose or type a folder of its own, such as %2.")
                           .arg(QDir::toNativeSeparators(path), QDir::homePath() + QStringLiteral("/Console")),
                       vx::MB_OK | vx::MB_ICONWARNING);
        return false;
    }
    // The members change only after the folder has been made, so a failure leaves the earlier
    // choice whole. The returned path has to end in a separator, as the file name is appended to
    // it directly.
    const QString folder = vx::MakeConsoleFolder(chosen.absolutePath(), title);
    if (folder.isEmpty())
        return false;
    m_strTitle = title;
    m_strName = title + vx::ConsoleScreenExtension();
    m_strConsoleFolder = folder;
    m_strFullPath = folder + m_strName;
    m_bFileChosen = true;
    SetProgress(10);
    return true;
}

void CdlgWizConsoleBase::ConsoleCreateRuntime()
{
    // a folder typed but not yet taken is the one meant; when it cannot be, nothing is built
    if (!OnFolderTyped() || !m_bFileChosen)
        return;
    // The call returns after the build is over, and the callback moves the progress bar in the
    // meantime.
    m_lastBuild = vx::BuildConsole(m_doc, m_strConsoleFolder, m_strTitle, m_options, m_strAttribution,
                                   m_strProgramFolder, [this](int percent) { SetProgress(percent); });
    // m_bBuilt says that a build has run, whatever came of it; m_bRuntimeBuilt follows the copied
    // runtime and locks the build controls.
    m_bBuilt = true;
    m_bRuntimeBuilt = m_lastBuild.runtimeCopied;
    UpdateBuildButtons();
    ConsoleDrawPreview();
    // a console without its screen file is no console: the build page stays
    if (!m_lastBuild.screenWritten) {
        // buildFinished is emitted after a failed build too, here at once and otherwise when page
        // 4 is shown.
        Q_EMIT buildFinished();
        return;
    }
    // the finished progress bar stays in view for a moment
    QTimer::singleShot(kFinishDelayMs, this, [this] {
        // The timer has this dialog as its context, so a wizard destroyed during the delay is not
        // called.
        ShowPage(4);
        Q_EMIT buildFinished();
    });
}

QString CdlgWizConsoleBase::FinishDetails() const
{
    // Page 4 needs a build that wrote the screen file. A missing runtime or an error text does not
    // hide the report but adds a line to it.
    if (!m_bBuilt || !m_lastBuild.screenWritten)
        return QStringLiteral("Nothing was exported yet: choose the console file on the build page and press "
                              "\"Create Runtime\".");
    QStringList lines;
    lines << (m_lastBuild.Succeeded() ? QStringLiteral("The stand-alone console was exported.")
                                      : QStringLiteral("The console was exported incompletely."));
    lines << QStringLiteral("Console folder: %1").arg(QDir::toNativeSeparators(m_strConsoleFolder));
    // The picture count goes into a local copy of the list, so repeated calls do not add it to
    // m_lastBuild again.
    QStringList written = m_lastBuild.written;
    written << QStringLiteral("%1 picture files").arg(m_lastBuild.pictures);
    lines << QStringLiteral("Written: %1").arg(written.join(QStringLiteral(", ")));
    if (!m_lastBuild.runtimeCopied)
        lines << QStringLiteral("Not written: %1 (no runtime program was found; there is none for Linux)")
                     .arg(vx::ConsoleRuntimeName());
    if (!m_lastBuild.error.isEmpty())
        lines << m_lastBuild.error;
    return lines.join(QStringLiteral("\r\n"));
}

void CdlgWizConsoleBase::ConsoleDrawPreview()
{
    const QSize screen = ScreenSize();
    // An unbound renderer leaves this plain white image as the screen, and the preview is still
    // drawn.
    m_screen = QImage(screen, QImage::Format_RGB32);
    m_screen.fill(Qt::white);
    if (m_renderer.IsBound()) {
        // the renderer shows the console's grid choice at the screen's size for a moment
        const bool showGrid = m_renderer.m_bShowGrid;
        // The grid flag and canvas of the shared renderer are saved here and have to be put back
        // below, since it is only borrowed.
        const RECT canvas = m_renderer.m_rcCanvas;
        m_renderer.m_bShowGrid = m_options[CONSOLE_SHOW_GRID] != 0;
        m_renderer.Resize(RECT{0, 0, screen.width(), screen.height()});
        // The copy keeps the attribution, tabs and build message off the renderer's own layer.
        m_screen = m_renderer.ObjectLayer().copy();
        {
            QPainter painter(&m_screen);
            const RECT full{0, 0, m_screen.width(), m_screen.height()};
            if (m_options[CONSOLE_SHOW_ATTRIBUTION]) {
                painter.setFont(m_renderer.Fonts().Font(CFontSet::FONT_12));
                painter.setPen(Qt::black);
                painter.drawText(QRect(0, 0, m_screen.width() - kAttributionInset, m_screen.height() - kAttributionInset),
                                 Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, m_strAttribution);
            }
            if (m_options[CONSOLE_SHOW_TABS] && m_renderer.Frame())
                vx::DrawTabStrip(painter, m_renderer.Frame()->m_displayTabMgr, full, m_renderer.Fonts());
            // The message follows the copied runtime, so it is missing after a build that wrote
            // only the console's other files.
            if (m_bRuntimeBuilt) {
                painter.setFont(m_renderer.Fonts().Font(CFontSet::FONT_12));
                painter.setPen(Qt::black);
                painter.drawText(m_screen.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                                 QStringLiteral("RUNTIME BUILD SUCCESSFUL"));
            }
        }
        // The flag goes back before the resize, so that the canvas is restored with its own grid
        // setting. A canvas without a size is not restored.
        m_renderer.m_bShowGrid = showGrid;
        if (canvas.Width() > 0 && canvas.Height() > 0)
            m_renderer.Resize(canvas);
        m_renderer.Present();
    }
    // Before the first layout the label may have no size, and its minimum size is used instead.
    const QSize area = m_ui->c1189->size().isEmpty() ? m_ui->c1189->minimumSize() : m_ui->c1189->size();
    QImage preview(area, QImage::Format_RGB32);
    preview.fill(kPreviewBackground);
    // the whole screen fits, frame included
    const double scale = qMin(double(area.width()) / screen.width(), double(area.height()) / screen.height());
    // The smaller ratio wins: an area of 480 by 300 and a screen of 1920 by 1080 give 0.25, so the
    // picture is 480 by 270 and the rest shows the background.
    const QSize scaled(int(screen.width() * scale), int(screen.height() * scale));
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), scaled), m_screen);
    painter.setPen(kPreviewFrame);
    // The outline is one pixel smaller each way because drawRect reaches one pixel past its
    // rectangle.
    painter.drawRect(QRect(QPoint(0, 0), scaled).adjusted(0, 0, -1, -1));
    painter.end();
    m_ui->c1189->setPixmap(QPixmap::fromImage(preview));
}
