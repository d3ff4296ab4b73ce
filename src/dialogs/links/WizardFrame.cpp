/*
 * Builds the dialog shell that wizards derive from, plus a few text and message helpers for them.
 * Back, Next and Finish call virtual methods, so the derived class decides what a click does,
 * while Cancel rejects the dialog directly. The derived class adds its pages in the order of the
 * headings and then raises them by 1-based number; the stack's current index also picks the
 * heading that is painted. Nothing here sets m_nPage after its initial 0, so the derived class
 * must keep it in step with the raised page.
 */
#include "dialogs/links/WizardFrame.h"

#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHeadingX = 18;
constexpr int kHeadingY = 14;
constexpr int kPageTop = 32;   // the page area starts below the heading

QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("c%1").arg(id));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit could
    // then press one.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QFont ArialPixels(int pixels, int weight)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

CWizardFrame::CWizardFrame(const QString& caption, const QStringList& headings, QWidget* parent)
    : QDialog(parent), m_headings(headings), m_bodyFont(ArialPixels(14, QFont::Normal)),
      m_headingFont(ArialPixels(16, QFont::DemiBold))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the stack out of the strip where paintEvent draws the heading; a child
    // widget there would cover it.
    layout->setContentsMargins(12, kPageTop, 12, 12);
    m_pPages = new QStackedWidget(this);
    m_pPages->setFont(m_bodyFont);
    layout->addWidget(m_pPages, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* buttons = new QHBoxLayout;
    m_pBack = MakeButton(QStringLiteral("< Back"), 32651, this);
    m_pNext = MakeButton(QStringLiteral("Next >"), 32652, this);
    m_pFinish = MakeButton(QStringLiteral("Finish"), 1, this);
    m_pCancel = MakeButton(QStringLiteral("Cancel"), 2, this);
    buttons->addStretch(1);
    buttons->addWidget(m_pBack);
    buttons->addWidget(m_pNext);
    buttons->addSpacing(12);
    buttons->addWidget(m_pFinish);
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons);

    connect(m_pBack, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_pFinish, &QPushButton::clicked, this, [this] { OnFinish(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 470);
}

void CWizardFrame::AddPage(QWidget* page)
{
    // Tab leaves a description box for the next control, as in every other box
    for (QPlainTextEdit* edit : page->findChildren<QPlainTextEdit*>())
        edit->setTabChangesFocus(true);
    m_pPages->addWidget(page);
}

void CWizardFrame::RaisePage(int n)
{
    // Page 1 is index 0. A number out of range leaves the current page showing, but the focus and
    // repaint steps still run.
    if (n >= 1 && n <= m_pPages->count())
        m_pPages->setCurrentIndex(n - 1);
    // typing goes to the page's first box at once
    QWidget* page = m_pPages->currentWidget();
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the page. isVisibleTo asks about visibility within the page, which also works before the
    // dialog itself is shown.
    for (QWidget* w = page ? page->nextInFocusChain() : nullptr; w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    // The heading belongs to the dialog's own painting, not to the stack, so a page change has to
    // ask for a repaint.
    update();
}

void CWizardFrame::SetButtons(bool back, bool next, bool finish)
{
    m_pBack->setEnabled(back);
    m_pNext->setEnabled(next);
    m_pFinish->setEnabled(finish);
}

void CWizardFrame::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    const int index = m_pPages->currentIndex();
    // The index is -1 while the stack is empty, and a page without a matching heading gets none.
    if (index < 0 || index >= m_headings.size())
        return;
    QPainter painter(this);
    painter.setFont(m_headingFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(kHeadingX, kHeadingY, width() - kHeadingX, kPageTop), Qt::AlignLeft | Qt::AlignTop,
                     m_headings[index]);
}

int PortFromText(const QString& text)
{
    return vx::ToInt(text);
}

void SayPortInUse()
{
    vx::MessageBox(QStringLiteral("This port number is already in use. Please select a different port."));
}

void SayInvalidPort(int low, int high)
{
    // low and high are the outermost valid ports, and the text names their neighbours: 1 and 100
    // give "between 0 and 101".
    vx::MessageBox(QStringLiteral("Invalid port number. Please enter a valid port number between %1 and %2.")
                       .arg(low - 1)
                       .arg(high + 1));
}
