/*
 * Provides a labelled single-line field with a message line, a helper that fixes the reading
 * direction of a multi-line field, and a multi-line field with an icon. In the first, the setters
 * store the error, helper text and reservation, and refreshHelp derives the whole message line
 * from them. In the last, place computes text margins and icon position together, and runs again
 * whenever the icon, size, direction or style changes.
 */
#include "ui/widgets/app_text_field.h"

#include "ui/theme/app_styles.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

AppTextField::AppTextField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , _label(new QLabel(label))
    , _edit(new QLineEdit)
    , _help(new QLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _label->setProperty("fieldLabel", true);
    _label->setTextFormat(Qt::PlainText);
    column->addWidget(_label);
    AppDecorations::apply(_edit, AppDecorations::input);
    _edit->setMinimumHeight(44);
    column->addWidget(_edit);
    _help->setProperty("fieldHelp", true);
    _help->setTextFormat(Qt::PlainText);
    _help->setWordWrap(true);
    _help->setObjectName(QStringLiteral("field-help"));
    column->addWidget(_help);
    // Only after the label is in the layout and so has a parent: showing it without one would open
    // it as a window.
    refreshHelp();
}

QString AppTextField::text() const
{
    return _edit->text();
}

void AppTextField::setText(const QString &text)
{
    _edit->setText(text);
}

void AppTextField::setErrorText(const QString &error)
{
    if (_error == error)
        return;
    _error = error;
    refreshHelp();
}

void AppTextField::setHelperText(const QString &help)
{
    _helper = help;
    refreshHelp();
}

void AppTextField::setHelpLineReserved(bool reserved)
{
    if (_helpReserved == reserved)
        return;
    _helpReserved = reserved;
    refreshHelp();
}

// The error hides the helper text but does not erase it, so clearing the error brings the helper
// back. The hasError properties must be set before repolish, which makes the style sheet rules
// look at them again.
void AppTextField::refreshHelp()
{
    const bool hasError = !_error.isEmpty();
    _help->setText(hasError ? _error : _helper);
    _help->setProperty("hasError", hasError);
    _edit->setProperty("hasError", hasError);
    repolish(_help);
    repolish(_edit);
    // Reserved, the line keeps its height so that a field does not jump when an error appears.
    _help->setMinimumHeight(_helpReserved ? _help->fontMetrics().height() : 0);
    _help->setVisible(_helpReserved || !_help->text().isEmpty());
}

void alignLinesToStart(QPlainTextEdit *edit)
{
    QTextDocument *document = edit->document();
    QTextOption option = document->defaultTextOption();
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // Without AlignAbsolute, Qt would swap left and right in right-to-left text. The direction is
    // read once, so a later change of the program's direction needs another call.
    option.setAlignment(Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    document->setDefaultTextOption(option);
}

namespace {

constexpr int kLeadingIconSize = 20;
constexpr int kLeadingIconGap = 6; // between the field's edge and the icon, and the icon and the text

} // namespace

LeadingIconTextEdit::LeadingIconTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
    , _icon(new QLabel(this))
{
    _icon->setObjectName(QStringLiteral("leading-icon"));
    _icon->setFixedSize(kLeadingIconSize, kLeadingIconSize);
    // Clicks on the icon pass through to the field beneath it.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _icon->hide();
}

void LeadingIconTextEdit::setLeadingIcon(const QIcon &icon)
{
    // Asks for pixels to suit the screen: at a ratio of 2 the 20 px icon is 40 pixels wide. This
    // comes before place, which reads the label's pixmap to decide whether to make room.
    _icon->setPixmap(icon.pixmap(QSize(kLeadingIconSize, kLeadingIconSize), devicePixelRatioF()));
    _icon->setVisible(!icon.isNull());
    place();
}

void LeadingIconTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    place();
}

void LeadingIconTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange)
        place();
}

void LeadingIconTextEdit::place()
{
    // With an icon the text gives up 20 + 2 * 6 = 32 px on the start side, without one nothing.
    const int room = _icon->pixmap().isNull() ? 0 : kLeadingIconSize + 2 * kLeadingIconGap;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    setViewportMargins(rtl ? 0 : room, 0, rtl ? room : 0, 0);
    const QRect inner = contentsRect();
    // QRect::right() is the last pixel inside, hence the + 1. For left 0 and width 300 it is 299,
    // so x is 300 - 6 - 20 = 274 and the icon ends 6 px before the edge.
    const int x = rtl ? inner.right() + 1 - kLeadingIconGap - kLeadingIconSize : inner.left() + kLeadingIconGap;
    // Level with the first line of text.
    const int top = inner.top() + int(document()->documentMargin())
        + std::max(0, (fontMetrics().height() - kLeadingIconSize) / 2);
    _icon->move(x, top);
    _icon->raise();
}

} // namespace velmora
