/*
 * Fills an empty workspace with an icon above a line of text, centred in the space it gets. Two
 * factory methods choose the icon, sizes and wording, and the private constructor builds the
 * layout. The label is a real child widget, while the icon is painted by the notice itself at the
 * place the layout gave an empty box.
 */
#include "features/active_visit/presentation/widgets/workspace_column/history_states.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

WorkspaceNotice::WorkspaceNotice(QString icon, int iconSide, int gap, const QString& text, bool dark, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSide_(iconSide), dark_(dark)
{
    const Qv2Palette pal(dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(0);
    // Equal stretches here and at the end keep the icon and text in the middle of the height.
    column->addStretch(1);
    // Only reserves the icon's place; paintEvent() reads its geometry.
    iconBox_ = new QWidget(this);
    iconBox_->setFixedSize(iconSide, iconSide);
    column->addWidget(iconBox_, 0, Qt::AlignHCenter);
    column->addSpacing(gap);
    text_ = styledLabel(text, qv2Text(this, {.size = 14, .weight = weight::semibold, .color = &Qv2Palette::muted}), this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    column->addWidget(text_);
    column->addStretch(1);
}

// parent must not be null, as its locale picks the text before the notice exists. Every tab other
// than note gets the prescription wording.
WorkspaceNotice* WorkspaceNotice::emptyHistory(VisitTab tab, bool dark, QWidget* parent)
{
    const auto& l = AppLocalizations::of(parent->locale());
    const QString text = tab == VisitTab::note ? l.visitNoNoteRecorded() : l.visitNoPrescriptionIssued();
    auto* notice = new WorkspaceNotice(visitTabIcon(tab), 48, 16, text, dark, parent);
    notice->setObjectName(QStringLiteral("emptyHistory-") + visitTabName(tab));
    return notice;
}

WorkspaceNotice* WorkspaceNotice::locked(bool dark, QWidget* parent)
{
    auto* notice = new WorkspaceNotice(QStringLiteral("notepad-text"), 44, 14,
                                       AppLocalizations::of(parent->locale()).visitLockedPlaceholder(), dark, parent);
    notice->setObjectName(QStringLiteral("WorkspaceLockedPlaceholder"));
    return notice;
}

QString WorkspaceNotice::text() const { return text_->text(); }

void WorkspaceNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is a direct child, so its geometry is already in the notice's own coordinates.
    paintIcon(p, icon_, QRectF(iconBox_->geometry()), Qv2Palette(dark_).mutedLight());
}

} // namespace orv
