/*
 * Tests the sheet that edits one delivery zone, opened over a window without the coverage screen
 * behind it. The fixture loads a cubit to the end before anything is shown, then opens the sheet
 * for a zone of the loaded coverage. Tests fill the fields, press apply or dismiss, and compare
 * the cubit's zone with what was typed: until apply succeeds the zone must be unchanged. The
 * geometry helpers bring widgets into window coordinates, so that spacing and clipping can be
 * measured across different parents.
 */
#include "coverage_view_support.h"

#include "features/stores/domain/delivery_coverage_texts.h"
#include "features/stores/view/zone_settings_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <QCoro/QCoroTask>

using namespace coverage_view;
namespace T = coverage_texts;

namespace {

// The cubit is a member and so is built after the ViewFixture base, from which it takes the
// repository.
struct SheetFixture : ViewFixture {
    DeliveryCoverageCubit cubit{repository, kZoneStore};

    explicit SheetFixture(QSize size = {1280, 800}, const std::optional<Json> &coverage = std::nullopt)
        : ViewFixture(size)
    {
        // The answer has to be queued before load() sends its request. Without one, the
        // simulator's own zones are loaded.
        if (coverage)
            answerNext("GET", QStringLiteral("stores/101/delivery-zones"), Json{{"status", 1}, {"data", *coverage}});
        // Runs an event loop until the coroutine is done, so the tests need no wait of their own
        // for the load.
        QCoro::waitFor(cubit.load());
        // A failed QVERIFY would leave just this constructor, and the test would go on to use an
        // empty coverage. qFatal ends the run instead.
        if (!cubit.state().coverage)
            qFatal("no coverage");
        show();
    }
    // The zone must exist, as the lookup is dereferenced. Returns null if no surface came up or if
    // it holds something other than this sheet.
    ZoneSettingsSheet *open(qint64 zoneId)
    {
        ZoneSettingsSheet::open(window.get(), cubit, *cubit.state().coverage->zone(zoneId));
        return surface() ? qobject_cast<ZoneSettingsSheet *>(surface()->content()) : nullptr;
    }
    // Look the zone up after the edit under test, not before, so that it comes from the state the
    // edit left.
    [[nodiscard]] const DeliveryZone &zone(qint64 id) const { return *cubit.state().coverage->zone(id); }
};

QRect windowRect(const QWidget *w)
{
    // Coordinates are relative to the top-level window, which makes rectangles of widgets with
    // different parents comparable.
    return {w->mapTo(w->window(), QPoint(0, 0)), w->size()};
}

// The part of `w` its parents leave visible, each cutting its children at its edges.
QRect shownRect(const QWidget *w)
{
    QRect r = windowRect(w);
    // Cuts the rectangle by each ancestor up to the window. A button on rows 700 to 739 inside a
    // viewport that ends at row 719 comes out as rows 700 to 719. A result equal to windowRect()
    // therefore means that no ancestor cuts the widget; siblings lying over it are not considered.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        r &= windowRect(p);
    return r;
}

// A field can hold other labels too, so its title is told by a dynamic property. A label without
// the property reads as false. Null means there is no title, which gapBetween() does not check
// for.
QLabel *fieldLabel(const AppTextField *field)
{
    for (QLabel *l : field->findChildren<QLabel *>())
        if (l->property("fieldLabel").toBool())
            return l;
    return nullptr;
}

// The free space between one field's box and the next field's label.
int gapBetween(const AppTextField *above, const AppTextField *below)
{
    // bottom() is the last row inside the box, hence the 1: a box ending on row 139 and a label
    // starting on row 152 leave 12 free rows.
    return windowRect(fieldLabel(below)).top() - windowRect(above->lineEdit()).bottom() - 1;
}

// Left out, the fee becomes a JSON null, meaning a zone without a fee. The outline is empty
// because the sheet is tested without a map.
Json zone(qint64 id, bool enabled, bool required, Json fee = nullptr)
{
    return Json{{"id", id}, {"name", "منطقه آزمایشی"}, {"enabled", enabled}, {"is_required_for_delivery", required},
                {"delivery_fee", std::move(fee)}, {"polygon", Json::array()}};
}

} // namespace

class TestZoneSettingsSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void showsTheZone()
    {
        SheetFixture f;
        ZoneSettingsSheet *sheet = f.open(12);
        QVERIFY(sheet);
        QCOMPARE(f.surface()->currentForm(), ModalForm::dialog);
        QCOMPARE(f.text(QStringLiteral("zone-settings-title")), QStringLiteral("یوسف‌آباد"));
        QCOMPARE(f.text(QStringLiteral("zone-settings-subtitle")), T::kZoneOn);
        QCOMPARE(sheet->feeField()->text(), QStringLiteral("35000"));
        QCOMPARE(sheet->minimumField()->text(), QStringLiteral("200000"));
        QCOMPARE(sheet->minutesField()->text(), QStringLiteral("45"));
        // Numbers are typed from left to right even though the texts around them are Persian.
        QCOMPARE(sheet->feeField()->lineEdit()->layoutDirection(), Qt::LeftToRight);
        f.save(QStringLiteral("zone-sheet-dialog"));
    }

    // The same sheet takes another form in a narrow window. Its switch shows the fields at once,
    // before anything is applied.
    void isABottomSheetWhenNarrow()
    {
        SheetFixture f({420, 800});
        ZoneSettingsSheet *sheet = f.open(13);
        QVERIFY(sheet);
        QCOMPARE(f.surface()->currentForm(), ModalForm::bottomSheet);
        QCOMPARE(f.text(QStringLiteral("zone-settings-subtitle")), T::kZoneOff);
        QVERIFY(!sheet->feeField()->isVisible()); // off: no fields
        sheet->enabledSwitch()->click();
        QVERIFY(sheet->feeField()->isVisible());
        QCOMPARE(f.text(QStringLiteral("zone-settings-subtitle")), T::kZoneOn);
        f.save(QStringLiteral("zone-sheet-narrow"));
    }

    // Applying checks the fields first; a field with an error keeps the sheet open.
    void checksBeforeApplying_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("feeError");
        QTest::addColumn<QString>("minutesError");
        // Each row breaks one rule and leaves the other field without an error. Minutes may be
        // empty, as the first two rows show, but a number must lie from 1 to 1440, the minutes of
        // a day; 0 and 1441 are the nearest values outside.
        QTest::newRow("fee missing") << QString() << QString() << T::kFeeLabel + T::kFieldRequiredSuffix << QString();
        QTest::newRow("fee negative") << QStringLiteral("-5") << QString() << T::kInvalidNumber << QString();
        QTest::newRow("minutes zero") << QStringLiteral("1000") << QStringLiteral("0") << QString() << QStringLiteral("حداقل مقدار 1 است");
        QTest::newRow("minutes over a day") << QStringLiteral("1000") << QStringLiteral("1441") << QString()
                                            << QStringLiteral("حداکثر مقدار 1440 است");
    }
    void checksBeforeApplying()
    {
        QFETCH(QString, fee);
        QFETCH(QString, minutes);
        SheetFixture f;
        ZoneSettingsSheet *sheet = f.open(14); // off, without a fee
        sheet->enabledSwitch()->click();
        sheet->feeField()->setText(fee);
        sheet->minutesField()->setText(minutes);
        sheet->applyButton()->click();
        QVERIFY(f.surface());
        // A surface that is on its way out could still be found, so its closing flag is checked as
        // well.
        QVERIFY(!f.surface()->isClosing());
        QTEST(sheet->feeField()->errorText(), "feeError");
        QTEST(sheet->minutesField()->errorText(), "minutesError");
        // The sheet's switch is on by now, but a rejected apply must pass none of it to the cubit.
        QCOMPARE(f.zone(14).enabled, false);
        QVERIFY(!f.cubit.state().isDirty);
        if (QByteArray(QTest::currentDataTag()) == "fee missing")
            f.save(QStringLiteral("zone-sheet-errors"));
    }

    void appliesTheFields()
    {
        SheetFixture f;
        ZoneSettingsSheet *sheet = f.open(14);
        sheet->enabledSwitch()->click();
        sheet->feeField()->lineEdit()->setFocus();
        sheet->feeField()->lineEdit()->selectAll();
        // Sent as key events with text, because these Persian digits have to go through the
        // field's typing path and not through setText().
        for (QChar c : QStringLiteral("۳۰۰۰۰"))
            QTest::sendKeyEvent(QTest::Click, sheet->feeField()->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(sheet->feeField()->text(), QStringLiteral("30000")); // typed digits become Latin
        // The highest value still accepted.
        sheet->minutesField()->setText(QStringLiteral("1440"));
        sheet->applyButton()->click();
        QTRY_VERIFY(!f.surface());
        const DeliveryZone &z = f.zone(14);
        QCOMPARE(z.enabled, true);
        QCOMPARE(z.deliveryFee, std::optional<qint64>(30000));
        QCOMPARE(z.minimumOrderAmount, std::nullopt); // empty: none
        QCOMPARE(z.estimatedDeliveryMinutes, std::optional<qint64>(1440));
        QVERIFY(f.cubit.state().isDirty);
        // Applying changes the cubit's copy and marks it dirty; nothing goes to the server from
        // here.
        QVERIFY(f.requests("PUT", QStringLiteral("stores/101/delivery-zones")).isEmpty());
    }

    // Switched off, the fields are taken as they stand, without a check.
    void switchingOffSkipsTheChecks()
    {
        SheetFixture f;
        ZoneSettingsSheet *sheet = f.open(12);
        // With the zone on, this 0 would be refused. Here it reaches the cubit as it is, and the
        // fee and minimum survive although the switch was turned off.
        sheet->minutesField()->setText(QStringLiteral("0"));
        sheet->enabledSwitch()->click();
        QCOMPARE(f.text(QStringLiteral("zone-settings-subtitle")), T::kZoneOff);
        sheet->applyButton()->click();
        QTRY_VERIFY(!f.surface());
        const DeliveryZone &z = f.zone(12);
        QCOMPARE(z.enabled, false);
        QCOMPARE(z.deliveryFee, std::optional<qint64>(35000));
        QCOMPARE(z.minimumOrderAmount, std::optional<qint64>(200000));
        QCOMPARE(z.estimatedDeliveryMinutes, std::optional<qint64>(0));
    }

    // The fields stand 12 apart; messages make room for themselves, and the sheet grows
    // with them rather than scrolling while the window has room.
    void growsWithItsMessages_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("dialog") << QSize(1280, 800);
        QTest::newRow("bottom sheet") << QSize(420, 800);
    }
    void growsWithItsMessages()
    {
        QFETCH(QSize, window);
        SheetFixture f(window);
        ZoneSettingsSheet *sheet = f.open(14); // off, without a fee
        sheet->enabledSwitch()->click();
        auto *scroll = sheet->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QWidget *panel = f.surface()->panel();
        // Measuring starts once the fields are visible and the button is uncut; an earlier height
        // would belong to an unfinished layout.
        QTRY_VERIFY(sheet->minutesField()->isVisible() && shownRect(sheet->applyButton()) == windowRect(sheet->applyButton()));
        QCOMPARE(gapBetween(sheet->feeField(), sheet->minimumField()), 12);
        QCOMPARE(gapBetween(sheet->minimumField(), sheet->minutesField()), 12);
        const int before = panel->height();

        // The fee is still empty, so this apply raises two errors, on the first and last fields.
        // The minimum between them stays without one and serves as the comparison below.
        sheet->minutesField()->setText(QStringLiteral("0"));
        sheet->applyButton()->click();
        QVERIFY(!sheet->feeField()->errorText().isEmpty());
        QVERIFY(!sheet->minutesField()->errorText().isEmpty());
        // The panel itself must get taller. A scroll bar would mean that the messages had been
        // squeezed into the old height.
        QTRY_VERIFY(panel->height() > before);
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        // Everything shows whole, the button at the bottom too.
        for (QWidget *w : std::initializer_list<QWidget *>{sheet->feeField(), sheet->minimumField(),
                                                           sheet->minutesField(), sheet->applyButton()})
            QCOMPARE(shownRect(w), windowRect(w));
        // The fee's message stands between its box and the next label, and a field without
        // a message keeps its 12.
        QVERIFY(gapBetween(sheet->feeField(), sheet->minimumField()) > 12);
        QCOMPARE(gapBetween(sheet->minimumField(), sheet->minutesField()), 12);
        // The two rows run in different forms, so each picture gets a name of its own.
        f.save(QStringLiteral("zone-sheet-grown-") + (window.width() < 900 ? QStringLiteral("narrow") : QStringLiteral("wide")));
    }

    // Closing the surface directly skips apply, so the typed fee of 1 is lost and the zone keeps
    // 35000.
    void dismissingChangesNothing()
    {
        SheetFixture f;
        ZoneSettingsSheet *sheet = f.open(12);
        sheet->feeField()->setText(QStringLiteral("1"));
        f.surface()->done();
        QTRY_VERIFY(!f.surface());
        QCOMPARE(f.zone(12).deliveryFee, std::optional<qint64>(35000));
        QVERIFY(!f.cubit.state().isDirty);
    }

    // A required zone can be switched on, then not off again.
    void requiredZonesStayOn()
    {
        // Both zones are required, one already on and one still off.
        const Json coverage = {{"store_id", 101}, {"coverage_type", "zone"},
                               {"zones", Json::array({zone(1, true, true, 1000), zone(2, false, true)})}};
        SheetFixture f({1280, 800}, coverage);
        ZoneSettingsSheet *on = f.open(1);
        QCOMPARE(f.text(QStringLiteral("zone-settings-subtitle")), T::kZoneRequired);
        QVERIFY(!on->enabledSwitch()->isEnabled());
        // The first sheet has to be gone before the next opens, since open() finds its sheet
        // through the surface on show.
        f.surface()->done();
        QTRY_VERIFY(!f.surface());

        ZoneSettingsSheet *off = f.open(2);
        QVERIFY(off->enabledSwitch()->isEnabled());
        // The switch locks as soon as it is turned on, with nothing applied yet.
        off->enabledSwitch()->click();
        QVERIFY(off->isZoneEnabled());
        QVERIFY(!off->enabledSwitch()->isEnabled());
        QCOMPARE(f.text(QStringLiteral("zone-settings-subtitle")), T::kZoneRequired);
    }
};

QTEST_MAIN(TestZoneSettingsSheet)
#include "tst_zone_settings_sheet.moc"
