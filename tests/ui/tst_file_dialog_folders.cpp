// File dialogs start where a person keeps files: the settlement statement's save dialog in
// Documents, the product photo picker in Pictures, else the home folder; never the working
// directory (for a build the updater started, its own version folder). The real dialogs,
// offscreen, where Qt shows its own file dialog.

#include "products/product_test_support.h"

#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/product_form_screen.h"
#include "features/settlements/view/settlement_statement.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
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

// Runs `open` and gives the folder of the file dialog it showed (closed at once).
QString dialogFolder(const std::function<void()> &open, QString *selected = nullptr)
{
    QString folder = QStringLiteral("<no dialog>");
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        folder = dialog->directory().absolutePath();
        if (selected)
            *selected = dialog->selectedFiles().value(0);
        poll.stop();
        dialog->reject();
    });
    poll.start();
    open();
    return folder;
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
        if (exists)
            QVERIFY(QDir().mkpath(folder));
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
        const QString folder = dialogFolder([&] {
            QTest::mouseClick(pick, Qt::LeftButton);
            // The pick runs as a task: its dialog may open after the click returns.
            QTest::qWait(300);
        });
        QCOMPARE(folder, exists ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : _home);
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
        QString selected;
        const QString folder = dialogFolder([&] { actions.chooseSavePath(&window, QStringLiteral("statement-12.pdf")); },
                                            &selected);
        const QString expected = exists ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : _home;
        QCOMPARE(folder, expected);
        QCOMPARE(selected, expected + QStringLiteral("/statement-12.pdf"));
    }

};

QTEST_MAIN(TestFileDialogFolders)
#include "tst_file_dialog_folders.moc"
