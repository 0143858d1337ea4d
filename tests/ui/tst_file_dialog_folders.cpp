// File dialogs start where a person keeps files: the settlement statement's save dialog in
// Documents, the product photo picker in Pictures, else the home folder; never the working
// directory (for a build the updater started, its own version folder). The real dialogs,
// offscreen, where Qt shows its own file dialog.

#include "products/product_test_support.h"

#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/product_form_screen.h"
#include "features/settlements/view/settlement_statement.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace velmora;

namespace {

const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// How a dialog looked once its file list held the folder's files: what did not fit, if anything.
struct DialogLook {
    QString folder = QStringLiteral("<no dialog>");
    QString selected;
    QStringList cut; // every part drawn outside the dialog or narrower than its text
    QStringList backwards; // the path and name fields that do not read left to right
};

// What of a file dialog does not fit: the dialog smaller than its layout asks, a button past
// its edges, a column of the file list or the places list narrower than its texts.
QStringList cutParts(QFileDialog *dialog)
{
    QStringList cut;
    if (dialog->width() < dialog->sizeHint().width() || dialog->height() < dialog->sizeHint().height())
        cut << QStringLiteral("dialog %1x%2 < hint %3x%4")
                   .arg(dialog->width())
                   .arg(dialog->height())
                   .arg(dialog->sizeHint().width())
                   .arg(dialog->sizeHint().height());
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(dialog))
            continue;
        const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
        if (!dialog->rect().contains(at))
            cut << QStringLiteral("button ") + button->text() + button->objectName();
    }
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree) {
        cut << QStringLiteral("no file list");
        return cut;
    }
    const auto *view = static_cast<const QAbstractItemView *>(tree);
    for (int column = 0; column < tree->header()->count(); ++column)
        if (!tree->isColumnHidden(column) && view->sizeHintForColumn(column) > tree->header()->sectionSize(column))
            cut << QStringLiteral("column %1: %2 < %3")
                       .arg(column)
                       .arg(tree->header()->sectionSize(column))
                       .arg(view->sizeHintForColumn(column));
    // The dates, as the list writes them, each whole in its column with the cell's margins.
    const QModelIndex root = tree->rootIndex();
    for (int row = 0; row < tree->model()->rowCount(root); ++row) {
        const QString date = tree->model()->index(row, 3, root).data().toString();
        const int width = tree->fontMetrics().horizontalAdvance(date) + 8;
        if (width > tree->header()->sectionSize(3))
            cut << QStringLiteral("date \"%1\": %2 < %3").arg(date).arg(tree->header()->sectionSize(3)).arg(width);
    }
    const int listed = tree->header()->length() + 2 * tree->frameWidth();
    if (listed > tree->width())
        cut << QStringLiteral("file list %1 < columns %2").arg(tree->width()).arg(listed);
    auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    const auto *placesView = static_cast<const QAbstractItemView *>(places);
    if (places && places->isVisibleTo(dialog) && placesView->sizeHintForColumn(0) > places->viewport()->width())
        cut << QStringLiteral("places %1 < %2").arg(places->viewport()->width()).arg(placesView->sizeHintForColumn(0));
    return cut;
}

// Runs `open` and looks at the file dialog it showed once its list holds the folder's files
// with their dates, then closes it; its picture goes to screens/<picture>.png.
DialogLook lookAtDialog(const std::function<void()> &open, const QString &picture)
{
    DialogLook look;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The files are listed, and their dates read, after the dialog shows.
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (tree && tree->model()) {
            const QModelIndex root = tree->rootIndex();
            const int rows = tree->model()->rowCount(root);
            if (rows == 0 || tree->model()->index(rows - 1, 3, root).data().toString().isEmpty())
                return;
        }
        QApplication::processEvents();
        look.folder = dialog->directory().absolutePath();
        look.selected = dialog->selectedFiles().value(0);
        look.cut = cutParts(dialog);
        for (const QString &name : {QStringLiteral("lookInCombo"), QStringLiteral("fileNameEdit")}) {
            auto *field = dialog->findChild<QWidget *>(name);
            if (!field || field->layoutDirection() != Qt::LeftToRight)
                look.backwards << name;
        }
        QDir().mkpath(screensDir);
        dialog->grab().save(screensDir + u'/' + picture + QStringLiteral(".png"));
        poll.stop();
        dialog->reject();
    });
    poll.start();
    open();
    return look;
}

} // namespace

