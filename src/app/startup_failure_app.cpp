#include "app/startup_failure_app.h"

#include "app/startup_failure_texts.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Drawn here rather than loaded, so the screen needs no resource that a broken start-up
// might not have loaded: an outlined circle with an exclamation mark.
QPixmap errorIcon(int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xD3, 0x2F, 0x2F);
    const qreal stroke = size / 12.0;
    p.setPen(QPen(red, stroke));
    p.setBrush(Qt::NoBrush);
    const qreal inset = size / 12.0 + stroke / 2;
    p.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    p.setPen(QPen(red, stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal cx = size / 2.0;
    p.drawLine(QPointF(cx, size * 0.30), QPointF(cx, size * 0.56));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(cx, size * 0.70), stroke * 0.65, stroke * 0.65);
    return pixmap;
}

QLabel *textLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

StartupFailureApp::StartupFailureApp(QString errorText, QWidget *parent)
    : QWidget(parent)
    , _errorText(std::move(errorText))
{
    // A failed start-up may have left the program's look half made: the screen stands on
    // the toolkit's own instead.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        usePlainLook(*app);
    setObjectName(QStringLiteral("startupFailureApp"));
    setWindowTitle(startup_failure_texts::title);
    setLayoutDirection(Qt::RightToLeft);
    resize(720, 520);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // A long error still fits: the page scrolls instead of growing past the screen.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(page);

    auto *body = new QWidget(page);
    body->setObjectName(QStringLiteral("startupFailureBody"));
    body->setMaximumWidth(kBodyMaxWidth);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Full width up to the limit, the rest shared by the two sides; centred vertically.
    pageLayout->addStretch(0);
    pageLayout->addWidget(body, 1, Qt::AlignVCenter);
    pageLayout->addStretch(0);

    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(16);

    auto *icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("startupFailureIcon"));
    icon->setPixmap(errorIcon(kIconSize, devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    QLabel *title = textLabel(startup_failure_texts::title, QStringLiteral("startupFailureTitle"), body);
    QFont titleFont = title->font();
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    column->addWidget(textLabel(startup_failure_texts::advice, QStringLiteral("startupFailureAdvice"), body));

    // The error as it renders itself, Latin text read left to right, selectable for copying.
    QLabel *error = textLabel(_errorText, QStringLiteral("startupFailureError"), body);
    QFont errorFont = error->font();
    errorFont.setPointSize(12);
    error->setFont(errorFont);
    error->setLayoutDirection(Qt::LeftToRight);
    error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    error->setCursor(Qt::IBeamCursor);
    column->addWidget(error);
}

StartupFailureApp *showStartupFailure(const QString &errorText)
{
    auto *screen = new StartupFailureApp(errorText);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != screen && w->isVisible())
            w->hide();
    screen->show();
    screen->raise();
    screen->activateWindow();
    return screen;
}

} // namespace velmora
