/*
 * Lays out one checkable button per tab in an exclusive QButtonGroup, which alone holds the
 * selection. A button's id in the group is its tab index, and every lookup by index goes through
 * that id. Clicks and selection changes leave as separate signals: a click on another tab sends
 * currentChanged and then tapped, a click on the selected tab only tapped, and setCurrentIndex at
 * most currentChanged.
 */
#include "ui/widgets/app_tab_switcher.h"

#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"

#include <QButtonGroup>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPushButton>

namespace velmora {

AppTabSwitcher::AppTabSwitcher(const QStringList &tabs, bool compact, QWidget *parent)
    : QFrame(parent)
    , _group(new QButtonGroup(this))
    , _compact(compact)
{
    setObjectName(QStringLiteral("app-tab-switcher"));
    // Set before the style sheet, whose selectors read this property to choose the look.
    setProperty("tabSwitcher", compact ? QStringLiteral("compact") : QStringLiteral("regular"));
    setThemedStyleSheet(this, [] { return KitStyles::tabSwitcher(themeColors()); });
    if (!compact) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(AppColors::withOpacity(AppColors::dropShadow, 8 / 255.0));
        shadow->setOffset(0, 4);
        shadow->setBlurRadius(14);
        setGraphicsEffect(shadow);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    _group->setExclusive(true);
    for (int i = 0; i < tabs.size(); ++i) {
        auto *tab = new QPushButton(tabs[i]);
        tab->setObjectName(QStringLiteral("app-tab-%1").arg(i));
        tab->setCheckable(true);
        tab->setProperty("tabSwitcherTab", property("tabSwitcher"));
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setFixedHeight(compact ? 36 : 40);
        tab->setCursor(Qt::PointingHandCursor);
        _group->addButton(tab, i);
        row->addWidget(tab, 1);
    }
    // Checked before the signals are connected, so construction sends no currentChanged.
    if (!tabs.isEmpty())
        _group->button(0)->setChecked(true);
    connect(_group, &QButtonGroup::idClicked, this, [this](int id) { Q_EMIT tapped(id); });
    // A switch from tab 0 to tab 2 toggles both buttons; only the one turned on is reported.
    connect(_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            Q_EMIT currentChanged(id);
    });
}

int AppTabSwitcher::count() const
{
    return int(_group->buttons().size());
}

// Gives -1 when there are no tabs.
int AppTabSwitcher::currentIndex() const
{
    return _group->checkedId();
}

// An index without a tab finds no button and changes nothing.
void AppTabSwitcher::setCurrentIndex(int index)
{
    if (QAbstractButton *b = _group->button(index))
        b->setChecked(true);
}

void AppTabSwitcher::setTabText(int index, const QString &text)
{
    if (QAbstractButton *b = _group->button(index))
        b->setText(text);
}

QString AppTabSwitcher::tabText(int index) const
{
    QAbstractButton *b = _group->button(index);
    return b ? b->text() : QString();
}

QPushButton *AppTabSwitcher::tabButton(int index) const
{
    return qobject_cast<QPushButton *>(_group->button(index));
}

} // namespace velmora