class TestFileDialogFolders : public QObject {
    Q_OBJECT

    QTemporaryDir _work; // the working directory, as a version folder would be
    QString _home = QDir::homePath();

    void prepareFolder(QStandardPaths::StandardLocation kind, bool exists)
    {
        const QString folder = QStandardPaths::writableLocation(kind);
        QVERIFY(folder.startsWith(_home + QLatin1Char('/')));
        QDir(folder).removeRecursively();
        if (exists) {
            QVERIFY(QDir().mkpath(folder));
            // A file to list, so that the dialog shows a date and a size.
            const QString name = kind == QStandardPaths::PicturesLocation ? QStringLiteral("photo-11.png")
                                                                          : QStringLiteral("statement-11.pdf");
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(2048, 'x'));
        }
    }

    static void rows()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("the folder exists") << true;
        QTest::newRow("no such folder") << false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        QVERIFY(QDir::setCurrent(_work.path()));
        // Qt's file dialog keeps its columns between runs; a first run has none kept.
        const QString kept = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/QtProject.conf");
        QVERIFY(kept.startsWith(_home + QLatin1Char('/')));
        QFile::remove(kept);
    }

    // First: the dialog would otherwise start where an earlier one in this process ended.
    void productPhotoPicker_data() { rows(); }

    void productPhotoPicker()
    {
        QFETCH(bool, exists);
        prepareFolder(QStandardPaths::PicturesLocation, exists);
        products_test::ProductsFixture fixture;
        QTemporaryDir crops;
        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        auto cubit = std::make_unique<ProductFormCubit>(*fixture.repo);
        QCoro::waitFor(cubit->init(std::nullopt));
        ProductFormScreen::Options options; // the program's own picker
        options.cropFolder = crops.path();
        layout->addWidget(new ProductFormScreen(std::move(cubit), std::nullopt, std::move(options)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *pick = window.findChild<QPushButton *>(QStringLiteral("product-image-pick-button"));
        QVERIFY(pick);
        const DialogLook look = lookAtDialog(
            [&] {
                QTest::mouseClick(pick, Qt::LeftButton);
                // The pick runs as a task: its dialog may open after the click returns.
                QTest::qWait(300);
            },
            QStringLiteral("file-dialog-product-photo"));
        QCOMPARE(look.folder, exists ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : _home);
        // Drawn whole with the program's font and direction.
        QVERIFY2(look.cut.isEmpty(), qPrintable(look.cut.join(QStringLiteral("; "))));
        // The folder's path and the file's name read left to right ("/home/…/Pictures").
        QVERIFY2(look.backwards.isEmpty(), qPrintable(look.backwards.join(QStringLiteral("; "))));
    }
    void settlementStatementSaveDialog_data() { rows(); }

    void settlementStatementSaveDialog()
    {
        QFETCH(bool, exists);
        prepareFolder(QStandardPaths::DocumentsLocation, exists);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const SettlementStatementActions actions = defaultStatementActions();
        const DialogLook look = lookAtDialog(
            [&] { actions.chooseSavePath(&window, QStringLiteral("statement-12.pdf")); },
            QStringLiteral("file-dialog-statement-save"));
        const QString expected = exists ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : _home;
        QCOMPARE(look.folder, expected);
        QCOMPARE(look.selected, expected + QStringLiteral("/statement-12.pdf"));
        QVERIFY2(look.cut.isEmpty(), qPrintable(look.cut.join(QStringLiteral("; "))));
        // The folder's path and the file's name read left to right ("/home/…/Pictures").
        QVERIFY2(look.backwards.isEmpty(), qPrintable(look.backwards.join(QStringLiteral("; "))));
    }

};

QTEST_MAIN(TestFileDialogFolders)
#include "tst_file_dialog_folders.moc"
