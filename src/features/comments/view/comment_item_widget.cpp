#include "features/comments/view/comment_item_widget.h"

#include "features/comments/view/comment_view_parts.h"
#include "features/comments/view/texts.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace CommentT = comment_view_texts;
using namespace comment_parts;

namespace comment_format {

QString avatarInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? CommentT::kAnonymousInitial : trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1);
}

QString displayName(const QString &name) { return name.isEmpty() ? CommentT::kAnonymous : name; }

QString ratingText(double rating)
{
    if (rating == 0.0)
        return CommentT::kNoRating;
    if (rating == std::floor(rating))
        return QString::number(qint64(rating));
    return QString::number(rating, 'f', 1);
}

} // namespace comment_format

namespace {

QWidget *avatar(const QString &initial)
{
    auto *circle = label(initial, 16, 700, QColor::fromRgba(AppColors::brand));
    circle->setObjectName(QStringLiteral("comment-avatar"));
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(42, 42);
    circle->setStyleSheet(QStringLiteral("QLabel#comment-avatar { background: %1; border-radius: 21px; }")
                              .arg(argbHex(AppColors::withOpacity(AppColors::brand, 0.12))));
    return circle;
}

QWidget *ratingBadge(double rating)
{
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("comment-rating"));
    const QColor amber = QColor::fromRgba(0xFFF3A712);
    badge->setStyleSheet(QStringLiteral("QFrame#comment-rating { background: %1; border-radius: 12px; }")
                             .arg(argbHex(AppColors::withOpacity(amber.rgba(), 0.14))));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(4);
    row->addWidget(iconLabel(QStringLiteral("star"), rating > 0 ? amber : QColor::fromRgba(AppColors::muted), 15));
    auto *value = label(comment_format::ratingText(rating), 12, 700, rating > 0 ? QColor(0xB0, 0x73, 0x00) : QColor::fromRgba(AppColors::description));
    value->setObjectName(QStringLiteral("comment-rating-text"));
    row->addWidget(value);
    return badge;
}

QWidget *productChips(const CommentEntity &c)
{
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("comment-products-%1").arg(c.id));
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const QString &name : c.products) {
        auto *chip = plainTextLabel(name, AppTextStyles::description, false);
        chip->setObjectName(QStringLiteral("comment-product-chip"));
        setThemedStyleSheet(chip, [] {
            return QStringLiteral("QLabel#comment-product-chip { background: %1; border-radius: 10px; padding: 3px 10px; }")
                .arg(argbHex(QColor::fromRgba(AppColors::surface)));
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
    return chips;
}

} // namespace

CommentItemWidget::CommentItemWidget(CommentEntity comment, std::function<void(const CommentEntity &)> onReply,
                                     std::function<void(const CommentEntity &)> onDelete, bool deleting, bool wide,
                                     QWidget *parent)
    : QFrame(parent)
    , _comment(std::move(comment))
    , _deleting(deleting)
{
    const CommentEntity &c = _comment;
    setObjectName(QStringLiteral("comment-item-%1").arg(c.id));
    setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(this, [name = objectName()] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
            .arg(name, argbHex(QColor::fromRgba(AppColors::card)), argbHex(QColor::fromRgba(AppColors::border)));
    });
    _column = new QVBoxLayout(this);
    _column->setSpacing(10);
    setWide(wide);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(avatar(comment_format::avatarInitial(c.name)), 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    auto *name = plainTextLabel(comment_format::displayName(c.name), AppTextStyles::title, false);
    name->setObjectName(QStringLiteral("comment-name"));
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // One line, cut with an ellipsis by the width it gets.
    name->setProperty("fullText", name->text());
    who->addWidget(name);
    auto *date = plainTextLabel(c.date, AppTextStyles::description, false);
    date->setObjectName(QStringLiteral("comment-date"));
    // Latin digits would pull the date to the left edge; it belongs under the name.
    who->addWidget(date, 0, Qt::AlignLeading);
    head->addLayout(who, 1);
    head->addWidget(ratingBadge(c.rating), 0, Qt::AlignTop);
    _column->addLayout(head);

    auto *body = plainTextLabel(c.body, AppTextStyles::body, true);
    body->setObjectName(QStringLiteral("comment-body"));
    QFont bodyFont = body->font();
    bodyFont.setPixelSize(13);
    body->setFont(bodyFont);
    _column->addWidget(body);
    if (!c.products.isEmpty())
        _column->addWidget(productChips(c));

    if (c.hasVisibleReply()) {
        auto *block = new QFrame;
        block->setObjectName(QStringLiteral("comment-reply-%1").arg(c.id));
        setThemedStyleSheet(block, [n = block->objectName()] {
            return QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                .arg(n, argbHex(AppColors::withOpacity(AppColors::brand, 0.06)));
        });
        auto *blockRow = new QHBoxLayout(block);
        blockRow->setContentsMargins(12, 10, 8, 10);
        blockRow->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(label(CommentT::kStoreReply, 12, 700, QColor::fromRgba(AppColors::brand)));
        auto *reply = plainTextLabel(*c.ownerReply, AppTextStyles::body, true);
        reply->setObjectName(QStringLiteral("comment-reply-text"));
        texts->addWidget(reply);
        blockRow->addLayout(texts, 1);
        QToolButton *edit = iconButton(QStringLiteral("edit-reply-%1").arg(c.id), QStringLiteral("edit"), AppColors::icon, CommentT::kEditReply);
        QToolButton *remove = iconButton(QStringLiteral("delete-reply-%1").arg(c.id), QStringLiteral("delete"), AppColors::error, CommentT::kDeleteReply);
        edit->setEnabled(!deleting);
        remove->setEnabled(!deleting);
        connect(edit, &QToolButton::clicked, this, [this, onReply] { onReply(_comment); });
        connect(remove, &QToolButton::clicked, this, [this, onDelete] { onDelete(_comment); });
        blockRow->addWidget(edit, 0, Qt::AlignTop);
        if (deleting) {
            // The spinner takes the delete button's place while the removal runs.
            auto *spinner = new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::error));
            spinner->setObjectName(QStringLiteral("delete-reply-spinner"));
            auto *holder = new QWidget;
            holder->setFixedSize(34, 34);
            auto *h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(spinner, 0, Qt::AlignCenter);
            remove->hide();
            blockRow->addWidget(holder, 0, Qt::AlignTop);
        }
        blockRow->addWidget(remove, 0, Qt::AlignTop);
        _column->addWidget(block);
    } else {
        auto *button = new QPushButton(CommentT::kReply);
        button->setObjectName(QStringLiteral("reply-comment-%1").arg(c.id));
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(AppIcons::icon(QStringLiteral("chat"), QColor::fromRgba(AppColors::brand)));
        setThemedStyleSheet(button, [] {
            return QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                  " border-radius: 10px; padding: 6px 14px; font-weight: 600; }"
                                  "QPushButton:hover { background: %2; }")
                .arg(argbHex(QColor::fromRgba(AppColors::brand)), argbHex(AppColors::withOpacity(AppColors::brand, 0.08)));
        });
        connect(button, &QPushButton::clicked, this, [this, onReply] { onReply(_comment); });
        auto *row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch(1);
        _column->addLayout(row);
    }
}

void CommentItemWidget::setWide(bool wide)
{
    const int side = wide ? 18 : 14;
    _column->setContentsMargins(side, 14, side, 14);
}

} // namespace velmora
