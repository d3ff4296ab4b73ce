#pragma once
// The dialogs of the output windows that send one command: "Output Window
// Properties" (kinds 0 to 2), "Custom Image Button" (kind 6) and "Slider Control
// Properties" (kind 8). All three share the command section of the dialog kit and
// edit the working copy they are given; the caller applies it after OK.

#include "dialogs/display/PropertyDialogs.h"

#include <QDialog>

class CCommandSection;
class CDataTargetMgr;
class COutputWindow;

namespace Ui {
class dlgPropsOutputWindow;
class dlgCustomButton;
class dlgSliderControl;
} // namespace Ui

class CdlgPropsOutputWindow : public QDialog
{
    Q_OBJECT
public:
    CdlgPropsOutputWindow(COutputWindow& copy, CDataTargetMgr& targets, QWidget* parent = nullptr);
    ~CdlgPropsOutputWindow() override;

public Q_SLOTS:
    void accept() override;

private:
    void RefreshControls();

    COutputWindow& m_copy;
    CCommandSection* m_section;
    Ui::dlgPropsOutputWindow* m_ui;
};

class CdlgCustomButton : public QDialog
{
    Q_OBJECT
public:
    // up, down: the image button's faces; written on OK.
    CdlgCustomButton(COutputWindow& copy, PictureChoice& up, PictureChoice& down, CDataTargetMgr& targets,
                     QWidget* parent = nullptr);
    ~CdlgCustomButton() override;

    static const char* const kMissingImageText;

public Q_SLOTS:
    void accept() override;

private:
    void Browse(PictureChoice& face, class QLineEdit* edit);

    COutputWindow& m_copy;
    PictureChoice& m_up;
    PictureChoice& m_down;
    CCommandSection* m_section;
    Ui::dlgCustomButton* m_ui;
};

class CdlgSliderControl : public QDialog
{
    Q_OBJECT
public:
    CdlgSliderControl(COutputWindow& copy, CDataTargetMgr& targets, QWidget* parent = nullptr);
    ~CdlgSliderControl() override;

    // "%s,%.*f": the custom message, the precision, the value.
    static QString PreviewText(const COutputWindow& window);

public Q_SLOTS:
    void accept() override;

private:
    void RefreshControls();

    COutputWindow& m_copy;
    CCommandSection* m_section;
    Ui::dlgSliderControl* m_ui;
};
