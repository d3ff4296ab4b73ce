#pragma once
// The small controls of the custom gauge designer:
// - CMyEdit, a typed box that tells its owner which box changed last and hands it
//   the Enter key (the designer applies the last changed box on Enter, and shows the
//   gauge's values again when the value was refused);
// - CSpinArrows, a pair of arrows with no range of their own: the owner adds or
//   takes one step and checks the result against its own bounds.

#include <QLineEdit>
#include <QWidget>

class QToolButton;

// What a CMyEdit reports to.
class CMyEditOwner
{
public:
    virtual ~CMyEditOwner() = default;
    virtual void SetLastChangedBox(int id) = 0;
    // Enter in a typed box whose value was not taken: the controls show the gauge again.
    virtual void UpdateControls() = 0;
    virtual void UpdateGaugePreview() = 0;
};

class CMyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CMyEdit(QWidget* parent = nullptr);

    void SetOwner(CMyEditOwner* owner) { m_pOwner = owner; }
    // The resource id of the box: the number of its object name "c<id>".
    int ControlId() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CMyEditOwner* m_pOwner = nullptr;
};

class CSpinArrows : public QWidget
{
    Q_OBJECT
public:
    explicit CSpinArrows(QWidget* parent = nullptr);

public Q_SLOTS:
    // +1 for the up arrow, -1 for the down arrow.
    void Step(int direction);

Q_SIGNALS:
    void stepped(int direction);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};
