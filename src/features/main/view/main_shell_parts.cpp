// Small widgets and style helpers the shell's sidebar, app bar and cards share.

#include "features/main/view/main_shell_parts.h"

#include "ui/theme/app_colors.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/page_area.h"

#include <QColor>
#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::shell_ui {

// Alpha is written as a fraction from 0 to 1 beside channels from 0 to 255: opaque red gives
// "rgba(255,0,0,1)".
QString rgba(QColor c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// QColor::name() yields #rrggbb and drops the alpha, so a see-through colour has to go through
// rgba() instead.
QString shellHex(QRgb c)
{
    return QColor::fromRgba(c).name();
}

void passThrough(QWidget *w)
{
    // Qt applies this attribute to the widget's children as well, so marking a container is enough
    // for what it holds.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QLabel *shellIcon(const char *name, QRgb colour, int size)
{
    return velmora::iconLabel(QString::fromLatin1(name), QColor::fromRgba(colour), size);
}

QLabel *textLabel(const QString &text, int size, int weight, QRgb colour)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(QColor::fromRgba(colour))));
    return l;
}

ElidedLabel::ElidedLabel(const QString &text, int size, int weight, QRgb colour)
    : _full(text)
{
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    setFont(f);
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(QColor::fromRgba(colour))));
    setMinimumWidth(10);
    // With the width hint ignored, the layout alone decides the width. Otherwise each setText in
    // resizeEvent would change the hint and could start another layout round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setPlainToolTip(this, QString());
    QLabel::setText(text);
}

void ElidedLabel::resizeEvent(QResizeEvent *e)
{
    // The cut starts from _full and not from the text on show, so letters come back when the label
    // grows wider again.
    QLabel::setText(fontMetrics().elidedText(_full, Qt::ElideRight, e->size().width()));
    QLabel::resizeEvent(e);
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(shellHex(AppColors::border)));
    return line;
}

QWidget *cardTexts(QLabel *title, QLabel *second)
{
    auto *texts = new QWidget;
    passThrough(texts);
    auto *col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    for (QLabel *label : {title, second}) {
        passThrough(label);
        col->addWidget(label);
    }
    return texts;
}

QWidget *navigationScroll(QWidget *list)
{
    QScrollArea *scroll = pageScrollArea(QString());
    // The scroll area takes ownership of the list and deletes it together with itself.
    scroll->setWidget(list);
    return scroll;
}

} // namespace velmora::shell_ui
