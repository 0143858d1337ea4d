#include "ui/widgets/page_area.h"

#include "ui/theme/app_colors.h"
#include "ui/widgets/circular_progress.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

QScrollArea *pageScrollArea(const QString &objectName)
{
    auto *scroll = new QScrollArea;
    if (!objectName.isEmpty())
        scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the content is see-through: "QScrollArea > QWidget > QWidget" also names the scroll
    // bars (in their containers), and a style sheet rule on a scroll bar draws it in the bare
    // style-sheet look, arrows and all, instead of the program's.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }"));
    return scroll;
}

ListPageArea listPageArea(const QString &prefix)
{
    ListPageArea area;
    area.stack = new QStackedWidget;
    area.spinner = new QWidget;
    area.spinner->setObjectName(prefix + QStringLiteral("-loading"));
    auto *spinnerLayout = new QVBoxLayout(area.spinner);
    spinnerLayout->addWidget(new CircularProgress(32, 3.5, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignCenter);
    area.stack->addWidget(area.spinner);
    area.scroll = pageScrollArea(prefix + QStringLiteral("-list"));
    area.stack->addWidget(area.scroll);
    return area;
}

} // namespace velmora
