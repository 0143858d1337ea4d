/*
 * Builds the router's message pages and the frame that keeps a section title in step with the
 * current location. The two message pages centre their content between equal stretches and keep no
 * state of their own. The frame puts a title bar above the navigator widget; each location the
 * router reports goes through the prefix lookup, and the result becomes the bar's text. Child
 * widgets are created without a parent and get one when they are added to a layout already set on
 * a widget.
 */
#include "ui/router/route_pages.h"

#include "ui/router/app_router.h"
#include "ui/router/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"

#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace velmora {

RouterErrorPage::RouterErrorPage(const QString &error, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("router-error-page"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *title = new QLabel(router_texts::pageNotFound);
    title->setObjectName(QStringLiteral("router-error-title"));
    title->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(title, AppTextStyles::title);
    auto *detail = new QLabel(error);
    detail->setObjectName(QStringLiteral("router-error-text"));
    // Left to itself a QLabel guesses the format, and an error text that contains tags would be
    // rendered as rich text instead of shown as it is.
    detail->setTextFormat(Qt::PlainText);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    AppTextStyles::apply(detail, AppTextStyles::description);
    column->addWidget(title);
    column->addWidget(detail);
    column->addStretch(1);
}

NoAccessPage::NoAccessPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("no-access-page"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *picture = new QSvgWidget(QStringLiteral(":/assets/icons/error.svg"));
    picture->setObjectName(QStringLiteral("no-access-picture"));
    picture->setFixedSize(160, 160);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *text = new QLabel(router_texts::noAccess);
    text->setObjectName(QStringLiteral("no-access-text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    AppTextStyles::apply(text, AppTextStyles::label);
    column->addWidget(text);
    column->addStretch(1);
}

QString sectionTitleFor(const QString &location)
{
    if (location.startsWith(QLatin1String("/employees")))
        return router_texts::settings;
    // The table holds pointers to the titles, so building it on each call copies no strings. The
    // first matching prefix wins: "/orders/15" gives the orders title.
    const std::pair<const char *, const QString *> sections[] = {
        {"/orders", &router_texts::orders},         {"/dashboard", &router_texts::dashboard},
        {"/products", &router_texts::products},     {"/promotions", &router_texts::promotions},
        {"/comments", &router_texts::comments},     {"/support", &router_texts::support},
        {"/settings", &router_texts::settings},
    };
    for (const auto &[path, title] : sections)
        if (location.startsWith(QLatin1String(path)))
            return *title;
    return {};
}

MinimalShellFrame::MinimalShellFrame(QWidget *navigator, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _title(new QLabel)
{
    setObjectName(QStringLiteral("main-shell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("main-shell-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the border on the bar itself, so the title inside
    // it does not take them over.
    bar->setStyleSheet(QStringLiteral("#main-shell-bar { background: white; border-bottom: 1px solid %1; }")
                           .arg(QColor::fromRgba(AppColors::border).name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 14, 24, 14);
    _title->setObjectName(QStringLiteral("section-title"));
    AppTextStyles::apply(_title, AppTextStyles::title);
    row->addWidget(_title, 1, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(bar);
    column->addWidget(navigator, 1);

    // The connection has the frame as its context and ends with it. The direct call below fills
    // the title for the location that is already open, without waiting for a change.
    auto update = [this](const QString &location) { _title->setText(sectionTitleFor(location)); };
    connect(&router, &AppRouter::locationChanged, this, update);
    update(router.location());
}

} // namespace velmora
