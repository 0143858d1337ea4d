#include "features/auth/view/sign_in_parts.h"

#include "core/utils/input_formatters.h"
#include "ui/theme/app_styles.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

QWidget *makeDigitField(const QString &label, int width, int height, int maxLength, const QString &objectName,
                        QLineEdit **edit)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label);
    caption->setProperty("fieldLabel", true);
    caption->setObjectName(objectName + QStringLiteral("-label"));
    column->addWidget(caption, 0, Qt::AlignLeading);

    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    AppDecorations::apply(field, AppDecorations::input);
    field->setFixedSize(width, height);
    field->setAlignment(Qt::AlignCenter);
    field->setLayoutDirection(Qt::LeftToRight);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    field->setAccessibleName(label);
    QFont font = field->font();
    font.setPixelSize(18);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    field->setFont(font);
    field->setValidator(new InputFormatterChain({new EnglishDigitInputFormatter,
                                                 new DigitsOnlyInputFormatter(DigitsOnlyInputFormatter::Accept::latinDigits),
                                                 new LengthLimitingInputFormatter(maxLength)},
                                                field));
    column->addWidget(field);
    box->setFixedWidth(width);
    *edit = field;
    return box;
}

void placeFab(QWidget *fab, const QWidget *page)
{
    constexpr int margin = 16;
    const int y = page->height() - fab->height() - margin;
    const int x = page->layoutDirection() == Qt::RightToLeft ? margin : page->width() - fab->width() - margin;
    fab->move(x, y);
    fab->raise();
}

} // namespace velmora
