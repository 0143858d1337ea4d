#include "ui/widgets/system_dialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace velmora {
namespace {

// Names of the parts of Qt's file dialog (its form's object names).
constexpr auto kQtFileDialogTree = "treeView";
constexpr auto kQtFileDialogPlaces = "sidebar";
constexpr auto kQtFileDialogSplitter = "splitter";
// The folder's path and the file's name: Latin texts that read left to right in any window.
constexpr const char *kQtFileDialogLatinFields[] = {"lookInCombo", "fileNameEdit"};

// The file list's columns: name, size, kind and date changed.
constexpr int kFileDetailLastColumn = 3;

// The size, kind and date of a file read left to right ("17 Dec 2026 00:04", "1.6 KiB"),
// each standing where the list's direction puts it; a Persian text keeps its own direction.
// The names keep the list's direction, which also places their icons.
class OwnDirectionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == 0)
            return;
        const Qt::Alignment horizontal =
            QStyle::visualAlignment(option->direction, option->displayAlignment) & Qt::AlignHorizontal_Mask;
        option->displayAlignment = (option->displayAlignment & Qt::AlignVertical_Mask) | horizontal | Qt::AlignAbsolute;
        option->direction = option->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    }
};

// Draws the folder's path as Qt's own folder box does, but left to right: a style draws a
// box's text in the direction of the program, whatever the box's own.
void paintPathLeftToRight(QComboBox *combo)
{
    QStylePainter painter(combo);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setPen(combo->palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    option.iconSize = combo->iconSize();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    const QRect edit = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    option.currentText =
        option.fontMetrics.elidedText(combo->currentText(), Qt::ElideMiddle, edit.width() - option.iconSize.width() - 4);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// How long the window manager has to answer a size before it is asked again, and how often.
constexpr int kConfirmMs = 250;
constexpr int kConfirmTries = 8;

class DialogFitter final : public QObject {
public:
    explicit DialogFitter(QDialog *dialog)
        : QObject(dialog)
        , _dialog(dialog)
        , _dialogObject(dialog)
        , _isFileDialog(qobject_cast<QFileDialog *>(dialog) != nullptr)
    {
        dialog->installEventFilter(this);
        // Qt's print dialog opens a file dialog of its own for printing to a file.
        if (!_isFileDialog)
            qApp->installEventFilter(this);
        _columns.setSingleShot(true);
        _columns.setInterval(0);
        connect(&_columns, &QTimer::timeout, this, [this] { widenColumns(); });
        _hold.setSingleShot(true);
        _hold.setInterval(0);
        connect(&_hold, &QTimer::timeout, this, [this] { holdInRoom(); });
        _confirm.setSingleShot(true);
        _confirm.setInterval(kConfirmMs);
        connect(&_confirm, &QTimer::timeout, this, [this] { confirmSize(); });
        _follow.setSingleShot(true);
        _follow.setInterval(0);
        connect(&_follow, &QTimer::timeout, this, [this] { followOwner(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every object's events pass here, also while it is being destroyed: the event's type
        // comes first, and the dialog is told by its address alone, as a widget half destroyed is
        // no longer a dialog to compare as one.
        if (event->type() == QEvent::Paint && _pathBox && watched == _pathBox.data()) {
            paintPathLeftToRight(_pathBox.data());
            return true;
        }
        if (event->type() == QEvent::Show && watched == _dialogObject && !_fitted) {
            _fitted = true;
            fit();
            if (QWindow *window = _dialog->windowHandle()) {
                _window = window;
                window->installEventFilter(this);
            }
            if (QWidget *owner = ownerWindow()) {
                _owner = owner;
                owner->installEventFilter(this);
            }
        }
        // The window it was opened from made smaller while it is open (un-maximised, say): kept
        // in the room the window has now.
        if (event->type() == QEvent::Resize && _owner && watched == _owner.data() && _settled)
            _follow.start();
        // A window manager frames the dialog as it first comes in sight: fitted again with the
        // frame it drew.
        if (event->type() == QEvent::Expose && !_framed && _window && watched == _window.data()
            && _window->isExposed()) {
            _framed = true;
            QTimer::singleShot(0, this, [this] { refit(); });
        }
        // Grown by its own content once it stands framed (the print dialog's options; not by
        // this fitting, nor by the owner's drag): kept in its room. A file dialog grows only
        // by this fitting, which keeps it there itself.
        if (event->type() == QEvent::Resize && watched == _dialogObject && _settled && !_fitting && !event->spontaneous()
            && !_isFileDialog)
            _hold.start();
        // The window manager's answer to a size this fitting asked for (a size it rounded), or a
        // frame it drew anew (a grown dialog may get a resize handle): placed again with what the
        // manager made of it. The owner's own drag, later, stays as it is.
        if (((event->type() == QEvent::Resize && _confirm.isActive())
             || (event->type() == QEvent::Move && _dialog && frame() != _placedFrame))
            && watched == _dialogObject && _settled && !_fitting && event->spontaneous())
            _hold.start();
        // Sized by the program while shown: the window manager's answer is looked for.
        if (event->type() == QEvent::Resize && watched == _dialogObject && _window && !event->spontaneous()) {
            _confirmTries = 0;
            _confirm.start();
        }
        // Polished before it shows: fitted from that show on.
        if (event->type() == QEvent::Polish && watched != _dialogObject)
            if (auto *inner = qobject_cast<QFileDialog *>(watched); inner && opensFrom(inner, _dialog))
                fitSystemDialog(inner);
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView *fileTree() const
    {
        return _dialog ? _dialog->findChild<QTreeView *>(QLatin1String(kQtFileDialogTree)) : nullptr;
    }

    // The column widths the file list's texts need; the files load after the dialog shows,
    // so this runs again as they come, and columns only ever grow.
    void widenColumns()
    {
        QTreeView *tree = fileTree();
        if (!tree || !tree->model())
            return;
        QHeaderView *header = tree->header();
        for (int column = 0; column <= kFileDetailLastColumn && column < header->count(); ++column) {
            const auto *view = static_cast<const QAbstractItemView *>(tree);
            const int need = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
            if (header->sectionSize(column) < need)
                header->resizeSection(column, need);
        }
        if (!_fitted || !_dialog)
            return;
        const QScopedValueRollback fitting(_fitting, true);
        // Columns that grew with the files widen the dialog as far as its room allows.
        const int missing = header->length() + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width()
            - tree->width();
        if (missing <= 0)
            return;
        _dialog->resize(inRoom(QSize(_dialog->width() + missing, _dialog->height())));
        if (QLayout *layout = _dialog->layout())
            layout->activate();
        narrowNames();
        keepInRoom();
    }

    // On a screen too narrow for all of it, the names' column gives up its spare room first.
    void narrowNames()
    {
        QTreeView *tree = fileTree();
        if (!tree)
            return;
        QHeaderView *header = tree->header();
        const int missing = header->length() + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width()
            - tree->width();
        if (missing <= 0 || header->count() == 0)
            return;
        const auto *view = static_cast<const QAbstractItemView *>(tree);
        const int least = std::max(view->sizeHintForColumn(0), header->sectionSizeHint(0));
        const int names = header->sectionSize(0);
        if (names > least)
            header->resizeSection(0, std::max(least, names - missing));
    }

    void followFiles()
    {
        QTreeView *tree = fileTree();
        if (!tree || !tree->model() || _following)
            return;
        _following = true;
        QAbstractItemModel *model = tree->model();
        const auto later = [this] { _columns.start(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::modelReset, this, later);
    }

    struct FileDialogNeeds {
        int tree = 0;   // the file list: its columns, frame and scroll bar
        int places = 0; // the places list beside it: its longest name
    };

    FileDialogNeeds fileDialogNeeds()
    {
        FileDialogNeeds needs;
        QTreeView *tree = fileTree();
        if (!tree)
            return needs;
        QHeaderView *header = tree->header();
        // A date as the list writes it, for the column's width before any file is listed.
        const QString sampleDate =
            QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(22, 22, 22)), QLocale::ShortFormat);
        const int dateWidth = tree->fontMetrics().horizontalAdvance(sampleDate) + 24;
        if (header->count() > kFileDetailLastColumn && header->sectionSize(kFileDetailLastColumn) < dateWidth)
            header->resizeSection(kFileDetailLastColumn, dateWidth);
        widenColumns();
        followFiles();
        needs.tree = header->length() + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
        if (auto *places = _dialog->findChild<QListView *>(QLatin1String(kQtFileDialogPlaces)))
            needs.places = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8;
        return needs;
    }

    // Gives the places list and the file list of the splitter at least what they need.
    void shareSplitter(const FileDialogNeeds &needs)
    {
        auto *splitter = _dialog->findChild<QSplitter *>(QLatin1String(kQtFileDialogSplitter));
        auto *places = _dialog->findChild<QListView *>(QLatin1String(kQtFileDialogPlaces));
        if (!splitter || !places || splitter->count() != 2)
            return;
        const int placesIndex = splitter->indexOf(places);
        if (placesIndex < 0)
            return;
        QList<int> sizes = splitter->sizes();
        const int total = sizes[0] + sizes[1];
        const int placesSize = std::min(std::max(sizes[placesIndex], needs.places), std::max(0, total - needs.tree));
        sizes[placesIndex] = std::max(placesSize, std::min(needs.places, total / 3));
        sizes[1 - placesIndex] = total - sizes[placesIndex];
        splitter->setSizes(sizes);
    }

    // A path read right to left shows its first "/" at the far end ("tmp/x/Pictures/").
    void latinFieldsLeftToRight()
    {
        for (const char *name : kQtFileDialogLatinFields)
            if (auto *field = _dialog->findChild<QWidget *>(QLatin1String(name)))
                field->setLayoutDirection(Qt::LeftToRight);
        if (auto *box = _dialog->findChild<QComboBox *>(QLatin1String(kQtFileDialogLatinFields[0])); box && !_pathBox) {
            _pathBox = box;
            box->installEventFilter(this);
        }
        if (QTreeView *tree = fileTree())
            tree->setItemDelegate(new OwnDirectionDelegate(tree));
    }

    void fit()
    {
        if (!_dialog)
            return;
        const QScopedValueRollback fitting(_fitting, true);
        if (_isFileDialog)
            latinFieldsLeftToRight();
        // The program's style sheet and font reach the dialog's parts when they are polished.
        _dialog->ensurePolished();
        for (QWidget *child : _dialog->findChildren<QWidget *>())
            child->ensurePolished();
        if (QLayout *layout = _dialog->layout())
            layout->activate();
        QSize size = _dialog->size().expandedTo(_dialog->sizeHint()).expandedTo(_dialog->minimumSizeHint());
        const bool files = _isFileDialog && fileTree();
        FileDialogNeeds needs;
        if (files) {
            needs = fileDialogNeeds();
            auto *splitter = _dialog->findChild<QSplitter *>(QLatin1String(kQtFileDialogSplitter));
            const int splitterWidth = splitter ? splitter->width() : 0;
            const int splitterNeed = needs.tree + needs.places + (splitter ? splitter->handleWidth() : 0);
            size.rwidth() += std::max(0, splitterNeed - splitterWidth);
        }
        size = inRoom(size);
        if (size != _dialog->size())
            _dialog->resize(size);
        if (files) {
            if (QLayout *layout = _dialog->layout())
                layout->activate();
            shareSplitter(needs);
            if (QLayout *layout = _dialog->layout())
                layout->activate();
            narrowNames();
        }
        keepInRoom();
    }

    // The program's window the dialog was opened from (through a dialog opened from it),
    // or none.
    QWidget *ownerWindow() const
    {
        QWidget *owner = _dialog && _dialog->parentWidget() ? _dialog->parentWidget()->window() : nullptr;
        while (owner && owner->parentWidget())
            owner = owner->parentWidget()->window();
        return owner && owner->isVisible() ? owner : nullptr;
    }

    // The window manager's frame around the dialog. Before the dialog is first shown the
    // manager has not framed it yet: its window's frame, which the same manager drew, tells.
    QSize frame() const
    {
        const QSize own = _dialog->frameGeometry().size() - _dialog->size();
        const QWidget *owner = ownerWindow();
        return own.isEmpty() && owner ? (owner->frameGeometry().size() - owner->size()).expandedTo(own) : own;
    }

    // Where a dialog of `wanted` size (its frame aside) stands whole: over the window it
    // belongs to, on that window's screen; a window too small for it leaves it the screen.
    QRect room(QSize wanted) const
    {
        QRect screen;
        if (const QScreen *s = _dialog->screen())
            screen = s->availableGeometry();
        const QWidget *owner = ownerWindow();
        if (!owner)
            return screen;
        const QRect window = screen.isValid() ? (screen & owner->frameGeometry()) : owner->frameGeometry();
        const QSize whole = wanted + frame();
        return window.width() >= whole.width() && window.height() >= whole.height() ? window : screen;
    }

    // `wanted`, made small enough to stand whole in the room.
    QSize inRoom(QSize wanted) const
    {
        const QRect r = room(wanted);
        if (!r.isValid())
            return wanted;
        return wanted.boundedTo((r.size() - frame()).expandedTo(QSize(1, 1)));
    }

    enum class Placement : std::uint8_t {
        centred, // over the window it belongs to, then kept in the room
        moved,   // where it stands, moved only as far as the room needs
    };

    void refit()
    {
        if (!_dialog)
            return;
        const QScopedValueRollback fitting(_fitting, true);
        if (const QSize size = inRoom(_dialog->size()); size != _dialog->size())
            _dialog->resize(size);
        keepInRoom();
        _settled = true;
    }

    // Qt centres a dialog over its window for the size it had before it was fitted: grown
    // afterwards, it would reach past the window's edge (past the screen's, for a wide one).
    // Centred again for its fitted size, and kept in the room.
    void keepInRoom() { placeInRoom(Placement::centred); }

    void placeInRoom(Placement placement)
    {
        if (!_dialog)
            return;
        const QRect r = room(_dialog->size());
        if (!r.isValid())
            return;
        _placedFrame = this->frame();
        QRect frame(_dialog->frameGeometry().topLeft(), _dialog->size() + _placedFrame);
        const QWidget *owner = ownerWindow();
        if (placement == Placement::centred)
            frame.moveCenter(owner ? owner->frameGeometry().center() : r.center());
        frame.moveLeft(std::max(r.left(), std::min(frame.left(), r.right() - frame.width() + 1)));
        frame.moveTop(std::max(r.top(), std::min(frame.top(), r.bottom() - frame.height() + 1)));
        if (frame.topLeft() != _dialog->frameGeometry().topLeft())
            _dialog->move(frame.topLeft());
    }

    // A dialog that grew by itself once shown (the print dialog's options opened) stays in
    // its room, where the owner left it if it can.
    void holdInRoom()
    {
        if (!_dialog || !_dialog->isVisible())
            return;
        const QScopedValueRollback fitting(_fitting, true);
        if (const QSize size = inRoom(_dialog->size()); size != _dialog->size())
            _dialog->resize(size);
        placeInRoom(Placement::moved);
    }

    // Fitted while its window was larger, a dialog may be larger than the window has become: it
    // is made as small as the window needs, never smaller than its content can be, and moved
    // inside the window where it stood if it can; a window too small even for that leaves it the
    // screen.
    void followOwner()
    {
        if (!_dialog || !_dialog->isVisible())
            return;
        const QScopedValueRollback fitting(_fitting, true);
        const QSize least = _dialog->minimumSizeHint().expandedTo(_dialog->minimumSize());
        const QRect r = room(least);
        if (!r.isValid())
            return;
        if (const QSize size = _dialog->size().boundedTo((r.size() - frame()).expandedTo(least)); size != _dialog->size())
            _dialog->resize(size);
        placeInRoom(Placement::moved);
    }

    // A window manager may drop a size asked for while it is still framing the window, and
    // says nothing: the dialog is then laid out wider than the window that shows it, its
    // buttons and lists cut at the edge. Asked again until the window has the size.
    void confirmSize()
    {
        if (!_dialog || !_window || !_dialog->isVisible() || _window->geometry().size() == _dialog->size())
            return;
        if (++_confirmTries > kConfirmTries)
            return;
        _window->resize(_dialog->size());
        _confirm.start();
    }

    // Whether `inner` was opened from `outer`, through the widgets and windows it belongs to.
    static bool opensFrom(const QWidget *inner, const QWidget *outer)
    {
        for (const QWidget *w = inner->parentWidget(); w; w = w->parentWidget())
            if (w == outer)
                return true;
        return false;
    }

    QPointer<QDialog> _dialog;
    const QObject *const _dialogObject;
    const bool _isFileDialog;
    QPointer<QWindow> _window; // the dialog's own window, told apart without asking the dialog
    QPointer<QWidget> _owner;  // the program's window it was opened from
    QPointer<QComboBox> _pathBox;
    QTimer _columns;
    QTimer _hold;
    QTimer _confirm;
    QTimer _follow;
    QSize _placedFrame; // the window manager's frame the dialog was last placed with
    int _confirmTries = 0;
    bool _fitted = false;
    bool _framed = false;
    bool _settled = false; // fitted again with the window manager's frame
    bool _fitting = false; // sizing or placing the dialog itself
    bool _following = false;
};

QString runFileDialog(QFileDialog &dialog)
{
    fitSystemDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

void fitSystemDialog(QDialog *dialog)
{
    static const char *const fitted = "velmoraFitted";
    if (!dialog || dialog->property(fitted).toBool())
        return;
    dialog->setProperty(fitted, true);
    new DialogFitter(dialog);
}

QString askOpenFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString askSaveFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter)
{
    QFileDialog dialog(parent, title, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return runFileDialog(dialog);
}

} // namespace velmora
