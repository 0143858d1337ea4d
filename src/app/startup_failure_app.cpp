#include "app/startup_failure_app.h"

#include "app/startup_failure_texts.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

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

// The error's text as it renders itself: plain, read left to right, selectable for copying,
// wrapped within the body and broken inside a word longer than a line (a path, a token), and
// as tall as its lines, so that the page scrolls rather than the text hiding.
class StartupFailureErrorText final : public QTextEdit {
public:
    StartupFailureErrorText(const QString &text, QWidget *parent)
        : QTextEdit(parent)
    {
        setObjectName(QStringLiteral("startupFailureError"));
        setLayoutDirection(Qt::LeftToRight);
        QFont f = font();
        f.setPointSize(12);
        setFont(f);
        setReadOnly(true);
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // On the page's ground, as the texts above it.
        QPalette pal = palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        setPalette(pal);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDefaultTextOption(option);
        setPlainText(text);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitHeight(); });
        fitHeight();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight()
    {
        document()->setTextWidth(viewport()->width());
        const int height = int(std::ceil(document()->size().height())) + 2 * frameWidth();
        if (height != this->height())
            setFixedHeight(height);
    }
};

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

    column->addWidget(new StartupFailureErrorText(_errorText, body));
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
