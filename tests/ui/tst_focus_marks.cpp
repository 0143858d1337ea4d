// Focus marks as desktop programs draw them: a control clicked with the mouse shows no focus
// mark, whatever keys were pressed before; Tab shows one where it lands. For the kit's tonal
// buttons (style sheets), the style's own buttons and a control that paints its own ring.

#include "kit_test_support.h"

#include "ui/theme/app_styles.h"
#include "ui/theme/focus_marks.h"
#include "ui/widgets/toggle_switch.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace velmora;

namespace {

QImage pixelsOf(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A picture of the window for a person to look at, in screens/ of the build folder.
void picture(QWidget *window, const QString &name)
{
    const QString dir = QStringLiteral(VELMORA_SCREENS_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/focus-marks-") + name + QStringLiteral(".png");
    if (!window->grab().save(path))
        qWarning("could not save %s", qPrintable(path));
}

} // namespace

class TestFocusMarks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    void aClickShowsNoMarkTabShowsOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a muted tonal button") << "muted";
        QTest::newRow("a secondary tonal button") << "secondary";
        QTest::newRow("the style's own button") << "plain";
        QTest::newRow("a switch") << "switch";
    }
    void aClickShowsNoMarkTabShowsOne()
    {
        QFETCH(QString, kind);
        auto window = test::makeWindow(420, 300);
        auto *column = new QVBoxLayout(window.get());
        const auto make = [&kind]() -> QAbstractButton * {
            if (kind == QLatin1String("switch"))
                return new ToggleSwitch;
            auto *button = new QPushButton(QStringLiteral("ذخیره"));
            if (kind == QLatin1String("muted"))
                AppButtonStyles::apply(button, AppButtonStyles::muted);
            else if (kind == QLatin1String("secondary"))
                AppButtonStyles::apply(button, AppButtonStyles::secondary);
            return button;
        };
        // Two alike, each in a row of its own so that both have the same size.
        QAbstractButton *twins[2];
        for (QAbstractButton *&twin : twins) {
            twin = make();
            auto *row = new QHBoxLayout;
            row->addWidget(twin);
            row->addStretch(1);
            column->addLayout(row);
        }
        auto *away = new QLabel(QStringLiteral("—"));
        column->addWidget(away);
        column->addStretch(1);
        QApplication::processEvents();
        QCOMPARE(twins[0]->size(), twins[1]->size());

        // The owner moved about with Tab before, then takes the mouse.
        twins[0]->setFocus();
        QTest::keyClick(twins[0], Qt::Key_Tab);
        QTRY_VERIFY(twins[1]->hasFocus());
        QTest::mouseClick(twins[0], Qt::LeftButton);
        QTest::mouseMove(away);
        QTRY_VERIFY(twins[0]->hasFocus());
        QApplication::processEvents();
        QVERIFY(!showsFocusMark(twins[0]));
        // A switch turned on by the click: its twin too, so that only the focus tells them apart.
        twins[1]->setChecked(twins[0]->isChecked());
        QApplication::processEvents();
        // The clicked one looks as its twin, which does not hold the focus.
        picture(window.get(), kind + QStringLiteral("-clicked"));
        QCOMPARE(pixelsOf(twins[0]), pixelsOf(twins[1]));

        // Tab shows where it went.
        QTest::keyClick(twins[0], Qt::Key_Tab);
        QTRY_VERIFY(twins[1]->hasFocus());
        QApplication::processEvents();
        QVERIFY(showsFocusMark(twins[1]));
        picture(window.get(), kind + QStringLiteral("-tab"));
        QVERIFY(pixelsOf(twins[0]) != pixelsOf(twins[1]));
        QCOMPARE(twins[1]->property(kKeyboardFocusProperty).toBool(), true);
        QCOMPARE(twins[0]->property(kKeyboardFocusProperty).toBool(), false);

        // A press anywhere in the window hides it again, the focus where it was.
        QTest::mouseClick(away, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(twins[1]->hasFocus());
        QVERIFY(!showsFocusMark(twins[1]));
        QCOMPARE(pixelsOf(twins[0]), pixelsOf(twins[1]));
    }
};

QTEST_MAIN(TestFocusMarks)
#include "tst_focus_marks.moc"
