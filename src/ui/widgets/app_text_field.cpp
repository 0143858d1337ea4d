#include "ui/widgets/app_text_field.h"

#include "ui/theme/app_styles.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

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

} // namespace velmora
