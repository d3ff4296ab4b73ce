/*
 * Gives the gauge designer its typed boxes and step arrows. A typed box reports its id to the
 * owner on each user edit and, on Enter, asks the owner to refresh its controls and then its
 * preview; without an owner both do nothing. The arrows hold no value and only emit a direction.
 */
#include "dialogs/visuals/MyEdit.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

CMyEdit::CMyEdit(QWidget* parent) : QLineEdit(parent)
{
    // only what the user types marks the box, not the designer filling it
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_pOwner)
            m_pOwner->SetLastChangedBox(ControlId());
    });
}

int CMyEdit::ControlId() const
{
    const QString name = objectName();
    // "c1431" gives 1431; a name without the leading c, or with no plain number after it, gives 0.
    return name.startsWith(QLatin1Char('c')) ? name.mid(1).toInt() : 0;
}

void CMyEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // the dialog never sees the key: Enter in a typed box does not press OK
    event->accept();
    if (m_pOwner) {
        m_pOwner->UpdateControls();
        m_pOwner->UpdateGaugePreview();
    }
}

CSpinArrows::CSpinArrows(QWidget* parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_up, m_down}) {
        // Holding an arrow down repeats clicked, and so repeats the step.
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        // A click on an arrow leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CSpinArrows::Step(int direction)
{
    if (isEnabled())
        Q_EMIT stepped(direction > 0 ? 1 : -1);
}
