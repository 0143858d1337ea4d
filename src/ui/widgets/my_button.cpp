/*
 * Puts a themed frame around a push button and lays a ring over it for the busy state. Clicks on
 * the inner button are passed on as pressed() while not loading. setLoading() switches the button,
 * its style property and the ring together, and resizeEvent() keeps the ring centred.
 */
#include "ui/widgets/my_button.h"

#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/my_snack_bar.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

MyButton::MyButton(const QString &label, int width, QWidget *parent)
    : QWidget(parent)
    , _button(new QPushButton(label))
    , _ring(new CircularProgress(20, 2.5))
{
    setObjectName(QStringLiteral("my-button"));
    MySnackBar::keepClear(this);
    setAttribute(Qt::WA_StyledBackground);
    AppDecorations::apply(this, AppDecorations::button);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(1, 1, 1, 1);
    _button->setObjectName(QStringLiteral("my-button-action"));
    _button->setProperty("myButton", true);
    _button->setCursor(Qt::PointingHandCursor);
    box->addWidget(_button);
    if (width > 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Parented but left out of the layout, so showing the ring takes no room from the label.
    _ring->setParent(this);
    _ring->hide();
    onThemeChange(_ring, [ring = _ring] { ring->setColour(QColor::fromRgba(AppColors::textPrimary)); });
    setThemedStyleSheet(this, [] { return KitStyles::myButton(themeColors()); });
    connect(_button, &QPushButton::clicked, this, [this] {
        if (!_loading)
            Q_EMIT pressed();
    });
}

void MyButton::setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    _button->setEnabled(!loading);
    _button->setProperty("loading", loading);
    // A style sheet selector on a property is not evaluated again when the property changes, so
    // the new `loading` value needs this.
    repolish(_button);
    _ring->setVisible(loading);
    _ring->raise();
    resizeEvent(nullptr);
}

void MyButton::setLabel(const QString &label)
{
    _button->setText(label);
}

void MyButton::resizeEvent(QResizeEvent *)
{
    // QRect::center() rounds down, hence the 1: a ring 20 wide in a button 200 wide goes to 99 - 9
    // = 90, with 90 left on both sides.
    _ring->move(rect().center() - QPoint(_ring->width() / 2 - 1, _ring->height() / 2 - 1));
}

} // namespace velmora
