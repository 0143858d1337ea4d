#include "ui/widgets/crop_control.h"

#include <QTest>

using namespace velmora;

namespace {

// A 4000 × 3000 picture shown from a 400 × 300 preview in a 500 × 400 control: the picture
// fits 452 × 339 inside the 24 px of space, a screen pixel standing for 4000 / 452 source
// pixels.
struct Control {
    CropControl control;
    Control()
    {
        control.resize(500, 400);
        QImage preview(400, 300, QImage::Format_RGB32);
        preview.fill(Qt::gray);
        control.setImage(preview, QSize(4000, 3000));
        control.show();
    }
    void drag(QPointF from, QPointF to)
    {
        QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        QVERIFY(control.isDragging());
        QMouseEvent move(QEvent::MouseMove, to, control.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&control, &move);
        QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, to.toPoint());
        QVERIFY(!control.isDragging());
    }
};

} // namespace

class TstCropControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first frame: 5 % off every side, then the largest square in the middle.
    void initialFrame()
    {
        Control c;
        const QRect frame = c.control.sourceFrame();
        QCOMPARE(frame.width(), frame.height());
        QVERIFY(qAbs(frame.width() - 2700) <= 10);
        QVERIFY(qAbs(frame.center().x() - 2000) <= 10);
        QVERIFY(qAbs(frame.center().y() - 1500) <= 10);
    }

    // A press inside moves the frame, and it stays on the picture.
    void moveStaysOnThePicture()
    {
        Control c;
        const QRectF image = c.control.imageRect();
        c.drag(c.control.frameOnScreen().center(), c.control.frameOnScreen().center() + QPointF(1000, 1000));
        const QRectF f = c.control.frameOnScreen();
        QCOMPARE(f.right(), image.right());
        QCOMPARE(f.bottom(), image.bottom());
        const QRect source = c.control.sourceFrame();
        QVERIFY(source.right() < 4000 && source.bottom() < 3000);
        // A press outside the frame moves it too.
        c.drag(QPointF(image.left() + 2, image.top() + 2), QPointF(image.left() - 500, image.top() - 500));
        QCOMPARE(c.control.frameOnScreen().topLeft(), image.topLeft());
        QCOMPARE(c.control.sourceFrame().topLeft(), QPoint(0, 0));
    }

    // A corner keeps the opposite corner and the square; the side stays at least 100 on
    // screen.
    void cornerResizes()
    {
        Control c;
        const QRectF before = c.control.frameOnScreen();
        c.drag(before.topLeft() + QPointF(3, 3), before.topLeft() + QPointF(60, 60));
        QRectF f = c.control.frameOnScreen();
        QCOMPARE(f.bottomRight(), before.bottomRight());
        QCOMPARE(f.width(), f.height());
        QVERIFY(qAbs(f.width() - (before.width() - 57)) < 1);
        c.drag(f.topLeft(), f.bottomRight() + QPointF(50, 50));
        f = c.control.frameOnScreen();
        QCOMPARE(f.width(), 100.0);
        QCOMPARE(f.bottomRight(), before.bottomRight());
    }

    // A quarter turn turns the picture under a new first frame, in pixels of the turned one.
    void quarterTurns()
    {
        Control c;
        c.control.rotate(1);
        QCOMPARE(c.control.quarterTurns(), 1);
        QRect frame = c.control.sourceFrame();
        QVERIFY(qAbs(frame.width() - 2700) <= 10);
        QVERIFY(qAbs(frame.center().x() - 1500) <= 10);
        QVERIFY(qAbs(frame.center().y() - 2000) <= 10);
        c.control.rotate(-2);
        QCOMPARE(c.control.quarterTurns(), 3);
        c.control.rotate(1);
        QCOMPARE(c.control.quarterTurns(), 0);
    }

    void noImageNoFrame()
    {
        CropControl control;
        control.resize(300, 300);
        QVERIFY(!control.hasImage());
        QCOMPARE(control.sourceFrame(), QRect());
        control.rotate(1);
        QCOMPARE(control.quarterTurns(), 0);
    }
};

QTEST_MAIN(TstCropControl)
#include "tst_crop_control.moc"
