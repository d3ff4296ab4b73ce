#pragma once
// The frame the new-source and new-target wizards share: a heading painted above
// the page area, the pages stacked in it, and "< Back", "Next >", "Finish" and
// "Cancel" under an etched line. The wizards decide which page shows and which
// buttons are enabled.

#include <QDialog>
#include <QFont>
#include <QStringList>

class QPushButton;
class QStackedWidget;

class CWizardFrame : public QDialog
{
    Q_OBJECT
public:
    // The headings of the pages, in page order (page 1 first).
    CWizardFrame(const QString& caption, const QStringList& headings, QWidget* parent = nullptr);

    int CurrentPage() const { return m_nPage; }

protected:
    // Adds the next page to the page area; the wizard keeps no other reference.
    void AddPage(QWidget* page);
    // Shows page n (1-based) in the page area and paints its heading.
    void RaisePage(int n);
    void SetButtons(bool back, bool next, bool finish);

    // Shows page n of the wizard and sets its buttons.
    virtual void ShowPage(int n) = 0;
    // Two pages: Next goes from the first to the second, Back the other way.
    virtual void OnBack()
    {
        if (m_nPage == 2)
            ShowPage(1);
    }
    virtual void OnNext()
    {
        if (m_nPage == 1)
            ShowPage(2);
    }
    virtual void OnFinish() = 0;

    void paintEvent(QPaintEvent* event) override;

    QPushButton* m_pFinish = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pNext = nullptr;
    int m_nPage = 0;

private:
    QStringList m_headings;
    QStackedWidget* m_pPages = nullptr;
    QFont m_bodyFont;
    QFont m_headingFont;
};

// "Arial" at a pixel height and weight (QFont::Weight), as the wizards draw their texts.
QFont ArialPixels(int pixels, int weight);

// The text of a digits-only port edit as the C library's conversion reads it.
int PortFromText(const QString& text);
// The wizards' two port messages: a port someone uses, and one outside low..high.
void SayPortInUse();
void SayInvalidPort(int low, int high);
