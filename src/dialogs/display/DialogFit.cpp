#include "dialogs/display/DialogFit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int kMaxRounds = 12;
constexpr int kShortText = 360;   // pixels: a text this wide fits on one line of any dialog
const char* const kWatchedProperty = "vx_fitWatched";

QSize Lack(const QSize& need, const QWidget& control)
{
    return QSize(qMax(0, need.width() - control.width()), qMax(0, need.height() - control.height()));
}

QSize LabelDeficit(const QLabel& label)
{
    if (label.text().isEmpty() || label.textFormat() == Qt::RichText)
        return QSize(0, 0);
    if (!label.wordWrap())
        return Lack(label.minimumSizeHint(), label);
    // a wrapped text needs its height at the width it has, and room for its longest word
    const int height = label.heightForWidth(label.width());
    int word = 0;
    for (const QString& part : label.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        word = qMax(word, label.fontMetrics().horizontalAdvance(part));
    const QMargins m = label.contentsMargins();
    const int room = label.width() - m.left() - m.right() - 2 * qMax(0, label.margin()) - 2 * label.frameWidth();
    return QSize(qMax(0, word - room), qMax(0, height - label.height()));
}

// A line edit shows its whole text (what the dialog put in it) at no less than its
// least height; the room around the text is the one QLineEdit's own size hint adds.
QSize LineEditDeficit(const QLineEdit& edit)
{
    const QFontMetrics fm = edit.fontMetrics();
    const QMargins text = edit.textMargins();
    const QMargins frame = edit.contentsMargins();
    constexpr int kInnerMargin = 2;   // QLineEdit's own horizontal margin, each side
    const QSize contents(fm.horizontalAdvance(edit.displayText()) + 2 * kInnerMargin + text.left() + text.right()
                             + frame.left() + frame.right() + 1,
                         fm.height());
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const int width = edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &edit).width();
    return Lack(QSize(edit.displayText().isEmpty() ? 0 : width, edit.minimumSizeHint().height()), edit);
}

// A combo box shows its current entry whole beside its arrow.
QSize ComboDeficit(const QComboBox& combo)
{
    const QFontMetrics fm = combo.fontMetrics();
    const QString text = combo.currentText();
    int width = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    if (!combo.itemIcon(combo.currentIndex()).isNull())
        width += combo.iconSize().width() + 4;
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.currentText = text;
    const QSize need =
        combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, fm.height()), &combo);
    return Lack(text.isEmpty() ? QSize(0, need.height()) : need, combo);
}

bool IsOurDialog(const QObject* object)
{
    const auto* dialog = qobject_cast<const QDialog*>(object);
    // a dialog class used as a page inside another window is sized by that window
    return dialog && dialog->isWindow() && !qobject_cast<const QMessageBox*>(object) && !qobject_cast<const QFileDialog*>(object)
           && !qobject_cast<const QColorDialog*>(object) && !qobject_cast<const QFontDialog*>(object)
           && !qobject_cast<const QInputDialog*>(object) && !qobject_cast<const QProgressDialog*>(object)
           && !object->inherits("QPrintDialog") && !object->inherits("QPrintPreviewDialog")
           && !object->inherits("QPageSetupDialog");
}

QSize Largest(const QWidget& dialog)
{
    QSize most(0, 0);
    for (const QWidget* child : dialog.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&dialog))
            continue;
        most = most.expandedTo(vx::TextDeficit(*child));
    }
    return most;
}

// A short text that wraps for want of height (a label column that its layout keeps
// narrow beside a stretching field) shows on one line instead: its column then
// takes its width. True when one was changed.
bool UnwrapShortTexts(QWidget& dialog)
{
    bool changed = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&dialog) || !label->wordWrap() || label->textFormat() == Qt::RichText)
            continue;
        if (LabelDeficit(*label).height() <= 0 || label->fontMetrics().horizontalAdvance(label->text()) > kShortText)
            continue;
        label->setWordWrap(false);
        changed = true;
    }
    return changed;
}

// A layout holding a wrapped text lets its window be lower than the height it needs
// at its width (the window's least height ignores the wrapping); its rows then lose
// what is missing from the tallest first, whatever their texts need. The dialog
// takes that height at once. True when it grew.
bool GrowToHeightForWidth(QWidget& dialog, QLayout& layout, const QSize& room)
{
    if (!layout.hasHeightForWidth())
        return false;
    const int height = qMin(room.height(), layout.totalHeightForWidth(dialog.width()));
    if (height <= dialog.height())
        return false;
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.resize(dialog.width(), height);
    return true;
}

class DialogFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && IsOurDialog(watched)) {
            auto* dialog = static_cast<QWidget*>(watched);
            Watch(*dialog);
            vx::FitToWords(*dialog);
        }
        return false;
    }

private:
    // a page turned later shows texts the first fit never saw
    static void Watch(QWidget& dialog)
    {
        if (dialog.property(kWatchedProperty).toBool())
            return;
        dialog.setProperty(kWatchedProperty, true);
        QPointer<QWidget> guard(&dialog);
        const auto refit = [guard] {
            QTimer::singleShot(0, guard, [guard] {
                if (guard && guard->isVisible())
                    vx::FitToWords(*guard);
            });
        };
        for (QStackedWidget* stack : dialog.findChildren<QStackedWidget*>())
            QObject::connect(stack, &QStackedWidget::currentChanged, &dialog, refit);
        for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
            QObject::connect(tabs, &QTabWidget::currentChanged, &dialog, refit);
    }
};

} // namespace

namespace vx {

QSize TextDeficit(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return LabelDeficit(*label);
    if (qobject_cast<const QPushButton*>(&control) || qobject_cast<const QCheckBox*>(&control)
        || qobject_cast<const QRadioButton*>(&control)) {
        if (static_cast<const QAbstractButton&>(control).text().isEmpty())
            return QSize(0, 0);
        return Lack(control.minimumSizeHint(), control);
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
        if (group->title().isEmpty())
            return QSize(0, 0);
        const int title = group->fontMetrics().horizontalAdvance(group->title()) + 24;
        return QSize(qMax(0, title - group->width()), 0);
    }
    if (qobject_cast<const QAbstractSpinBox*>(&control))
        return Lack(control.minimumSizeHint(), control);
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
        // the line edit inside a spin box or an editable combo box is theirs to fit
        const QWidget* owner = edit->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner))
            return QSize(0, 0);
        return LineEditDeficit(*edit);
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return ComboDeficit(*combo);
    return QSize(0, 0);
}

QStringList CutTexts(const QWidget& dialog)
{
    QStringList cut;
    for (const QWidget* child : dialog.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&dialog))
            continue;
        const QSize lack = TextDeficit(*child);
        if (lack.isNull())
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(child))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            text = button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(child))
            text = group->title();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(child))
            text = edit->displayText();
        else if (const auto* combo = qobject_cast<const QComboBox*>(child))
            text = combo->currentText();
        cut << QStringLiteral("%1 (%2) \"%3\": %4 px too narrow, %5 px too low")
                   .arg(child->objectName(), QString::fromLatin1(child->metaObject()->className()), text.left(60))
                   .arg(lack.width())
                   .arg(lack.height());
    }
    return cut;
}

void FitToWords(QWidget& dialog)
{
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(4096, 4096);
    for (int round = 0; round < kMaxRounds; ++round) {
        if (QLayout* layout = dialog.layout()) {
            layout->activate();
            if (GrowToHeightForWidth(dialog, *layout, room))
                continue;
        }
        QSize lack = Largest(dialog);
        if (lack.isNull())
            return;
        if (UnwrapShortTexts(dialog))
            continue;
        // a wrapped text that lacks height gets it most surely from more width: the
        // extra height of a dialog goes to its stretching rows, not the text's
        if (lack.width() == 0)
            lack.setWidth(qMax(24, dialog.width() / 10));
        const QSize wanted = (dialog.size() + lack).boundedTo(room);
        if (wanted == dialog.size())
            return;   // the screen is full: nothing more to gain
        // a fixed size (setFixedSize, a dialog without a layout) gives way too
        dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        dialog.resize(wanted);
        // children placed without a layout grow by themselves
        if (!dialog.layout())
            for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisibleTo(&dialog))
                    child->resize(child->size() + TextDeficit(*child));
    }
}

void InstallDialogFitter(QObject* application)
{
    static const QString kName = QStringLiteral("vx_dialogFitter");
    if (!application || application->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
        return;
    auto* fitter = new DialogFitter(application);
    fitter->setObjectName(kName);
    application->installEventFilter(fitter);
}

} // namespace vx
